// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Messages.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace cli {

namespace {

std::mutex outputMutex;
int outputError = 0;  // the first failure's error number, under outputMutex
bool outputWritten = false;  // under outputMutex

}  // namespace

void GuardStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
        if (fd == STDOUT_FILENO) {
            std::lock_guard lock(outputMutex);
            outputError = EBADF;
        }
    }
}

QByteArray MessageLine(const QString& subject, const QString& text) {
    QByteArray line = QByteArrayLiteral("glyphorizer-cli: ");
    if (!subject.isEmpty()) line += QFile::encodeName(subject) + ": ";
    return line + text.toLocal8Bit() + '\n';
}

void Complain(const QString& subject, const QString& text) {
    const QByteArray line = MessageLine(subject, text);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString SourceName(const QString& path, bool placeholder) {
    if (placeholder) return QStringLiteral("(placeholder)");
    if (path == QLatin1String("-")) return QStringLiteral("standard input");
    return path;
}

bool WriteStandardOutput(QByteArrayView bytes) {
    std::lock_guard lock(outputMutex);
    if (!bytes.isEmpty()) outputWritten = true;
    if (outputError != 0) return false;
    if (bytes.isEmpty()) return true;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), stdout) != static_cast<size_t>(bytes.size())) {
        outputError = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool FlushStandardOutput() {
    std::lock_guard lock(outputMutex);
    if (outputError != 0) return false;
    errno = 0;
    if (std::fflush(stdout) != 0) outputError = errno != 0 ? errno : EIO;
    return outputError == 0;
}

bool FinishStandardOutput() {
    std::lock_guard lock(outputMutex);
    // Standard output closed from the start is no failure while nothing was written.
    if (outputError == EBADF && !outputWritten) return true;
    if (outputError == 0) {
        errno = 0;
        const bool failedBefore = std::ferror(stdout) != 0;
        // Closing is what reports a failure of the last bytes, as GNU tools do.
        if (std::fclose(stdout) != 0 || failedBefore) outputError = errno != 0 ? errno : EIO;
    }
    if (outputError == 0) return true;
    const QByteArray line = MessageLine(QString(), QStringLiteral("write error: ") + SystemReason(outputError));
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    return false;
}

}  // namespace cli
