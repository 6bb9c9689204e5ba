// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/TestRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <signal.h>
#include <unistd.h>

namespace testing_support {

namespace {

constexpr char kPrefix[] = "glyphorizer-tests-";

// Puts the current folder back after each test.
class CurrentFolderKeeper : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { folder_ = QDir::currentPath(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (QDir::currentPath() != folder_) QDir::setCurrent(folder_);
    }
    QString folder_;
};

// Removes the folders of earlier runs whose program is no longer running
// (killed by a timeout, say): "glyphorizer-tests-NAME-PID".
void RemoveFoldersOfDeadRuns(const QString& temp) {
    const QStringList names =
        QDir(temp).entryList({QLatin1String(kPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid = name.section(QLatin1Char('-'), -1).toLongLong(&ok);
        if (!ok || pid <= 0) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        QDir(QDir(temp).filePath(name)).removeRecursively();
    }
}

void SetFolder(const char* variable, const QString& path) {
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}

}  // namespace

TestRun::TestRun(const char* program) : startDir_(QDir::currentPath()) {
    const QString temp = QDir::tempPath();
    RemoveFoldersOfDeadRuns(temp);
    folder_ = QDir(temp).filePath(QLatin1String(kPrefix) + QFileInfo(QString::fromLocal8Bit(program)).fileName() +
                                  QLatin1Char('-') + QString::number(getpid()));
    QDir(folder_).removeRecursively();
    if (!QDir().mkpath(folder_)) {
        std::fprintf(stderr, "cannot make the test run's folder %s\n", qPrintable(folder_));
        std::exit(1);
    }
    // A window test run on a real display still finds the display's key.
    const QString xauthority = QDir::home().filePath(QStringLiteral(".Xauthority"));
    if (qEnvironmentVariableIsEmpty("XAUTHORITY") && QFileInfo::exists(xauthority))
        qputenv("XAUTHORITY", QFile::encodeName(xauthority));
    const QString home = QDir(folder_).filePath(QStringLiteral("home"));
    SetFolder("HOME", home);
    SetFolder("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    SetFolder("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    SetFolder("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    SetFolder("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    const QString runtime = QDir(folder_).filePath(QStringLiteral("runtime"));
    SetFolder("XDG_RUNTIME_DIR", runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetFolder("TMPDIR", QDir(folder_).filePath(QStringLiteral("tmp")));

    ::testing::UnitTest::GetInstance()->listeners().Append(new CurrentFolderKeeper);
}

TestRun::~TestRun() {
    QDir::setCurrent(startDir_);
    QDir(folder_).removeRecursively();
}

}  // namespace testing_support
