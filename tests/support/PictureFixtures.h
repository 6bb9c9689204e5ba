// SPDX-License-Identifier: GPL-2.0-or-later
// The pictures that tests and benchmarks work on, and picture files made from
// them: written with our encoders, with Qt's writers, or byte by byte where
// neither writes the variant (Exif JPEG, transparent GIF, multi-entry icon,
// metafiles, odd BMPs).
//
// Nothing here needs GoogleTest, so benchmarks use the same pictures: a writer
// that cannot write its file throws std::runtime_error, which fails the test
// (or ends the benchmark) with the reason.
#pragma once

#include <QByteArray>
#include <QImage>
#include <functional>
#include <QString>
#include <cstdint>
#include <vector>

namespace fixtures {

// A photo-like picture: smooth gradients with a little grain, so it has many
// colours and compresses like a photo. The same seed gives the same picture;
// another seed, other grain.
QImage Photo(int width, int height, unsigned seed = 7);
// A picture with an unrelated colour in every pixel (nothing to compress,
// nothing a resampler could smooth over).
QImage Noise(int width, int height, unsigned seed = 3);
// A picture of exactly the given colours in vertical stripes.
QImage Stripes(int width, int height, const std::vector<QRgb>& colours);

// A character picture as the renderer makes them: cells of 5 x 8 pixels, each
// with one of 24 glyphs (picked by the cell's brightness in a photo of
// columns x rows) smoothed at their edges, its ink in ink(column, row) over
// back(column, row).
QImage CharacterPicture(int columns, int rows, const std::function<QRgb(int, int)>& ink,
                        const std::function<QRgb(int, int)>& back);
// The colours of a cell of Photo(columns, rows), for CharacterPicture.
std::function<QRgb(int, int)> PhotoColours(int columns, int rows);

void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

// A JFIF JPEG through our encoder, and the same picture with its JFIF segment
// replaced by an Exif one (so bytes 6-9 read "Exif").
void WriteJfifJpeg(const QString& path, const QImage& image, int quality = 92);
void WriteExifJpeg(const QString& path, const QImage& image);
// A JFIF JPEG whose frame header declares the given size.
void WriteJpegDeclaring(const QString& path, int width, int height);

// A JPEG written through libjpeg with a layout of our choosing: 1 (grey), 3
// (YCbCr) or 4 (CMYK) components, the first sampled h x v and the others 1 x 1,
// progressive or sequential, with a restart marker every restartRows MCU rows
// (0: none). Quality 90.
struct JpegLayout {
    int components = 3;
    int h = 2, v = 2;
    bool progressive = false;
    int restartRows = 0;
};
void WriteJpegWithLayout(const QString& path, const QImage& image, const JpegLayout& layout);

// Through Qt's writer for the format ("png", "tiff", "bmp").
void WriteWithQt(const QString& path, const QImage& image, const char* format);

// A TIFF written through libtiff in a layout Qt's writer does not make:
// photometric RGB (2), grey (1, black is 0) or CMYK (5, from the colours with
// as much black as they allow), with 8, 16 or 32 bits per sample (32: floats),
// the samples of a pixel together or in planes, in strips or 16 x 16 tiles.
// The pixels are stored as given, with orientation in the Orientation tag.
struct TiffLayout {
    int photometric = 5;
    int bits = 16;
    bool planes = false;
    bool tiles = false;
    int orientation = 1;
};
void WriteTiff(const QString& path, const QImage& image, const TiffLayout& layout);

// A GIF through our encoder; with transparentIndex >= 0 a graphic control
// extension makes that palette index transparent.
void WriteGif(const QString& path, const QImage& image, int transparentIndex = -1);

// An icon whose entries are PNG pictures, in the order given.
// An animated GIF made with giflib: a global palette, then each frame's
// graphic control (disposal, delay in hundredths, transparent index) and its
// rectangle of palette indices, row by row, with its own palette when it
// has one. Loops >= 0 writes the NETSCAPE2.0 loop count.
struct GifFrameSpec {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<std::uint8_t> Indices;  // Width x Height
    int Disposal = 0, Delay = 10, Transparent = -1;
    bool Interlaced = false;
    std::vector<QRgb> LocalPalette;  // empty: the global one
};
void WriteAnimatedGif(const QString& path, int width, int height, const std::vector<QRgb>& palette,
                      const std::vector<GifFrameSpec>& frames, int loops = 0, int background = 0);

// An animated GIF of a ball bouncing over a field under a sky, frames full
// pictures of width x height, 4 hundredths apart, looping for ever (the
// animation benchmark's and the README's).
void WriteBouncingBall(const QString& path, int width, int height, int frames);

void WriteIco(const QString& path, const std::vector<QImage>& entries);

// Metafiles 2 inches wide and 1 inch high (each side times scale) whose left
// half is filled in the colour (0x00BBGGRR). The EMF leaves its right half
// empty; the WMF fills it in the second colour.
void WriteEmf(const QString& path, unsigned colorRef, int scale = 1);
void WriteWmf(const QString& path, unsigned leftColorRef, unsigned rightColorRef, int scale = 1);

// A BMP byte by byte: the file header, an info header of headerSize bytes (16
// to 64; 40 is Windows', the others OS/2 version 2) whose fields after the
// compression are 0, then body (palette and pixels), which starts with
// paletteBytes of palette. sizeField replaces the file size (OS/2 writers
// often put the headers' size there).
QByteArray BmpFile(int width, int height, int bitCount, int compression, unsigned headerSize, const QByteArray& body,
                   int paletteBytes, int sizeField = -1);
// A BMP file header and info header declaring the given size and bit count,
// with an empty palette and no pixels.
QByteArray BmpHeaderDeclaring(int width, int height, int bitCount);

}  // namespace fixtures
