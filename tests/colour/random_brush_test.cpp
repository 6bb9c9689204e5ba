// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QHash>

#include "colour/RandomBrush.h"

// Builds the random-brush swatch and pins its size, 24-bit format and exact colour counts, which
// together account for all 49 x 23 = 1127 pixels, then builds it again to show that the result
// repeats.
TEST(RandomBrush, SwatchHasItsSizeFormatAndColourCounts) {
    const platform::Bitmap swatch = colour::MakeRandomBrushSwatch();
    // Both sizes are asserted because the loops below read fixed coordinates up to (48, 22).
    ASSERT_EQ(swatch.Width(), 49);
    ASSERT_EQ(swatch.Height(), 23);
    EXPECT_EQ(swatch.Format(), platform::PixelFormat::Bits24);
    QHash<QRgb, int> counts;
    int runOfBlueInFirstRow = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 49; ++x) ++counts[swatch.Image().pixel(x, y) & 0xFFFFFF];
    for (int x = 0; x < 49 && (swatch.Image().pixel(x, 0) & 0xFFFFFF) == 0x0000FF; ++x) ++runOfBlueInFirstRow;
    EXPECT_EQ(counts.size(), 4);
    EXPECT_EQ(counts.value(0x0000FF), 323);  // blue
    EXPECT_EQ(counts.value(0xC0C0C0), 305);  // silver
    EXPECT_EQ(counts.value(0x000000), 252);  // black
    EXPECT_EQ(counts.value(0x00FFFF), 247);  // aqua
    EXPECT_LT(runOfBlueInFirstRow, 10) << "the colours are scattered, not in blocks";
    // The same swatch every time.
    EXPECT_EQ(colour::MakeRandomBrushSwatch().Image(), swatch.Image());
}
