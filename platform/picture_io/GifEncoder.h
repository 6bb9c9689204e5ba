// SPDX-License-Identifier: GPL-2.0-or-later
// The pieces of a GIF file that still pictures and animations share: a
// frame's palette picture, its colour table and its pixels in LZW codes.
#pragma once

#include <QByteArray>
#include <QImage>

namespace platform::picture_io {

// Throws platform::Error unless a picture of width x height pixels fits a
// GIF file: not empty, at most 65535 pixels a side.
void CheckGifSize(int width, int height);

// The picture as one frame of a GIF holds it: a QImage::Format_Indexed8
// picture of at most 256 colours, its own when it has no more, else those of
// the fast palette reduction (platform/Palette.h).
QImage GifFramePicture(const QImage& picture);

// The number of bits of a colour table for the frame's colours (1..8; a
// table has 2 to the power of it entries).
int GifTableBits(const QImage& frame);

// The colour table of a frame, padded to 2 to the power of GifTableBits
// entries of red, green and blue bytes.
QByteArray GifColourTable(const QImage& frame);

// The frame's pixels as the image data that follows an image descriptor:
// the LZW minimum code size, the codes in sub-blocks of at most 255 bytes,
// and the empty block that ends them. Bands of rows are coded on every core,
// each starting with a clear code; the bands depend on the picture alone, so
// the bytes are the same on any number of cores.
QByteArray GifImageData(const QImage& frame);

}  // namespace platform::picture_io
