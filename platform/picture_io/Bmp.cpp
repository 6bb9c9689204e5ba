// SPDX-License-Identifier: GPL-2.0-or-later
// BMP through Qt's reader, with a copy in memory mended first for the headers
// and palettes Qt refuses, and RLE24 (which Qt does not know) decoded here.
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Internal.h"

namespace platform::picture_io {

using detail::Quoted;

namespace {

// The compression numbers of OS/2 version 2 files that Windows uses for other
// things (3 is Windows' bit fields, 4 its embedded JPEG).
constexpr std::uint32_t kOs2Huffman = 3;
constexpr std::uint32_t kOs2Rle24 = 4;

// What a BMP file's header declares (all 0 when it is too short to tell).
struct BmpHeader {
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t headerSize = 0, compression = 0, coloursUsed = 0;
    std::uint32_t pixelsAt = 0;  // where the pixels start
    std::int64_t fileSize = 0;

    // OS/2 version 2 headers run from 16 to 64 bytes: the fields of Windows'
    // 40-byte header, as many as fit, then OS/2's own. 40 bytes is taken for
    // Windows' header, and 52 and 56 are Windows' with colour masks.
    bool Os2Version2() const {
        return headerSize >= 16 && headerSize <= 64 && headerSize % 4 == 0 && headerSize != 40 &&
               headerSize != 52 && headerSize != 56;
    }
    // Windows has no 24-bit compression 4 (its JPEG has no bit count) nor a
    // 1-bit compression 3, so these are OS/2's whatever the header's size.
    bool Rle24() const { return compression == kOs2Rle24 && bitCount == 24; }
    bool Huffman() const { return compression == kOs2Huffman && bitCount == 1; }
    // Whether the file may leave pixels out: run-length coded pixels can skip
    // some or end early, and a short file ends before its last rows.
    bool MayLeavePixelsOut() const {
        if (compression == 1 || compression == 2) return true;  // RLE8, RLE4
        const std::int64_t rowBytes = (width * bitCount + 31) / 32 * 4;
        return fileSize < std::int64_t{pixelsAt} + rowBytes * height;
    }
};

std::uint32_t U16(const QByteArray& data, qsizetype at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at]) |
                                      static_cast<unsigned char>(data[at + 1]) << 8);
}
std::uint32_t U32(const QByteArray& data, qsizetype at) { return U16(data, at) | U16(data, at + 2) << 16; }
void Put32(QByteArray& data, qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

BmpHeader ReadBmpHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = file.read(54);
    if (head.size() < 26) return {};
    BmpHeader h;
    h.fileSize = file.size();
    h.pixelsAt = U32(head, 10);
    h.headerSize = U32(head, 14);
    if (h.headerSize == 12) {  // the old OS/2 header has 16-bit sides
        h.width = U16(head, 18);
        h.height = U16(head, 20);
        h.bitCount = static_cast<int>(U16(head, 24));
        return h;
    }
    if (head.size() < 30) return {};
    const auto height = static_cast<std::int32_t>(U32(head, 22));
    h.width = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(U32(head, 18))));
    h.height = std::abs(static_cast<std::int64_t>(height));
    h.topDown = height < 0;
    h.bitCount = static_cast<int>(U16(head, 28));
    if (h.headerSize >= 20 && head.size() >= 34) h.compression = U32(head, 30);
    if (h.headerSize >= 36 && head.size() >= 50) h.coloursUsed = U32(head, 46);
    return h;
}

// Qt's reader knows BMP headers of 12, 40, 108 and 124 bytes and palettes of
// at most 2^bits entries. A copy in memory turns the 52 and 56-byte headers
// (the 40-byte one followed by its colour masks) into 108-byte ones, OS/2
// version 2 headers into 40-byte ones, and cuts an oversized palette to the
// entries the pixels can use. Empty when the file needs none of this.
QByteArray RewrittenForQt(const QString& path, const BmpHeader& h) {
    const bool maskHeader = h.headerSize == 52 || h.headerSize == 56;
    const bool bigPalette = h.bitCount > 0 && h.bitCount <= 8 && h.coloursUsed > (1u << h.bitCount);
    if (!maskHeader && !h.Os2Version2() && !bigPalette) return {};
    QByteArray data = detail::ReadWholeFile(path);
    if (data.size() < 14 + static_cast<qsizetype>(h.headerSize)) return {};
    if (bigPalette) Put32(data, 46, 1u << h.bitCount);
    const qsizetype target = maskHeader ? 108 : h.Os2Version2() ? 40 : h.headerSize;
    const qsizetype grow = target - h.headerSize;
    if (grow > 0) data.insert(14 + h.headerSize, QByteArray(grow, '\0'));
    if (grow < 0) data.remove(14 + target, -grow);  // OS/2's own fields
    if (grow != 0) {
        Put32(data, 14, static_cast<std::uint32_t>(target));
        // OS/2 files often give the size of the headers instead of the file's.
        Put32(data, 2, static_cast<std::uint32_t>(data.size()));
        Put32(data, 10, static_cast<std::uint32_t>(static_cast<qsizetype>(U32(data, 10)) + grow));
    }
    return data;
}

// OS/2's RLE24: pairs of a count and a blue, green, red pixel repeated count
// times; a zero count escapes: 0 the row ends, 1 the picture ends, 2 a move
// right and up by the next two bytes, n >= 3 n literal pixels padded to an
// even number of bytes. Pixels a move skips stay black.
QImage DecodeRle24(const QString& path, const BmpHeader& h) {
    const QByteArray data = detail::ReadWholeFile(path);
    const std::uint32_t offset = data.size() >= 14 ? U32(data, 10) : 0;
    if (offset < 14 + h.headerSize || offset >= static_cast<std::uint64_t>(data.size()))
        throw Error(QStringLiteral("The BMP picture %1 has no pixels where its header says.").arg(Quoted(path)));
    const int width = static_cast<int>(h.width), height = static_cast<int>(h.height);
    if (width == 0 || height == 0)
        throw Error(QStringLiteral("The BMP picture %1 has no pixels: its header gives it no size.").arg(Quoted(path)));
    QImage out = platform::NewImage(width, height, QImage::Format_RGB888);
    out.fill(Qt::black);
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + offset;
    const unsigned char* const end = reinterpret_cast<const unsigned char*>(data.constData()) + data.size();
    int x = 0, row = 0;  // row 0 is the first stored row: the bottom one
    // Pixels beyond the end of a row are dropped.
    const auto put = [&](const unsigned char* bgr) {
        if (x >= width) return;
        unsigned char* dst = out.scanLine(h.topDown ? row : height - 1 - row) + std::size_t{3} * static_cast<unsigned>(x);
        dst[0] = bgr[2], dst[1] = bgr[1], dst[2] = bgr[0];
        ++x;
    };
    while (end - p >= 2 && row < height) {
        const unsigned count = p[0], code = p[1];
        if (count > 0) {
            if (end - p < 4) break;
            for (unsigned i = 0; i < count && x < width; ++i) put(p + 1);
            p += 4;
        } else if (code == 0) {
            x = 0, ++row, p += 2;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (end - p < 4) break;
            x = std::min(x + p[2], width), row += p[3], p += 4;
        } else {
            const std::size_t bytes = std::size_t{code} * 3;
            if (static_cast<std::size_t>(end - p - 2) < bytes) break;
            for (unsigned i = 0; i < code; ++i) put(p + 2 + std::size_t{i} * 3);
            p += 2 + bytes + (bytes & 1);
        }
    }
    return out;
}

}  // namespace

Bitmap ReadBmp(const QString& path) {
    const BmpHeader header = ReadBmpHeader(path);
    CheckPictureSize(header.width, header.height);
    if (header.Rle24()) {
        Bitmap bitmap(DecodeRle24(path, header));
        bitmap.SetPixelFormat(PixelFormat::Bits24);
        return bitmap;
    }
    if (header.Huffman())
        throw Error(QStringLiteral("The BMP picture %1 is compressed with OS/2's Huffman coding, which this program "
                                   "does not read.")
                        .arg(Quoted(path)));
    QByteArray rewritten = RewrittenForQt(path, header);
    QBuffer buffer(&rewritten);
    QImageReader reader;
    reader.setFormat("bmp");
    if (rewritten.isEmpty()) {
        reader.setFileName(path);
    } else {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    }
    Bitmap bitmap(detail::ReadWithQt(reader, path, "BMP", header.MayLeavePixelsOut()));
    const int bits = header.bitCount;
    if (bits > 0 && bits <= 4) {
        bitmap.SetPixelFormat(PixelFormat::Bits4);
    } else if (bits == 8) {
        bitmap.SetPixelFormat(PixelFormat::Bits8);
    } else if (bits == 16 || bits == 24) {
        bitmap.SetPixelFormat(PixelFormat::Bits24);
    } else if (bits == 32) {
        bitmap.SetPixelFormat(PixelFormat::Bits32);
    }
    return bitmap;
}

}  // namespace platform::picture_io
