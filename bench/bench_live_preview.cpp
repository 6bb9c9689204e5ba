// SPDX-License-Identifier: GPL-2.0-or-later
// The live preview as the user meets it: the program started with a 4000 x
// 3000 photo-like JPEG on its command line, View > Live Preview on, 200
// letters per row.
//
//   <Output>/ChangeToPaint  a change of letters per row (199 <-> 200) to the
//                           result window painted with the new result; the
//                           pause of 150 ms is part of it and is also shown
//                           taken off
//   <Output>/Engine         the preview's conversion alone (RunConversion on an
//                           engine of its own, capture included), for comparison
//   <Output>/Stall          the longest time the user-interface thread did not
//                           get to its event loop during 100 quick changes
//                           (alternately 40 ms and 250 ms apart, so some
//                           conversions are stopped and others delivered),
//                           measured by a 1 ms timer's longest gap; beside
//                           it the longest gap in the thread's own CPU time
//                           (what it worked, not what a loaded machine took
//                           from it), and both again with the preview off
//
// Output is Text ("ASCII text") or Picture ("Image", size 6, coloured from the
// photo). Medians over the rounds, with min and max. Targets: ChangeToPaint
// at most 60 ms (text) and 120 ms (picture) plus the pause; Stall at most 16 ms.
// Any message box ends the run with its text.
// Run on the offscreen platform with a 1920 x 1200 screen:
//   build/bench/bench_live_preview [rounds]
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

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

const QString kDelivered = QStringLiteral("Preview");

// Ends the run at the first box: a preview never shows one, Convert would.
class NoBoxes : public platform::SilentDialogs {
public:
    platform::Answer Message(platform::MessageKind, const QString& text, platform::Buttons) override {
        std::fprintf(stderr, "a message box: %s\n", qPrintable(text));
        std::exit(1);
    }
};

// Counts the paints of a widget that come after the preview's label says a
// result has been delivered.
class PaintAfterDelivery : public QObject {
public:
    explicit PaintAfterDelivery(const QLabel& label) : label_(label) {}
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && label_.text() == kDelivered) ++paints;
        return false;
    }

private:
    const QLabel& label_;
};

struct Figures {
    std::vector<double> values;
    void Print(const char* name, double subtract = 0) {
        if (values.empty()) return;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        std::printf("%-28s median %7.1f ms   min %7.1f   max %7.1f   (%zu rounds)\n", name, v[v.size() / 2] - subtract,
                    v.front() - subtract, v.back() - subtract, v.size());
    }
};

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Program {
    QTemporaryDir dir;
    NoBoxes dialogs;
    std::unique_ptr<app::Windows> windows;

    Program() { windows = bench::StartWithPhoto(dialogs, dir); }
    app::TDisplayForm& Main() { return *windows->Main; }

    void ChooseOutput(conversion::OutputKind kind) {
        conversion::ConversionSettings settings = Main().ReadSettings();
        settings.Output = kind;
        settings.FontColour.Choice =
            kind == conversion::OutputKind::Picture ? QStringLiteral("Map To Source") : QStringLiteral("Black");
        Main().WriteSettings(settings);
    }
    QWidget& Painted(conversion::OutputKind kind) {
        if (kind == conversion::OutputKind::Text) return *windows->Text->RichEdit->viewport();
        return *windows->Picture->FinalImage;
    }
};

// Waits for the delivered result to be painted.
void WaitForPaint(const PaintAfterDelivery& watch, int paintsBefore) {
    while (watch.paints == paintsBefore) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void ChangeToPaint(Program& p, conversion::OutputKind kind, int rounds, const char* name) {
    app::TDisplayForm& f = p.Main();
    PaintAfterDelivery watch(*f.LivePreviewLabel);
    p.Painted(kind).installEventFilter(&watch);
    // The first result shows the window.
    f.CharsPerRowEdit->setText(QStringLiteral("199"));
    f.LivePreviewLabel->setText(QString());
    WaitForPaint(watch, watch.paints);
    Figures figures;
    for (int i = 0; i < rounds; ++i) {
        const int before = watch.paints;
        f.LivePreviewLabel->setText(QString());  // the next paint to count is the new result's
        QElapsedTimer t;
        t.start();
        f.CharsPerRowEdit->setText(i % 2 == 0 ? QStringLiteral("200") : QStringLiteral("199"));
        WaitForPaint(watch, before);
        figures.values.push_back(Ms(t));
    }
    p.Painted(kind).removeEventFilter(&watch);
    figures.Print((std::string(name) + "/ChangeToPaint").c_str());
    figures.Print((std::string(name) + "/  without pause").c_str(), app::TDisplayForm::kLivePreviewPauseMs);
}

void Engine(Program& p, int rounds, const char* name) {
    conversion::ConversionSettings chosen = p.Main().ReadSettings();
    chosen.LettersPerRow = 200;
    platform::SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    Figures figures;
    for (int i = 0; i <= rounds; ++i) {
        conversion::ConversionSettings settings = chosen;
        platform::Bitmap picture = p.Main().SourceImage->GetBitmap();
        QElapsedTimer t;
        t.start();
        conversion::RunConversion(engine, settings, conversion::CaptureBitmap(picture));
        if (i > 0) figures.values.push_back(Ms(t));  // the first makes the glyphs
    }
    figures.Print((std::string(name) + "/Engine").c_str());
}

void Stall(Program& p, const std::string& name) {
    app::TDisplayForm& f = p.Main();
    QElapsedTimer clock;
    clock.start();
    double last = Ms(clock), longest = 0, lastCpu = ThreadCpuMs(), longestCpu = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = Ms(clock);
        const double cpu = ThreadCpuMs();
        longest = std::max(longest, now - last);
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });
    int changes = 0;
    QTimer change;
    change.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(&change, &QTimer::timeout, [&] {
        f.CharsPerRowEdit->setText(QString::number(190 + changes % 20));
        if (++changes == 100) {
            QTimer::singleShot(1500, &loop, &QEventLoop::quit);  // the last result delivered and painted
            return;
        }
        change.start(changes % 2 == 0 ? 40 : 250);
    });
    tick.start();
    change.start(0);
    last = Ms(clock);
    lastCpu = ThreadCpuMs();
    loop.exec();
    std::printf("%-28s longest %6.1f ms between 1 ms ticks over 100 changes, %5.1f ms of its own CPU time\n",
                (name + "/Stall").c_str(), longest, longestCpu);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    UseOffscreenScreen(config);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    Program p;
    p.Main().MnuLivePreview->trigger();
    for (const auto kind : {conversion::OutputKind::Text, conversion::OutputKind::Picture}) {
        const char* name = kind == conversion::OutputKind::Text ? "Text" : "Picture";
        p.ChooseOutput(kind);
        ChangeToPaint(p, kind, rounds, name);
        Engine(p, rounds, name);
        Stall(p, name);
        p.Main().MnuLivePreview->trigger();
        Stall(p, std::string(name) + "/PreviewOff");
        p.Main().MnuLivePreview->trigger();
    }
    return 0;
}
