// SPDX-License-Identifier: GPL-2.0-or-later
#include "conversion/PipedPicture.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "conversion/LoadImage.h"

namespace conversion {

namespace {

// The file to remove when a signal ends the program; set while one exists.
std::array<char, 4096> removeOnSignal{};

extern "C" void RemoveAndEnd(int signal) {
    if (removeOnSignal[0] != '\0') ::unlink(removeOnSignal.data());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

PipedPicture::~PipedPicture() {
    if (path_.isEmpty()) return;
    ::unlink(QFile::encodeName(path_).constData());
    removeOnSignal[0] = '\0';
}

namespace {

// Reads up to size bytes, fewer only at the end of the stream; -1 with errno set on an error.
ssize_t ReadFull(int fd, char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool WriteAll(int fd, const char* data, std::size_t left) {
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool PipedPicture::Read(int fd) {
    // The type comes from the first bytes; the rest streams through a piece at
    // a time, so a long stream costs disk, not memory.
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    std::vector<char> piece(kPiece);
    const ssize_t first = ReadFull(fd, piece.data(), 512);
    if (first < 0) {
        reason_ = SystemReason(errno);
        return false;
    }
    const QByteArray head(piece.data(), static_cast<qsizetype>(first));
    const QByteArray name = QFile::encodeName(QDir::tempPath()) + "/glyphorizer-input-XXXXXX" +
                            QFile::encodeName(PictureTypeOfContent(head));
    QByteArray pattern = name;
    const int suffix = static_cast<int>(name.size() - name.lastIndexOf('X') - 1);
    const int out = ::mkostemps(pattern.data(), suffix, O_CLOEXEC);
    if (out < 0) {
        reason_ = SystemReason(errno);
        return false;
    }
    if (static_cast<std::size_t>(pattern.size()) < removeOnSignal.size()) {
        std::memcpy(removeOnSignal.data(), pattern.constData(), static_cast<std::size_t>(pattern.size()) + 1);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, RemoveAndEnd);
    }
    path_ = QFile::decodeName(pattern);
    bool ok = WriteAll(out, piece.data(), static_cast<std::size_t>(first));
    while (ok && first == 512) {
        const ssize_t got = ReadFull(fd, piece.data(), kPiece);
        if (got < 0) {
            reason_ = SystemReason(errno);
            ::close(out);
            return false;
        }
        if (got == 0) break;
        ok = WriteAll(out, piece.data(), static_cast<std::size_t>(got));
    }
    if (!ok) {
        reason_ = SystemReason(errno);
        ::close(out);
        return false;
    }
    if (::close(out) != 0) {
        reason_ = SystemReason(errno);
        return false;
    }
    return true;
}

}  // namespace conversion
