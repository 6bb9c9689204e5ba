// SPDX-License-Identifier: GPL-2.0-or-later
// Palette reduction: the one way the program turns a picture into a palette
// picture (8-bit and 4-bit bitmaps, 4-bit and 8-bit BMP files, GIF files).
//
// A picture with at most maxColours distinct colours gets exactly those colours
// (no loss, no dithering: text art drawn in two colours stays two colours),
// found on every core. Anything richer is quantised to an optimised palette of
// at most maxColours entries, in one of two ways:
//
//   Careful  libimagequant's palette from every pixel at its default speed,
//            the picture remapped with its dithering (bitmaps, 4- and 8-bit
//            BMP)
//   Fast     every colour of the picture counted on every core,
//            libimagequant's palette from those counts, refined by steps of
//            k-means in red, green and blue, and each pixel given its
//            nearest palette colour (the smallest largest difference of red,
//            green or blue) without dithering (GIF files). On character
//            pictures, cells of one colour each, its mean colour error is
//            lower than Careful's (dithering only adds noise to flat cells)
//            and it is many times faster on large pictures.
//
// libimagequant's own work runs on the calling thread alone, and the work on
// every core is cut into pieces fixed by the picture, so every result is the
// same on any number of cores.
#pragma once

#include <QImage>

namespace platform {

enum class Reduction { Careful, Fast };

// Returns a QImage::Format_Indexed8 picture of the same size whose colour table
// has at most maxColours (2..256) opaque entries and whose every index is
// within that table. The fourth byte of 32-bit pixels is ignored.
// Throws platform::Error when memory runs out or the quantiser fails.
QImage ReducePalette(const QImage& image, int maxColours, Reduction reduction = Reduction::Careful);

// The picture as a QImage::Format_Indexed8 picture of its own colours, when it
// has at most maxColours (2..256) of them; a null QImage otherwise. The fourth
// byte of 32-bit pixels is ignored. Throws platform::Error when memory runs out.
QImage ExactPalettePicture(const QImage& image, int maxColours);

// True when image is an indexed picture of at most maxColours entries that
// every pixel's index stays within, so it can be written as it is.
bool IsUsablePalettePicture(const QImage& image, int maxColours);

}  // namespace platform
