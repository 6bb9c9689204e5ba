// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Error.h"

using platform::Bitmap;
using platform::PixelFormat;

namespace {
// Exercises Bitmap through its public calls: growth, format changes, the size limit, drawing one
// picture onto another and copying. Brush colours go in as 0x00BBGGRR but pixels are read back as
// 0xRRGGBB, so red is 0x000000FF on one side and 0xFF0000 on the other. The helper masks off the
// alpha byte, so checks made through it say nothing about alpha.
QRgb PixelAt(const Bitmap& b, int x, int y) { return b.Image().pixel(x, y) & 0xFFFFFF; }
}  // namespace

TEST(Bitmap, EnlargingFillsNewAreaWithTheBrushAndKeepsOldPixels) {
    for (PixelFormat format : {PixelFormat::Bits32, PixelFormat::Bits24, PixelFormat::Bits8, PixelFormat::Bits4}) {
        Bitmap b;
        b.SetPixelFormat(format);
        b.SetBrushColor(0x000000FF);  // red as 0x00BBGGRR
        b.SetWidth(3);
        b.SetHeight(2);
        ASSERT_EQ(b.Width(), 3);
        ASSERT_EQ(b.Height(), 2);
        EXPECT_EQ(PixelAt(b, 2, 1), 0xFF0000u);
        // A second colour before growing tells kept pixels from newly filled ones.
        b.SetBrushColor(0x00FF0000);  // blue
        b.SetSize(5, 4);
        EXPECT_EQ(PixelAt(b, 0, 0), 0xFF0000u) << "old area kept";
        EXPECT_EQ(PixelAt(b, 4, 3), 0x0000FFu) << "new area in the brush colour";
        EXPECT_EQ(b.Format(), format);
    }
}

TEST(Bitmap, APictureWithTransparencyKeepsItsColoursWhenEnlarged) {
    QImage img(2, 1, QImage::Format_ARGB32);
    // Fully transparent yet coloured: a detour through premultiplied alpha would turn it black.
    // The expected values use qRgb, so the enlarged picture must also be opaque.
    img.setPixel(0, 0, qRgba(10, 20, 30, 0));
    img.setPixel(1, 0, qRgba(200, 100, 50, 128));
    Bitmap b(img);
    ASSERT_EQ(b.Format(), PixelFormat::Bits32);
    b.SetBrushColor(0x00FF0000);  // blue
    b.SetSize(3, 2);
    EXPECT_EQ(b.Image().pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(b.Image().pixel(1, 0), qRgb(200, 100, 50));
    EXPECT_EQ(b.Image().pixel(2, 1), qRgb(0, 0, 255));
}

TEST(Bitmap, ThirtyTwoBitRowsAreBlueGreenRedFourth) {
    QImage img(2, 1, QImage::Format_Indexed8);
    img.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    // The indices are swapped, so the first pixel takes entry 1 (200, 100, 50) and its bytes read
    // 50, 100, 200. The second pixel starts at byte 4.
    img.setPixel(0, 0, 1);
    img.setPixel(1, 0, 0);
    Bitmap b(img);
    EXPECT_EQ(b.Format(), PixelFormat::Bits4);
    b.SetPixelFormat(PixelFormat::Bits32);
    const std::uint8_t* row = b.ScanLine(0);
    EXPECT_EQ(row[0], 50);
    EXPECT_EQ(row[1], 100);
    EXPECT_EQ(row[2], 200);
    EXPECT_EQ(row[4], 30);
    EXPECT_EQ(row[6], 10);
}

TEST(Bitmap, TooLargeAPictureThrowsInsteadOfAllocating) {
    Bitmap b;
    EXPECT_THROW(b.SetSize(100000, 100000), platform::Error);
    // 1.4 billion pixels still fit a signed 32-bit int, but at four bytes each they need 5.6
    // billion bytes.
    EXPECT_THROW(b.SetSize(70000, 20000), platform::Error);
}

TEST(Bitmap, DrawPlacesTheSourceAtItsCorner) {
    Bitmap target;
    target.SetBrushColor(0x00FFFFFF);
    target.SetSize(4, 4);
    Bitmap source;
    source.SetBrushColor(0x00000000);
    source.SetSize(2, 2);
    // Covers columns 1 to 2 and rows 2 to 3, so (3, 3) stays white.
    target.Draw(1, 2, source);
    EXPECT_EQ(PixelAt(target, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(target, 1, 2), 0x000000u);
    EXPECT_EQ(PixelAt(target, 2, 3), 0x000000u);
    EXPECT_EQ(PixelAt(target, 3, 3), 0xFFFFFFu);
}

// Large 32-bit pictures live in memory of their own (huge pages): they fill,
// grow, copy on write and go away like any other.
TEST(Bitmap, LargePicturesBehaveLikeSmallOnes) {
    Bitmap b;
    b.SetBrushColor(0x000000FF);
    b.SetSize(3000, 2000);
    EXPECT_EQ(PixelAt(b, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelAt(b, 2999, 1999), 0xFF0000u);
    Bitmap copy = b;
    copy.MutableImage().setPixel(5, 5, qRgb(0, 0, 255));
    EXPECT_EQ(PixelAt(b, 5, 5), 0xFF0000u) << "the copy detached";
    EXPECT_EQ(PixelAt(copy, 5, 5), 0x0000FFu);
    b.SetBrushColor(0x0000FF00);
    b.SetSize(3500, 2500);
    EXPECT_EQ(PixelAt(b, 2999, 1999), 0xFF0000u) << "old area kept";
    EXPECT_EQ(PixelAt(b, 3499, 2499), 0x00FF00u);
    // Emptying the original must not release pixels the copy still uses.
    b.SetSize(0, 0);
    EXPECT_EQ(PixelAt(copy, 2999, 1999), 0xFF0000u) << "the copy outlives the original";
}
