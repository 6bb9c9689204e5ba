// SPDX-License-Identifier: GPL-2.0-or-later
// Writing pictures: BMP at 4, 8 or 24 bits (our own writer), JPEG at a quality
// of 1 to 100 (libjpeg-turbo), GIF (our own writer, GifEncoder.h; a picture
// of up to 256 colours with exactly those, a richer one through the fast
// palette reduction of platform/Palette.h) and PNG (our own writer, libdeflate at level 7). Each
// writes through platform::OutputFile, throws platform::Error with a message
// on failure and never leaves a half-written file behind; a failure of the
// file itself (the system's reason in the message) is a platform::FileWriteError.
#pragma once

#include <QString>
#include <memory>

#include "platform/Bitmap.h"

namespace platform::picture_io {

void SaveBmp(const Bitmap& picture, const QString& path, int bitsPerPixel);  // 4, 8 or 24
void SaveJpeg(const Bitmap& picture, const QString& path, int quality);      // 1..100
// Returns the palette picture it wrote (QImage::Format_Indexed8, at most 256
// entries), so a caller can show what the file holds without reading it back.
QImage SaveGif(const Bitmap& picture, const QString& path);
void SavePng(const Bitmap& picture, const QString& path);

// An animated GIF, written frame by frame as the frames are made, so an
// animation of any length holds the last frame and the one being written.
// After the first frame only the rectangle that changed is written, with a
// palette of its own: its colours exactly when it has at most 256, else the
// palette last reduced to while that holds its colours as near as the colours
// it was made for, else those of the fast reduction (as SaveGif) of the
// rectangle's colours. Nothing is in place before Commit; a failure throws
// platform::Error (a FileWriteError for the file itself) and leaves no file
// behind.
class GifAnimationWriter {
public:
    // loops: the NETSCAPE2.0 loop count to write; -1 none (shown once), 0
    // for ever, n repeated n times.
    GifAnimationWriter(const QString& path, int loops);
    ~GifAnimationWriter();
    GifAnimationWriter(const GifAnimationWriter&) = delete;
    GifAnimationWriter& operator=(const GifAnimationWriter&) = delete;

    // The next frame, shown for delayMs (written in hundredths of a second).
    // Every frame has the first one's size.
    void Add(const Bitmap& picture, int delayMs);
    void Commit();

    class Encoder;

private:
    std::unique_ptr<Encoder> encoder_;
};

}  // namespace platform::picture_io
