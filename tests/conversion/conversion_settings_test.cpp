// SPDX-License-Identifier: GPL-2.0-or-later
// The conversion settings and the engine driven from them: what a front end
// gets back for text and picture results, where random colours come from, and
// where a failure stops the conversion.
#include <bit>
#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>
#include <vector>

#include "conversion/ConversionSettings.h"
#include "conversion/NamedColors.h"
#include "engine/ASCIIToText.h"
#include "engine/Mosaic.h"
#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "tests/support/ScriptedDialogs.h"

using conversion::ConversionSettings;
using conversion::OutputKind;

namespace {

// Drives the engine through RunConversion and PrepareEngine with settings built in each test, then
// reads the result from the engine's public fields. Where exact grids or pixels matter, a Fixture
// supplies a fixed letter size and a small two-tone picture, so the expected text can be worked
// out by hand. The random-colour hooks record when they are called and look at the engine's state
// at that moment, which pins the order capture, font, drawing. Tests that depend on real glyph
// sizes or ink build an engine without the fixed measurer.
constexpr QRgb kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// An engine whose "W" is 4 x 8 pixels in every font, and a picture of a black
// left half and a white right half.
struct Fixture {
    // Declared before the engine because members are built in declaration order and the engine's
    // constructor takes it.
    testing_support::ScriptedDialogs dialogs;
    // The answer ignores both the font and the text, so changing the font settings cannot alter
    // the grid in tests that use this fixture.
    engine::CQOR_ASCIIToText engine{dialogs, [](const platform::Font&, QStringView) { return QSize(4, 8); }};
    platform::Bitmap picture;

    Fixture() {
        QImage image(40, 20, QImage::Format_RGB32);
        // Ten letters of 4 pixels span the 40 pixels exactly, so the edge at x = 20 falls between
        // the fifth and sixth cell and no cell mixes black and white.
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 20; ++y) image.setPixel(x, y, x < 20 ? kBlack : kWhite);
        picture = platform::Bitmap(image);
    }

    // The settings are taken by non-const reference because hooks write their drawn colours into
    // them. The picture is captured again on each call, so one fixture can run several conversions
    // in a row.
    conversion::ConversionOutcome Run(ConversionSettings& s, const conversion::RandomColourHooks& hooks = {}) {
        return conversion::RunConversion(engine, s, conversion::CaptureBitmap(picture), hooks);
    }

    // Needs an earlier conversion with picture output, since it dereferences the engine's picture.
    // The alpha byte is included, so callers mask with 0xFFFFFF before comparing.
    QRgb PixelAt(int x, int y) const { return engine.Picture->Image().pixel(x, y); }
};

// Settings that suit the fixture's picture: ten letters per row, and two characters so that black
// gives '#' and white gives '.'. Everything else keeps its default, including the height ratio of
// 1.0.
ConversionSettings Small(OutputKind output) {
    ConversionSettings s;
    s.Output = output;
    s.LettersPerRow = 10;
    s.CharSet = QStringLiteral("#.");
    return s;
}

}  // namespace

TEST(ConversionSettingsTest, DefaultsAreTheProgramsStartingSettings) {
    const ConversionSettings s;
    EXPECT_EQ(s.Output, OutputKind::Text);
    EXPECT_EQ(s.LettersPerRow, 200);
    EXPECT_EQ(s.HeightRatio, 1.0);
    EXPECT_EQ(s.CharSet, QStringLiteral("#WKDGLftji+;:,. "));
    EXPECT_EQ(s.FontName, QStringLiteral("Courier New"));
    EXPECT_EQ(s.Style, QStringLiteral("Bold"));
    EXPECT_EQ(s.Style2, QStringLiteral("Regular"));
    EXPECT_EQ(s.FontSize, 6);
    // The comparison covers the choice's name as well as its three components, so a right name
    // with wrong numbers fails too.
    EXPECT_EQ(s.FontColour, (conversion::ColourSetting{QStringLiteral("Black"), 0, 0, 0}));
    EXPECT_EQ(s.BackColour, (conversion::ColourSetting{QStringLiteral("White"), 255, 255, 255}));
    // Every default entry is an item of its list.
    EXPECT_TRUE(conversion::FontNameItems().contains(s.FontName));
    EXPECT_TRUE(conversion::StyleItems().contains(s.Style));
    EXPECT_TRUE(conversion::Style2Items().contains(s.Style2));
    // Index 0 means that the default output is also the first item of the list.
    EXPECT_EQ(conversion::OutputKindItems().indexOf(conversion::OutputKindName(s.Output)), 0);
}

TEST(ConversionSettingsTest, RangesIncludeTheirBounds) {
    // Neighbouring values on each side pin both ends: 7 is out and 8 in, 15000 is in and 15001
    // out.
    EXPECT_FALSE(conversion::kLettersPerRowRange.Holds(7));
    EXPECT_TRUE(conversion::kLettersPerRowRange.Holds(8));
    EXPECT_TRUE(conversion::kLettersPerRowRange.Holds(15000));
    EXPECT_FALSE(conversion::kLettersPerRowRange.Holds(15001));
    EXPECT_FALSE(conversion::kFontSizeRange.Holds(0));
    EXPECT_TRUE(conversion::kFontSizeRange.Holds(150));
    EXPECT_TRUE(conversion::kHeightRatioRange.Holds(0.005));
    EXPECT_TRUE(conversion::kHeightRatioRange.Holds(250.0));
    EXPECT_FALSE(conversion::kHeightRatioRange.Holds(250.5));
}

TEST(ConversionSettingsTest, FontSettingsNameStylesSizeAndAlwaysTheColour) {
    ConversionSettings s;
    s.FontName = QStringLiteral("Terminal");
    s.Style = QStringLiteral("Bold Italic");
    // "Both" stands for underline and strike-out together, while the style above gives bold and
    // italic, so all four flags are expected.
    s.Style2 = QStringLiteral("Both");
    s.FontSize = 12;
    // Components beyond 8 bits (a field still being typed in) keep their low 8 bits.
    s.FontColour = {QStringLiteral("Custom"), 0x101, 2, 3};
    platform::Font font;
    conversion::ApplyFontSettings(s, font);
    EXPECT_EQ(font.Name, QStringLiteral("Terminal"));
    EXPECT_TRUE(font.Bold && font.Italic && font.Underline && font.StrikeOut);
    EXPECT_EQ(font.Size, 12);
    // The font colour is packed with red in the lowest byte: 0x101 is cut to 0x01, green 2 becomes
    // 0x0200 and blue 3 becomes 0x030000, giving 0x00030201.
    EXPECT_EQ(font.FontColor, 0x00030201u);

    // The same font object is used again with all its flags still set, so this shows that applying
    // the settings clears flags and does not merely set them.
    s.Style = s.Style2 = QStringLiteral("Regular");
    conversion::ApplyFontSettings(s, font);
    EXPECT_FALSE(font.Bold || font.Italic || font.Underline || font.StrikeOut) << "every flag cleared";

    // The font's own name, styles and size stay; the colour is still applied.
    platform::Font own;
    own.Name = QStringLiteral("Fixedsys");
    own.Size = 20;
    own.Italic = true;
    // This name makes the style, style 2 and size fields count for nothing: they now say Regular
    // and 12, yet the font has to stay italic at size 20.
    s.FontName = conversion::kCurrentFontAndStyle;
    s.FontColour = {QStringLiteral("Red"), 255, 0, 0};
    platform::Font kept = own;
    conversion::ApplyFontSettings(s, kept);
    // Only the colour is changed in the expected font, so comparing whole fonts shows that nothing
    // else moved. Red sits in the low byte here as well.
    own.FontColor = 0x000000FF;
    EXPECT_EQ(kept, own);
}

TEST(ConversionSettingsTest, TextResultHasTheSettingsGridAndCharacters) {
    Fixture f;
    ConversionSettings s = Small(OutputKind::Text);
    s.HeightRatio = 2.0;
    ASSERT_TRUE(f.Run(s).Ok());
    // 10 cells of 4 pixels across a 2:1 picture give 20 pixels of height, 2
    // rows of 8 pixels, doubled by the ratio.
    EXPECT_EQ(f.engine.Columns, 10u);
    // The rows are rounded down before the ratio is applied: 20 / 8 = 2.5 gives 2, and doubling
    // gives 4. Doubling first would give 5.
    EXPECT_EQ(f.engine.Rows, 4u);
    // Five black cells, then five white ones. Each row ends in CR LF, the last one included.
    const QString row = QStringLiteral("#####.....\r\n");
    EXPECT_EQ(f.engine.TextString(), row + row + row + row);
}

TEST(ConversionSettingsTest, PictureResultTakesColourModesFromTheChoices) {
    const struct {
        QString font, back;
        // 0 is a fixed colour, 1 the source's colour, 2 the engine's own random colour and 3 the
        // random brush, which colours cell by cell.
        std::uint32_t fontMode, backMode;
    } cases[] = {
        {QStringLiteral("Black"), QStringLiteral("White"), 0, 0},
        {colour::kMapToSource, colour::kMapToSource, 1, 1},
        {colour::kRandomize, colour::kRandomCanvas, 2, 2},  // without hooks: the engine's random colours
        {QStringLiteral("Custom"), colour::kRandomBrush, 0, 3},
    };
    for (const auto& c : cases) {
        // A new engine for each case, so a mode left by the case before cannot make this one pass.
        Fixture f;
        ConversionSettings s = Small(OutputKind::Picture);
        s.FontColour.Choice = c.font;
        s.BackColour.Choice = c.back;
        // Copied beforehand because the run may write to the settings it is given.
        const ConversionSettings before = s;
        ASSERT_TRUE(f.Run(s).Ok()) << c.font.toStdString();
        EXPECT_EQ(f.engine.FontColorMode, c.fontMode) << c.font.toStdString();
        EXPECT_EQ(f.engine.BackColorMode, c.backMode) << c.back.toStdString();
        EXPECT_EQ(s, before) << "without hooks the settings stay as they were";
        // Ten columns of 4 pixels each.
        EXPECT_EQ(f.engine.Picture->Width(), 40);
    }
}

TEST(ConversionSettingsTest, BackColourFromTheComponentsOfAFixedChoice) {
    Fixture f;
    ConversionSettings s = Small(OutputKind::Picture);
    s.CharSet = QStringLiteral(" ");  // nothing drawn: every pixel is background
    s.BackColour = {QStringLiteral("Custom"), 10, 20, 30};
    ASSERT_TRUE(f.Run(s).Ok());
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E. Image pixels have red in the high byte, the reverse
    // of the font colour's order.
    EXPECT_EQ(f.PixelAt(0, 0) & 0xFFFFFF, 0x0A141Eu);
    // The bottom right corner: two rows of 8 pixels make the picture 16 pixels high, so y = 15 is
    // its last line.
    EXPECT_EQ(f.PixelAt(39, 15) & 0xFFFFFF, 0x0A141Eu);
}

TEST(ConversionSettingsTest, HooksDrawRandomColoursThatTheConversionThenUsesAsFixed) {
    // A picture: the font hook before the font, the back hook before the
    // picture is drawn; both colours then fixed (modes 0).
    Fixture f;
    ConversionSettings s = Small(OutputKind::Picture);
    s.CharSet = QStringLiteral(" ");
    s.FontColour.Choice = colour::kRandomize;
    s.BackColour.Choice = colour::kRandomCanvas;
    std::vector<QString> calls;
    conversion::RandomColourHooks hooks;
    hooks.DrawFontColour = [&](conversion::ColourSetting& c) {
        calls.push_back(QStringLiteral("font"));
        // A source width of 40 can be seen only once the picture has been captured, so this fails
        // if the draw comes too early.
        EXPECT_EQ(f.engine.SourceWidth, 40) << "after the capture";
        c.Red = 1, c.Green = 2, c.Blue = 3;
    };
    hooks.DrawBackColour = [&](conversion::ColourSetting& c) {
        calls.push_back(QStringLiteral("back"));
        // The font hook's 1, 2, 3 must already be packed into the engine's font when the
        // background is drawn.
        EXPECT_EQ(f.engine.Font->FontColor, 0x00030201u) << "after the font";
        c.Red = 200, c.Green = 100, c.Blue = 50;
    };
    ASSERT_TRUE(f.Run(s, hooks).Ok());
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("font"), QStringLiteral("back")}));
    // With a hook the random choice is used as a fixed colour, so the mode is 0 and not the 2 that
    // the same choice gives without hooks.
    EXPECT_EQ(f.engine.FontColorMode, 0u);
    EXPECT_EQ(f.engine.BackColorMode, 0u);
    // 200, 100 and 50 in hexadecimal are C8, 64 and 32. The set holds only a space, so the pixel
    // shows plain background.
    EXPECT_EQ(f.PixelAt(0, 0) & 0xFFFFFF, 0xC86432u);
    // Only the components are written back. The choice still names the random entry, so another
    // run draws again.
    EXPECT_EQ(s.FontColour, (conversion::ColourSetting{colour::kRandomize, 1, 2, 3})) << "the caller sees the draws";
    EXPECT_EQ(s.BackColour, (conversion::ColourSetting{colour::kRandomCanvas, 200, 100, 50}));

    // "Random Brush" is a colour per cell: no draw for the picture's background.
    calls.clear();
    s.BackColour.Choice = colour::kRandomBrush;
    // The font's choice is still random, so its hook runs a second time while the background's
    // does not.
    ASSERT_TRUE(f.Run(s, hooks).Ok());
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("font")}));
    EXPECT_EQ(f.engine.BackColorMode, 3u);
}

TEST(ConversionSettingsTest, TextResultDrawsTheBackColourOnlyAfterASuccessfulConversion) {
    // For text both random choices draw one background colour, unlike a picture, where the brush
    // makes no draw.
    for (const QString& back : {colour::kRandomCanvas, colour::kRandomBrush}) {
        Fixture f;
        ConversionSettings s = Small(OutputKind::Text);
        s.BackColour.Choice = back;
        int draws = 0;
        conversion::RandomColourHooks hooks;
        // Text itself has no background, so the draw can wait until the conversion has succeeded.
        // The check inside fails if it comes before the text exists.
        hooks.DrawBackColour = [&](conversion::ColourSetting&) {
            ++draws;
            EXPECT_FALSE(f.engine.TextString().isEmpty()) << "after the text is made";
        };
        ASSERT_TRUE(f.Run(s, hooks).Ok());
        EXPECT_EQ(draws, 1) << back.toStdString();

        // A grid too tall for any buffer: the conversion fails and nothing is drawn.
        s.HeightRatio = 1e30;
        const conversion::ConversionOutcome failed = f.Run(s, hooks);
        EXPECT_EQ(failed.Error, 1u);
        EXPECT_EQ(failed.FailedAt, conversion::ConversionStep::Convert);
        // The counter still holds the draw of the successful run, so 1 means that the failed run
        // added none.
        EXPECT_EQ(draws, 1);
    }
}

TEST(ConversionSettingsTest, AFailedCaptureStopsBeforeAnyRandomDraw) {
    Fixture f;
    ConversionSettings s = Small(OutputKind::Picture);
    s.FontColour.Choice = colour::kRandomize;
    s.BackColour.Choice = colour::kRandomCanvas;
    conversion::RandomColourHooks hooks;
    hooks.DrawFontColour = [](conversion::ColourSetting&) { ADD_FAILURE() << "font colour drawn"; };
    hooks.DrawBackColour = [](conversion::ColourSetting&) { ADD_FAILURE() << "back colour drawn"; };
    platform::Bitmap empty;
    // The expected message has to be registered before the run that shows it.
    f.dialogs.ExpectError(QStringLiteral("Picture file invalid or zero size.\n\nCopyBitmapToBGRA"));
    // Calls RunConversion directly because the fixture's Run captures its own picture and could
    // not pass the empty one.
    const conversion::ConversionOutcome outcome =
        conversion::RunConversion(f.engine, s, conversion::CaptureBitmap(empty), hooks);
    EXPECT_EQ(outcome.Error, 1u);
    EXPECT_EQ(outcome.FailedAt, conversion::ConversionStep::Capture);
}

TEST(ConversionSettingsTest, PreparingLeavesTheEngineHoldingThePictureAndTheGridSettings) {
    Fixture f;
    ConversionSettings s = Small(OutputKind::Text);
    s.HeightRatio = 0.5;
    f.engine.FontColorMode = 1;  // left from an earlier conversion
    // 0 means success. Nothing has been converted at this point, so the fields below show
    // preparation alone.
    ASSERT_EQ(conversion::PrepareEngine(f.engine, s, conversion::CaptureBitmap(f.picture)), 0u);
    EXPECT_EQ(f.engine.SourceWidth, 40);
    EXPECT_EQ(f.engine.CharsPerRow, 10u);
    EXPECT_EQ(f.engine.HeightRatio, 0.5);
    // The table begins with the first character of the set, the one used for the darkest tone.
    EXPECT_EQ(f.engine.CharTable[0], u'#');
    EXPECT_EQ(f.engine.FontColorMode, 0u) << "reset first";
}

TEST(ConversionSettingsTest, RowsReadFollowTheFontSettingsBeforeTheFontIsApplied) {
    // Measured with real fonts: a larger size gives fewer rows, so fewer rows read.
    testing_support::ScriptedDialogs dialogs;
    // Built without a measurer, unlike the fixture's engine, so the font size does affect the grid
    // here.
    engine::CQOR_ASCIIToText e(dialogs);
    ConversionSettings s;
    s.LettersPerRow = 20;
    s.FontSize = 6;
    const std::vector<std::uint8_t> small = conversion::SourceRowsRead(e, s, 400, 3000);
    s.FontSize = 40;
    const std::vector<std::uint8_t> large = conversion::SourceRowsRead(e, s, 400, 3000);
    // The call with size 40 is the one that matters: had it been applied to the engine's font, the
    // size would no longer be 6.
    EXPECT_EQ(e.Font->Size, 6) << "the engine's font is not changed";

    // The same rows as the engine reports once the font is applied.
    conversion::ApplyFontSettings(s, *e.Font);
    EXPECT_EQ(large, e.SourceRowsRead(400, 3000));
    const auto count = [](const std::vector<std::uint8_t>& v) { return std::count(v.begin(), v.end(), 1); };
    EXPECT_GT(count(small), count(large));
    // Without this, an empty result for the large font would also satisfy the comparison above.
    EXPECT_GT(count(large), 0);
}

TEST(ConversionSettingsTest, ToneAndInversionReachTheEngineAndTheirDefaultsChangeNothing) {
    const ConversionSettings defaults;
    EXPECT_TRUE(defaults.Tone.IsDefault());
    EXPECT_FALSE(defaults.Invert);

    Fixture f;  // black left half, white right half
    ConversionSettings s = Small(OutputKind::Text);
    // Three characters, so that there is a middle one for the flat-grey case below.
    s.CharSet = QStringLiteral("#+.");
    ASSERT_TRUE(f.Run(s).Ok());
    EXPECT_EQ(f.engine.TextString().left(10), QStringLiteral("#####....."));

    // Inverted: exactly the set typed backwards, the field's set unchanged.
    s.Invert = true;
    ASSERT_TRUE(f.Run(s).Ok());
    const QString inverted = f.engine.TextString();
    // Black now takes '.', the last character of the set, and white takes '#', the first.
    EXPECT_EQ(inverted.left(10), QStringLiteral(".....#####"));
    // The inversion must work on a copy, because this set is what the user's field shows.
    EXPECT_EQ(s.CharSet, QStringLiteral("#+."));
    ConversionSettings typedBackwards = Small(OutputKind::Text);
    typedBackwards.CharSet = QStringLiteral(".+#");
    ASSERT_TRUE(f.Run(typedBackwards).Ok());
    EXPECT_EQ(f.engine.TextString(), inverted);

    // The tone settings are the engine's for the conversion.
    s.Invert = false;
    s.Tone = {.Contrast = -100};  // flat grey: the middle character everywhere
    ASSERT_TRUE(f.Run(s).Ok());
    EXPECT_EQ(f.engine.Tone, s.Tone);
    EXPECT_EQ(f.engine.TextString().left(10), QStringLiteral("++++++++++"));
}

TEST(ConversionSettingsTest, MosaicPresetsHoldEverySplitOnceTheMostInkFirst) {
    struct Case {
        const char* name;
        const char* caption;
        std::u32string symbols;  // the set's code points in its order
    };
    const Case cases[] = {
        {"half-blocks", "Half blocks", U"\u2588\u2580\u2584 "},
        {"quadrants", "Quadrants",
         U"\u2588\u259B\u259C\u2599\u259F\u2580\u258C\u259E\u259A\u2590\u2584\u2598\u259D\u2596\u2597 "},
    };
    for (const Case& c : cases) {
        const conversion::CharSetPreset* p = conversion::FindPreset(QLatin1String(c.name));
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->Caption, QLatin1String(c.caption));
        EXPECT_EQ(p->CharSet.toStdU32String(), c.symbols) << c.name;
    }
    // Sextants: the 60 of the sextant block and the four block elements it
    // leaves out; braille every pattern but the eight dots, so it fits the
    // set's field. Each set is of mosaic symbols only, each once, the most
    // ink first, and within its length.
    const std::u32string sex = conversion::FindPreset(QStringLiteral("Sextants"))->CharSet.toStdU32String();
    ASSERT_EQ(sex.size(), 64u);
    EXPECT_EQ(sex.front(), U'\u2588');
    EXPECT_EQ(sex.back(), U' ');
    EXPECT_EQ(std::count_if(sex.begin(), sex.end(), [](char32_t c) { return c >= 0x1FB00 && c <= 0x1FB3B; }), 60);
    for (const char32_t c : std::u32string_view(U"\u258C\u2590")) EXPECT_NE(sex.find(c), std::u32string::npos);
    const QString brailleText = conversion::FindPreset(QStringLiteral("braille"))->CharSet;
    const std::u32string braille = brailleText.toStdU32String();
    ASSERT_EQ(braille.size(), 255u);
    EXPECT_LE(brailleText.size(), conversion::kMaxCharSetLength);
    EXPECT_EQ(braille.front(), U'\u287F');  // seven dots, the eighth left out
    EXPECT_EQ(braille.back(), U'\u2800');
    EXPECT_EQ(braille.find(U'\u28FF'), std::u32string::npos);
    for (const char* name : {"half-blocks", "quadrants", "sextants", "braille"}) {
        const std::u32string set = conversion::FindPreset(QLatin1String(name))->CharSet.toStdU32String();
        const engine::MosaicSet mosaic(set);
        ASSERT_TRUE(mosaic.Valid()) << name;
        EXPECT_EQ(mosaic.Count(), static_cast<int>(set.size())) << name << ": a symbol twice";
        const auto ink = [](char32_t c) {
            const engine::MosaicShape s = engine::MosaicShapeOf(c);
            return static_cast<double>(std::popcount(s.Ink)) / (s.Across * s.Down);
        };
        for (std::size_t i = 1; i < set.size(); ++i) EXPECT_GE(ink(set[i - 1]), ink(set[i])) << name << " at " << i;
    }
}

TEST(ConversionSettingsTest, ReversedKeepsEveryCharacterWhole) {
    // The emoji is two UTF-16 units. Reversing unit by unit would swap its halves and leave an
    // invalid pair, so it has to move as one.
    EXPECT_EQ(conversion::Reversed(QStringLiteral("ab\U0001F600c")), QStringLiteral("c\U0001F600ba"));
    EXPECT_EQ(conversion::Reversed(QString()), QString());
    // A lone half of a pair is a character of its own.
    const QString lone = QString(QChar(0xD83D)) + QLatin1Char('x');
    // Here the first half is followed by an ordinary letter, so there is no pair to keep together
    // and the two units change places.
    EXPECT_EQ(conversion::Reversed(lone), QLatin1Char('x') + QString(QChar(0xD83D)));
}

TEST(ConversionSettingsTest, PresetsAreInTheInkOrderOfTheDefaultFont) {
    const auto& presets = conversion::CharSetPresets();
    QStringList names;
    for (const auto& p : presets) names << p.Name;
    ASSERT_EQ(names, (QStringList{"default", "long", "short", "blocks", "shapes", "half-blocks", "quadrants",
                                  "sextants", "braille"}));
    EXPECT_EQ(presets[0].CharSet, ConversionSettings::DefaultCharSet());
    EXPECT_GE(presets[1].CharSet.size(), 65);
    EXPECT_LE(presets[1].CharSet.size(), 75);
    EXPECT_EQ(presets[2].CharSet.size(), 10);
    EXPECT_EQ(presets[3].CharSet, QStringLiteral("\u2588\u2593\u2592\u2591 "));
    EXPECT_EQ(conversion::FindPreset(QStringLiteral("BLOCKS")), &presets[3]);
    // Printable ASCII but its heaviest characters, each once.
    QString shapes = presets[4].CharSet;
    std::sort(shapes.begin(), shapes.end());
    QString expected;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        if (!QStringLiteral("@WMmHON").contains(QChar(c))) expected += QChar(c);
    EXPECT_EQ(shapes, expected);
    EXPECT_EQ(conversion::FindPreset(QStringLiteral("blocky")), nullptr);

    testing_support::ScriptedDialogs dialogs;
    engine::CQOR_ASCIIToText e(dialogs);
    // The font's presets; the mosaic symbols' follow them (their own test).
    for (size_t i = 1; i < 5; ++i) {
        ConversionSettings s;
        s.CharSet = presets[i].CharSet;
        const engine::InkOrdering o = conversion::OrderByInk(e, s);
        EXPECT_EQ(o.CharSet, presets[i].CharSet) << presets[i].Name.toStdString() << " measures as "
                                                 << o.CharSet.toStdString();
        EXPECT_TRUE(o.NoGlyph.isEmpty()) << presets[i].Name.toStdString();
        for (const QChar c : presets[i].CharSet) EXPECT_TRUE(c.isPrint()) << presets[i].Name.toStdString();
    }
}
