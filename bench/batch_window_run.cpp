// SPDX-License-Identifier: GPL-2.0-or-later
// One run of the batch converter's window, as a user starts it: every picture
// of FOLDER converted to text files in OUT (which must not exist yet) with the
// main window's default settings. For bench/run_batch.sh, which times it
// against glyphorizer-cli on the same folder.
//
//   batch_window_run FOLDER OUT
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "batch/BatchConvertForm.h"
#include "picture_window/JPEGForm.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: batch_window_run FOLDER OUT\n");
        return 2;
    }
    platform::SilentDialogs dialogs;
    QWidget mainWindow;
    picture_window::TJPEGForm jpegForm;
    batch::TBatchConvertForm form(
        dialogs, {&mainWindow, QString(), [] { return conversion::ConversionSettings(); }}, jpegForm);
    form.show();
    form.SetSourceFolder(QString::fromLocal8Bit(argv[1]));
    form.OutputEdit->setText(QString::fromLocal8Bit(argv[2]) + QLatin1Char('/'));
    form.OpenFinChkBox->setChecked(false);
    form.StartBtn->click();
    return 0;
}
