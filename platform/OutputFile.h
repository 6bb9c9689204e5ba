// SPDX-License-Identifier: GPL-2.0-or-later
// OutputFile: the one way the program writes a file, all or nothing.
//
// The bytes go to a temporary file in the target's folder (one without a name
// where the file system allows it, else a short hidden name), are synced, and
// the temporary file then replaces the target in one rename. Until Commit
// succeeds the old file is untouched; when anything fails (the disk fills up,
// the folder is read-only or gone, the name is too long) the temporary file is
// removed and Reason() holds the system's own words ("No space left on
// device"). Every failed write is noticed, however short: a file is never put
// in place with part of its bytes.
//
// A target that exists and is not a regular file is handled as the system
// offers it: a folder is refused ("Is a directory"), a device or a named pipe
// (/dev/full, a pipe behind /dev/stdout) is written to directly, since it
// cannot be replaced. A name of one of the program's descriptors
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N) writes to that
// descriptor whatever it leads to: a file there is written where the shell
// opened it, not replaced.
// An existing file without write permission is refused ("Permission denied"),
// also for a user the system would let replace it, so a read-only file keeps
// its content. A symbolic link is followed: the file it names is replaced.
//
// Writes are gathered in a ByteBuffer and go to the file a piece at a time;
// the object is a QIODevice for writers that take one (QTextStream, the RTF
// writer), and a failed write makes every later write and Commit fail with
// the first reason.
//
// Qt's own QSaveFile does the same in outline but was not enough: on a full
// disk it reports success over a truncated file (a short write it does not
// notice), and run as root it replaces a device file such as /dev/null with
// a regular file holding the output.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include "platform/ByteBuffer.h"

namespace platform {

class OutputFile final : public QIODevice {
public:
    explicit OutputFile(const QString& path);
    ~OutputFile() override;  // an uncommitted file is discarded
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Prepares the temporary file. False: nothing was created, Reason() says why.
    bool Open();
    // Puts every byte written in place of the target. False: the target is as
    // it was, no temporary file is left, Reason() says why.
    bool Commit();

    // The system's reason for the first failure ("No space left on device");
    // empty while nothing failed.
    const QString& Reason() const { return reason_; }
    const QString& Path() const { return path_; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool Fail(int error);
    bool FailWith(const QString& reason);
    bool WriteOut(const char* data, qint64 size);
    bool Flush();
    void Discard();

    QString path_;
    QByteArray target_;     // the file that is replaced, links followed (local 8-bit)
    QByteArray temporary_;  // the temporary file's name once it has one
    QString reason_;
    ByteBuffer buffer_;
    int fd_ = -1;
    bool direct_ = false;   // a device or pipe, written in place
    bool unnamed_ = false;  // made without a name (O_TMPFILE)
    unsigned keepMode_ = 0;  // the old file's permissions, for the new one
    bool keepModeSet_ = false;
};

// The whole of bytes as the file path, or nothing. Throws platform::FileWriteError
// ("The file "path" could not be written: reason.") on failure.
void WriteWholeFile(const QString& path, QByteArrayView bytes);

}  // namespace platform
