// SPDX-License-Identifier: GPL-2.0-or-later
// Benchmarks of windows run without a display on one fixed 1920 x 1200 screen
// at 96 dpi, so their figures do not depend on the machine's screen.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// Unless another platform is asked for, selects the offscreen platform with
// that screen; the configuration file lives in config, which must outlive the
// application object. Call before the QApplication is made.
inline void UseOffscreenScreen(const QTemporaryDir& config) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    const QString file = config.filePath(QStringLiteral("screens.json"));
    QFile json(file);
    json.open(QIODevice::WriteOnly);
    json.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1200,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    json.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).toLocal8Bit());
}
