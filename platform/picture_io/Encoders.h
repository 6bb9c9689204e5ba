// SPDX-License-Identifier: GPL-2.0-or-later
// Writing pictures: BMP at 4, 8 or 24 bits (our own writer), JPEG at a quality
// of 1 to 100 (libjpeg-turbo), GIF (giflib; a picture of up to 256 colours
// with exactly those, a richer one through the fast palette reduction of
// platform/Palette.h) and PNG (our own writer, libdeflate at level 7). Each
// writes through platform::OutputFile, throws platform::Error with a message
// on failure and never leaves a half-written file behind; a failure of the
// file itself (the system's reason in the message) is a platform::FileWriteError.
#pragma once

#include <QString>

#include "platform/Bitmap.h"

namespace platform::picture_io {

void SaveBmp(const Bitmap& picture, const QString& path, int bitsPerPixel);  // 4, 8 or 24
void SaveJpeg(const Bitmap& picture, const QString& path, int quality);      // 1..100
// Returns the palette picture it wrote (QImage::Format_Indexed8, at most 256
// entries), so a caller can show what the file holds without reading it back.
QImage SaveGif(const Bitmap& picture, const QString& path);
void SavePng(const Bitmap& picture, const QString& path);

}  // namespace platform::picture_io
