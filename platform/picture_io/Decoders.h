// SPDX-License-Identifier: GPL-2.0-or-later
// Reading pictures: one decoder per file type, each a real library.
//
//   JPEG  libjpeg-turbo (TurboJPEG), decoded straight into the rows of the
//         pixel format asked for: Bits24 (red, green, blue bytes) or Bits32
//         (blue, green, red, x bytes)
//   PNG   libpng
//   GIF   Qt's GIF reader (first frame), giflib where Qt refuses the file;
//         GifFrames.h gives every frame through giflib
//   ICO (largest entry; PNG entries through libpng), BMP
//         Qt's image readers, each told its format (no guessing from content);
//         OS/2 BMP headers mended for Qt, RLE24 decoded here
//   TIFF  libtiff (first page): every photometric and bit depth it knows,
//         16 and 32-bit CMYK, RGB and grey too; mirrored or turned as its
//         Orientation tag says
//   EMF   libemf2svg, drawn by QtSvg at the metafile's frame size (96 dpi)
//   WMF   libwmf, drawn at its placeable size (96 dpi)
//
// Each throws platform::Error with a message for the user when the file cannot
// be read, with the library's own words where it gave any (no library prints
// to the terminal): a damaged file, a type the decoder does not know, or a picture
// larger than kMaxPixels (refused before any pixel memory is taken). Metafile
// libraries run in a child process, so a metafile that crashes or hangs them
// is reported as unreadable.
//
// The decoders return the picture as the decoder delivers it, transparency
// included; the loader (conversion/LoadImage) puts it on a white bitmap of its type's
// pixel format.
#pragma once

#include <QImage>
#include <QString>

#include "platform/Bitmap.h"

namespace platform::picture_io {

QImage ReadJpeg(const QString& path, PixelFormat format);  // Bits24 or Bits32
QImage ReadPng(const QString& path);
// The still picture of a GIF file, its first frame: Qt's reading, else (Qt
// refuses the file) giflib's composed frame.
QImage ReadGif(const QString& path);
// The first frame as Qt's GIF reader gives it.
QImage ReadGifWithQt(const QString& path);
QImage ReadIco(const QString& path);
QImage ReadTiff(const QString& path);
QImage ReadEmf(const QString& path);
QImage ReadWmf(const QString& path);

// A BMP file as a bitmap of the file's own pixel format: 1, 2 and 4 bits per
// pixel give Bits4, 8 bits Bits8, 16 and 24 bits Bits24, 32 bits Bits32.
Bitmap ReadBmp(const QString& path);

// The decoder the table of picture types (PictureTypes.h) gives the file
// name's extension, in any case; any other extension throws. JPEG files come
// back in 24-bit rows.
QImage ReadByExtension(const QString& path);

}  // namespace platform::picture_io
