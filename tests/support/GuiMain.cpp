// SPDX-License-Identifier: GPL-2.0-or-later
// main() for the test programs: GoogleTest inside a QGuiApplication on the
// offscreen platform, so fonts and pictures work without a display.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "tests/support/TestRun.h"

int main(int argc, char** argv) {
    const testing_support::TestRun run(argv[0]);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
