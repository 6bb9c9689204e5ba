// SPDX-License-Identifier: GPL-2.0-or-later
// The stop flag another thread sets: a conversion that finds it set ends with
// 128, and a flag that stays clear leaves every result as it was. A capture
// reads a shared picture without taking a copy of its pixels.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/ASCIIToText.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedDialogs.h"

using engine::CQOR_ASCIIToText;

namespace {

struct Result {
    std::uint32_t Error = 0;
    QString Text;
    QImage Picture;
};

// One conversion of a photo-like picture, the way every caller drives it,
// with the given flag (or none) in place.
Result Convert(bool picture, std::uint32_t fontMode, std::uint32_t backMode, const std::atomic<bool>* flag) {
    testing_support::ScriptedDialogs dialogs;
    CQOR_ASCIIToText engine(dialogs);
    engine.StopFlag = flag;
    engine.Reset();
    engine.Random.Seed(11);
    engine.CharsPerRow = 90;
    platform::Bitmap source(fixtures::Photo(300, 200));
    EXPECT_EQ(engine.CopyBitmapToBGRA(source, engine.SourcePixels), 0u);
    engine.FontColorMode = fontMode;
    engine.BackColorMode = backMode;
    Result r;
    r.Error = picture ? engine.ConvertToImage() : engine.ConvertToText();
    r.Text = engine.TextString();
    if (picture && r.Error == 0) r.Picture = engine.Picture->Image().copy();
    EXPECT_TRUE(dialogs.Records().empty());
    return r;
}

}  // namespace

TEST(StopFlag, AClearFlagChangesNoResultAndASetFlagStopsEveryConversion) {
    struct Case {
        bool Picture;
        std::uint32_t FontMode, BackMode;
    };
    const Case cases[] = {{false, 0, 0}, {true, 0, 0}, {true, 1, 1}, {true, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << c.Picture << " modes " << c.FontMode << "/" << c.BackMode);
        const Result without = Convert(c.Picture, c.FontMode, c.BackMode, nullptr);
        ASSERT_EQ(without.Error, 0u);
        const std::atomic<bool> clear{false};
        const Result withClear = Convert(c.Picture, c.FontMode, c.BackMode, &clear);
        EXPECT_EQ(withClear.Error, 0u);
        EXPECT_EQ(withClear.Text, without.Text);
        EXPECT_TRUE(withClear.Picture == without.Picture);

        const std::atomic<bool> set{true};
        const Result stopped = Convert(c.Picture, c.FontMode, c.BackMode, &set);
        EXPECT_EQ(stopped.Error, 128u);
        EXPECT_TRUE(stopped.Text.isEmpty()) << "stopped before the first row";
    }
}

TEST(StopFlag, TheRendererStopsBetweenRowsOfAFinishedText) {
    testing_support::ScriptedDialogs dialogs;
    CQOR_ASCIIToText engine(dialogs);
    std::atomic<bool> stop{false};
    engine.StopFlag = &stop;
    platform::Bitmap source(fixtures::Photo(120, 80));
    ASSERT_EQ(engine.CopyBitmapToBGRA(source, engine.SourcePixels), 0u);
    ASSERT_EQ(engine.ConvertToText(), 0u);
    stop = true;
    EXPECT_EQ(engine.RenderFixedFontColor(*engine.Picture), 128u);
    stop = false;  // the engine never clears it itself; its owner does
    EXPECT_EQ(engine.RenderSourceFontColor(*engine.Picture), 0u);
}

TEST(Capture, ASharedPictureIsReadWithoutCopyingItsPixels) {
    testing_support::ScriptedDialogs dialogs;
    CQOR_ASCIIToText engine(dialogs);
    const platform::Bitmap holder(fixtures::Photo(64, 48));
    ASSERT_EQ(holder.Image().format(), QImage::Format_RGB32);
    platform::Bitmap shared = holder;
    ASSERT_EQ(engine.CopyBitmapToBGRA(shared, engine.SourcePixels), 0u);
    EXPECT_EQ(shared.Image().constBits(), holder.Image().constBits());
}
