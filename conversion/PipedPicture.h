// SPDX-License-Identifier: GPL-2.0-or-later
// A picture that comes through a pipe (standard input, "-"), for the loader,
// which reads files: its bytes are kept in a temporary file named for the
// type its first bytes show (PictureTypeOfContent), so every type the
// program reads comes in, a JPEG without JFIF and a TIFF included. The file
// is removed with the object, and when a signal (SIGINT, SIGTERM, SIGHUP,
// SIGPIPE) ends the program before that. One at a time.
#pragma once

#include <QString>

namespace conversion {

class PipedPicture {
public:
    PipedPicture() = default;
    ~PipedPicture();
    PipedPicture(const PipedPicture&) = delete;
    PipedPicture& operator=(const PipedPicture&) = delete;

    // Reads everything from the descriptor into the temporary file. False:
    // nothing is kept, Reason() has the system's words.
    bool Read(int fd);

    const QString& Path() const { return path_; }
    const QString& Reason() const { return reason_; }

private:
    QString path_;
    QString reason_;
};

}  // namespace conversion
