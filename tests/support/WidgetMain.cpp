// SPDX-License-Identifier: GPL-2.0-or-later
// main() for the window tests: GoogleTest inside a QApplication (widgets need
// one), on the offscreen platform unless another one is asked for.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/TestRun.h"

int main(int argc, char** argv) {
    const testing_support::TestRun run(argv[0]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
