// SPDX-License-Identifier: GPL-2.0-or-later
// TIFF through libtiff: its RGBA interface reads every photometric and bit
// depth it knows (palette, grey, RGB, YCbCr, CIE L*a*b*, 8-bit CMYK, old and
// new JPEG, alpha), and a small reader of our own takes the sample layouts the
// interface refuses: CMYK, RGB and grey in 16 or 32-bit integers or 32-bit
// floats, as ImageMagick and scanners write them. Either way the picture is
// turned as its Orientation tag says. libtiff's messages are kept for the
// error, never printed.
#include <tiffio.h>

#include <QStringList>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Internal.h"

namespace platform::picture_io {

using detail::Quoted;

namespace {

// The file in memory, as libtiff's client procedures see it, and the messages
// libtiff gave while reading it.
struct TiffSource {
    QByteArray data;
    toff_t position = 0;
    QStringList errors;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* s = static_cast<TiffSource*>(handle);
    const auto total = static_cast<toff_t>(s->data.size());
    if (size <= 0 || s->position >= total) return 0;
    const auto n = static_cast<tmsize_t>(std::min<toff_t>(static_cast<toff_t>(size), total - s->position));
    std::memcpy(buffer, s->data.constData() + s->position, static_cast<std::size_t>(n));
    s->position += static_cast<toff_t>(n);
    return n;
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<TiffSource*>(handle);
    const auto total = static_cast<toff_t>(s->data.size());
    toff_t base = 0;
    if (whence == SEEK_CUR) base = s->position;
    if (whence == SEEK_END) base = total;
    // Offsets are unsigned here: a negative move arrives as a huge number and
    // wraps back, as libtiff expects.
    s->position = base + offset;
    return s->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<toff_t>(static_cast<TiffSource*>(handle)->data.size()); }

int MapProc(thandle_t handle, void** base, toff_t* size) {
    auto* s = static_cast<TiffSource*>(handle);
    *base = s->data.data();
    *size = static_cast<toff_t>(s->data.size());
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* user, const char*, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    auto* s = static_cast<TiffSource*>(user);
    if (s->errors.size() < 4) s->errors << QString::fromLocal8Bit(text).trimmed();
    return 1;  // handled: libtiff's own handlers stay silent
}

int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff's process-wide handlers print to standard error; a few of its paths
// still use them instead of the handlers given to TIFFClientOpenExt.
void SilenceGlobalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

[[noreturn]] void Fail(const QString& path, const TiffSource& source, const QString& fallback) {
    const QString reason = source.errors.isEmpty() ? fallback : source.errors.join(QStringLiteral("; "));
    throw Error(QStringLiteral("The TIFF picture %1 could not be read: %2.").arg(Quoted(path), reason));
}

// The picture through libtiff's RGBA interface; null, with the reason in
// refusal, when the interface does not take this layout. A damaged strip
// leaves its part empty (transparent).
QImage ReadRgba(TIFF* tif, int width, int height, QString& refusal) {
    char reason[1024] = {};
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tif, reason) || !TIFFRGBAImageBegin(&image, tif, 0, reason)) {
        refusal = QString::fromLocal8Bit(reason).trimmed();
        return {};
    }
    // The rows as stored: Oriented turns them, as it does our own reader's
    // (libtiff's interface only mirrors, it cannot turn a picture on its side).
    image.req_orientation = image.orientation;
    QImage out;
    try {
        // Packed as A B G R in a 32-bit word: bytes R, G, B, A in memory, alpha premultiplied.
        out = platform::NewImage(width, height, QImage::Format_RGBA8888_Premultiplied);
        out.fill(Qt::transparent);
        if (!TIFFRGBAImageGet(&image, reinterpret_cast<std::uint32_t*>(out.bits()), static_cast<std::uint32_t>(width),
                              static_cast<std::uint32_t>(height)))
            out = QImage();
    } catch (...) {
        TIFFRGBAImageEnd(&image);
        throw;
    }
    TIFFRGBAImageEnd(&image);
    if (out.isNull()) throw Error(QStringLiteral("libtiff could not decode the picture"));
    return out;
}

// What the reader of our own needs to know about the samples.
struct Layout {
    int width = 0, height = 0;
    std::uint16_t photometric = 0, bits = 0, samples = 0, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    int channels = 0;  // the samples used: 1 grey, 3 RGB, 4 CMYK
};

// One sample scaled to 0..255.
std::uint8_t Sample8(const unsigned char* row, std::size_t index, const Layout& l) {
    switch (l.bits) {
        case 8:
            return row[index];
        case 16: {
            std::uint16_t v;
            std::memcpy(&v, row + index * 2, 2);
            return static_cast<std::uint8_t>(v >> 8);
        }
        default: {
            if (l.format == SAMPLEFORMAT_IEEEFP) {
                float f;
                std::memcpy(&f, row + index * 4, 4);
                if (!(f > 0.0f)) return 0;  // NaN too
                return f >= 1.0f ? 255 : static_cast<std::uint8_t>(f * 255.0f + 0.5f);
            }
            std::uint32_t v;
            std::memcpy(&v, row + index * 4, 4);
            return static_cast<std::uint8_t>(v >> 24);
        }
    }
}

// The layouts the reader of our own takes, or an empty channel count.
Layout LayoutOf(TIFF* tif, int width, int height) {
    Layout l;
    l.width = width;
    l.height = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &l.photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    std::uint16_t inkset = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
    const bool integer = l.format == SAMPLEFORMAT_UINT && (l.bits == 8 || l.bits == 16 || l.bits == 32);
    const bool real = l.format == SAMPLEFORMAT_IEEEFP && l.bits == 32;
    if (!integer && !real) return l;
    if (l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE) l.channels = 1;
    if (l.photometric == PHOTOMETRIC_RGB) l.channels = 3;
    if (l.photometric == PHOTOMETRIC_SEPARATED && inkset == INKSET_CMYK) l.channels = 4;
    if (l.samples < l.channels) l.channels = 0;
    return l;
}

// Each strip or tile is decoded and its samples put into the 4 bytes of the
// output pixels they belong to; then every pixel is turned into its colour.
QImage ReadSamples(TIFF* tif, const Layout& l) {
    const bool tiled = TIFFIsTiled(tif) != 0;
    std::uint32_t chunkWidth = static_cast<std::uint32_t>(l.width), chunkHeight = 0;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &chunkWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &chunkHeight);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &chunkHeight);
        chunkHeight = std::min(chunkHeight, static_cast<std::uint32_t>(l.height));
    }
    if (chunkWidth == 0 || chunkHeight == 0) throw Error(QStringLiteral("the strips or tiles have no size"));
    CheckPictureSize(chunkWidth, chunkHeight);
    const bool separate = l.planar == PLANARCONFIG_SEPARATE;
    const int perChunk = separate ? 1 : l.samples;  // samples per pixel in a chunk
    const std::size_t rowBytes = (std::size_t{chunkWidth} * static_cast<std::size_t>(perChunk) * l.bits + 7) / 8;
    if (rowBytes * chunkHeight > static_cast<std::size_t>(kMaxPixels) * 8)
        throw Error(QStringLiteral("a strip or tile is larger than any picture this program reads"));
    std::vector<unsigned char> chunk(rowBytes * chunkHeight);

    QImage out = platform::NewImage(l.width, l.height, QImage::Format_RGB32);
    out.fill(0);
    int decoded = 0;
    for (int plane = 0; plane < (separate ? l.channels : 1); ++plane) {
        for (std::uint32_t y0 = 0; y0 < static_cast<std::uint32_t>(l.height); y0 += chunkHeight) {
            for (std::uint32_t x0 = 0; x0 < static_cast<std::uint32_t>(l.width); x0 += chunkWidth) {
                const auto p = static_cast<std::uint16_t>(plane);
                const tmsize_t got =
                    tiled ? TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x0, y0, 0, p), chunk.data(),
                                                static_cast<tmsize_t>(chunk.size()))
                          : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, p), chunk.data(),
                                                 static_cast<tmsize_t>(chunk.size()));
                if (got <= 0) continue;  // a damaged strip stays black, as the RGBA interface leaves it
                ++decoded;
                const std::uint32_t rows =
                    std::min({chunkHeight, static_cast<std::uint32_t>(l.height) - y0,
                              static_cast<std::uint32_t>(static_cast<std::size_t>(got) / rowBytes)});
                const std::uint32_t columns = std::min(chunkWidth, static_cast<std::uint32_t>(l.width) - x0);
                for (std::uint32_t r = 0; r < rows; ++r) {
                    const unsigned char* src = chunk.data() + r * rowBytes;
                    unsigned char* dst = out.scanLine(static_cast<int>(y0 + r)) + std::size_t{x0} * 4;
                    for (std::uint32_t x = 0; x < columns; ++x, dst += 4) {
                        if (separate) {
                            dst[plane] = Sample8(src, x, l);
                        } else {
                            for (int c = 0; c < l.channels; ++c)
                                dst[c] = Sample8(src, std::size_t{x} * static_cast<std::size_t>(perChunk) + c, l);
                        }
                    }
                }
            }
        }
    }
    if (decoded == 0) throw Error(QStringLiteral("no strip or tile of the picture could be decoded"));

    for (int y = 0; y < l.height; ++y) {
        unsigned char* px = out.scanLine(y);
        for (int x = 0; x < l.width; ++x, px += 4) {
            int r = px[0], g = px[1], b = px[2];
            if (l.channels == 1) {
                g = b = r = l.photometric == PHOTOMETRIC_MINISWHITE ? 255 - r : r;
            } else if (l.channels == 4) {  // ink amounts: 0 none, 255 full
                const int k = 255 - px[3];
                r = (255 - px[0]) * k / 255;
                g = (255 - px[1]) * k / 255;
                b = (255 - px[2]) * k / 255;
            }
            reinterpret_cast<QRgb*>(px)[0] = qRgb(r, g, b);
        }
    }
    return out;
}

// The picture as it is meant to be seen: the Orientation tag says where the
// stored first row and first column belong (1 as stored, 2 to 4 mirrored, 5 to
// 8 on its side). A value outside 1 to 8 leaves the picture as stored.
QImage Oriented(QImage stored, std::uint16_t orientation) {
    switch (orientation) {
        case ORIENTATION_TOPRIGHT:
            return std::move(stored).mirrored(true, false);
        case ORIENTATION_BOTRIGHT:
            return std::move(stored).mirrored(true, true);
        case ORIENTATION_BOTLEFT:
            return std::move(stored).mirrored(false, true);
        case ORIENTATION_LEFTTOP:
        case ORIENTATION_RIGHTTOP:
        case ORIENTATION_RIGHTBOT:
        case ORIENTATION_LEFTBOT:
            break;
        default:
            return stored;
    }
    // Stored rows become columns: the first is the left one, or the right one;
    // stored columns become rows, the first at the top or at the bottom.
    const bool rowsFromRight = orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_RIGHTBOT;
    const bool columnsFromBottom = orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
    const int w = stored.width(), h = stored.height();
    QImage out = platform::NewImage(h, w, stored.format());  // both readers give 32-bit pixels
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    for (int r = 0; r < h; ++r) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(stored.constScanLine(r));
        const int x = rowsFromRight ? h - 1 - r : r;
        for (int c = 0; c < w; ++c) {
            const int y = columnsFromBottom ? w - 1 - c : c;
            std::memcpy(bits + y * stride + qsizetype{x} * 4, in + c, 4);
        }
    }
    return out;
}

}  // namespace

QImage ReadTiff(const QString& path) {
    SilenceGlobalHandlers();
    TiffSource source;
    source.data = detail::ReadWholeFile(path);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) throw Error(QStringLiteral("Out of memory while reading the TIFF picture %1.").arg(Quoted(path)));
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, DropWarning, &source);
    // No single buffer of libtiff's beyond what the largest picture needs at
    // 16 bits for each of four samples: damaged files ask for far more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPixels * 8));
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("TIFF", "r", &source, ReadProc, WriteProc, SeekProc,
                                                            CloseProc, SizeProc, MapProc, UnmapProc, options));
    TIFFOpenOptionsFree(options);
    if (!tif) Fail(path, source, QStringLiteral("it is not a TIFF file"));

    std::uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0) Fail(path, source, QStringLiteral("the picture has no size"));
    CheckPictureSize(width, height);
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression))
        Fail(path, source, QStringLiteral("its compression (%1) is not one libtiff can decode").arg(compression));

    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);

    QString reason;
    try {
        QImage image = ReadRgba(tif.get(), static_cast<int>(width), static_cast<int>(height), reason);
        if (!image.isNull()) return Oriented(std::move(image), orientation);
        const Layout layout = LayoutOf(tif.get(), static_cast<int>(width), static_cast<int>(height));
        if (layout.channels != 0) {
            source.errors.clear();  // the RGBA interface's refusal is no longer the reason
            return Oriented(ReadSamples(tif.get(), layout), orientation);
        }
    } catch (const Error& e) {
        reason = e.Message();
    }
    Fail(path, source, reason.isEmpty() ? QStringLiteral("libtiff cannot handle this kind of picture") : reason);
}

}  // namespace platform::picture_io
