// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Palette.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/PictureFixtures.h"

using testing_support::MeanComponentDifference;

namespace {

// Checks the reduction of pictures to a palette: few colours survive exactly, and many are
// replaced by a palette chosen for the picture. The first test compares pixel by pixel, the second
// by the mean difference of the colour components, for which lower is closer.
TEST(Palette, FewColoursAreKeptExactlyWhateverTheAlphaByte) {
    QImage img(5, 3, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgba(255, 0, 0, 0), qRgba(0, 0, 255, 128), qRgba(1, 2, 3, 255)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) img.setPixel(x, y, colours[(x + y) % 3]);
    // 3 is the tightest limit, with exactly one entry for each colour. The larger limits must not
    // add unused entries.
    for (int maxColours : {3, 16, 256}) {
        const QImage out = platform::ReducePalette(img, maxColours);
        ASSERT_EQ(out.format(), QImage::Format_Indexed8);
        EXPECT_EQ(out.colorCount(), 3);
        EXPECT_TRUE(platform::IsUsablePalettePicture(out, maxColours));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(out.pixel(x, y), colours[(x + y) % 3] | 0xFF000000u);
    }
}

// Rich pictures get an optimised palette: a 4-bit bitmap of a photo is far
// closer to it than the classic sixteen colours can be.
TEST(Palette, RichPicturesGetAnOptimisedPalette) {
    const QImage photo = fixtures::Photo(96, 64);
    double errors[2] = {0, 0};
    int i = 0;
    // errors[0] holds the result for 16 colours and errors[1] the one for 256, in the order of
    // this list.
    for (auto [format, maxColours] : {std::pair{platform::PixelFormat::Bits4, 16}, std::pair{platform::PixelFormat::Bits8, 256}}) {
        platform::Bitmap b(photo);
        b.SetPixelFormat(format);
        EXPECT_EQ(b.Format(), format);
        EXPECT_TRUE(platform::IsUsablePalettePicture(b.Image(), maxColours));
        errors[i++] = MeanComponentDifference(b.Image(), photo);
    }
    EXPECT_LT(errors[1], errors[0]);
    EXPECT_LT(errors[1], 4.0);
    const QVector<QRgb> classic = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
        qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    // Dithering is off so that each pixel takes a near classic colour and the mean is not blurred
    // by a pattern. The optimised palette has to come out at less than half that error.
    EXPECT_LT(errors[0] * 2, MeanComponentDifference(photo.convertToFormat(QImage::Format_Indexed8, classic, Qt::AvoidDither), photo));
}

// The mean over the pixels of the largest difference of red, green or blue.
double MeanLargestDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return sum / (static_cast<double>(a.width()) * a.height());
}

// The fast reduction (GIF files) of character pictures of more than 256
// colours is at least as close to them as the careful one, dithering and all:
// ink of a photo's colours on white and on black, black on a photo's colours,
// ink of a blue gradient on yellow.
TEST(Palette, FastReductionOfCharacterPicturesIsNoWorseThanTheCarefulOne) {
    constexpr int columns = 120, rows = 60;
    const auto photo = fixtures::PhotoColours(columns, rows);
    const auto plain = [](QRgb c) { return [c](int, int) { return c; }; };
    const auto blue = [](int column, int row) { return qRgb(10, 20 + row, 100 + column); };
    const std::vector<std::pair<const char*, QImage>> pictures = {
        {"photo on white", fixtures::CharacterPicture(columns, rows, photo, plain(qRgb(255, 255, 255)))},
        {"photo on black", fixtures::CharacterPicture(columns, rows, photo, plain(qRgb(0, 0, 0)))},
        {"black on photo", fixtures::CharacterPicture(columns, rows, plain(qRgb(0, 0, 0)), photo)},
        {"blue on yellow", fixtures::CharacterPicture(columns, rows, blue, plain(qRgb(255, 255, 0)))},
    };
    for (const auto& [name, picture] : pictures) {
        SCOPED_TRACE(name);
        const QImage fast = platform::ReducePalette(picture, 256, platform::Reduction::Fast);
        const QImage careful = platform::ReducePalette(picture, 256, platform::Reduction::Careful);
        ASSERT_TRUE(platform::IsUsablePalettePicture(fast, 256));
        const double fastError = MeanLargestDifference(fast, picture), carefulError = MeanLargestDifference(careful, picture);
        EXPECT_LE(fastError, carefulError);
        EXPECT_GT(fastError, 0.0) << "more than 256 colours";
    }
}

}  // namespace
