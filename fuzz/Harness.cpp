// SPDX-License-Identifier: GPL-2.0-or-later
#include "fuzz/Harness.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

void StartQt(int* argc, char*** argv) {
    if (QCoreApplication::instance() != nullptr) return;
    // Must come before the application is constructed, since Qt picks its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps a reference to argc, so the caller's argc and argv must outlive the application.
    static std::unique_ptr<QGuiApplication> app(new QGuiApplication(*argc, *argv));
}

QString WriteInput(const std::uint8_t* data, std::size_t size, const QString& name) {
    // One folder serves every call, so a repeated name overwrites the previous input.
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        Fail("the input could not be written to a file");
    return path;
}

void Fail(const char* what) {
    std::fprintf(stderr, "harness check failed: %s\n", what);
    // abort raises SIGABRT, which libFuzzer reports as a crash.
    std::abort();
}

}  // namespace fuzz
