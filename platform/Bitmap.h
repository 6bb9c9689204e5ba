// SPDX-License-Identifier: GPL-2.0-or-later
// platform::Bitmap: a picture in one of four pixel formats, with the canvas state
// (brush colour, font) that drawing on it uses.
//
//   Bits32  QImage::Format_RGB32 or Format_ARGB32: bytes in memory are blue,
//           green, red, fourth byte; ScanLine(y) gives them row by row.
//   Bits24  QImage::Format_RGB888 (red first in memory: read it through Image()).
//   Bits8   QImage::Format_Indexed8 with up to 256 palette entries.
//   Bits4   QImage::Format_Indexed8 with at most 16 palette entries.
//
// Setting the width or height keeps the old pixels at the top left and fills
// new area with the brush colour. Setting the pixel format converts the pixels
// in place; palette pictures become the colours their entries stand for.
// Sizes beyond kMaxPixels, or an allocation that fails, throw platform::Error.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Limits.h"

namespace platform {

enum class PixelFormat { Bits4, Bits8, Bits24, Bits32 };

// Throws platform::Error naming the size when width x height is beyond what
// the program allows itself.
void CheckPictureSize(std::int64_t width, std::int64_t height);

class Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(QImage image);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    void SetSize(int width, int height);

    PixelFormat Format() const { return format_; }
    void SetPixelFormat(PixelFormat format);

    // Canvas state.
    Color BrushColor() const { return brush_; }
    void SetBrushColor(Color c) { brush_ = c; }
    Font& CanvasFont() { return font_; }
    const Font& CanvasFont() const { return font_; }

    // Row y (0 = top) of the pixels; for Bits32 four bytes per pixel, blue first.
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;
    qsizetype BytesPerLine() const { return image_.bytesPerLine(); }

    // The picture as Qt holds it. Adopt() takes a QImage of any format and picks
    // the nearest pixel format (indexed -> Bits8/Bits4, RGB888 -> Bits24, else Bits32).
    // Null while the picture has a zero side. Changes through MutableImage()
    // must keep its size and format.
    const QImage& Image() const { return image_; }
    QImage& MutableImage() { return image_; }
    void Adopt(QImage image);
    void Clear();

    // Draws another bitmap with its top-left corner at (x, y).
    void Draw(int x, int y, const Bitmap& source);

private:
    // A picture with a zero side keeps its other side: image_ is then null.
    int width_ = 0;
    int height_ = 0;
    QImage image_;
    PixelFormat format_ = PixelFormat::Bits32;
    Color brush_ = 0x00FFFFFF;
    Font font_;
};

// A picture of undefined content in memory of platform::AllocateLarge (huge
// pages for large ones); a null image for a zero side. Throws platform::Error
// beyond the picture size limit (Limits.h), when a large picture needs more
// memory than the system has available, or when the memory cannot be had.
QImage NewImage(int width, int height, QImage::Format format);

// The memory NewImage counts on for a large picture (bytes, -1 when unknown):
// unless replaced, what the system can still give (MemAvailable and free swap,
// within the memory limit of the process's control group). Tests replace it to
// meet a memory that is nearly full; an empty function restores the system's.
// Set it while no picture is being made on another thread.
void SetAvailableMemoryProbe(std::function<std::int64_t()> probe);

// Converts a picture to the given pixel format. Indexed formats get a palette
// of at most 256 (or 16) colours through ReducePalette (platform/Palette.h).
QImage ConvertImage(const QImage& image, PixelFormat format);

}  // namespace platform
