// Writing pictures: BMP at 4, 8 or 24 bits (our own writer), JPEG at a quality
// of 1 to 100 (libjpeg-turbo), GIF (giflib, palette from libimagequant) and PNG
// (deflate level 9). Each throws platform::Error with a message on failure and
// never leaves a half-written file behind.
#pragma once

#include <QString>

#include "platform/Bitmap.h"

namespace platform::picture_io {

void SaveBmp(const Bitmap& picture, const QString& path, int bitsPerPixel);  // 4, 8 or 24
void SaveJpeg(const Bitmap& picture, const QString& path, int quality);      // 1..100
void SaveGif(const Bitmap& picture, const QString& path);
void SavePng(const Bitmap& picture, const QString& path);

}  // namespace platform::picture_io
