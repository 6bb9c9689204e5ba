// SPDX-License-Identifier: GPL-2.0-or-later
// What every test program does around its tests, so that a run leaves the
// machine as it found it:
//  - it gets a folder of its own in the system's temporary folder, with a home
//    (HOME and the XDG folders: Qt's settings, the file dialogs' history, the
//    text window's settings all go there, never to the user's) and the
//    temporary folder (TMPDIR) every QTemporaryDir of the tests is made in;
//    the folder is removed when the program ends, whatever the tests did, and
//    the folders of runs that were killed are removed by the next run;
//  - the current folder is put back after each test (the main window makes
//    its own folder the current one).
#pragma once

#include <QString>

namespace testing_support {

class TestRun {
public:
    // Call first in main(), before the application object reads the
    // environment. program names the run's folder.
    explicit TestRun(const char* program);
    ~TestRun();
    TestRun(const TestRun&) = delete;
    TestRun& operator=(const TestRun&) = delete;

    const QString& Folder() const { return folder_; }

private:
    QString folder_;
    QString startDir_;
};

}  // namespace testing_support
