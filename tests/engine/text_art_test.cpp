// SPDX-License-Identifier: GPL-2.0-or-later
// The cells a picture result is drawn from (Art), and the same cells without
// drawing (DescribeImage, DescribeText).
#include <gtest/gtest.h>

#include "engine/ASCIIToText.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedDialogs.h"

using engine::CQOR_ASCIIToText;
using platform::Color;

namespace {

struct Engine {
    testing_support::ScriptedDialogs dialogs;
    CQOR_ASCIIToText engine{dialogs};

    Engine(const QImage& image, unsigned perRow, std::uint32_t fontMode, std::uint32_t backMode, std::uint32_t seed) {
        engine.Measure = [](const platform::Font&, QStringView) { return QSize(4, 6); };
        platform::Bitmap b(image);
        EXPECT_EQ(engine.CopyBitmapToBGRA(b, engine.SourcePixels), 0u);
        engine.CharsPerRow = perRow;
        engine.FontColorMode = fontMode;
        engine.BackColorMode = backMode;
        engine.BackColor = 0x00336699;
        engine.Font->FontColor = 0x00102030;
        engine.Random.Seed(seed);
    }
    QRgb At(int x, int y) const { return engine.Picture->Image().pixel(x, y) & 0xFFFFFF; }
};

QRgb Shown(Color c) { return platform::ToRgb32(c) & 0xFFFFFF; }

}  // namespace

// In every colour mode, the picture is drawn from the cells: each cell's
// corner pixel (the "W" cell is wider than the glyphs' ink at its left edge
// only where a glyph has ink) shows its brush, and describing without drawing
// gives the same cells and leaves Random where drawing leaves it.
TEST(TextArt, DrawnAndDescribedCellsAgreeInEveryMode) {
    const QImage photo = fixtures::Photo(64, 48);
    for (std::uint32_t fontMode : {0u, 1u, 2u})
        for (std::uint32_t backMode : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "font mode " << fontMode << ", back mode " << backMode);
            Engine drawn(photo, 12, fontMode, backMode, 99), described(photo, 12, fontMode, backMode, 99);
            ASSERT_EQ(drawn.engine.ConvertToImage(), 0u);
            ASSERT_EQ(described.engine.DescribeImage(), 0u);
            const engine::TextArt& a = drawn.engine.Art;
            const engine::TextArt& b = described.engine.Art;
            EXPECT_EQ(a.Characters, b.Characters);
            EXPECT_EQ(a.FontColors, b.FontColors);
            EXPECT_EQ(a.BrushColors, b.BrushColors);
            EXPECT_EQ(a.Font, b.Font);
            EXPECT_EQ(a.BackColor, b.BackColor);
            EXPECT_EQ(a.Cell, QSize(4, 6));
            EXPECT_EQ(drawn.engine.Random.Next(1000000), described.engine.Random.Next(1000000));

            ASSERT_EQ(a.Columns, 12u);
            EXPECT_EQ(a.Text(), drawn.engine.TextString());
            // Which colours vary per cell.
            EXPECT_EQ(a.FontColors.empty(), fontMode != 1);
            EXPECT_EQ(a.BrushColors.empty(), backMode == 0 || backMode == 2);
            // A space cell shows only its brush: check those cells' pixels.
            for (std::uint32_t r = 0; r < a.Rows; ++r)
                for (std::uint32_t c = 0; c < a.Columns; ++c) {
                    if (a.Characters[a.Index(r, c)] != U' ') continue;
                    EXPECT_EQ(drawn.At(static_cast<int>(c) * 4 + 2, static_cast<int>(r) * 6 + 3),
                              Shown(a.BrushColorAt(a.Index(r, c))));
                }
        }
}

TEST(TextArt, TextResultsTakeTheFontColourOrTheCellsColoursWithoutDrawingRandomColours) {
    Engine e(fixtures::Photo(40, 30), 10, 0, 3, 5);
    ASSERT_EQ(e.engine.ConvertToText(), 0u);
    ASSERT_EQ(e.engine.DescribeText(false), 0u);
    EXPECT_TRUE(e.engine.Art.FontColors.empty());
    EXPECT_TRUE(e.engine.Art.BrushColors.empty());  // a text result has one background
    EXPECT_EQ(e.engine.Art.BackColor, 0x00336699u);
    ASSERT_EQ(e.engine.DescribeText(true), 0u);
    ASSERT_EQ(e.engine.Art.FontColors.size(), std::size_t{e.engine.Columns} * e.engine.Rows);
    const engine::BGRA_PIXEL p = e.engine.CellColour(1, 2);
    EXPECT_EQ(e.engine.Art.FontColors[e.engine.Art.Index(1, 2)], engine::PackColor(p.Red, p.Green, p.Blue, 0));
    engine::QOR_RANDOM_CLASS fresh;
    fresh.Seed(5);
    EXPECT_EQ(e.engine.Random.Next(1000000), fresh.Next(1000000));

    // Without a whole text there is nothing to describe.
    e.engine.Text.Release();
    EXPECT_EQ(e.engine.DescribeText(false), 1u);
    EXPECT_EQ(e.engine.DescribeImage(), 0u);  // converts first
}

TEST(TextArt, AnEmptyCharacterSetLeavesNulCellsAndNoText) {
    Engine e(fixtures::Photo(40, 30), 10, 0, 0, 1);
    e.engine.CharSet.clear();
    e.engine.LoadCharSet();
    ASSERT_EQ(e.engine.DescribeImage(), 0u);
    EXPECT_EQ(e.engine.Art.Characters, std::u32string(static_cast<std::size_t>(e.engine.Columns) * e.engine.Rows, U'\0'));
    EXPECT_TRUE(e.engine.Art.Text().isEmpty());
}
