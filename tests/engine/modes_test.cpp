// SPDX-License-Identifier: GPL-2.0-or-later
// Area sampling and the shape choice: means over known rectangles, in linear
// light; characters chosen by where their ink lies; the engine's defaults
// untouched by either.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "engine/ASCIIToText.h"
#include "engine/AreaSample.h"
#include "engine/ShapeChoice.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedDialogs.h"

using engine::BGRA_PIXEL;

namespace {

double Linear(int v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

int Encoded(double linear) {
    const double x = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(x * 255));
}

BGRA_PIXEL Grey(int v) {
    const auto b = static_cast<std::uint8_t>(v);
    return {b, b, b, 0xFF};
}

std::vector<engine::LinearMean> Means(const std::vector<BGRA_PIXEL>& source, std::uint32_t sw, std::uint32_t sh,
                                      std::uint32_t cols, std::uint32_t rows) {
    std::vector<engine::LinearMean> out(static_cast<std::size_t>(cols) * rows);
    engine::AreaSampler(source.data(), sw, sh, sw, cols, rows).Run(0, rows, out.data());
    return out;
}

platform::Font Mono(int size) {
    platform::Font f = engine::InitialFont();
    f.Name = QStringLiteral("Terminal");  // DejaVu Sans Mono
    f.Bold = false;
    f.Size = size;
    return f;
}

}  // namespace

TEST(AreaSample, EncodingIsExactAndTheMeanOfBlackAndWhiteIsLinear) {
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(engine::EncodeSrgb(engine::DecodeSrgb(static_cast<std::uint8_t>(v))), v);
        EXPECT_NEAR(engine::DecodeSrgb(static_cast<std::uint8_t>(v)), Linear(v), 1e-6);
    }
    for (double x = 0; x <= 1.0; x += 1.0 / 997) EXPECT_EQ(engine::EncodeSrgb(static_cast<float>(x)), Encoded(x)) << x;
    EXPECT_EQ(engine::EncodeSrgb(-1.0f), 0);
    EXPECT_EQ(engine::EncodeSrgb(2.0f), 255);
    EXPECT_EQ(engine::EncodeSrgb(std::nanf("")), 0);

    // Black and white side by side: half the light, 188, not the 128 of their
    // sRGB values; the grey channel is that of their greys (white's is 254).
    const std::vector<engine::LinearMean> m = Means({Grey(0), Grey(255)}, 2, 1, 1, 1);
    EXPECT_EQ(engine::EncodeSrgb(m[0].Red), 188);
    EXPECT_EQ(engine::EncodeSrgb(m[0].Green), 188);
    EXPECT_EQ(engine::EncodeSrgb(m[0].Blue), 188);
    EXPECT_EQ(engine::EncodeSrgb(m[0].Grey), Encoded((Linear(0) + Linear(254)) / 2));
}

TEST(AreaSample, CellsThatCutPixelsWeighTheirParts) {
    // Three pixels across two cells: cell 0 is pixel 0 and half of pixel 1,
    // cell 1 the other half and pixel 2. Rows likewise: 3 rows over 2.
    const int values[3] = {255, 0, 128};
    std::vector<BGRA_PIXEL> source;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) source.push_back(Grey(y == 1 ? 60 : values[x]));
    const std::vector<engine::LinearMean> m = Means(source, 3, 3, 2, 2);
    const auto across = [&](int row) {  // the linear means of a row of pixels over the two cells
        const double a = row == 1 ? Linear(60) : Linear(values[0]), b = row == 1 ? Linear(60) : Linear(values[1]),
                     c = row == 1 ? Linear(60) : Linear(values[2]);
        return std::pair{(a + 0.5 * b) / 1.5, (0.5 * b + c) / 1.5};
    };
    const auto [r0a, r0b] = across(0);
    const auto [r1a, r1b] = across(1);
    const double expected[4] = {(r0a + 0.5 * r1a) / 1.5, (r0b + 0.5 * r1b) / 1.5, (0.5 * r1a + r0a) / 1.5,
                                (0.5 * r1b + r0b) / 1.5};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(m[static_cast<std::size_t>(k)].Red, expected[k], 1e-6) << k;

    // A grid finer than the source: each cell lies within one pixel, or
    // straddles two.
    const std::vector<engine::LinearMean> fine = Means({Grey(0), Grey(255)}, 2, 1, 4, 1);
    EXPECT_FLOAT_EQ(fine[0].Red, 0.0f);
    EXPECT_FLOAT_EQ(fine[1].Red, 0.0f);
    EXPECT_FLOAT_EQ(fine[2].Red, 1.0f);
    const std::vector<engine::LinearMean> straddle = Means({Grey(0), Grey(255)}, 2, 1, 3, 1);
    EXPECT_NEAR(straddle[1].Red, 0.5, 1e-6);
}

namespace {

struct ModeEngine {
    testing_support::ScriptedDialogs dialogs;
    engine::CQOR_ASCIIToText engine{dialogs, [](const platform::Font&, QStringView) { return QSize(8, 16); }};

    QString Convert(const QImage& image, std::uint32_t perRow, engine::Sampling sample, engine::CharacterChoice choice,
                    const QString& set = QString::fromUtf16(engine::kDefaultCharSet)) {
        engine.Reset();
        engine.CharSet = set;
        engine.LoadCharSet();
        engine.CharsPerRow = perRow;
        engine.Sample = sample;
        engine.Choice = choice;
        *engine.Font = Mono(24);
        platform::Bitmap b(image);
        EXPECT_EQ(engine.CopyBitmapToBGRA(b, engine.SourcePixels), 0u);
        EXPECT_EQ(engine.ConvertToText(), 0u);
        return engine.TextString();
    }
};

}  // namespace

TEST(AreaEngine, EachCellIsTheMeanOfItsRectangleForGreyAndColour) {
    // Four cells of 10 x 20 pixels (the "W" of 8 x 16 gives 2 rows for 20 x
    // 40): a red and blue checkerboard, black and white halves, flat grey and
    // a cell that is a quarter white.
    QImage image(20, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) {
            QRgb c = 0;
            if (y < 20 && x < 10) c = (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
            if (y < 20 && x >= 10) c = x < 15 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            if (y >= 20 && x < 10) c = qRgb(90, 90, 90);
            if (y >= 20 && x >= 10) c = x < 15 && y < 30 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            image.setPixel(x, y, c);
        }
    ModeEngine m;
    m.Convert(image, 2, engine::Sampling::Area, engine::CharacterChoice::Brightness);
    ASSERT_EQ(m.engine.Columns, 2u);
    ASSERT_EQ(m.engine.Rows, 2u);
    const auto cell = [&](int k) { return m.engine.ScaledPixels.Data[k]; };
    const auto grey = [&](int k) { return static_cast<int>(m.engine.GreyPixels.Data[k].Red); };
    EXPECT_EQ(cell(0).Red, 188);
    EXPECT_EQ(cell(0).Green, 0);
    EXPECT_EQ(cell(0).Blue, 188);
    EXPECT_EQ(grey(0), Encoded((Linear(engine::GreyValue(255, 0, 0)) + Linear(engine::GreyValue(0, 0, 255))) / 2));
    EXPECT_EQ(cell(1).Red, 188);
    EXPECT_EQ(grey(1), Encoded(Linear(254) / 2));
    EXPECT_EQ(cell(2).Red, 90);
    EXPECT_EQ(grey(2), engine::GreyValue(90, 90, 90)) << "a flat area keeps the grey a pixel of it has";
    EXPECT_EQ(cell(3).Red, Encoded(0.25));
    // The characters come from the grey values as in the plain conversion.
    const QString text = m.engine.TextString();
    const QString set = QString::fromUtf16(engine::kDefaultCharSet);
    EXPECT_EQ(text[0], set[grey(0) * 16 / 256]);
    EXPECT_EQ(text[4], set[grey(2) * 16 / 256]);
}

TEST(AreaEngine, ResetRestoresThePlainConversionAndAPhotoGivesTheSameTextAsBefore) {
    ModeEngine m;
    const QImage photo = fixtures::Photo(640, 480);
    const QString plain = m.Convert(photo, 120, engine::Sampling::Point, engine::CharacterChoice::Brightness);
    m.engine.Sample = engine::Sampling::Area;
    m.engine.Choice = engine::CharacterChoice::Shape;
    m.engine.LightInk = true;
    m.engine.Reset();
    EXPECT_EQ(m.engine.Sample, engine::Sampling::Point);
    EXPECT_EQ(m.engine.Choice, engine::CharacterChoice::Brightness);
    EXPECT_FALSE(m.engine.LightInk);
    // Either mode on its own changes the text, and the plain one comes back.
    EXPECT_NE(m.Convert(photo, 120, engine::Sampling::Area, engine::CharacterChoice::Brightness), plain);
    EXPECT_NE(m.Convert(photo, 120, engine::Sampling::Point, engine::CharacterChoice::Shape), plain);
    EXPECT_EQ(m.Convert(photo, 120, engine::Sampling::Point, engine::CharacterChoice::Brightness), plain);

    // A stop asked for ends either mode with 128 and no text.
    const std::atomic<bool> stop{true};
    m.engine.StopFlag = &stop;
    m.engine.Sample = engine::Sampling::Area;
    m.engine.Choice = engine::CharacterChoice::Shape;
    EXPECT_EQ(m.engine.ConvertToText(), 128u);
    EXPECT_TRUE(m.engine.TextString().isEmpty());
    m.engine.StopFlag = nullptr;
}

TEST(ShapeChoice, InkGoesWhereTheCellIsDarkFlatCellsGoByToneMissingGlyphsNever) {
    platform::GlyphCache glyphs;
    // U+E000 is a private-use character no font of ours has; the tab and the
    // lone surrogate half have no glyph of their own either.
    const QString set = QStringLiteral(" .:-=+*#%@|()/\\_^'\"LJ\uE000\t") + QChar(0xD800);
    const engine::ShapeChooser c(glyphs, Mono(24), set, {2, 2}, false);
    ASSERT_EQ(c.Count(), 21);
    for (int k = 0; k < c.Count(); ++k) EXPECT_TRUE(set.contains(QChar(c.Character(k))));
    EXPECT_EQ(c.Lightest(), c.Tone(0)) << "the space";
    EXPECT_LT(c.Darkest(), 0.9f);

    const auto chosen = [&](std::vector<float> t) { return static_cast<int>(c.Character(c.Best(t.data()))); };
    const auto pattern = [&](int ch) {
        for (int k = 0; k < c.Count(); ++k)
            if (c.Character(k) == static_cast<char32_t>(ch)) return c.Pattern(k);
        return static_cast<const float*>(nullptr);
    };
    const float lo = c.Darkest(), hi = c.Lightest();
    // Dark on the left, light on the right: ink on the left.
    const float* left = pattern(chosen({lo, hi, lo, hi}));
    EXPECT_LT(left[0] + left[2], left[1] + left[3]);
    const float* right = pattern(chosen({hi, lo, hi, lo}));
    EXPECT_GT(right[0] + right[2], right[1] + right[3]);
    // Dark at the bottom: ink at the bottom.
    const float* bottom = pattern(chosen({hi, hi, lo, lo}));
    EXPECT_LT(bottom[2] + bottom[3], bottom[0] + bottom[1]);
    // Flat cells: the lightest is the space, the darkest the darkest character,
    // and one between a character of about its tone.
    EXPECT_EQ(chosen({hi, hi, hi, hi}), ' ');
    for (int k = 0; k < c.Count(); ++k)
        if (c.Tone(k) == lo) {
            EXPECT_EQ(chosen({lo, lo, lo, lo}), static_cast<int>(c.Character(k)));
        }
    const float mid = (lo + hi) / 2;
    const int flat = chosen({mid, mid, mid, mid});
    for (int k = 0; k < c.Count(); ++k)
        if (c.Character(k) == static_cast<char32_t>(flat)) {
            EXPECT_NEAR(c.Tone(k), mid, (hi - lo) / 4);
        }
    // Whatever the cell, never a character the font lacks.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> any(0, 1);
    for (int n = 0; n < 500; ++n) {
        const int ch = chosen({any(random), any(random), any(random), any(random)});
        EXPECT_NE(ch, 0xE000);
        EXPECT_NE(ch, '\t');
    }
    // Made for exactly this font, set, grid and ink.
    EXPECT_TRUE(c.MadeFor(Mono(24), set, {2, 2}, false));
    EXPECT_FALSE(c.MadeFor(Mono(23), set, {2, 2}, false));
    EXPECT_FALSE(c.MadeFor(Mono(24), set, {2, 2}, true));
    // A set of which the font has nothing can choose nothing.
    EXPECT_EQ(engine::ShapeChooser(glyphs, Mono(24), QStringLiteral("\uE000\t"), {2, 2}, false).Count(), 0);
}

TEST(ShapeEngine, CellsDarkOnTheLeftTakeInkOnTheLeftAndInvertedInkOnTheRight) {
    // Every cell of 32 x 64 pixels dark on its left half.
    QImage image(8 * 32, 4 * 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (x % 32 < 16) image.setPixel(x, y, qRgb(0, 0, 0));
    ModeEngine m;
    platform::GlyphCache glyphs;
    const QString set = QStringLiteral(" |[]()<>-_#");
    for (const bool light : {false, true}) {
        m.engine.Reset();
        m.engine.CharSet = set;
        m.engine.LoadCharSet();
        m.engine.CharsPerRow = 8;
        m.engine.HeightRatio = 4.0 * 64 / (8 * 32) * 8 / 16 * 2;  // rows of 64 pixels: 4 rows
        m.engine.Sample = engine::Sampling::Area;
        m.engine.Choice = engine::CharacterChoice::Shape;
        m.engine.LightInk = light;
        *m.engine.Font = Mono(24);
        platform::Bitmap b(image);
        ASSERT_EQ(m.engine.CopyBitmapToBGRA(b, m.engine.SourcePixels), 0u);
        ASSERT_EQ(m.engine.ConvertToText(), 0u);
        ASSERT_EQ(m.engine.Columns, 8u);
        ASSERT_EQ(m.engine.Rows, 4u);
        const QString text = m.engine.TextString();
        const QChar first = text[0];
        EXPECT_EQ(text, QString(QString(8, first) + QStringLiteral("\r\n")).repeated(4)) << "every cell alike";
        // As drawn it is darker on the left: dark ink on the left, or light
        // ink on the right.
        const engine::ShapeChooser c(glyphs, Mono(24), set, engine::kShapeGrid, light);
        for (int k = 0; k < c.Count(); ++k) {
            if (c.Character(k) != first.unicode()) continue;
            const float* p = c.Pattern(k);
            EXPECT_LT(p[0] + p[2], p[1] + p[3]) << int(first.unicode());
        }
        EXPECT_NE(first, u' ');
    }
}

TEST(ShapeEngine, ToneTableAndDitherStillApplyAndTheTextKeepsItsShape) {
    ModeEngine m;
    const QImage photo = fixtures::Photo(400, 300);
    const QString set = QStringLiteral(" .:-=+*#%@");
    const QString plain = m.Convert(photo, 60, engine::Sampling::Area, engine::CharacterChoice::Shape, set);
    ASSERT_EQ(plain.size(), static_cast<qsizetype>(m.engine.Rows) * 62);
    for (const QChar c : plain) EXPECT_TRUE(set.contains(c) || c == u'\r' || c == u'\n');
    for (const engine::ToneSettings tone : {engine::ToneSettings{.Brightness = 60}, engine::ToneSettings{.Dither = true},
                                            engine::ToneSettings{.AutoLevels = true}}) {
        m.engine.Reset();
        m.engine.CharSet = set;
        m.engine.LoadCharSet();
        m.engine.CharsPerRow = 60;
        m.engine.Sample = engine::Sampling::Area;
        m.engine.Choice = engine::CharacterChoice::Shape;
        m.engine.Tone = tone;
        *m.engine.Font = Mono(24);
        platform::Bitmap b(photo);
        ASSERT_EQ(m.engine.CopyBitmapToBGRA(b, m.engine.SourcePixels), 0u);
        ASSERT_EQ(m.engine.ConvertToText(), 0u);
        const QString text = m.engine.TextString();
        EXPECT_EQ(text.size(), plain.size());
        EXPECT_NE(text, plain);
        if (tone.Brightness > 0) {
            EXPECT_GT(text.count(u' '), plain.count(u' ')) << "lighter: more space";
        }
    }
}

TEST(ShapeChoice, FieldsLeaveOutOnlyTheCharactersDarkerThanADarkField) {
    platform::GlyphCache glyphs;
    QString ascii;
    for (char16_t c = 0x20; c < 0x7F; ++c) ascii += QChar(c);
    for (const int size : {15, 24}) {
        const engine::ShapeChooser all(glyphs, Mono(size), ascii, engine::kShapeGrid, false);
        const engine::ShapeChooser fields(glyphs, Mono(size), ascii, engine::kShapeGrid, false,
                                          engine::ShapeRange::Fields);
        ASSERT_GT(fields.Count(), 0);
        EXPECT_LE(fields.Count(), all.Count());
        EXPECT_GE(fields.Darkest(), all.Darkest());
        EXPECT_EQ(fields.Lightest(), all.Lightest());
        // Those kept keep their patterns; those left out are darker than all kept.
        int kept = 0;
        for (int k = 0; k < all.Count(); ++k) {
            int f = 0;
            while (f < fields.Count() && fields.Character(f) != all.Character(k)) ++f;
            if (f == fields.Count()) {
                EXPECT_LT(all.Tone(k), fields.Darkest()) << char(all.Character(k));
                continue;
            }
            ++kept;
            EXPECT_EQ(fields.Tone(f), all.Tone(k));
            for (int s = 0; s < engine::kShapeGrid.Count(); ++s) EXPECT_EQ(fields.Pattern(f)[s], all.Pattern(k)[s]);
        }
        EXPECT_EQ(kept, fields.Count());
        // A flat field of the darkest tone, and one halfway to the next, are
        // drawn with the darkest character.
        float next = fields.Lightest();
        for (int k = 0; k < fields.Count(); ++k)
            if (fields.Tone(k) > fields.Darkest()) next = std::min(next, fields.Tone(k));
        for (const float tone : {fields.Darkest(), (fields.Darkest() + next) / 2}) {
            const std::vector<float> field(static_cast<std::size_t>(engine::kShapeGrid.Count()), tone);
            EXPECT_EQ(fields.Tone(fields.Best(field.data())), fields.Darkest()) << size;
        }
        EXPECT_TRUE(fields.MadeFor(Mono(size), ascii, engine::kShapeGrid, false, engine::ShapeRange::Fields));
        EXPECT_FALSE(fields.MadeFor(Mono(size), ascii, engine::kShapeGrid, false));
    }
}

TEST(ShapeEngine, PicturesDrawTheFullyHintedGlyphsTheCharactersWereChosenBy) {
    ModeEngine m;
    const QImage photo = fixtures::Photo(240, 180);
    const QString text = m.Convert(photo, 30, engine::Sampling::Area, engine::CharacterChoice::Shape,
                                   QStringLiteral(" .:-=+*#%@|()/\\_^'\"LJ"));
    ASSERT_FALSE(text.isEmpty());
    // Measured in the font with the face's full hinting...
    platform::Font hinted = *m.engine.Font;
    EXPECT_EQ(hinted.Hinting, platform::FontHinting::Default) << "the setting itself is untouched";
    hinted.Hinting = platform::FontHinting::Full;
    EXPECT_EQ(m.engine.DrawnFont(), hinted);
    // ...and drawn in it: each cell as TextOut draws it in that font.
    m.engine.Picture = std::make_unique<platform::Bitmap>();
    ASSERT_EQ(m.engine.RenderFixedFontColor(*m.engine.Picture), 0u);
    EXPECT_EQ(m.engine.Art.Font, hinted);
    const QSize cell = m.engine.Measure(hinted, u"W");
    platform::Bitmap expected;
    expected.SetSize(static_cast<int>(m.engine.Columns) * cell.width(), static_cast<int>(m.engine.Rows) * cell.height());
    expected.SetBrushColor(m.engine.BackColor);
    expected.CanvasFont() = hinted;
    {
        platform::GlyphCache glyphs;
        platform::Canvas canvas(expected, glyphs);
        for (std::uint32_t r = 0; r < m.engine.Rows; ++r)
            for (std::uint32_t c = 0; c < m.engine.Columns; ++c)
                canvas.TextOut(static_cast<int>(c) * cell.width(), static_cast<int>(r) * cell.height(),
                               text[static_cast<qsizetype>(r * (m.engine.Columns + 2) + c)].unicode());
    }
    EXPECT_EQ(m.engine.Picture->Image(), expected.Image());
    // The plain choice measures and draws in the font as it is.
    m.engine.Choice = engine::CharacterChoice::Brightness;
    EXPECT_EQ(m.engine.DrawnFont(), *m.engine.Font);
}
