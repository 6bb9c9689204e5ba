// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/PictureFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include "platform/Bitmap.h"
#include "platform/picture_io/Encoders.h"

namespace fixtures {

namespace {

// Builds pictures from fixed seeds or colour lists and writes them as JPEG, TIFF, GIF, ICO, EMF,
// WMF and BMP data, with control over details such as sampling, tiles or the declared size. Some
// files come from a library or from the program's own encoders, whose bytes may be read back and
// patched; others are put together field by field with the little-endian helpers. Most writers end
// in WriteBytes, while TIFF goes to disk through libtiff. A failed check throws std::runtime_error
// with the step named, so a test does not go on with a broken fixture.
void Require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("picture fixture: " + what);
}

// Low byte first whatever the host's byte order: 0x020B becomes 0B 02. Bits above the lowest 16
// are dropped.
void Put16(QByteArray& out, unsigned v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}
// The low half goes first, so 0x9AC6CDD7 becomes D7 CD C6 9A.
void Put32(QByteArray& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Works in memory, so WriteIco knows the length of each entry before it writes the directory that
// lists them.
QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    Require(writer.write(image), "Qt cannot write " + std::string(format) + ": " + writer.errorString().toStdString());
    return bytes;
}

}  // namespace

// Red rises from left to right, green from top to bottom and blue along the diagonal, with a
// little grain on top. The generator and its seed fix the result, so two calls with the same
// arguments give the same picture. The divisors are at least 1, which lets a picture one pixel
// wide or high through.
QImage Photo(int width, int height, unsigned seed) {
    QImage img(width, height, QImage::Format_RGB32);
    std::mt19937 gen(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // One draw of 0 to 23 serves all three components. The brightest red is 230 + 23 =
            // 253, so the ramps stay below the limit of 255.
            const int noise = static_cast<int>(gen() % 24);
            row[x] = qRgb(std::min(255, x * 230 / std::max(1, width - 1) + noise),
                          std::min(255, y * 230 / std::max(1, height - 1) + noise),
                          std::min(255, ((x + y) * 115 / std::max(1, width + height - 2)) + 100 + noise / 2));
        }
    }
    return img;
}

// Gives each pixel 24 random bits, so neighbours have nothing in common. The top byte is set to
// FF, as Format_RGB32 expects.
QImage Noise(int width, int height, unsigned seed) {
    QImage img(width, height, QImage::Format_RGB32);
    std::mt19937 gen(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | (gen() & 0xFFFFFFu);
    }
    return img;
}

// The colour depends on the column alone: with three colours, columns 0, 3 and 6 look the same.
// The list needs at least one colour, since its size is the divisor.
QImage Stripes(int width, int height, const std::vector<QRgb>& colours) {
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.setPixel(x, y, colours[static_cast<std::size_t>(x) % colours.size()]);
    return img;
}

QImage CharacterPicture(int columns, int rows, const std::function<QRgb(int, int)>& ink,
                        const std::function<QRgb(int, int)>& back) {
    std::mt19937 random(11);
    std::vector<std::vector<int>> glyphs(24, std::vector<int>(40));
    for (auto& glyph : glyphs)
        for (int& cover : glyph) {
            const unsigned r = random() % 8;
            cover = r < 4 ? 0 : r < 6 ? 255 : static_cast<int>(random() % 256);
        }
    const QImage brightness = Photo(columns, rows);
    QImage image(columns * 5, rows * 8, QImage::Format_RGB32);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const QRgb fore = ink(column, row), rest = back(column, row);
            const auto& glyph = glyphs[static_cast<std::size_t>(qGray(brightness.pixel(column, row)) * 24 / 256)];
            for (int i = 0; i < 40; ++i) {
                const int cover = glyph[static_cast<std::size_t>(i)];
                const auto mix = [cover](int f, int b) { return (f * cover + b * (255 - cover) + 127) / 255; };
                reinterpret_cast<QRgb*>(image.scanLine(row * 8 + i / 5))[column * 5 + i % 5] =
                    qRgb(mix(qRed(fore), qRed(rest)), mix(qGreen(fore), qGreen(rest)), mix(qBlue(fore), qBlue(rest)));
            }
        }
    return image;
}

std::function<QRgb(int, int)> PhotoColours(int columns, int rows) {
    const QImage photo = Photo(columns, rows);
    return [photo](int column, int row) { return photo.pixel(column, row); };
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot create " + path.toStdString());
    Require(file.write(bytes) == bytes.size(), "cannot write " + path.toStdString());
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    Require(file.open(QIODevice::ReadOnly), "cannot open " + path.toStdString());
    return file.readAll();
}

void WriteJfifJpeg(const QString& path, const QImage& image, int quality) {
    platform::picture_io::SaveJpeg(platform::Bitmap(image), path, quality);
    // The name stands at offset 6, behind the start marker, the segment marker and the segment
    // length, two bytes each. WriteExifJpeg relies on this segment being the first.
    Require(ReadBytes(path).mid(6, 4) == QByteArray("JFIF"), "our encoder wrote no JFIF segment");
}

void WriteExifJpeg(const QString& path, const QImage& image) {
    WriteJfifJpeg(path, image);
    const QByteArray jfif = ReadBytes(path);
    // JPEG lengths are big-endian and count their own two bytes but not the marker. A length of 16
    // puts the next segment at 4 + 16 = 20.
    const int app0Length = (static_cast<unsigned char>(jfif[4]) << 8) | static_cast<unsigned char>(jfif[5]);
    // The length is passed because the text contains zero bytes. The segment length 0x0010 covers
    // itself, the 6 bytes of the Exif name and the 8 bytes of the TIFF header, which with the two
    // markers makes 20.
    QByteArray exif("\xFF\xD8\xFF\xE1\x00\x10"
                    "Exif\x00\x00"
                    "II*\x00\x08\x00\x00\x00",
                    20);
    // Drops the old start marker and the whole JFIF segment; everything behind them is kept
    // unchanged.
    exif += jfif.mid(4 + app0Length);
    WriteBytes(path, exif);
}

// Changes only the size written in the header. The coded data remains that of a 16 x 16 picture,
// so a huge size can be declared in a tiny file.
void WriteJpegDeclaring(const QString& path, int width, int height) {
    WriteJfifJpeg(path, Photo(16, 16));
    QByteArray bytes = ReadBytes(path);
    // FF C0 opens the frame header of a baseline JPEG. Two length bytes and one precision byte
    // follow it, so the height starts at sof + 5 and the width at sof + 7.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    Require(sof > 0, "no frame header in our JPEG");
    // High byte first, unlike Put16: a height of 1000 is stored as 03 E8. Each side has 16 bits,
    // so 65535 is the largest size.
    bytes[sof + 5] = static_cast<char>(height >> 8);
    bytes[sof + 6] = static_cast<char>(height & 0xFF);
    bytes[sof + 7] = static_cast<char>(width >> 8);
    bytes[sof + 8] = static_cast<char>(width & 0xFF);
    WriteBytes(path, bytes);
}

void WriteJpegWithLayout(const QString& path, const QImage& image, const JpegLayout& layout) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The standard handler ends the process on a fatal error, so the layout has to be one that
    // libjpeg accepts.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // libjpeg allocates the output and enlarges it as needed. The memory then belongs to this
    // function, which frees it at the end.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = layout.components;
    // Has to be set before jpeg_set_defaults, which derives the colour space of the file and its
    // components from it.
    cinfo.in_color_space = layout.components == 1 ? JCS_GRAYSCALE : layout.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // Comes after the defaults, which would overwrite it. With h and v both 2 and the other
    // components at 1, the first component has twice their resolution in each direction.
    cinfo.comp_info[0].h_samp_factor = layout.h;
    cinfo.comp_info[0].v_samp_factor = layout.v;
    for (int c = 1; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    cinfo.restart_in_rows = layout.restartRows;
    if (layout.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Four bytes a pixel is enough for the widest layout, the one with four components.
    std::vector<unsigned char> row(static_cast<std::size_t>(rgb.width()) * 4);
    // jpeg_write_scanlines advances next_scanline, so the loop has no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar* src = rgb.constScanLine(static_cast<int>(cinfo.next_scanline));
        for (int x = 0; x < rgb.width(); ++x) {
            const uchar* p = src + 3 * x;
            if (layout.components == 1) {
                // The weights add up to 10, so white stays 255, and pure red becomes 765 / 10 =
                // 76.
                row[static_cast<std::size_t>(x)] = static_cast<unsigned char>((p[0] * 3 + p[1] * 5 + p[2] * 2) / 10);
            } else {
                // The first three components take red, green and blue as they are. The fourth runs
                // from 255 where red is 0 down to 128 where red is 255.
                for (int c = 0; c < layout.components; ++c)
                    row[static_cast<std::size_t>(x * layout.components + c)] =
                        c < 3 ? p[c] : static_cast<unsigned char>(255 - p[0] / 2);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Writes out what is still buffered and settles out and outSize, so neither may be read
    // earlier.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    WriteBytes(path, QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize)));
    std::free(out);
}

void WriteWithQt(const QString& path, const QImage& image, const char* format) {
    WriteBytes(path, Encode(image, format));
}

// Works in two stages: the picture becomes a flat list of fractions from 0 to 1, then each strip
// or tile picks its samples from that list and stores them at the chosen depth. This keeps colour
// conversion apart from the order of the samples in the file.
void WriteTiff(const QString& path, const QImage& image, const TiffLayout& layout) {
    const int channels = layout.photometric == PHOTOMETRIC_SEPARATED ? 4 : layout.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    const int w = image.width(), h = image.height(), bytes = layout.bits / 8;
    // Every sample of the picture as a fraction of full scale, pixel by pixel.
    std::vector<double> samples;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            const double r = qRed(c) / 255.0, g = qGreen(c) / 255.0, b = qBlue(c) / 255.0;
            if (channels == 1) {
                samples.push_back((r + g + b) / 3);
            } else if (channels == 3) {
                samples.insert(samples.end(), {r, g, b});
            } else {
                // Black takes the part that all three inks share. For (0.5, 0, 0) k is 0.5 and the
                // inks are 0, 1 and 1. Full black would divide by zero, so its inks are set to 0.
                const double k = 1 - std::max({r, g, b});
                const auto ink = [k](double v) { return k >= 1 ? 0.0 : (1 - v - k) / (1 - k); };
                samples.insert(samples.end(), {ink(r), ink(g), ink(b), k});
            }
        }
    }
    // Integer depths are rounded: 0.5 becomes 128 in 8 bits and 32768 in 16. Values are copied in
    // the host's byte order, which is what libtiff expects in its buffers.
    const auto put = [&](unsigned char* out, double v) {
        if (layout.bits == 32) {
            const float f = static_cast<float>(v);
            std::memcpy(out, &f, 4);
        } else if (layout.bits == 16) {
            const auto u = static_cast<std::uint16_t>(v * 65535 + 0.5);
            std::memcpy(out, &u, 2);
        } else {
            *out = static_cast<unsigned char>(v * 255 + 0.5);
        }
    };
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    Require(tif != nullptr, "libtiff cannot create " + path.toStdString());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(h));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(channels));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(layout.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, layout.bits == 32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(layout.photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, layout.planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(layout.orientation));
    // Separate planes mean one pass for each channel with one sample a pixel; otherwise a single
    // pass stores all channels side by side.
    const int planes = layout.planes ? channels : 1, perPixel = layout.planes ? 1 : channels;
    // Tile sides must be multiples of 16, so this is the smallest tile. Strips are as wide as the
    // picture and 4 rows high.
    const int chunkW = layout.tiles ? 16 : w, chunkH = layout.tiles ? 16 : 4;
    if (layout.tiles) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16u);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(chunkH));
    }
    std::vector<unsigned char> chunk(static_cast<std::size_t>(chunkW * chunkH * perPixel * bytes));
    for (int plane = 0; plane < planes; ++plane) {
        for (int y0 = 0; y0 < h; y0 += chunkH) {
            for (int x0 = 0; x0 < w; x0 += chunkW) {
                // A tile at the right or bottom edge is only partly covered, and without this it
                // would carry samples of the previous tile.
                std::fill(chunk.begin(), chunk.end(), 0);
                // Tiles are written at full size even past the edge, but the last strip is cut: a
                // height of 10 gives strips of 4, 4 and 2 rows.
                const int rows = layout.tiles ? chunkH : std::min(chunkH, h - y0);
                for (int y = y0; y < std::min(y0 + chunkH, h); ++y)
                    for (int x = x0; x < std::min(x0 + chunkW, w); ++x)
                        for (int c = 0; c < perPixel; ++c)
                            put(&chunk[static_cast<std::size_t>((((y - y0) * chunkW + (x - x0)) * perPixel + c) * bytes)],
                                samples[static_cast<std::size_t>((y * w + x) * channels + (layout.planes ? plane : c))]);
                const auto size = static_cast<tmsize_t>(rows * chunkW * perPixel * bytes);
                const auto p = static_cast<std::uint16_t>(plane);
                const tmsize_t written =
                    layout.tiles
                        ? TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, static_cast<std::uint32_t>(x0),
                                                                    static_cast<std::uint32_t>(y0), 0, p),
                                               chunk.data(), size)
                        : TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, static_cast<std::uint32_t>(y0), p),
                                                chunk.data(), size);
                // Nothing else owns the handle, so it is closed before Require throws.
                if (written != size) TIFFClose(tif);
                Require(written == size, "libtiff cannot write " + path.toStdString());
            }
        }
    }
    TIFFClose(tif);
}

void WriteGif(const QString& path, const QImage& image, int transparentIndex) {
    platform::picture_io::SaveGif(platform::Bitmap(image), path);
    if (transparentIndex < 0) return;
    QByteArray bytes = ReadBytes(path);
    const unsigned char packed = static_cast<unsigned char>(bytes[10]);
    // The low three bits n stand for 2 << n colours of 3 bytes each: n = 7 gives 256 colours and
    // 768 bytes, which puts the descriptor at 13 + 768 = 781.
    const int tableBytes = (packed & 0x80) ? 3 * (2 << (packed & 7)) : 0;
    const int descriptor = 13 + tableBytes;
    Require(bytes[descriptor] == '\x2C', "no image descriptor after the GIF's colour table");
    // The block added below belongs to the 89a version of the format, so the signature has to name
    // it.
    bytes.replace(3, 3, "89a");
    const char control[] = {'\x21', '\xF9', '\x04', '\x01', '\x00', '\x00', static_cast<char>(transparentIndex), '\x00'};
    // The control block applies to the image that follows, so it goes directly before the
    // descriptor.
    bytes.insert(descriptor, control, sizeof control);
    WriteBytes(path, bytes);
}

namespace {

ColorMapObject* GifPalette(const std::vector<QRgb>& colours) {
    int size = 2;
    while (size < static_cast<int>(colours.size())) size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{static_cast<GifByteType>(qRed(colours[i])), static_cast<GifByteType>(qGreen(colours[i])),
                                  static_cast<GifByteType>(qBlue(colours[i]))};
    return GifMakeMapObject(size, entries.data());
}

}  // namespace

void WriteAnimatedGif(const QString& path, int width, int height, const std::vector<QRgb>& palette,
                      const std::vector<GifFrameSpec>& frames, int loops, int background) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    Require(gif != nullptr, "giflib cannot create " + path.toStdString());
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = GifPalette(palette);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, background, global) == GIF_OK;
    GifFreeMapObject(global);
    if (ok && loops >= 0) {
        const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        const GifByteType count[] = {1, static_cast<GifByteType>(loops & 0xFF), static_cast<GifByteType>(loops >> 8)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof name, name) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof count, count) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    for (const GifFrameSpec& f : frames) {
        if (!ok) break;
        GraphicsControlBlock control{};
        control.DisposalMode = f.Disposal;
        control.DelayTime = f.Delay;
        control.TransparentColor = f.Transparent < 0 ? NO_TRANSPARENT_COLOR : f.Transparent;
        GifByteType block[4];
        const std::size_t length = EGifGCBToExtension(&control, block);
        ColorMapObject* local = f.LocalPalette.empty() ? nullptr : GifPalette(f.LocalPalette);
        // giflib forgets, not frees, the last frame's palette when a frame has none.
        if (local == nullptr && gif->Image.ColorMap != nullptr) {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) == GIF_OK &&
             EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, f.Interlaced, local) == GIF_OK;
        if (local != nullptr) GifFreeMapObject(local);
        Require(f.Indices.size() == static_cast<std::size_t>(f.Width) * static_cast<std::size_t>(f.Height),
                "a GIF frame's indices do not fill its rectangle");
        // Interlaced data holds rows in its four passes' order.
        std::vector<int> rows;
        constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (f.Interlaced ? 4 : 1); ++pass)
            for (int y = f.Interlaced ? kStart[pass] : 0; y < f.Height; y += f.Interlaced ? kStep[pass] : 1)
                rows.push_back(y);
        for (const int y : rows) {
            if (!ok) break;
            ok = EGifPutLine(gif, const_cast<GifPixelType*>(f.Indices.data()) + static_cast<std::size_t>(y) * f.Width,
                             f.Width) == GIF_OK;
        }
    }
    const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
    Require(ok && closed, "giflib cannot write " + path.toStdString());
}

void WriteBouncingBall(const QString& path, int width, int height, int frames) {
    // Palette: 0..127 the sky from deep to pale blue, 128..191 the field's
    // greens, 192..255 the ball from dark to light red.
    std::vector<QRgb> palette;
    for (int i = 0; i < 128; ++i) palette.push_back(qRgb(40 + i, 80 + i, 160 + i * 95 / 127));
    for (int i = 0; i < 64; ++i) palette.push_back(qRgb(30 + i, 90 + i * 2, 20 + i / 2));
    for (int i = 0; i < 64; ++i) palette.push_back(qRgb(120 + i * 2, 10 + i * 3, 10 + i * 3));
    const int horizon = height * 2 / 3, radius = std::max(2, height / 8);
    std::vector<GifFrameSpec> specs;
    for (int f = 0; f < frames; ++f) {
        GifFrameSpec spec;
        spec.Width = width, spec.Height = height, spec.Delay = 4, spec.Disposal = 1;
        const double t = static_cast<double>(f) / std::max(frames, 1);
        const int cx = radius + static_cast<int>((width - 2 * radius) * (t < 0.5 ? 2 * t : 2 - 2 * t));
        const double bounce = std::fabs(std::sin(t * 3.14159265 * 4));
        const int cy = horizon - radius - static_cast<int>((horizon - 2 * radius) * bounce);
        spec.Indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int dx = x - cx, dy = y - cy;
                int index;
                if (dx * dx + dy * dy <= radius * radius)
                    index = 192 + std::clamp(63 - (dx + dy + 2 * radius) * 63 / (4 * radius), 0, 63);
                else if (y >= horizon)
                    index = 128 + ((y - horizon) * 63 / std::max(height - horizon, 1) + ((x / 6 + y / 3) % 5)) % 64;
                else
                    index = 127 - y * 127 / std::max(horizon, 1);
                spec.Indices[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(index);
            }
        specs.push_back(std::move(spec));
    }
    WriteAnimatedGif(path, width, height, palette, specs, 0);
}

void WriteIco(const QString& path, const std::vector<QImage>& entries) {
    QByteArray out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(entries.size()));
    std::vector<QByteArray> data;
    for (const QImage& e : entries) data.push_back(Encode(e, "png"));
    // Picture data starts behind the 6-byte header and 16 bytes for each entry: with two entries,
    // at 38.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // One byte holds each side, and 256 is stored as 0, which is how the format expresses that
        // size.
        out.append(static_cast<char>(entries[i].width() & 0xFF));
        out.append(static_cast<char>(entries[i].height() & 0xFF));
        out.append('\0');
        out.append('\0');
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<std::uint32_t>(data[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(data[i].size());
    }
    // Same order as the directory, since the offsets were added up in that order.
    for (const QByteArray& d : data) out += d;
    WriteBytes(path, out);
}

void WriteEmf(const QString& path, unsigned colorRef, int scale) {
    // Reference device: 1000 x 1000 pixels on 250 x 250 mm (4 pixels a mm).
    // Frame: 50.8 x 25.4 mm (2 x 1 inch), 203 x 101 device pixels; the filled
    // rectangle covers device pixels 0 to 101 across, the frame's left half.
    QByteArray records;
    // The records are built first because the header states the size of the whole file.
    Put32(records, 39);  // EMR_CREATEBRUSHINDIRECT
    Put32(records, 24);
    Put32(records, 1);
    Put32(records, 0);  // BS_SOLID
    Put32(records, colorRef);
    Put32(records, 0);
    Put32(records, 37);  // EMR_SELECTOBJECT the brush
    Put32(records, 12);
    Put32(records, 1);
    Put32(records, 37);  // EMR_SELECTOBJECT NULL_PEN (a stock object)
    Put32(records, 12);
    Put32(records, 0x80000008u);
    Put32(records, 43);  // EMR_RECTANGLE
    Put32(records, 24);
    for (std::uint32_t v : {0u, 0u, 102u, 102u}) Put32(records, v);
    Put32(records, 14);  // EMR_EOF
    Put32(records, 20);
    Put32(records, 0);
    Put32(records, 16);
    Put32(records, 20);

    QByteArray out;
    Put32(out, 1);  // EMR_HEADER
    Put32(out, 88);
    for (std::uint32_t v : {0u, 0u, 101u, 101u}) Put32(out, v);    // bounds, device pixels
    // Only the frame grows with scale: at 2 it is 4 x 2 inches, while the rectangle keeps its
    // device pixels and so fills a smaller share.
    for (std::uint32_t v : {0u, 0u, 5080u, 2540u}) Put32(out, v * static_cast<std::uint32_t>(scale));  // frame, 0.01 mm
    Put32(out, 0x464D4520);                                         // " EMF"
    Put32(out, 0x10000);
    // The five records take 24 + 12 + 12 + 24 + 20 = 92 bytes, so the file has 180. The count
    // below is 6 because it includes the header.
    Put32(out, static_cast<std::uint32_t>(88 + records.size()));
    Put32(out, 6);  // records
    Put16(out, 2);  // handles
    Put16(out, 0);
    Put32(out, 0);  // description
    Put32(out, 0);
    Put32(out, 0);  // palette entries
    Put32(out, 1000);
    Put32(out, 1000);
    Put32(out, 250);
    Put32(out, 250);
    WriteBytes(path, out + records);
}

void WriteWmf(const QString& path, unsigned leftColorRef, unsigned rightColorRef, int scale) {
    QByteArray records;
    // The size counts 16-bit words and includes 3 for the size and function fields, so words has
    // to be 3 more than the number of params.
    const auto record = [&records](std::uint32_t words, unsigned function, std::initializer_list<unsigned> params) {
        Put32(records, words);
        Put16(records, function);
        for (unsigned p : params) Put16(records, p);
    };
    record(5, 0x020B, {0, 0});        // META_SETWINDOWORG y, x
    record(5, 0x020C, {1000, 2000});  // META_SETWINDOWEXT y, x
    record(8, 0x02FA, {5, 0, 0, 0, 0});  // META_CREATEPENINDIRECT PS_NULL
    record(4, 0x012D, {0});              // META_SELECTOBJECT
    // The pen took object slot 0, so this brush gets slot 1, which the next record selects. The
    // colour is split into its low and high words.
    record(7, 0x02FC, {0, leftColorRef & 0xFFFF, leftColorRef >> 16, 0});  // META_CREATEBRUSHINDIRECT
    record(4, 0x012D, {1});
    record(7, 0x041B, {1000, 1000, 0, 0});  // META_RECTANGLE bottom, right, top, left
    // Frees slot 1, so the second brush lands there again and two object slots are enough for the
    // file.
    record(4, 0x01F0, {1});                 // META_DELETEOBJECT
    record(7, 0x02FC, {0, rightColorRef & 0xFFFF, rightColorRef >> 16, 0});
    record(4, 0x012D, {1});
    record(7, 0x041B, {1000, 2000, 0, 1000});
    record(3, 0x0000, {});  // META_EOF

    QByteArray placeable;
    Put32(placeable, 0x9AC6CDD7u);
    Put16(placeable, 0);
    for (unsigned v : {0u, 0u, 2000u, 1000u}) Put16(placeable, v);  // bounding box
    // The box is 2000 x 1000 units, so scale 1 gives 2 x 1 inches and scale 2, with 500 units an
    // inch, gives 4 x 2. The scale must lie between 1 and 1000 to leave a usable whole number.
    Put16(placeable, static_cast<unsigned>(1000 / scale));        // units per inch
    Put32(placeable, 0);
    // The checksum is the XOR of the ten 16-bit words before it, so those 20 bytes have to be
    // complete first.
    unsigned checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= static_cast<unsigned char>(placeable[i]) | static_cast<unsigned char>(placeable[i + 1]) << 8;
    Put16(placeable, checksum);

    QByteArray header;
    Put16(header, 1);
    Put16(header, 9);
    Put16(header, 0x0300);
    // Counted in words from this header on, without the placeable part: 9 + 65 = 74.
    Put32(header, static_cast<std::uint32_t>(9 + records.size() / 2));
    Put16(header, 2);
    Put32(header, 8);  // largest record, in words
    Put16(header, 0);
    WriteBytes(path, placeable + header + records);
}

QByteArray BmpFile(int width, int height, int bitCount, int compression, unsigned headerSize, const QByteArray& body,
                   int paletteBytes, int sizeField) {
    QByteArray info;
    Put32(info, headerSize);
    // The cast keeps the bit pattern, so a negative height, which marks rows stored from the top
    // down, reaches the file intact.
    Put32(info, static_cast<std::uint32_t>(width));
    Put32(info, static_cast<std::uint32_t>(height));
    Put16(info, 1);
    Put16(info, static_cast<unsigned>(bitCount));
    Put32(info, static_cast<std::uint32_t>(compression));
    while (info.size() < static_cast<qsizetype>(headerSize)) info.append('\0');  // sizes, colours used: 0
    // Cuts the fields when headerSize is below the 20 bytes written so far; for larger headers the
    // padding has already reached the exact size.
    info.truncate(headerSize);
    // The palette is expected at the start of body, and paletteBytes only moves the offset past
    // it: 1024 bytes behind a 40-byte header give 14 + 40 + 1024 = 1078.
    const auto offset = static_cast<std::uint32_t>(14 + headerSize + static_cast<unsigned>(paletteBytes));
    QByteArray file("BM");
    // A negative sizeField stands for the real length. Other values are written as given, so a
    // file can declare a size it does not have.
    Put32(file, sizeField >= 0 ? static_cast<std::uint32_t>(sizeField)
                               : static_cast<std::uint32_t>(14 + info.size() + body.size()));
    Put32(file, 0);
    Put32(file, offset);
    return file + info + body;
}

// Gives just the 54 bytes of the two headers, with no pixels behind them, whatever size they
// declare.
QByteArray BmpHeaderDeclaring(int width, int height, int bitCount) {
    return BmpFile(width, height, bitCount, 0, 40, QByteArray(), 0);
}

}  // namespace fixtures
