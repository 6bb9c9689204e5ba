// SPDX-License-Identifier: GPL-2.0-or-later
// One run of the batch converter's window, as a user starts it: every picture
// of FOLDER converted with the main window's default settings into OUT. For
// bench/run_batch.sh, which times it against glyphorizer-cli on the same
// folder, and bench/run_long_batch.sh, which stops a long run half-way and
// starts it again.
//
//   batch_window_run FOLDER OUT [FORMAT [LETTERS [STOP_AT]]]
// FORMAT: an entry of the window's format list (".txt", the default, or a
// picture format such as ".png"); LETTERS: letters per row (default the main
// window's); STOP_AT: the share of the pictures (0..1) converted, as the status
// line counts them, at which Stop is clicked and confirmed. Every box the run
// shows is printed on standard output, one line each, and the status line at
// the end; a box asking Yes or No (an output folder that exists, Stop) is
// answered Yes.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "batch/BatchConvertForm.h"
#include "picture_window/JPEGForm.h"

namespace {

class PrintingDialogs : public platform::SilentDialogs {
public:
    platform::Answer Message(platform::MessageKind, const QString& text, platform::Buttons buttons) override {
        std::printf("box: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
        return buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3 || argc > 6) {
        std::fprintf(stderr, "usage: batch_window_run FOLDER OUT [FORMAT [LETTERS [STOP_AT]]]\n");
        return 2;
    }
    const QString format = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(".txt");
    const int letters = argc > 4 ? std::atoi(argv[4]) : 0;
    const double stopAt = argc > 5 ? std::atof(argv[5]) : 0.0;

    PrintingDialogs dialogs;
    QWidget mainWindow;
    picture_window::TJPEGForm jpegForm;
    batch::TBatchConvertForm form(dialogs,
                                  {&mainWindow, QString(),
                                   [letters] {
                                       conversion::ConversionSettings settings;
                                       if (letters > 0) settings.LettersPerRow = letters;
                                       return settings;
                                   }},
                                  jpegForm);
    form.show();
    if (format != QStringLiteral(".txt")) {
        form.SetOutputKind(false);
        form.OutputFormatBox->setCurrentText(format);
        if (form.OutputFormatBox->currentText() != format) {
            std::fprintf(stderr, "batch_window_run: the window offers no format %s\n", qPrintable(format));
            return 2;
        }
    }
    form.SetSourceFolder(QString::fromLocal8Bit(argv[1]));
    form.OutputEdit->setText(QString::fromLocal8Bit(argv[2]) + QLatin1Char('/'));
    form.OpenFinChkBox->setChecked(false);

    // The run lets events through while it works; the timer reads the status
    // line there ("Files converted: K of N"), as a user would, and clicks Stop once.
    QTimer stopper;
    const QRegularExpression converted(QStringLiteral("^Files converted: (\\d+) of (\\d+)$"));
    if (stopAt > 0) {
        QObject::connect(&stopper, &QTimer::timeout, &form, [&] {
            const QRegularExpressionMatch m = converted.match(form.StatusLbl->text());
            if (m.hasMatch() && m.captured(1).toDouble() >= stopAt * m.captured(2).toDouble()) {
                stopper.stop();
                form.StopBtn->click();
            }
        });
        stopper.start(10);
    }
    form.StartBtn->click();
    std::printf("status: %s\n", qPrintable(form.StatusLbl->text()));
    return 0;
}
