// SPDX-License-Identifier: GPL-2.0-or-later
// The PNG encoder. Character pictures are large and mostly runs of a few
// colours, so the time goes into deflating. The rows are cut into bands of
// about 4 MiB; on every core, a band is filtered and compressed by libdeflate,
// and the bands' streams are joined into the one the file holds. The bands
// depend on the picture alone, so the file is the same whatever the number of
// cores; each band starts without the previous one's last 32 KiB, which costs
// a few hundred bytes. Pictures of at most 256 colours (every result in fixed
// colours) are written as palette PNGs with unfiltered rows: a third of the
// bytes to compress, and a smaller file. All others as 24-bit RGB, each row
// with the filter whose output has the smallest sum of magnitudes (the usual
// adaptive choice, which turns the repeated rows of a character cell into
// zeros).
#include <libdeflate.h>
#include <zlib.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/Cores.h"
#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "platform/Palette.h"
#include "platform/picture_io/DeflateJoin.h"
#include "platform/picture_io/Encoders.h"

namespace platform::picture_io {

namespace {

// libdeflate's level 7, at a third of the time of its level 9: of its levels
// up to 9 it makes about the smallest files. On the big pictures in the
// source's colours, where the time goes, they are smaller than zlib's
// strongest level makes of the same filtered rows (1,000 letters: 11,207,364
// bytes against zlib's 11,448,468; levels 4 to 6 are too, by 0.2 to 1.6%).
// On smaller pictures and on palette rows no level up to 9 matches zlib's 9;
// level 7 comes within a few percent of it, the faster levels up to 10%
// behind. Only the near-optimal levels from 10 on do better, at many times
// the time.
constexpr int kDeflateLevel = 7;
constexpr std::size_t kBandBytes = std::size_t{4} << 20;

enum Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

[[noreturn]] void OutOfMemory(const QImage& image) {
    throw Error(QStringLiteral("Out of memory: the picture of %1 x %2 pixels could not be saved as PNG.")
                    .arg(image.width())
                    .arg(image.height()));
}

struct Freer {
    void operator()(void* p) const { std::free(p); }
};
using Bytes = std::unique_ptr<std::uint8_t[], Freer>;

// Row y of the picture as the PNG holds it: palette indices or red, green,
// blue bytes. 24-bit and palette rows are used in place; 32-bit rows are
// repacked into one of two scratch rows, so a row and the one above it can be
// held at once.
class RowReader {
public:
    RowReader(const QImage& image, std::size_t rowBytes)
        : image_(image),
          repack_(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32),
          scratch_{std::vector<std::uint8_t>(repack_ ? rowBytes : 0), std::vector<std::uint8_t>(repack_ ? rowBytes : 0)} {}
    const std::uint8_t* Row(int y) {
        if (!repack_) return image_.constScanLine(y);
        const auto* src = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        std::uint8_t* const row = scratch_[static_cast<std::size_t>(y & 1)].data();
        std::uint8_t* out = row;
        for (int x = 0, width = image_.width(); x < width; ++x, out += 3) {
            out[0] = static_cast<std::uint8_t>(qRed(src[x]));
            out[1] = static_cast<std::uint8_t>(qGreen(src[x]));
            out[2] = static_cast<std::uint8_t>(qBlue(src[x]));
        }
        return row;
    }

private:
    const QImage& image_;
    const bool repack_;
    std::array<std::vector<std::uint8_t>, 2> scratch_;
};

// The Sub, Up, Average and Paeth filters of one row of 24-bit pixels (the
// first pixel's left neighbours are zeros). The loop over the other pixels
// has no branches, so the compiler runs it on many bytes at once.
void FilterRow(const std::uint8_t* cur, const std::uint8_t* up, std::size_t n, std::uint8_t* sub,
               std::uint8_t* upF, std::uint8_t* avg, std::uint8_t* paeth) {
    constexpr std::size_t bpp = 3;
    for (std::size_t i = 0; i < std::min(n, bpp); ++i) {
        sub[i] = cur[i];
        upF[i] = static_cast<std::uint8_t>(cur[i] - up[i]);
        avg[i] = static_cast<std::uint8_t>(cur[i] - (up[i] >> 1));
        paeth[i] = static_cast<std::uint8_t>(cur[i] - up[i]);  // the predictor of (0, up, 0) is up
    }
    for (std::size_t i = bpp; i < n; ++i) {
        const int a = cur[i - bpp], b = up[i], c = up[i - bpp], x = cur[i];
        sub[i] = static_cast<std::uint8_t>(x - a);
        upF[i] = static_cast<std::uint8_t>(x - b);
        avg[i] = static_cast<std::uint8_t>(x - ((a + b) >> 1));
        // Paeth's predictor: of a, b and c the one nearest to a + b - c, ties in that order.
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        paeth[i] = static_cast<std::uint8_t>(x - (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
    }
}

// The sum of a filtered row's bytes taken as signed magnitudes: the usual
// measure of how well it will compress. Summed in pieces small enough for
// 32 bits, which the compiler adds many at a time.
std::uint64_t Cost(const std::uint8_t* bytes, std::size_t n) {
    std::uint64_t total = 0;
    for (std::size_t start = 0; start < n; start += std::size_t{1} << 24) {
        const std::size_t end = std::min(n, start + (std::size_t{1} << 24));
        std::uint32_t sum = 0;
        for (std::size_t i = start; i < end; ++i) {
            const int v = static_cast<std::int8_t>(bytes[i]);
            sum += static_cast<std::uint32_t>(v < 0 ? -v : v);
        }
        total += sum;
    }
    return total;
}

// Filters rows [first, last) into out, (1 + rowBytes) bytes a row.
void FilterRows(const QImage& image, bool adaptive, std::size_t rowBytes, int first, int last, std::uint8_t* out) {
    RowReader reader(image, rowBytes);
    std::array<std::vector<std::uint8_t>, 5> candidates;
    if (adaptive)
        for (auto& c : candidates) c.resize(rowBytes);
    const std::vector<std::uint8_t> zeros(adaptive ? rowBytes : 0, 0);
    const std::uint8_t* up = adaptive ? (first > 0 ? reader.Row(first - 1) : zeros.data()) : nullptr;
    for (int y = first; y < last; ++y) {
        std::uint8_t* dst = out + static_cast<std::size_t>(y - first) * (rowBytes + 1);
        const std::uint8_t* cur = reader.Row(y);
        if (!adaptive) {
            dst[0] = None;
            std::copy(cur, cur + rowBytes, dst + 1);
            continue;
        }
        FilterRow(cur, up, rowBytes, candidates[Sub].data(), candidates[Up].data(), candidates[Average].data(),
                  candidates[Paeth].data());
        std::uint8_t best = None;
        std::uint64_t bestCost = Cost(cur, rowBytes);
        for (std::uint8_t f : {Sub, Up, Average, Paeth}) {
            const std::uint64_t c = Cost(candidates[f].data(), rowBytes);
            if (c < bestCost) {
                bestCost = c;
                best = f;
            }
        }
        dst[0] = best;
        const std::uint8_t* chosen = best == None ? cur : candidates[best].data();
        std::copy(chosen, chosen + rowBytes, dst + 1);
        up = cur;
    }
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

struct Span {
    const std::uint8_t* data;
    std::size_t size;
};

// One chunk: length, type, the data of its parts, CRC of type and data.
void WriteChunk(OutputFile& file, const char type[4], std::initializer_list<Span> parts) {
    std::size_t size = 0;
    for (const Span& part : parts) size += part.size;
    std::uint8_t head[8];
    Put32(head, static_cast<std::uint32_t>(size));
    std::copy(type, type + 4, head + 4);
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    file.write(reinterpret_cast<const char*>(head), 8);
    for (const Span& part : parts) {
        crc = libdeflate_crc32(crc, part.data, part.size);
        file.write(reinterpret_cast<const char*>(part.data), static_cast<qint64>(part.size));
    }
    std::uint8_t tail[4];
    Put32(tail, crc);
    file.write(reinterpret_cast<const char*>(tail), 4);
}

// A band of rows, filtered and compressed: a piece of the zlib stream.
struct Band {
    Bytes data;
    std::size_t size = 0;
    std::size_t rawSize = 0;
    std::uint32_t adler = 1;
};

enum class BandFailure { None, Memory, Compression };

// Filters and compresses the bands handed out by next until none is left.
void CompressBands(const QImage& image, bool palette, std::size_t rowBytes, int rowsPerBand,
                   std::vector<Band>& bands, std::atomic<std::size_t>& next, std::atomic<BandFailure>& failure) {
    const auto fail = [&failure](BandFailure f) {
        BandFailure none = BandFailure::None;
        failure.compare_exchange_strong(none, f);
    };
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(kDeflateLevel), libdeflate_free_compressor);
    Bytes filtered(static_cast<std::uint8_t*>(std::malloc((rowBytes + 1) * static_cast<std::size_t>(rowsPerBand))));
    if (!compressor || !filtered) return fail(BandFailure::Memory);
    const int height = image.height();
    while (failure == BandFailure::None) {
        const std::size_t i = next++;
        if (i >= bands.size()) return;
        const int first = static_cast<int>(i) * rowsPerBand;
        const int last = std::min(height, first + rowsPerBand);
        Band& band = bands[i];
        band.rawSize = (rowBytes + 1) * static_cast<std::size_t>(last - first);
        FilterRows(image, !palette, rowBytes, first, last, filtered.get());
        band.adler = libdeflate_adler32(1, filtered.get(), band.rawSize);
        const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), band.rawSize);
        band.data.reset(static_cast<std::uint8_t*>(std::malloc(bound + kDeflateJoinRoom)));
        if (!band.data) return fail(BandFailure::Memory);
        band.size =
            libdeflate_deflate_compress(compressor.get(), filtered.get(), band.rawSize, band.data.get(), bound);
        if (band.size != 0 && i + 1 < bands.size()) band.size = OpenDeflateEnd(band.data.get(), band.size);
        if (band.size == 0) return fail(BandFailure::Compression);
    }
}

}  // namespace

void SavePng(const Bitmap& picture, const QString& path) {
    if (picture.Empty()) throw Error(QStringLiteral("There is no picture to save as PNG."));
    QImage image = picture.Image();
    const QImage::Format format = image.format();
    bool palette = IsUsablePalettePicture(image, 256);
    if (!palette) {
        if (QImage exact = ExactPalettePicture(image, 256); !exact.isNull()) {
            image = std::move(exact);
            palette = true;
        }
    }
    if (!palette && format != QImage::Format_RGB888 && format != QImage::Format_RGB32 &&
        format != QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_RGB888);
        if (image.isNull()) OutOfMemory(picture.Image());
    }
    const int width = image.width(), height = image.height();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (palette ? 1 : 3);

    // The fourth byte of 32-bit pixels is not transparency: the file is opaque RGB.
    const int rowsPerBand = static_cast<int>(
        std::clamp<std::size_t>(kBandBytes / (rowBytes + 1), 1, static_cast<std::size_t>(height)));
    std::vector<Band> bands(static_cast<std::size_t>((height + rowsPerBand - 1) / rowsPerBand));
    {
        std::atomic<std::size_t> next{0};
        std::atomic<BandFailure> failure{BandFailure::None};
        RunOnCores(CoresFor(bands.size()),
                   [&] { CompressBands(image, palette, rowBytes, rowsPerBand, bands, next, failure); });
        if (failure == BandFailure::Memory) OutOfMemory(image);
        if (failure == BandFailure::Compression)
            throw Error(QStringLiteral("The picture could not be compressed as PNG."));
    }
    std::uint32_t adler = bands.front().adler;
    for (std::size_t i = 1; i < bands.size(); ++i)
        adler = static_cast<std::uint32_t>(
            adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].rawSize)));

    OutputFile file(path);
    if (!file.Open()) throw FileWriteError(path, file.Reason());
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    file.write(signature, 8);
    std::uint8_t header[13];
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;                 // bits per sample
    header[9] = palette ? 3 : 2;   // colour type: palette or RGB
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filtering, no interlace
    WriteChunk(file, "IHDR", {{header, sizeof header}});
    if (palette) {
        std::vector<std::uint8_t> entries;
        for (const QRgb c : image.colorTable()) {
            entries.push_back(static_cast<std::uint8_t>(qRed(c)));
            entries.push_back(static_cast<std::uint8_t>(qGreen(c)));
            entries.push_back(static_cast<std::uint8_t>(qBlue(c)));
        }
        WriteChunk(file, "PLTE", {{entries.data(), entries.size()}});
    }
    // 96 dpi, as the BMP files say it: 3780 pixels per metre both ways.
    std::uint8_t resolution[9];
    Put32(resolution, 3780);
    Put32(resolution + 4, 3780);
    resolution[8] = 1;  // the unit is the metre
    WriteChunk(file, "pHYs", {{resolution, sizeof resolution}});
    // zlib's header (deflate, 32 KiB window, FLEVEL 3, which zlib and
    // libdeflate both write for their levels from 7 up), the bands, then the
    // Adler-32 of everything filtered.
    static const std::uint8_t zlibHeader[2] = {0x78, 0xDA};
    std::uint8_t adlerBytes[4];
    Put32(adlerBytes, adler);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Span head{zlibHeader, i == 0 ? sizeof zlibHeader : 0};
        const Span tail{adlerBytes, i + 1 == bands.size() ? sizeof adlerBytes : 0};
        WriteChunk(file, "IDAT", {head, {bands[i].data.get(), bands[i].size}, tail});
        bands[i].data.reset();
    }
    WriteChunk(file, "IEND", {});
    if (!file.Commit()) throw FileWriteError(path, file.Reason());
}

}  // namespace platform::picture_io
