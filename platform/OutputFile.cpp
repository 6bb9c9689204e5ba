// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>

#include "platform/Error.h"

namespace platform {

namespace {

// Gives a folder that open accepts in every case: "/tmp/a.txt" gives "/tmp", "/a.txt" gives "/"
// and a bare "a.txt" gives ".".
QByteArray FolderOf(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return file.left(slash);
}

// A short hidden name beside the target, so that a target whose name is as
// long as the file system allows still gets a temporary file.
QByteArray TemporaryName(const QByteArray& folder) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + QByteArrayLiteral("/.glyphorizer-");
    // The bound 36 is the 26 letters plus 10 digits, so the array's closing null is never picked.
    for (int i = 0; i < 10; ++i) name += letters[QRandomGenerator::global()->bounded(36)];
    return name;
}

// The descriptor a path names by number: /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N; -1 for any other path.
int DescriptorNamed(const QByteArray& path) {
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    for (const QByteArray& folder : {QByteArrayLiteral("/dev/fd/"), QByteArrayLiteral("/proc/self/fd/")}) {
        if (!path.startsWith(folder)) continue;
        const QByteArray number = path.mid(folder.size());
        bool ok = false;
        const int fd = number.toInt(&ok);
        // Digits only: "/dev/fd/+1" or "/dev/fd/ 1" is a name like any other.
        if (ok && fd >= 0 && !number.isEmpty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return fd;
    }
    return -1;
}

}  // namespace

OutputFile::OutputFile(const QString& path)
    : path_(path), buffer_([this](const char* bytes, std::size_t n) {
          if (reason_.isEmpty()) WriteOut(bytes, static_cast<qint64>(n));
      }) {}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Fail(int error) { return FailWith(qt_error_string(error)); }

// Keeps only the first reason, since later failures are mostly consequences of it. It returns
// false in every case, so callers can return its result directly.
bool OutputFile::FailWith(const QString& reason) {
    if (reason_.isEmpty()) reason_ = reason;
    Discard();
    return false;
}

bool OutputFile::Open() {
    if (isOpen() || !reason_.isEmpty()) return false;
    if (path_.isEmpty()) return Fail(ENOENT);
    const QByteArray named = QFile::encodeName(path_);
    if (const int descriptor = DescriptorNamed(named); descriptor >= 0) {
        // The program's own standard output (or another descriptor it holds),
        // whatever it is connected to: a file there is written where the
        // shell put it (appended to, with >>), never replaced.
        fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) return Fail(errno);
        direct_ = true;
        return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    struct stat old {};
    if (::stat(named.constData(), &old) == 0 && !S_ISREG(old.st_mode)) {
        if (S_ISDIR(old.st_mode)) return Fail(EISDIR);
        // A device or a pipe cannot be replaced: it is written as it is,
        // opened by the name given (a link such as /proc/self/fd/1 names
        // a pipe that has no path of its own).
        fd_ = ::open(named.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) return Fail(errno);
        direct_ = true;
        return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    QFileInfo info(path_);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    target_ = QFile::encodeName(info.filePath());
    if (::stat(target_.constData(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) return Fail(EISDIR);
        if (::access(target_.constData(), W_OK) != 0) return Fail(errno);
        if ((old.st_mode & 0222) == 0) return Fail(EACCES);
        keepMode_ = old.st_mode & 07777;
        keepModeSet_ = true;
    } else if (errno != ENOENT) {
        return Fail(errno);  // a name too long, a path through a file, ...
    }

    const QByteArray folder = FolderOf(target_);
    // Without a name, nothing is left behind even if the program is killed
    // while writing; it needs /proc to be given a name at the end.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            unnamed_ = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return Fail(errno);
        }
    }
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = TemporaryName(folder);
        fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            const int error = errno;
            temporary_.clear();
            if (error != EEXIST || attempt >= 100) return Fail(error);
        }
    }
    if (keepModeSet_) (void)::fchmod(fd_, keepMode_);  // else the new file gets the usual mode
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 OutputFile::readData(char*, qint64) { return -1; }

qint64 OutputFile::writeData(const char* data, qint64 size) {
    if (fd_ < 0 || !reason_.isEmpty()) return -1;
    buffer_.Put(data, static_cast<std::size_t>(size));
    buffer_.MaybeFlush();
    return reason_.isEmpty() ? size : -1;
}

bool OutputFile::WriteOut(const char* data, qint64 size) {
    // write may take only part of the data, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<std::size_t>(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        if (written == 0) return Fail(ENOSPC);
        data += written;
        size -= written;
    }
    return true;
}

bool OutputFile::Flush() {
    buffer_.Flush();
    return reason_.isEmpty();
}

bool OutputFile::Commit() {
    if (fd_ < 0 || !reason_.isEmpty()) return false;
    if (!Flush()) return false;
    if (direct_) {
        // fd_ is given up before closing, so that Discard cannot close the same number a second
        // time.
        const int fd = std::exchange(fd_, -1);
        QIODevice::close();
        return ::close(fd) == 0 || Fail(errno);
    }
    // Some file systems report a full disk only when the data reaches it.
    if (::fsync(fd_) != 0) return Fail(errno);
    if (unnamed_) {
        // This entry is a link to the open file, which AT_SYMLINK_FOLLOW resolves, so the
        // descriptor must stay open until linkat is done. linkat cannot replace an existing file,
        // hence a temporary name first and the rename afterwards.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        const QByteArray folder = FolderOf(target_);
        for (int attempt = 0;; ++attempt) {
            temporary_ = TemporaryName(folder);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary_.constData(), AT_SYMLINK_FOLLOW) == 0) break;
            const int error = errno;
            temporary_.clear();
            if (error != EEXIST || attempt >= 100) return Fail(error);
        }
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return Fail(errno);
    if (::rename(temporary_.constData(), target_.constData()) != 0) return Fail(errno);
    // The name is gone after the rename; until then it stays set, so that a failure removes the
    // file.
    temporary_.clear();
    QIODevice::close();
    return true;
}

void OutputFile::Discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.isEmpty()) ::unlink(temporary_.constData());
    temporary_.clear();
    buffer_.Clear();
    if (isOpen()) QIODevice::close();
}

void WriteWholeFile(const QString& path, QByteArrayView bytes) {
    OutputFile file(path);
    // The checks run in order and stop at the first failure; the destructor then discards what was
    // written while the exception leaves.
    if (!file.Open() || file.write(bytes.data(), bytes.size()) != bytes.size() || !file.Commit())
        throw FileWriteError(path, file.Reason());
}

}  // namespace platform
