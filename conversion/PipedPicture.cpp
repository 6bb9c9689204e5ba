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

bool PipedPicture::Read(int fd) {
    // Read first: the type comes from the first bytes.
    std::vector<char> bytes;
    for (;;) {
        constexpr std::size_t kPiece = std::size_t{1} << 16;
        const std::size_t at = bytes.size();
        bytes.resize(at + kPiece);
        const ssize_t got = ::read(fd, bytes.data() + at, kPiece);
        if (got < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (got < 0) {
            reason_ = SystemReason(errno);
            return false;
        }
        bytes.resize(at + static_cast<std::size_t>(got));
        if (got == 0) break;
    }
    const QByteArray head(bytes.data(), static_cast<qsizetype>(std::min<std::size_t>(bytes.size(), 512)));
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
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(out, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            reason_ = SystemReason(written < 0 ? errno : ENOSPC);
            ::close(out);
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(out) != 0) {
        reason_ = SystemReason(errno);
        return false;
    }
    return true;
}

}  // namespace conversion
