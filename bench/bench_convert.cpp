// SPDX-License-Identifier: GPL-2.0-or-later
// The Convert command as the user meets it: the program started with a 4000 x
// 3000 photo on its command line (loaded at the main window's first paint),
// 200 letters per row, from the click on Convert to the result window's first
// paint. Beside each whole, the two parts it is made of, measured on their own
// with the same picture and settings:
//
//   <Output>/Engine      RunConversion (capture included), as the batch run and
//                        the command line tool drive the engine
//   <Output>/WindowShow  the result window set and painted: the text window
//                        taking the text, font and background; the picture
//                        window taking its 24-bit copy
//   <Output>/Click       Convert clicked -> the result window painted
//
// Output is Text ("ASCII text") or Picture ("Image", coloured from the photo).
// Each figure is the mean per conversion of the wall time ("Time") and of the
// process's CPU time (the cpu_ms counter: user + system of every thread, the
// figure to read on a busy machine). At the end, each Click is set against
// Engine + WindowShow. Target: within 1.5 x.
// Any message box is a failed conversion: the benchmark stops with its text.
// Run on the offscreen platform with a 1920 x 1200 screen:
//   build/bench/bench_convert
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/DisplayForm.h"
#include "app/PictureBox.h"
#include "app/Startup.h"
#include "bench/OffscreenScreen.h"
#include "bench/PhotoProgram.h"
#include "conversion/ConversionSettings.h"
#include "engine/ASCIIToText.h"
#include "picture_window/PictureView.h"
#include "picture_window/ViewImageForm.h"
#include "platform/Dialogs.h"
#include "text_window/RichEdit.h"
#include "text_window/ViewTextForm.h"

namespace {

// Answers every box with OK and keeps the first one's text.
class NotingDialogs : public platform::SilentDialogs {
public:
    QString firstBox;
    platform::Answer Message(platform::MessageKind, const QString& text, platform::Buttons) override {
        if (firstBox.isEmpty()) firstBox = text.isEmpty() ? QStringLiteral("(an empty box)") : text;
        return platform::Answer::Ok;
    }
};

// Records that a widget has been painted (an event filter sees the paint
// event just before the widget paints; the paint is over once the event loop
// returns).
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

struct Program {
    QTemporaryDir dir;
    NotingDialogs dialogs;
    std::unique_ptr<app::Windows> windows;
    PaintWatch textPaint;
    PaintWatch picturePaint;

    Program() {
        windows = bench::StartWithPhoto(dialogs, dir, [this] { return !dialogs.firstBox.isEmpty(); });
        windows->Text->RichEdit->viewport()->installEventFilter(&textPaint);
        windows->Picture->FinalImage->installEventFilter(&picturePaint);
        if (Main().CharsPerRowEdit->text() != QStringLiteral("200")) dialogs.firstBox = QStringLiteral("not 200 letters");
    }

    app::TDisplayForm& Main() { return *windows->Main; }

    void ChooseOutput(conversion::OutputKind kind) {
        conversion::ConversionSettings settings = Main().ReadSettings();
        if (settings.Output == kind) return;
        settings.Output = kind;
        if (kind == conversion::OutputKind::Picture) settings.FontColour.Choice = QStringLiteral("Map To Source");
        Main().WriteSettings(settings);
    }

    QWidget& ResultWindow(conversion::OutputKind kind) {
        if (kind == conversion::OutputKind::Text) return *windows->Text;
        return *windows->Picture;
    }
    PaintWatch& ResultPaint(conversion::OutputKind kind) {
        return kind == conversion::OutputKind::Text ? textPaint : picturePaint;
    }
};

// Made at the first benchmark, ended by main() while the application lives.
std::unique_ptr<Program>& ProgramHolder() {
    static std::unique_ptr<Program> program;
    return program;
}

Program& TheProgram() {
    if (!ProgramHolder()) ProgramHolder() = std::make_unique<Program>();
    return *ProgramHolder();
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Mean CPU milliseconds per conversion of each benchmark, for the summary.
std::map<std::string, double>& CpuMeans() {
    static std::map<std::string, double> means;
    return means;
}
std::map<std::string, double>& WallMeans() {
    static std::map<std::string, double> means;
    return means;
}

// Times one part per iteration: wall time as the benchmark's own figure, and
// the process CPU time as a counter.
class PartTimer {
public:
    explicit PartTimer(benchmark::State& state) : state_(state) {}
    void Start() {
        cpuStart_ = ProcessCpuSeconds();
        wallStart_ = std::chrono::steady_clock::now();
    }
    void Stop() {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
        cpu_ += ProcessCpuSeconds() - cpuStart_;
        wall_ += wall;
        state_.SetIterationTime(wall);
    }
    void Report(const std::string& name) {
        const double n = static_cast<double>(state_.iterations());
        state_.counters["cpu_ms"] = cpu_ / n * 1e3;
        CpuMeans()[name] = cpu_ / n * 1e3;
        WallMeans()[name] = wall_ / n * 1e3;
    }

private:
    benchmark::State& state_;
    double cpuStart_ = 0, cpu_ = 0, wall_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
};

const char* OutputName(conversion::OutputKind kind) {
    return kind == conversion::OutputKind::Text ? "Text" : "Picture";
}

bool StopOnBox(benchmark::State& state, Program& p) {
    if (p.dialogs.firstBox.isEmpty()) return false;
    state.SkipWithError(qPrintable(p.dialogs.firstBox));
    return true;
}

void WaitForPaint(PaintWatch& watch) {
    while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_Engine(benchmark::State& state, conversion::OutputKind kind) {
    Program& p = TheProgram();
    if (StopOnBox(state, p)) return;
    p.ChooseOutput(kind);
    const conversion::ConversionSettings chosen = p.Main().ReadSettings();
    platform::SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    {  // warm, as the main window's engine is: its buffers and glyphs made once
        conversion::ConversionSettings settings = chosen;
        conversion::RunConversion(engine, settings, conversion::CaptureBitmap(p.Main().SourceImage->GetBitmap()));
    }
    PartTimer timer(state);
    for (auto _ : state) {
        conversion::ConversionSettings settings = chosen;
        timer.Start();
        const conversion::ConversionOutcome outcome = conversion::RunConversion(
            engine, settings, conversion::CaptureBitmap(p.Main().SourceImage->GetBitmap()));
        timer.Stop();
        if (!outcome.Ok()) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
    timer.Report(std::string(OutputName(kind)) + "/Engine");
    if (kind == conversion::OutputKind::Picture) {
        state.counters["width"] = engine.Picture->Width();
        state.counters["height"] = engine.Picture->Height();
    } else {
        state.counters["letters"] = static_cast<double>(engine.TextString().size());
    }
}

// Times `act` from the result window hidden to its first paint, over the
// benchmark's iterations; `act` returns false when the run must stop.
template <typename Act>
void TimeUntilPainted(benchmark::State& state, Program& p, conversion::OutputKind kind, const char* part, Act act) {
    QWidget& window = p.ResultWindow(kind);
    PaintWatch& painted = p.ResultPaint(kind);
    PartTimer timer(state);
    for (auto _ : state) {
        window.hide();
        QCoreApplication::processEvents();
        painted.painted = false;
        timer.Start();
        if (!act()) return;
        WaitForPaint(painted);
        timer.Stop();
    }
    timer.Report(std::string(OutputName(kind)) + part);
}

void BM_WindowShow(benchmark::State& state, conversion::OutputKind kind) {
    Program& p = TheProgram();
    if (StopOnBox(state, p)) return;
    p.ChooseOutput(kind);
    // The main window's engine holds the result to be shown.
    p.Main().ConvertBtn->click();
    if (StopOnBox(state, p)) return;
    const platform::Bitmap& picture = *p.Main().Converter.Picture;
    const QString text = p.Main().Converter.TextString();
    const conversion::ConversionSettings settings = p.Main().ReadSettings();
    platform::Font font = p.windows->Text->RichEdit->FontValue();
    conversion::ApplyFontSettings(settings, font);
    TimeUntilPainted(state, p, kind, "/WindowShow", [&] {
        if (kind == conversion::OutputKind::Text)
            p.windows->Text->ShowResult(text, font, settings.BackColour.Packed());
        else
            p.windows->Picture->ShowConversion(picture);
        return true;
    });
}

void BM_Click(benchmark::State& state, conversion::OutputKind kind) {
    Program& p = TheProgram();
    if (StopOnBox(state, p)) return;
    p.ChooseOutput(kind);
    p.Main().ConvertBtn->click();  // warm, as the engine's own figure is
    TimeUntilPainted(state, p, kind, "/Click", [&] {
        p.Main().ConvertBtn->click();
        return !StopOnBox(state, p);
    });
}

void Register(conversion::OutputKind kind) {
    const std::string name = OutputName(kind);
    for (const auto& [part, function] :
         {std::pair{"/Engine", &BM_Engine}, std::pair{"/WindowShow", &BM_WindowShow}, std::pair{"/Click", &BM_Click}}) {
        benchmark::RegisterBenchmark((name + part).c_str(), function, kind)
            ->UseManualTime()
            ->Iterations(10)
            ->Unit(benchmark::kMillisecond);
    }
}

void PrintSummary() {
    for (const char* output : {"Text", "Picture"}) {
        const std::string o = output;
        if (!CpuMeans().contains(o + "/Click") || !CpuMeans().contains(o + "/Engine") ||
            !CpuMeans().contains(o + "/WindowShow"))
            continue;
        const auto ratio = [&](std::map<std::string, double>& m) {
            return m[o + "/Click"] / (m[o + "/Engine"] + m[o + "/WindowShow"]);
        };
        std::printf("%s: Click / (Engine + WindowShow) = %.2f in CPU time (%.1f / (%.1f + %.1f) ms), %.2f in wall time\n",
                    output, ratio(CpuMeans()), CpuMeans()[o + "/Click"], CpuMeans()[o + "/Engine"],
                    CpuMeans()[o + "/WindowShow"], ratio(WallMeans()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    UseOffscreenScreen(config);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Register(conversion::OutputKind::Text);
    Register(conversion::OutputKind::Picture);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    ProgramHolder().reset();
    return 0;
}
