// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the pictures the tests' fixtures make, small, as seeds for the
// harnesses: FOLDER/pictures for the loader (every type and variant) and
// FOLDER/jpeg for the JPEG row reader (every layout it takes or refuses).
#include <QDir>
#include <cstdio>

#include "fuzz/Harness.h"
#include "platform/Bitmap.h"
#include "platform/picture_io/Encoders.h"
#include "tests/support/PictureFixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    fuzz::StartQt(&argc, &argv);
    const QDir root(QFile::decodeName(argv[1]));
    root.mkpath(QStringLiteral("pictures"));
    root.mkpath(QStringLiteral("jpeg"));
    const auto picture = [&root](const char* name) { return root.filePath(QStringLiteral("pictures/") + QLatin1String(name)); };
    const auto jpeg = [&root](const char* name) { return root.filePath(QStringLiteral("jpeg/") + QLatin1String(name)); };

    const QImage photo = fixtures::Photo(24, 16);
    const QImage three = fixtures::Stripes(12, 6, {qRgb(255, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 255)});
    QImage half(16, 8, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) half.setPixel(x, y, qRgba(255, 0, 0, 255));

    fixtures::WriteJfifJpeg(picture("jfif.jpg"), photo);
    fixtures::WriteExifJpeg(picture("exif.jpg"), photo);
    fixtures::WriteWithQt(picture("photo.png"), photo, "png");
    fixtures::WriteWithQt(picture("half.png"), half, "png");
    fixtures::WriteWithQt(picture("photo.tif"), photo, "tiff");
    fixtures::WriteTiff(picture("cmyk16.tif"), three, {5, 16, false, false});
    fixtures::WriteTiff(picture("cmyk16-tiles.tif"), three, {5, 16, true, true});
    fixtures::WriteTiff(picture("grey-float.tif"), three, {1, 32, false, false});
    fixtures::WriteGif(picture("photo.gif"), photo);
    fixtures::WriteGif(picture("transparent.gif"), three, 1);
    {
        // An animation of every disposal, sub-rectangles, transparency, a
        // local palette and interlaced rows.
        std::vector<fixtures::GifFrameSpec> frames(4);
        for (int i = 0; i < 4; ++i) {
            fixtures::GifFrameSpec& f = frames[static_cast<std::size_t>(i)];
            f.Left = i, f.Top = i / 2, f.Width = 8 - i, f.Height = 6 - i;
            for (int p = 0; p < f.Width * f.Height; ++p) f.Indices.push_back(static_cast<std::uint8_t>((p + i) % 4));
            f.Disposal = i, f.Delay = i, f.Transparent = i == 1 ? 3 : -1, f.Interlaced = i == 2;
            if (i == 3) f.LocalPalette = {qRgb(1, 2, 3), qRgb(200, 100, 0), qRgb(0, 90, 90), qRgb(9, 9, 9)};
        }
        fixtures::WriteAnimatedGif(picture("animation.gif"), 8, 6,
                                   {qRgb(255, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 255), qRgb(0, 0, 0)}, frames, 2);
    }
    fixtures::WriteIco(picture("sizes.ico"), {three, half});
    fixtures::WriteEmf(picture("drawing.emf"), 0x0000FF);
    fixtures::WriteWmf(picture("drawing.wmf"), 0x0000FF, 0xFF0000);
    for (const int bits : {4, 8, 24})
        platform::picture_io::SaveBmp(platform::Bitmap(three), picture(qPrintable(QStringLiteral("bits%1.bmp").arg(bits))),
                                      bits);
    fixtures::WriteWithQt(picture("mono.bmp"), three.convertToFormat(QImage::Format_Mono), "bmp");

    fixtures::WriteJfifJpeg(jpeg("baseline.jpg"), photo);
    const fixtures::JpegLayout layouts[] = {{1, 1, 1, false, 0}, {3, 2, 2, false, 2}, {3, 2, 1, false, 0},
                                            {3, 1, 1, true, 0},  {4, 1, 1, false, 0}};
    int i = 0;
    for (const fixtures::JpegLayout& layout : layouts)
        fixtures::WriteJpegWithLayout(jpeg(qPrintable(QStringLiteral("layout%1.jpg").arg(i++))), photo, layout);
    return 0;
}
