// SPDX-License-Identifier: GPL-2.0-or-later
// The tone table, dithering and ordering a character set by ink: the table
// against the formulas, the dithering's promises, and the engine taking the
// plain path at the defaults.
#include <gtest/gtest.h>

#include <QImage>
#include <QRawFont>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "engine/ASCIIToText.h"
#include "engine/Tone.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedDialogs.h"

using engine::BGRA_PIXEL;
using engine::ToneSettings;
using engine::ToneTable;

namespace {

// T[v] from the formulas, step by step; lo and hi are the auto levels bounds
// (pass lo = hi without auto levels).
int ReferenceTone(int v, const ToneSettings& t, int lo, int hi) {
    double x = t.AutoLevels && hi > lo ? std::clamp((v - lo) / double(hi - lo), 0.0, 1.0) : v / 255.0;
    x = std::pow(x, 1 / t.Gamma);
    if (t.Contrast == 100) x = x > 0.5 ? 1 : x < 0.5 ? 0 : 0.5;
    else if (t.Contrast != 0) x = (x - 0.5) * std::tan((t.Contrast + 100) / 200.0 * std::numbers::pi / 2) + 0.5;
    x += t.Brightness / 100.0;
    return static_cast<int>(std::floor(std::clamp(x, 0.0, 1.0) * 255 + 0.5));
}

std::vector<BGRA_PIXEL> GreyCells(const std::vector<int>& values) {
    std::vector<BGRA_PIXEL> cells;
    for (int g : values) {
        const auto b = static_cast<std::uint8_t>(g);
        cells.push_back({b, b, b, 0});
    }
    return cells;
}

// The text of rows x cols grey cells through the toned mapper, without the CR LF.
QString Toned(const std::vector<BGRA_PIXEL>& grey, std::uint32_t cols, const QString& set, const ToneTable& table,
              bool dither) {
    const std::uint32_t rows = static_cast<std::uint32_t>(grey.size()) / cols;
    std::vector<char16_t> text(static_cast<size_t>(rows) * (cols + 2));
    engine::TonedGreyToText(reinterpret_cast<const char16_t*>(set.utf16()), static_cast<std::uint32_t>(set.size()),
                            table, dither, cols)
        .Run(grey.data(), 0, rows, text.data());
    QString out = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    return out.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

ToneTable Identity() {
    ToneTable t{};
    for (int v = 0; v < 256; ++v) t[static_cast<size_t>(v)] = static_cast<std::uint8_t>(v);
    return t;
}

}  // namespace

TEST(ToneTable, EveryEntryFollowsTheFormulas) {
    const struct {
        ToneSettings tone;
        int probe, expected;  // one entry worked out by hand
    } cases[] = {
        {{}, 77, 77},                                       // every control at its default: the identity
        {{.Gamma = 2.0}, 64, 128},                          // sqrt(64/255) x 255 = 127.75
        {{.Gamma = 0.1}, 254, 245},                         // (254/255)^10
        {{.Gamma = 10.0}, 1, 147},
        {{.Contrast = 100}, 127, 0},                        // a threshold at 0.5
        {{.Contrast = 100}, 128, 255},
        {{.Contrast = -100}, 0, 128},                       // flat grey
        {{.Contrast = -100}, 255, 128},
        {{.Contrast = 50}, 200, 255},
        {{.Contrast = -50}, 0, 75},                         // k = tan(pi/8)
        {{.Brightness = 100}, 0, 255},
        {{.Brightness = -100}, 255, 0},
        {{.Brightness = 10}, 0, 26},                        // 25.5, rounded up
        {{.Gamma = 1.5, .Contrast = 30, .Brightness = -20}, 128, 131},
    };
    for (const auto& c : cases) {
        const ToneTable table = engine::MakeToneTable(c.tone, nullptr);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(table[static_cast<size_t>(v)], ReferenceTone(v, c.tone, 0, 0))
                << "v " << v << " gamma " << c.tone.Gamma << " contrast " << c.tone.Contrast << " brightness "
                << c.tone.Brightness;
        EXPECT_EQ(table[static_cast<size_t>(c.probe)], c.expected) << c.probe;
    }
    EXPECT_EQ(engine::MakeToneTable({}, nullptr), Identity());
    EXPECT_TRUE(ToneSettings{}.IsDefault());
    EXPECT_FALSE((ToneSettings{.Dither = true}.IsDefault()));
    EXPECT_TRUE((ToneSettings{.Dither = true}.TableIsIdentity()));
}

TEST(ToneTable, AutoLevelsStretchesTheMiddlePercentilesOverTheWholeScale) {
    // Values 100..150, each on as many cells: lo = 100 (1/51 of the cells is at
    // or below it), hi = 150 (50/51 is below 99%).
    engine::GreyHistogram h{};
    for (int v = 100; v <= 150; ++v) h[static_cast<size_t>(v)] = 10;
    const engine::GreyBounds b = engine::AutoLevelBounds(h);
    EXPECT_EQ(b.Low, 100);
    EXPECT_EQ(b.High, 150);
    const ToneSettings tone{.AutoLevels = true};
    const ToneTable t = engine::MakeToneTable(tone, &h);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(t[static_cast<size_t>(v)], ReferenceTone(v, tone, 100, 150)) << v;
    EXPECT_EQ(t[90], 0);
    EXPECT_EQ(t[100], 0);
    EXPECT_EQ(t[125], 128);
    EXPECT_EQ(t[150], 255);
    EXPECT_EQ(t[200], 255);

    // A single grey value: hi = lo, and the table stays the identity.
    engine::GreyHistogram flat{};
    flat[77] = 1000;
    EXPECT_EQ(engine::MakeToneTable(tone, &flat), Identity());
    // 1% of 1000 cells: the 10 darkest cells make lo, the 10 lightest stay above hi.
    engine::GreyHistogram tails{};
    tails[0] = 10, tails[50] = 490, tails[60] = 490, tails[255] = 10;
    EXPECT_EQ(engine::AutoLevelBounds(tails).Low, 0);
    EXPECT_EQ(engine::AutoLevelBounds(tails).High, 60);
}

TEST(Dither, BlackWhiteAndFlatLevelsStayPure) {
    const QString set = QStringLiteral("#WKDGLftji+;:,. ");  // 16 characters: character i picks 16 i .. 16 i + 15
    const std::uint32_t cols = 40;
    const auto flat = [&](int g) { return GreyCells(std::vector<int>(cols * 30, g)); };
    EXPECT_EQ(Toned(flat(0), cols, set, Identity(), true), QString(cols * 30, u'#'));
    EXPECT_EQ(Toned(flat(254), cols, set, Identity(), true), QString(cols * 30, u' '));
    // Black and white halves: neither passes error to the other.
    std::vector<int> halves;
    for (std::uint32_t r = 0; r < 30; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) halves.push_back((r + c) % 7 < 3 ? 0 : 254);
    EXPECT_EQ(Toned(GreyCells(halves), cols, set, Identity(), true), Toned(GreyCells(halves), cols, set, Identity(), false));
    // A flat grey at a character's level (the middle of its values, rounded
    // down): that character everywhere.
    EXPECT_EQ(Toned(flat(16 * 5 + 7), cols, set, Identity(), true), QString(cols * 30, set[5]));
    // Through a tone table: brightness 100 makes every cell white.
    EXPECT_EQ(Toned(flat(77), cols, set, engine::MakeToneTable({.Brightness = 100}, nullptr), true),
              QString(cols * 30, u' '));
}

TEST(Dither, AFlatGreyBetweenLevelsMixesItsTwoNeighboursToItsMean) {
    const QString set = QStringLiteral("0123456789ABCDEF");
    const std::uint32_t cols = 64, rows = 64;
    // Between the first and the last character's levels (7 and 247).
    for (const int g : {20, 100, 131, 200, 240}) {
        const QString text = Toned(GreyCells(std::vector<int>(cols * rows, g)), cols, set, Identity(), true);
        double sum = 0;
        for (const QChar c : text) {
            const int i = static_cast<int>(set.indexOf(c));
            ASSERT_TRUE(i == g / 16 || std::abs(i - g / 16) == 1) << g << " gave " << i;
            sum += 16 * i + 7;  // the character's level
        }
        EXPECT_NEAR(sum / text.size(), g, 1.0) << g;
    }
}

TEST(Dither, ShortSetsAndTheOffPathMapPlainly) {
    std::mt19937 random(5);
    std::vector<int> values(50 * 20);
    for (int& v : values) v = static_cast<int>(random() % 255);
    const std::vector<BGRA_PIXEL> grey = GreyCells(values);
    std::vector<char16_t> plain(static_cast<size_t>(20) * 52 + 1);
    const QString set = QStringLiteral("@%#*+=-:. ");
    engine::MapGreyToText(grey.data(), 50, 20, reinterpret_cast<const char16_t*>(set.utf16()), 10, plain.data());
    EXPECT_EQ(Toned(grey, 50, set, Identity(), false),
              QString::fromUtf16(plain.data()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
    // One character, or none: nothing to diffuse between.
    EXPECT_EQ(Toned(grey, 50, QStringLiteral("x"), Identity(), true), QString(1000, u'x'));
    EXPECT_EQ(Toned(grey, 50, QString(), Identity(), true), QString(1000, QChar(0)));
}

namespace {

struct ToneEngine {
    testing_support::ScriptedDialogs dialogs;
    engine::CQOR_ASCIIToText engine{dialogs, [](const platform::Font&, QStringView) { return QSize(7, 14); }};

    QString Convert(const QImage& image, const ToneSettings& tone) {
        engine.Reset();
        engine.CharsPerRow = 300;  // over 16k cells: several bands
        engine.Tone = tone;
        platform::Bitmap b(image);
        EXPECT_EQ(engine.CopyBitmapToBGRA(b, engine.SourcePixels), 0u);
        EXPECT_EQ(engine.ConvertToText(), 0u);
        return engine.TextString();
    }
};

}  // namespace

TEST(ToneEngine, TheConversionMapsItsOwnGreyValuesThroughTheTable) {
    ToneEngine t;
    const QImage photo = fixtures::Photo(640, 480);
    const QString plain = t.Convert(photo, {});
    const std::vector<BGRA_PIXEL> grey(t.engine.GreyPixels.Data, t.engine.GreyPixels.Data + t.engine.GreyPixels.Count);
    const std::uint32_t cols = t.engine.Columns;
    ASSERT_GT(grey.size(), 16384u);
    QString plainCells = plain;
    plainCells.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    EXPECT_EQ(plainCells, Toned(grey, cols, t.engine.CharSet, Identity(), false));

    engine::GreyHistogram h{};
    for (const BGRA_PIXEL& p : grey) ++h[p.Red];
    const ToneSettings cases[] = {{.Gamma = 0.5, .Contrast = 40}, {.Brightness = -30, .Dither = true},
                                  {.AutoLevels = true}, {.AutoLevels = true, .Gamma = 2, .Dither = true}};
    for (const ToneSettings& tone : cases) {
        QString text = t.Convert(photo, tone);
        // The grey values stay those of the plain conversion.
        ASSERT_TRUE(std::equal(grey.begin(), grey.end(), t.engine.GreyPixels.Data, [](BGRA_PIXEL a, BGRA_PIXEL b) {
            return a.Red == b.Red;
        }));
        EXPECT_EQ(text.size(), plain.size());
        EXPECT_NE(text, plain);
        EXPECT_EQ(text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')),
                  Toned(grey, cols, t.engine.CharSet, engine::MakeToneTable(tone, &h), tone.Dither));
    }
    // Reset brings the defaults back.
    t.engine.Reset();
    EXPECT_TRUE(t.engine.Tone.IsDefault());
}

TEST(InkOrder, MostInkFirstEachCharacterOnceTiesInOrderAndMissingGlyphsReported) {
    testing_support::ScriptedDialogs dialogs;
    engine::CQOR_ASCIIToText e(dialogs);
    const platform::Font font = engine::InitialFont();
    // U+E000 is a private-use character no font of ours has.
    const QString set = QStringLiteral(". #\u00A0.#:\uE000 ");
    const engine::InkOrdering o = e.OrderByInk(set, font);
    EXPECT_EQ(o.NoGlyph, QStringLiteral("\uE000"));
    ASSERT_EQ(o.CharSet.size(), 6) << "each character once";
    for (const QChar c : QStringLiteral(". #\u00A0:\uE000")) EXPECT_EQ(o.CharSet.count(c), 1);
    const auto at = [&](char16_t c) { return o.CharSet.indexOf(QChar(c)); };
    EXPECT_LT(at(u'#'), at(u':'));
    EXPECT_LT(at(u':'), at(u'.'));
    EXPECT_LT(at(u'.'), at(u' '));
    EXPECT_EQ(at(u' ') + 1, at(u'\u00A0')) << "no ink either: kept in their order";
    EXPECT_TRUE(o.CharSet.endsWith(QStringLiteral(" \u00A0")));

    // A character beyond 16 bits stays whole; an empty set stays empty.
    const engine::InkOrdering wide = e.OrderByInk(QStringLiteral("\U0001F600#"), font);
    EXPECT_TRUE(wide.CharSet == QStringLiteral("\U0001F600#") || wide.CharSet == QStringLiteral("#\U0001F600"));
    EXPECT_TRUE(e.OrderByInk(QString(), font).CharSet.isEmpty());
}
