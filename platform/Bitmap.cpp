// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Bitmap.h"

#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/Error.h"
#include "platform/Palette.h"

namespace platform {

namespace {

// Holds a bitmap's pixels, size and pixel format in agreement while the picture is adopted,
// resized, converted or drawn on. Adopt takes the pixel format from the QImage it is given, while
// SetSize makes its new picture in the format already recorded. SetPixelFormat and Draw on a
// palette picture both go through ConvertImage, which hands the choice of colours to
// ReducePalette. A bitmap with a zero side has a null image_, so its size and format live in the
// members alone until SetSize gives it pixels.
QImage::Format QtFormatFor(PixelFormat f) {
    switch (f) {
        case PixelFormat::Bits4:
        case PixelFormat::Bits8: return QImage::Format_Indexed8;
        case PixelFormat::Bits24: return QImage::Format_RGB888;
        case PixelFormat::Bits32: break;
    }
    return QImage::Format_RGB32;
}

// Palette index for a colour: an exact entry, a new entry while there is room,
// else the nearest entry.
int IndexFor(QImage& img, QRgb rgb, int maxColours) {
    QVector<QRgb> table = img.colorTable();
    // Alpha is masked off, so an entry matches by its red, green and blue alone.
    for (int i = 0; i < table.size(); ++i)
        if ((table[i] & 0xFFFFFF) == (rgb & 0xFFFFFF)) return i;
    if (table.size() < maxColours) {
        table.append(rgb | 0xFF000000u);
        // colorTable() gave a copy, so the longer table must be set back on the picture before the
        // new index means anything.
        img.setColorTable(table);
        return static_cast<int>(table.size() - 1);
    }
    int best = 0;
    // -1 marks that no entry has been measured yet; later, equal distances keep the lower index.
    long bestDist = -1;
    for (int i = 0; i < table.size(); ++i) {
        const long dr = qRed(table[i]) - qRed(rgb), dg = qGreen(table[i]) - qGreen(rgb),
                   db = qBlue(table[i]) - qBlue(rgb);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) bestDist = d, best = i;
    }
    return best;
}

}  // namespace

QImage ConvertImage(const QImage& image, PixelFormat format) {
    // Null goes in and comes out unchanged, so a null result for a picture that had pixels means
    // the conversion failed; SetPixelFormat relies on this.
    if (image.isNull()) return image;
    switch (format) {
        case PixelFormat::Bits32:
            if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
                return image;
            if (image.format() == QImage::Format_RGB888) {
                // The common case of every captured photo: widened row by row
                // into memory of our own (huge pages for large pictures).
                const int width = image.width(), height = image.height();
                QImage out = NewImage(width, height, QImage::Format_RGB32);
                for (int y = 0; y < height; ++y) {
                    const std::uint8_t* in = image.constScanLine(y);
                    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
                    // Four bytes read at a time (red, green, blue, next red):
                    // byte-swapped and shifted they are 0x00RRGGBB. The last
                    // pixel of a row is read byte by byte, not past the row.
                    int x = 0;
                    // Stops one pixel short of the end: at x = width - 2 the fourth byte read is
                    // the last pixel's red, still inside the row. A picture of width 1 skips the
                    // loop.
                    for (; x + 1 < width; ++x, in += 3) {
                        std::uint32_t v;
                        std::memcpy(&v, in, 4);
                        // Bytes 11 22 33 44 (hex) load as 0x44332211 on a little-endian machine,
                        // swap to 0x11223344 and shift to 0x00112233; the OR then makes the pixel
                        // opaque.
                        row[x] = (__builtin_bswap32(v) >> 8) | 0xFF000000u;
                    }
                    row[x] = qRgb(in[0], in[1], in[2]);
                }
                return out;
            }
            return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32);
        case PixelFormat::Bits24:
            return image.convertToFormat(QImage::Format_RGB888);
        case PixelFormat::Bits8:
            if (image.format() == QImage::Format_Indexed8) return image;
            return ReducePalette(image, 256);
        case PixelFormat::Bits4:
            if (IsUsablePalettePicture(image, 16)) return image;
            return ReducePalette(image, 16);
    }
    return image;
}

Bitmap::Bitmap(QImage image) { Adopt(std::move(image)); }

void Bitmap::Adopt(QImage image) {
    switch (image.format()) {
        case QImage::Format_Invalid: format_ = PixelFormat::Bits32; break;
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            // One-bit pixels become one byte each, the layout that the row copy in SetSize expects
            // of a palette picture.
            image = image.convertToFormat(QImage::Format_Indexed8);
            format_ = PixelFormat::Bits4;
            break;
        case QImage::Format_Indexed8:
            // The table's length decides, not the colours in use: 16 entries give Bits4, 17 give
            // Bits8.
            format_ = image.colorCount() <= 16 ? PixelFormat::Bits4 : PixelFormat::Bits8;
            break;
        case QImage::Format_RGB888: format_ = PixelFormat::Bits24; break;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32: format_ = PixelFormat::Bits32; break;
        default:
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                  : QImage::Format_RGB32);
            format_ = PixelFormat::Bits32;
            break;
    }
    width_ = image.width();
    height_ = image.height();
    // Empty() reads width_ and height_, so both must be set before this line.
    image_ = Empty() ? QImage() : std::move(image);
}

void Bitmap::Clear() {
    image_ = QImage();
    width_ = height_ = 0;
    format_ = PixelFormat::Bits32;
}

void Bitmap::SetSize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (width == width_ && height == height_) return;
    if (width == 0 || height == 0) {
        // The check comes before any member changes, so a size it rejects leaves the bitmap as it
        // was. Keeping the other side lets SetWidth(10) and then SetHeight(5) on an empty bitmap
        // arrive at 10 x 5.
        CheckPictureSize(width, height);
        image_ = QImage();
        width_ = width;
        height_ = height;
        return;
    }
    // NewImage leaves the content undefined, so the whole picture is filled with the brush below
    // before the old pixels are copied over it.
    QImage next = NewImage(width, height, QtFormatFor(format_));
    if (next.format() == QImage::Format_Indexed8) {
        // The old palette goes in first because the copied bytes are indexes into it. IndexFor may
        // add the brush colour at the end but never renumbers entries.
        if (!image_.isNull() && image_.format() == QImage::Format_Indexed8)
            next.setColorTable(image_.colorTable());
        const int maxColours = format_ == PixelFormat::Bits4 ? 16 : 256;
        next.fill(IndexFor(next, ToRgb32(brush_), maxColours));
    } else {
        next.fill(ToQColor(brush_));
    }
    const int keepW = std::min(width, width_), keepH = std::min(height, height_);
    // A picture with transparency is held as ARGB32 in a 32-bit bitmap; it
    // keeps its colours, made opaque like every pixel of the new size.
    const bool opaqued = image_.format() == QImage::Format_ARGB32 && next.format() == QImage::Format_RGB32;
    if (keepW > 0 && keepH > 0 && !image_.isNull() && (image_.format() == next.format() || opaqued)) {
        // Counts only the kept pixels, as the two pictures' rows can differ in length: 10 pixels
        // of RGB888 are 24 / 8 * 10 = 30 bytes.
        const int bytes = next.depth() / 8 * keepW;
        for (int y = 0; y < keepH; ++y) {
            std::memcpy(next.scanLine(y), image_.constScanLine(y), bytes);
            if (opaqued)
                for (QRgb& p : std::span(reinterpret_cast<QRgb*>(next.scanLine(y)), static_cast<std::size_t>(keepW)))
                    p |= 0xFF000000u;
        }
    }
    image_ = std::move(next);
    width_ = width;
    height_ = height;
}

void Bitmap::SetPixelFormat(PixelFormat format) {
    if (format == format_ && (image_.isNull() || image_.format() == QtFormatFor(format) ||
                              (format == PixelFormat::Bits32 &&
                               image_.format() == QImage::Format_ARGB32)))
        return;
    format_ = format;
    // Without pixels only the format is recorded, and SetSize uses it for the next picture.
    if (image_.isNull()) return;
    QImage converted = ConvertImage(image_, format);
    if (converted.isNull())
        throw Error(QStringLiteral("Out of memory: the picture of %1 x %2 pixels could not be converted.")
                        .arg(Width())
                        .arg(Height()));
    image_ = std::move(converted);
}

// The non-const scanLine() detaches, copying the pixels if another QImage shares them;
// constScanLine() never does.
std::uint8_t* Bitmap::ScanLine(int y) { return image_.scanLine(y); }
const std::uint8_t* Bitmap::ScanLine(int y) const { return image_.constScanLine(y); }

void Bitmap::Draw(int x, int y, const Bitmap& source) {
    if (source.Empty() || Empty()) return;
    const bool indexed = image_.format() == QImage::Format_Indexed8;
    // QPainter cannot paint on an Indexed8 image, so a palette picture is drawn on as RGB32 and
    // converted back afterwards.
    QImage target = indexed ? image_.convertToFormat(QImage::Format_RGB32) : image_;
    {
        // The inner scope ends the painter before target is converted or moved.
        QPainter p(&target);
        p.drawImage(x, y, source.Image());
    }
    // The palette is chosen anew from the drawn result, so indexes and entries may differ from
    // those before the call.
    image_ = indexed ? ConvertImage(target, format_) : std::move(target);
}

}  // namespace platform
