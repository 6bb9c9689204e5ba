// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "engine/ASCIIToText.h"
#include "tests/support/ScriptedDialogs.h"

using engine::CQOR_ASCIIToText;
using platform::Bitmap;

// Checks how a bitmap is captured into the engine's list of BGRA pixels, with the picture's width
// and height kept beside it. Pictures in three formats must come out as the same 32-bit pixels,
// stored row after row without gaps. The smallest picture succeeds, while an empty one reports an
// error, returns 1 and leaves nothing for a later text conversion.
TEST(Capture, ConvertsEachPixelFormatTo32BitsAndCopiesRows) {
    QImage rgb(3, 2, QImage::Format_RGB888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) rgb.setPixel(x, y, qRgb(x * 80, y * 100, 7));
    // The picture has only six different colours, so the indexed copy can hold each of them
    // exactly in its palette.
    const QImage sources[] = {rgb, rgb.convertToFormat(QImage::Format_RGB32),
                              rgb.convertToFormat(QImage::Format_Indexed8)};
    for (const QImage& img : sources) {
        testing_support::ScriptedDialogs dialogs;
        CQOR_ASCIIToText engine(dialogs);
        Bitmap b(img);
        ASSERT_EQ(engine.CopyBitmapToBGRA(b, engine.SourcePixels), 0u);
        EXPECT_EQ(b.Format(), platform::PixelFormat::Bits32) << "the holder keeps the converted bitmap";
        EXPECT_EQ(engine.SourceWidth, 3);
        EXPECT_EQ(engine.SourceHeight, 2u);
        ASSERT_EQ(engine.SourcePixels.Count, 6u);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const engine::BGRA_PIXEL p = engine.SourcePixels.Data[y * 3 + x];
                EXPECT_EQ(p.Red, x * 80) << x << "," << y;
                EXPECT_EQ(p.Green, y * 100) << x << "," << y;
                EXPECT_EQ(p.Blue, 7) << x << "," << y;
            }
        // Capturing the same holder again gives the same pixels.
        ASSERT_EQ(engine.CopyBitmapToBGRA(b, engine.SourcePixels), 0u);
        // Index 5 is x = 2, y = 1 in rows of three, so red is 2 * 80 = 160.
        EXPECT_EQ(engine.SourcePixels.Data[5].Red, 160);
    }
}

TEST(Capture, OnePixelPicture) {
    testing_support::ScriptedDialogs dialogs;
    CQOR_ASCIIToText engine(dialogs);
    QImage img(1, 1, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    Bitmap b(img);
    ASSERT_EQ(engine.CopyBitmapToBGRA(b, engine.SourcePixels), 0u);
    EXPECT_EQ(engine.SourcePixels.Count, 1u);
    EXPECT_EQ(engine.SourceWidth, 1);
    EXPECT_EQ(engine.SourceHeight, 1u);
}

TEST(Capture, EmptyPictureShowsItsMessageAndKeepsTheSize) {
    testing_support::ScriptedDialogs dialogs;
    CQOR_ASCIIToText engine(dialogs);
    // Gives the width a known value, so the check after the failed capture has something definite
    // to compare with.
    engine.SourceWidth = 0;
    Bitmap empty;
    // The expected message has to be registered before the call that shows it.
    dialogs.ExpectError(QStringLiteral("Picture file invalid or zero size.\n\nCopyBitmapToBGRA"));
    EXPECT_EQ(engine.CopyBitmapToBGRA(empty, engine.SourcePixels), 1u);
    EXPECT_EQ(engine.SourcePixels.Count, 0u);
    EXPECT_EQ(engine.SourceWidth, 0);
    EXPECT_EQ(engine.SourceHeight, 0u);
    // The text conversion without a capture fails instead of reading nothing.
    EXPECT_EQ(engine.ConvertToText(), 1u);
}
