// SPDX-License-Identifier: GPL-2.0-or-later
// platform::Error: the one exception class of the platform layer.
//
// Every failure of a platform service (a decoder that cannot read a file, a
// picture too large to create, a number that does not convert) is thrown as a
// platform::Error carrying the message the user is shown. Callers that catch
// it show it through Dialogs::ShowException before their own message.
#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const noexcept { return message_; }

private:
    QString message_;
};

// A file the system would not let us write (no space, no permission, a folder
// that is gone): the message carries the system's reason. Callers that retry
// an encoder at other settings let this one through, since no setting helps.
class FileWriteError : public Error {
public:
    // A refusal of the program's own, worded whole; Reason() is the message.
    explicit FileWriteError(const QString& message) : Error(message), reason_(message) {}
    FileWriteError(const QString& path, const QString& reason)
        : Error(QStringLiteral("The file \"%1\" could not be written: %2.").arg(path, reason)), reason_(reason) {}
    // The system's words alone ("No space left on device"), for callers that
    // word the failure themselves.
    const QString& Reason() const noexcept { return reason_; }

private:
    QString reason_;
};

}  // namespace platform
