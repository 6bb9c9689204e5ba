// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/ASCIIToText.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedDialogs.h"

using engine::BGRA_PIXEL;
using engine::CQOR_ASCIIToText;

namespace {

// An engine whose "W" measures w x h pixels whatever the font.
struct FixedCellEngine {
    // Declared before the engine because members are constructed in this order, and the engine's
    // constructor is handed the dialogs.
    testing_support::ScriptedDialogs dialogs;
    CQOR_ASCIIToText engine;
    FixedCellEngine(int w, int h)
        : engine(dialogs, [w, h](const platform::Font&, QStringView) { return QSize(w, h); }) {}

    // A failed ASSERT only leaves this helper; the calling test records the failure and carries
    // on.
    void Capture(const QImage& image) {
        platform::Bitmap b(image);
        ASSERT_EQ(engine.CopyBitmapToBGRA(b, engine.SourcePixels), 0u);
    }
    void CaptureSolid(int width, int height, QRgb colour) {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(colour);
        Capture(img);
    }
};

// Bilinear sampling computed straight from its definition, every step in
// extended precision, as the reference for the engine's faster arithmetic.
std::vector<BGRA_PIXEL> ReferenceResample(const std::vector<BGRA_PIXEL>& src, unsigned sw, unsigned sh,
                                          unsigned cols, unsigned rows) {
    using E = long double;
    std::vector<BGRA_PIXEL> out(static_cast<size_t>(cols) * rows);
    // The step between samples in source pixels, rounded to float: 640 pixels over 200 columns
    // give 3.2. These float roundings are part of the definition, so keeping the steps in long
    // double would change some results.
    const float kx = sw == cols ? 1.0f : static_cast<float>(static_cast<E>(sw) / cols);
    const float ky = sh == rows ? 1.0f : static_cast<float>(static_cast<E>(sh) / rows);
    for (unsigned i = 0; i < rows; ++i) {
        // With 480 source rows and 75 grid rows the step is 6.4, so grid row 1 samples at 6.4:
        // source rows 6 and 7, weighted about 0.6 and 0.4.
        const float sy = static_cast<float>(static_cast<E>(i) * ky);
        const unsigned y0 = static_cast<unsigned>(sy);
        const float dy = static_cast<float>(static_cast<E>(sy) - y0);
        const float wy = static_cast<float>(1.0L - dy);
        // On the last source row there is no row below, so the row is blended with itself instead
        // of reading past the end.
        const unsigned y1 = y0 + 1 < sh ? y0 + 1 : y0;
        for (unsigned j = 0; j < cols; ++j) {
            const float sx = static_cast<float>(static_cast<E>(j) * kx);
            const unsigned x0 = static_cast<unsigned>(sx);
            const float dx = static_cast<float>(static_cast<E>(sx) - x0);
            const float wx = static_cast<float>(1.0L - dx);
            const unsigned x1 = x0 + 1 < sw ? x0 + 1 : x0;
            const BGRA_PIXEL p00 = src[y0 * sw + x0], p01 = src[y0 * sw + x1], p10 = src[y1 * sw + x0],
                             p11 = src[y1 * sw + x1];
            auto ch = [&](int a, int b, int c, int d) {
                // Both horizontal blends are cut to whole numbers before the vertical one. With
                // half weights, 0 and 1 above and 2 and 1 below give 0 and 1, then 0; a single sum
                // over all four would give 1.
                const unsigned top = static_cast<unsigned>(static_cast<E>(a) * wx + static_cast<E>(b) * dx);
                const unsigned bottom = static_cast<unsigned>(static_cast<E>(c) * wx + static_cast<E>(d) * dx);
                return static_cast<std::uint8_t>(static_cast<E>(top) * wy + static_cast<E>(bottom) * dy);
            };
            BGRA_PIXEL& o = out[i * cols + j];
            o.Blue = ch(p00.Blue, p01.Blue, p10.Blue, p11.Blue);
            o.Green = ch(p00.Green, p01.Green, p10.Green, p11.Green);
            o.Red = ch(p00.Red, p01.Red, p10.Red, p11.Red);
        }
    }
    return out;
}

}  // namespace

TEST(ConvertToText, RowCountsFollowTheCellOfW) {
    // The row count keeps the picture's proportions in cells that are not square. 640x480 at 200
    // columns of 7x14 gives 200 * 480 / 640 * 7 / 14 = 75, and a ratio of 0.5 makes that 37.5, cut
    // to 37.
    const struct {
        int sw, sh, perRow, w, h;
        double ratio;
        unsigned rows;
    } cases[] = {
        {640, 480, 200, 7, 14, 1.0, 75},   {800, 600, 200, 5, 8, 1.0, 92},  // d is 93, the double makes 92
        {1024, 768, 200, 6, 11, 1.0, 81},  {640, 480, 200, 7, 14, 0.5, 37},
        {100, 300, 50, 7, 14, 1.5, 112},   {640, 480, 200, 7, 14, 0.005, 2},  // 0 rows become 2
        {640, 480, 200, 7, 14, 0.02, 1},   // a single row stays a single row
        {4000, 10, 8, 7, 14, 1.0, 2},      // very wide source
    };
    for (const auto& c : cases) {
        FixedCellEngine e(c.w, c.h);
        e.CaptureSolid(c.sw, c.sh, qRgb(0, 0, 0));
        e.engine.CharsPerRow = static_cast<unsigned>(c.perRow);
        e.engine.HeightRatio = c.ratio;
        ASSERT_EQ(e.engine.ConvertToText(), 0u);
        EXPECT_EQ(e.engine.Rows, c.rows) << c.sw << "x" << c.sh << " ratio " << c.ratio;
        EXPECT_EQ(e.engine.Columns, static_cast<unsigned>(c.perRow));
        EXPECT_EQ(e.engine.ScaledPixels.Count, e.engine.Columns * e.engine.Rows);
        // Each row carries two more characters for CR and LF, and one NUL ends the whole text: 75
        // rows of 200 columns take 75 * 202 + 1 = 15151.
        EXPECT_EQ(e.engine.Text.Count, e.engine.Rows * (e.engine.Columns + 2) + 1);
    }
}

TEST(ConvertToText, ZeroColumnsAreClampedToTwo) {
    FixedCellEngine e(7, 14);
    e.CaptureSolid(10, 10, qRgb(255, 255, 255));
    e.engine.CharsPerRow = 0;
    ASSERT_EQ(e.engine.ConvertToText(), 0u);
    EXPECT_EQ(e.engine.Columns, 2u);
    // Two columns of 7x14 over a square picture would come to a single row, which would stay one.
    // The 2 here is the clamp on a row count of zero.
    EXPECT_EQ(e.engine.Rows, 2u);
}

TEST(ConvertToText, ThreeByTwoTextAndCharacterSets) {
    FixedCellEngine e(1, 1);
    e.CaptureSolid(3, 2, qRgb(255, 255, 255));
    e.engine.CharsPerRow = 3;
    ASSERT_EQ(e.engine.ConvertToText(), 0u);
    ASSERT_EQ(e.engine.Rows, 2u);
    ASSERT_EQ(e.engine.Text.Count, 11u);
    // White has grey value 254, and 254 * 16 / 256 picks index 15, the blank at the end of the
    // default set. The count of 11 is two rows of 3 + 2 characters and the NUL.
    EXPECT_EQ(e.engine.TextString(), QStringLiteral("   \r\n   \r\n"));
    EXPECT_EQ(e.engine.Text.Data[10], u'\0');

    e.engine.CharSet = QStringLiteral("@");
    // Has to follow each change of CharSet, because it loads the table of characters that the
    // conversion uses. With a single character every grey value maps to index 0.
    e.engine.LoadCharSet();
    ASSERT_EQ(e.engine.ConvertToText(), 0u);
    EXPECT_EQ(e.engine.TextString(), QStringLiteral("@@@\r\n@@@\r\n"));

    e.engine.CharSet.clear();
    e.engine.LoadCharSet();
    ASSERT_EQ(e.engine.ConvertToText(), 0u);
    EXPECT_EQ(e.engine.Text.Count, 11u);
    // The buffer still has its full 11 characters, but the string ends at the first NUL, which is
    // already in the first cell.
    EXPECT_TRUE(e.engine.TextString().isEmpty()) << "every cell is NUL";

    // A set longer than the table is cut at 256 characters, never read past it.
    e.engine.CharSet = QString(1000, QLatin1Char('x'));
    e.engine.LoadCharSet();
    ASSERT_EQ(e.engine.ConvertToText(), 0u);
    EXPECT_EQ(e.engine.TextString(), QStringLiteral("xxx\r\nxxx\r\n"));
}

TEST(ConvertToText, GreyValuesOfPrimaryColoursWhiteGreyAndBlack) {
    // The sum is cut, not rounded: red gives 0.2126 * 255 = 54.2, so 54. The three weights add up
    // to 1 on paper, but in binary the sum for white falls just short of 255 and becomes 254; 128
    // becomes 127 in the same way.
    const struct { int r, g, b, grey; } cases[] = {
        {255, 255, 255, 254}, {255, 0, 0, 54}, {0, 255, 0, 182}, {0, 0, 255, 18}, {128, 128, 128, 127}, {0, 0, 0, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(engine::GreyValue(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                    static_cast<std::uint8_t>(c.b)),
                  c.grey)
            << c.r << "," << c.g << "," << c.b;
}

TEST(ConvertToText, GreyValueEqualsTheExtendedPrecisionSumForEveryColour) {
    using E = long double;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                // The weights are double constants widened afterwards, so they keep their double
                // rounding while products and sums are extended. Long double literals would be
                // slightly different weights and could move a sum across a whole number.
                const E sum = static_cast<E>(0.2126) * r + static_cast<E>(0.7152) * g + static_cast<E>(0.0722) * b;
                const auto expected = static_cast<int>(sum);
                const int got = engine::GreyValue(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                                  static_cast<std::uint8_t>(b));
                if (got != expected) FAIL() << r << "," << g << "," << b << ": " << got << " != " << expected;
            }
}

TEST(ConvertToText, CharacterIndexIsGreyTimesLengthOver256) {
    std::vector<BGRA_PIXEL> grey;
    // The values sit on both sides of the 16-wide steps: 15 * 16 / 256 is cut to 0 and 16 gives 1,
    // while 239 gives 14 and 240 gives 15.
    for (int g : {0, 15, 16, 239, 240, 254}) grey.push_back(BGRA_PIXEL{std::uint8_t(g), std::uint8_t(g), std::uint8_t(g), 0});
    const std::u16string set = u"#WKDGLftji+;:,. ";
    // Room for the six cells plus CR, LF and the closing NUL.
    std::vector<char16_t> text(grey.size() + 3);
    engine::MapGreyToText(grey.data(), static_cast<unsigned>(grey.size()), 1, set.c_str(), 16, text.data());
    EXPECT_EQ(std::u16string(text.data()), u"##W.  \r\n");

    std::u16string all(256, u'a');
    all[254] = u'y';
    all[255] = u'z';
    // Passes only the last grey value, 254, as a 1x1 grid. 254 * 256 / 256 picks index 254; index
    // 255 would need a grey of 255, and even white only reaches 254.
    engine::MapGreyToText(grey.data() + 5, 1, 1, all.c_str(), 256, text.data());
    EXPECT_EQ(text[0], u'y') << "with 256 characters the last is never chosen";
}

TEST(ResampleBilinear, MatchesTheExtendedPrecisionDefinition) {
    // A fixed seed gives the same pixels on every run, so a mismatch can be reproduced.
    std::mt19937 gen(7);
    const struct { unsigned sw, sh, cols, rows; } sizes[] = {
        {1, 1, 5, 4},     {2, 2, 7, 3},      {640, 480, 200, 75}, {4000, 3000, 200, 74}, {37, 23, 200, 91},
        {3, 2, 3, 2},     {1000, 7, 15000, 3}, {5, 5000, 9, 1200}, {333, 777, 123, 456},
        {2, 3, 140000, 2},  // a grid this much finer than the source takes the extended path
        {300, 2, 30, 140000},  // across in double, down in extended precision
    };
    for (const auto& s : sizes) {
        std::vector<BGRA_PIXEL> src(static_cast<size_t>(s.sw) * s.sh);
        for (auto& p : src) p = BGRA_PIXEL{std::uint8_t(gen()), std::uint8_t(gen()), std::uint8_t(gen()), 0};
        std::vector<BGRA_PIXEL> got(static_cast<size_t>(s.cols) * s.rows);
        engine::ResampleBilinear(src.data(), s.sw, s.sh, got.data(), s.cols, s.rows);
        // The comparison is exact for every colour channel. A faster path in the resampler must
        // therefore keep the reference's truncations, not merely come close to them.
        const auto want = ReferenceResample(src, s.sw, s.sh, s.cols, s.rows);
        for (size_t k = 0; k < got.size(); ++k) {
            ASSERT_EQ(got[k].Red, want[k].Red) << s.sw << "x" << s.sh << "->" << s.cols << "x" << s.rows << " @" << k;
            ASSERT_EQ(got[k].Green, want[k].Green);
            ASSERT_EQ(got[k].Blue, want[k].Blue);
        }
    }
}

TEST(ResampleBilinear, OnePixelSourceAndSameSizeGrid) {
    // The initialiser runs blue, green, red, so the red checked below is 7.
    const BGRA_PIXEL one{9, 8, 7, 0};
    std::vector<BGRA_PIXEL> out(12);
    engine::ResampleBilinear(&one, 1, 1, out.data(), 4, 3);
    // Every cell samples the one pixel; the float weights may sum to just under 1.
    for (const auto& p : out) EXPECT_NEAR(p.Red, 7, 1);

    std::vector<BGRA_PIXEL> src(6);
    for (size_t k = 0; k < src.size(); ++k) src[k] = BGRA_PIXEL{0, 0, std::uint8_t(k * 40), 0};
    std::vector<BGRA_PIXEL> same(6);
    // At equal sizes the step is exactly 1 and every sample falls on a source pixel with no
    // fraction, so the values come through unchanged.
    engine::ResampleBilinear(src.data(), 3, 2, same.data(), 3, 2);
    for (size_t k = 0; k < src.size(); ++k) EXPECT_EQ(same[k].Red, src[k].Red);
}

TEST(ConvertToText, AbortIsClearedWhenAConversionStarts) {
    FixedCellEngine e(7, 14);
    e.CaptureSolid(64, 48, qRgb(10, 10, 10));
    // Set before the call, so a result of 0 shows that a request left over from earlier does not
    // stop a new conversion.
    e.engine.AbortRequested = true;
    EXPECT_EQ(e.engine.ConvertToText(), 0u);
}

TEST(ConvertToText, RowsBeyondAnyBufferFailWithOne) {
    FixedCellEngine e(7, 14);
    e.CaptureSolid(1, 4000, qRgb(10, 10, 10));
    e.engine.CharsPerRow = 15000;
    // The grid would need 15000 * 4000 * 7 / 14 * 250 = 7.5 billion rows, more than a 32-bit count
    // can hold, and 15000 cells in each of them.
    e.engine.HeightRatio = 250;
    EXPECT_EQ(e.engine.ConvertToText(), 1u);
}

// Running out of memory in the resampler's row tables (a tall grid on a machine
// short of memory) is the engine's failure 1, like a buffer it cannot have.
TEST(ConvertToTextDeathTest, RunningOutOfMemoryGivesOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps far more address space than the limit leaves";
#endif
    // The statement runs in a child process, so the memory limit set there does not touch the
    // other tests. Exit code 0 means the conversion returned 1, 2 means it returned something
    // else, and 3 means the limit could not be set up.
    EXPECT_EXIT(
        {
            FixedCellEngine e(1, 1);
            e.CaptureSolid(1, 30000, qRgb(10, 10, 10));
            e.engine.CharsPerRow = 8;
            e.engine.HeightRatio = 34;  // 8,160,000 rows
            // Room for the cells (4 bytes each) and a quarter more, not for
            // the row taps (16 bytes a row) that the resampler asks for next.
            const std::uint64_t cells = std::uint64_t{8} * 8'160'000;
            long pages = 0;
            if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
                // The first number in statm is the process's whole address space in pages, the
                // same quantity that RLIMIT_AS limits. The limit has to be counted on top of what
                // is already mapped.
                if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
                std::fclose(statm);
            }
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max =
                static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + cells * 5;
            if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
            std::_Exit(e.engine.ConvertToText() == 1 ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

// After Reset an engine that has converted with other settings converts as a
// new one does; it holds no picture or text in between.
TEST(Engine, ResetLeavesTheEngineAsNew) {
    const QImage picture = fixtures::Photo(64, 48);
    const auto convert = [&picture](CQOR_ASCIIToText& engine) {
        platform::Bitmap b(picture);
        // EXPECT, because ASSERT returns without a value and cannot be used in a lambda that
        // returns one.
        EXPECT_EQ(engine.CopyBitmapToBGRA(b, engine.SourcePixels), 0u);
        EXPECT_EQ(engine.ConvertToImage(), 0u);
        // The image is copied so that the result stays comparable after the engine is reset or
        // converts again.
        return std::pair{engine.TextString(), engine.Picture->Image().copy()};
    };
    testing_support::ScriptedDialogs dialogs;
    CQOR_ASCIIToText used(dialogs), fresh(dialogs);
    used.CharsPerRow = 9;
    used.HeightRatio = 3;
    used.BackColor = 0x00123456;
    used.FontColorMode = 1;
    used.BackColorMode = 1;
    used.CharSet = QStringLiteral("ab");
    used.LoadCharSet();
    used.Font->Name = QStringLiteral("Terminal");
    used.Font->Size = 11;
    used.Font->Italic = used.Font->Underline = true;
    used.Font->FontColor = 0x000000FF;
    const auto before = convert(used);
    used.Reset();
    EXPECT_EQ(used.SourcePixels.Count, 0u);
    EXPECT_EQ(used.Text.Data, nullptr);
    EXPECT_TRUE(used.Picture->Empty());

    const auto after = convert(used);
    // Shows that the changed settings had an effect; without that, matching the fresh engine would
    // prove nothing about Reset.
    EXPECT_NE(after, before);
    EXPECT_EQ(after, convert(fresh));
    // The defaults a user meets first: 200 letters per row of the default
    // set in Courier New 6 bold on white.
    EXPECT_EQ(used.Columns, 200u);
    QString otherLetters = after.first;
    // Takes out every character of the default set and the line ends; anything left over came from
    // another set.
    for (const QChar c : QStringLiteral("#WKDGLftji+;:,. \r\n")) otherLetters.remove(c);
    EXPECT_EQ(otherLetters, QString());
    EXPECT_EQ(used.Font->Name, QStringLiteral("Courier New"));
    EXPECT_EQ(used.Font->Size, 6);
    EXPECT_TRUE(used.Font->Bold);
    EXPECT_EQ(after.second.pixel(0, 0), qRgb(255, 255, 255));
}

// A capture blended across that holds only the rows SourceRowsRead names
// (the others are garbage) converts to the same pixels and text as the whole
// picture.
TEST(SourceRowsRead, ABlendedCaptureOfTheNamedRowsGivesTheSameConversion) {
    const struct { int sw, sh; unsigned perRow; double ratio; } cases[] = {
        {4000, 3000, 200, 1.0}, {640, 480, 37, 0.3}, {333, 777, 123, 2.5}, {50, 4000, 8, 1.0},
        {90, 60, 300, 1.0},  // a grid finer than the source reads every row
        {1000, 1, 200, 1.0},   {7, 3, 2, 250.0},
    };
    for (const auto& c : cases) {
        const QImage picture = fixtures::Noise(c.sw, c.sh);
        // Both engines get the same settings; one captures the whole picture, the other only the
        // rows it asks for.
        FixedCellEngine whole(5, 9), sparse(5, 9);
        for (FixedCellEngine* e : {&whole, &sparse}) {
            e->engine.CharsPerRow = c.perRow;
            e->engine.HeightRatio = c.ratio;
        }
        whole.Capture(picture);
        ASSERT_EQ(whole.engine.ConvertToText(), 0u);

        // Asked after the settings are made, because the rows needed depend on them as well as on
        // the size passed in. The result holds one flag for each source row.
        const std::vector<std::uint8_t> read = sparse.engine.SourceRowsRead(c.sw, static_cast<std::uint32_t>(c.sh));
        ASSERT_EQ(read.size(), static_cast<size_t>(c.sh));
        const engine::RowBlender blender(static_cast<std::uint32_t>(c.sw), c.perRow);
        engine::BGRA_LIST_TYPE rows;
        // Rows are already narrowed to the grid's columns but keep their source height, so row y
        // stays at y * perRow even when its neighbours are not filled.
        ASSERT_TRUE(rows.Allocate(static_cast<std::uint64_t>(c.sh) * c.perRow));
        // Fills every row with a recognisable pattern, so that using a row not named in the flags
        // would show up as a difference in the pixels.
        std::memset(rows.Data, 0xA5, static_cast<size_t>(rows.Count) * 4);
        for (int y = 0; y < c.sh; ++y)
            if (read[static_cast<size_t>(y)] != 0)
                blender.Blend(reinterpret_cast<const BGRA_PIXEL*>(picture.constScanLine(y)),
                              rows.Data + static_cast<size_t>(y) * c.perRow);
        sparse.engine.AdoptBlendedCapture(rows, c.perRow, c.sw, static_cast<std::uint32_t>(c.sh));
        // The engine takes the buffer over and leaves the caller's list empty. Its own
        // SourcePixels stay empty too, as the blended rows are held apart from an ordinary
        // capture.
        EXPECT_EQ(rows.Data, nullptr);
        EXPECT_EQ(sparse.engine.SourcePixels.Count, 0u);
        ASSERT_EQ(sparse.engine.ConvertToText(), 0u);

        const std::string name = std::to_string(c.sw) + "x" + std::to_string(c.sh) + " at " + std::to_string(c.perRow);
        ASSERT_EQ(sparse.engine.Rows, whole.engine.Rows) << name;
        EXPECT_EQ(sparse.engine.TextString(), whole.engine.TextString()) << name;
        EXPECT_EQ(std::memcmp(sparse.engine.ScaledPixels.Data, whole.engine.ScaledPixels.Data,
                              static_cast<size_t>(whole.engine.ScaledPixels.Count) * 4),
                  0)
            << name;
        // The 4000x3000 case gives 200 * 3000 / 4000 * 5 / 9 = 83 grid rows. Each blends at most
        // two source rows, so no more than 166 of the 3000 are needed.
        if (c.sh == 3000) {
            EXPECT_LT(std::count(read.begin(), read.end(), 1), 200) << "a photo needs few rows";
        }
    }
}

TEST(AdoptBlendedCapture, OnlyForItsNumberOfColumnsAndUntilTheNextCapture) {
    FixedCellEngine e(5, 9);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    const engine::RowBlender blender(40, 10);
    engine::BGRA_LIST_TYPE rows;
    ASSERT_TRUE(rows.Allocate(30 * 10));
    for (int y = 0; y < 30; ++y)
        blender.Blend(reinterpret_cast<const BGRA_PIXEL*>(picture.constScanLine(y)), rows.Data + y * 10);
    e.engine.CharsPerRow = 10;
    e.engine.AdoptBlendedCapture(rows, 10, 40, 30);
    EXPECT_EQ(e.engine.ConvertToText(), 0u);
    e.engine.CharsPerRow = 11;  // another grid cannot use it
    // The rows were blended for 10 columns and the original pixels are gone, so the conversion has
    // to fail rather than read them with the wrong row length.
    EXPECT_EQ(e.engine.ConvertToText(), 1u);

    // A capture that fails leaves nothing to convert, not the blended rows.
    e.engine.CharsPerRow = 10;
    platform::Bitmap empty;
    e.dialogs.ExpectError(QStringLiteral("Picture file invalid or zero size.\n\nCopyBitmapToBGRA"));
    // Even a failed capture discards the adopted rows. The column count is back at 10, so the
    // failure that follows is not due to a mismatch.
    EXPECT_EQ(e.engine.CopyBitmapToBGRA(empty, e.engine.SourcePixels), 1u);
    EXPECT_EQ(e.engine.ConvertToText(), 1u);
}

TEST(SourceRowsRead, NoRowsWhenTheConversionWouldFailFirst) {
    FixedCellEngine e(7, 14);
    e.engine.CharsPerRow = 15000;
    e.engine.HeightRatio = 250;
    // The same settings that make ConvertToText fail for too many rows. The flags are all zero, so
    // a caller does not blend rows for a conversion that cannot succeed.
    const auto tooMany = e.engine.SourceRowsRead(1, 4000);
    EXPECT_EQ(std::count(tooMany.begin(), tooMany.end(), 1), 0);
    EXPECT_TRUE(e.engine.SourceRowsRead(0, 0).empty());
}
