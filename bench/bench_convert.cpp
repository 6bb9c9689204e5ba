// The Convert command as the user meets it: a 4000 x 3000 photo already loaded
// in the main window, 200 letters per row, from the click on Convert to the
// result window's first paint. Beside each whole, the two parts it is made of,
// measured on their own with the same picture and settings:
//
//   Picture/Engine        RunConversion to a character picture (capture included)
//   Picture/WindowShow    the picture window taking a 24-bit copy and painting it
//   Picture/Click         Convert clicked -> the picture window painted
//
// Target: each Click within 1.5 x (Engine + WindowShow).
// Run on the offscreen platform with a 1920 x 1200 screen:
//   build/bench/bench_convert
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>

#include "app/DisplayForm.h"
#include "app/PictureBox.h"
#include "app/Startup.h"
#include "bench/OffscreenScreen.h"
#include "conversion/ConversionSettings.h"
#include "engine/ASCIIToText.h"
#include "picture_window/PictureView.h"
#include "picture_window/ViewImageForm.h"
#include "platform/Dialogs.h"
#include "tests/support/PictureFixtures.h"

namespace {

// The program's windows with the photo loaded as a JPEG through the main window.
struct Program {
    platform::SilentDialogs dialogs;
    QTemporaryDir dir;
    std::unique_ptr<app::Windows> windows;
    bool picturePainted = false;

    Program() {
        app::SystemFolders folders;
        folders.ProgramFile = dir.filePath(QStringLiteral("glyphorizer"));
        folders.MarkerFile.clear();
        windows = app::StartUp(dialogs, {}, folders, dir.path());
        const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
        fixtures::Photo(4000, 3000).save(photo, "JPEG", 90);
        app::TDisplayForm& main = *windows->Main;
        main.show();
        main.WMDropFiles({QUrl::fromLocalFile(photo)});
        QObject::connect(windows->Picture->FinalImage, &picture_window::PictureView::Painted,
                         [this] { picturePainted = true; });
        QCoreApplication::processEvents();
    }

    app::TDisplayForm& Main() { return *windows->Main; }

    void ChooseOutput(conversion::OutputKind kind) {
        conversion::ConversionSettings settings = Main().ReadSettings();
        settings.Output = kind;
        Main().WriteSettings(settings);
    }

    void WaitForPicturePaint() {
        while (!picturePainted) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
};

Program& TheProgram() {
    static Program program;
    return program;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_PictureEngine(benchmark::State& state) {
    Program& p = TheProgram();
    p.ChooseOutput(conversion::OutputKind::Picture);
    conversion::ConversionSettings settings = p.Main().ReadSettings();
    platform::SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    for (auto _ : state) {
        const auto start = Clock::now();
        const conversion::ConversionOutcome outcome = conversion::RunConversion(
            engine, settings, conversion::CaptureBitmap(p.Main().SourceImage->GetBitmap()));
        state.SetIterationTime(Seconds(start));
        if (!outcome.Ok()) state.SkipWithError("the conversion failed");
    }
    state.counters["width"] = engine.Picture->Width();
    state.counters["height"] = engine.Picture->Height();
}
BENCHMARK(BM_PictureEngine)->Name("Picture/Engine")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_PictureWindowShow(benchmark::State& state) {
    Program& p = TheProgram();
    p.ChooseOutput(conversion::OutputKind::Picture);
    p.Main().ConvertBtn->click();
    p.WaitForPicturePaint();
    picture_window::TViewImageForm& window = *p.windows->Picture;
    const platform::Bitmap& result = *p.Main().Converter.Picture;
    for (auto _ : state) {
        window.hide();
        QCoreApplication::processEvents();
        p.picturePainted = false;
        const auto start = Clock::now();
        platform::Bitmap copy;
        copy.SetPixelFormat(platform::PixelFormat::Bits24);
        copy.SetSize(result.Width(), result.Height());
        copy.Draw(0, 0, result);
        window.ShowPicture(std::move(copy));
        p.WaitForPicturePaint();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_PictureWindowShow)
    ->Name("Picture/WindowShow")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_PictureClick(benchmark::State& state) {
    Program& p = TheProgram();
    p.ChooseOutput(conversion::OutputKind::Picture);
    for (auto _ : state) {
        p.windows->Picture->hide();
        QCoreApplication::processEvents();
        p.picturePainted = false;
        const auto start = Clock::now();
        p.Main().ConvertBtn->click();
        p.WaitForPicturePaint();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_PictureClick)->Name("Picture/Click")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    UseOffscreenScreen(config);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (TheProgram().Main().SourceImage->GetBitmap().Width() != 4000) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
