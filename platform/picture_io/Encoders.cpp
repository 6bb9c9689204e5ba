// SPDX-License-Identifier: GPL-2.0-or-later
// BMP and GIF (our own writers; GIF's pieces in GifEncoder.cpp). The JPEG
// encoder lives with the JPEG decoder in Jpeg.cpp, the PNG encoder in
// PngEncoder.cpp.
#include "platform/picture_io/Encoders.h"

#include <cstdint>
#include <vector>

#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "platform/Palette.h"
#include "platform/picture_io/GifEncoder.h"
#include "platform/picture_io/Internal.h"

namespace platform::picture_io {

namespace {

// Turns a bitmap into BMP or GIF data and writes it to disk. Both savers refuse an empty picture,
// then bring the pixels to what the format stores: RGB888 rows, or one palette index per byte. For
// BMP, the header and palette are built in memory with the little-endian helpers, then padded rows
// are streamed bottom-up into an OutputFile that is committed last. For GIF, giflib encodes into a
// byte array, which reaches the disk only after the encoder has closed without error.
void Put16(std::vector<char>& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::vector<char>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A matching format returns the same image, sharing its pixels. A null result of the conversion is
// taken for a failed allocation.
QImage Converted(const QImage& image, QImage::Format format) {
    if (image.format() == format) return image;
    QImage out = image.convertToFormat(format);
    if (out.isNull())
        throw Error(QStringLiteral("Out of memory: the picture of %1 x %2 pixels could not be converted for saving.")
                        .arg(image.width())
                        .arg(image.height()));
    return out;
}

}  // namespace

void SaveBmp(const Bitmap& picture, const QString& path, int bitsPerPixel) {
    if (bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
        throw Error(QStringLiteral("A BMP file is written at 4, 8 or 24 bits per pixel, not at %1.").arg(bitsPerPixel));
    if (picture.Empty()) throw Error(QStringLiteral("There is no picture to save as BMP."));
    // At 4 bits the reduced image still holds one index per byte; the row loop below packs them in
    // pairs.
    const QImage image = bitsPerPixel == 24 ? Converted(picture.Image(), QImage::Format_RGB888)
                                            : ReducePalette(picture.Image(), 1 << bitsPerPixel);
    const int width = image.width(), height = image.height();
    // Rows are padded to a multiple of 4 bytes. Width 5 at 24 bits: (120 + 31) / 32 = 4, times 4 =
    // 16 bytes for 15 bytes of pixels. The 64-bit arithmetic keeps wide pictures from overflowing
    // before the size check.
    const std::int64_t rowBytes = (std::int64_t{width} * bitsPerPixel + 31) / 32 * 4;
    const int paletteEntries = bitsPerPixel == 24 ? 0 : 1 << bitsPerPixel;
    // File header, info header, then 4 bytes per palette entry: 54 at 24 bits, 118 at 4 bits, 1078
    // at 8 bits.
    const std::int64_t pixelOffset = 14 + 40 + std::int64_t{paletteEntries} * 4;
    const std::int64_t fileSize = pixelOffset + rowBytes * height;
    // The header's size fields have 32 bits, so this must come before the casts below.
    if (fileSize > 0xFFFFFFFFll)
        throw Error(QStringLiteral("The picture of %1 x %2 pixels is too large for a BMP file.").arg(width).arg(height));

    std::vector<char> head;
    head.reserve(static_cast<std::size_t>(pixelOffset));
    head.push_back('B');
    head.push_back('M');
    Put32(head, static_cast<std::uint32_t>(fileSize));
    Put32(head, 0);
    Put32(head, static_cast<std::uint32_t>(pixelOffset));
    Put32(head, 40);
    Put32(head, static_cast<std::uint32_t>(width));
    Put32(head, static_cast<std::uint32_t>(height));  // positive: rows stored bottom-up
    Put16(head, 1);
    Put16(head, static_cast<unsigned>(bitsPerPixel));
    Put32(head, 0);  // no compression
    Put32(head, static_cast<std::uint32_t>(rowBytes * height));
    Put32(head, 3780);  // 96 dpi in pixels per metre
    Put32(head, 3780);
    Put32(head, static_cast<std::uint32_t>(paletteEntries));
    Put32(head, 0);
    for (int i = 0; i < paletteEntries; ++i) {
        // The palette is written at full length even when the picture has fewer colours, because
        // pixelOffset counts every entry; the spare ones are black.
        const QRgb c = i < image.colorCount() ? image.color(i) : 0;
        head.push_back(static_cast<char>(qBlue(c)));
        head.push_back(static_cast<char>(qGreen(c)));
        head.push_back(static_cast<char>(qRed(c)));
        head.push_back(0);
    }

    OutputFile file(path);
    const auto failed = [&] { return FileWriteError(path, file.Reason()); };
    if (!file.Open() || file.write(head.data(), static_cast<qint64>(head.size())) != static_cast<qint64>(head.size()))
        throw failed();
    // Zeroed once and reused: the loop writes only the pixel bytes, so the padding at the end
    // stays zero in every row.
    std::vector<char> row(static_cast<std::size_t>(rowBytes), 0);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* src = image.constScanLine(y);
        if (bitsPerPixel == 24) {
            for (int x = 0; x < width; ++x) {
                row[static_cast<std::size_t>(x) * 3] = static_cast<char>(src[x * 3 + 2]);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>(src[x * 3 + 1]);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>(src[x * 3]);
            }
        } else if (bitsPerPixel == 8) {
            std::copy(src, src + width, row.begin());
        } else {
            for (int x = 0; x < width; x += 2) {
                // The left pixel goes into the high half: indices 10 and 3 give 0xA3. An odd width
                // leaves the last low half 0 instead of reading past the row.
                const unsigned high = src[x], low = x + 1 < width ? src[x + 1] : 0;
                row[static_cast<std::size_t>(x / 2)] = static_cast<char>(high << 4 | low);
            }
        }
        if (file.write(row.data(), rowBytes) != rowBytes) throw failed();
    }
    if (!file.Commit()) throw failed();
}

QImage SaveGif(const Bitmap& picture, const QString& path) {
    CheckGifSize(picture.Width(), picture.Height());
    const QImage frame = GifFramePicture(picture.Image());
    const QByteArray data = GifImageData(frame);
    const int width = frame.width(), height = frame.height();
    std::vector<char> head = {'G', 'I', 'F', '8', '7', 'a'};
    Put16(head, static_cast<unsigned>(width));
    Put16(head, static_cast<unsigned>(height));
    // A colour table for the whole file, of 8-bit colour components.
    head.push_back(static_cast<char>(0x80 | 7 << 4 | (GifTableBits(frame) - 1)));
    head.push_back(0);  // background: the first colour
    head.push_back(0);  // no pixel aspect ratio
    const QByteArray table = GifColourTable(frame);
    head.insert(head.end(), table.begin(), table.end());
    head.push_back(',');  // the one image: the whole picture, no table of its own, not interlaced
    Put16(head, 0);
    Put16(head, 0);
    Put16(head, static_cast<unsigned>(width));
    Put16(head, static_cast<unsigned>(height));
    head.push_back(0);

    OutputFile file(path);
    const auto wrote = [&file](const char* bytes, qsizetype size) { return file.write(bytes, size) == size; };
    if (!file.Open() || !wrote(head.data(), static_cast<qsizetype>(head.size())) ||
        !wrote(data.constData(), data.size()) || !wrote(";", 1) || !file.Commit())
        throw FileWriteError(path, file.Reason());
    return frame;
}

}  // namespace platform::picture_io
