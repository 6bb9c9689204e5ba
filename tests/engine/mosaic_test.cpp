// SPDX-License-Identifier: GPL-2.0-or-later
// Mosaic symbols and two colours a cell: pictures whose cells tile exactly,
// the split and the colours of a cell made of two colours, the ramp and the
// plain conversion untouched.
#include <gtest/gtest.h>

#include <QImage>
#include <bit>
#include <cmath>
#include <vector>

#include "engine/ASCIIToText.h"
#include "engine/AreaSample.h"
#include "engine/Mosaic.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

constexpr QRgb kInk = 0x000000, kPaper = 0xFFFFFF;

// A two-colour conversion whose cells are the given patterns (bit y x across
// + x of the set's grid black, the rest white), columns cells a row, drawn in
// cells of the given size; the source has one pixel a sub-cell.
struct MosaicPicture {
    testing_support::ScriptedDialogs dialogs;
    engine::CQOR_ASCIIToText engine{dialogs};

    MosaicPicture(const std::u32string& set, const std::vector<std::uint32_t>& patterns, std::uint32_t columns,
                  QSize cell) {
        engine.Measure = [cell](const platform::Font&, QStringView) { return cell; };
        const engine::MosaicSet mosaic(set);
        const int across = mosaic.Grid().Across, down = mosaic.Grid().Down;
        const auto rows = static_cast<std::uint32_t>((patterns.size() + columns - 1) / columns);
        QImage source(static_cast<int>(columns) * across, static_cast<int>(rows) * down, QImage::Format_RGB32);
        source.fill(Qt::white);
        for (std::size_t k = 0; k < patterns.size(); ++k)
            for (int s = 0; s < across * down; ++s)
                if (patterns[k] >> s & 1)
                    source.setPixel(static_cast<int>(k % columns) * across + s % across,
                                    static_cast<int>(k / columns) * down + s / across, kInk);
        platform::Bitmap bitmap(source);
        EXPECT_EQ(engine.CopyBitmapToBGRA(bitmap, engine.SourcePixels), 0u);
        engine.CharSet = engine::Utf16(set);
        engine.LoadCharSet();
        engine.CharsPerRow = columns;
        // The grid's rows come from "W" and the picture's aspect: the height
        // ratio makes them the patterns' rows.
        const double plain = source.height() * engine.ComputeRowScale(source.width(), static_cast<std::uint32_t>(source.height()),
                                                                      columns, engine.Font->Size, *engine.Font);
        EXPECT_GT(plain, 0);
        engine.HeightRatio = static_cast<double>(rows) / plain * (1 + 1e-9);
        EXPECT_EQ(engine.GridRows(source.width(), static_cast<std::uint32_t>(source.height()), columns, *engine.Font),
                  rows);
        engine.Sample = engine::Sampling::Area;
        engine.TwoColours = true;
        engine.BackColor = 0x000000FF;  // red: a pixel no part paints shows it
        EXPECT_EQ(engine.ConvertToImage(), 0u);
    }
    const QImage& Picture() const { return engine.Picture->Image(); }
    // The black pixels of cell k, row-major.
    std::vector<bool> Black(std::size_t k) const {
        const QSize cell = engine.Art.Cell;
        const int x0 = static_cast<int>(k % engine.Columns) * cell.width(), y0 = static_cast<int>(k / engine.Columns) * cell.height();
        std::vector<bool> black;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x) black.push_back((Picture().pixel(x0 + x, y0 + y) & 0xFFFFFF) == kInk);
        return black;
    }
};

std::vector<std::uint32_t> EveryPattern(int parts) {
    std::vector<std::uint32_t> all;
    for (std::uint32_t p = 0; p < (1u << parts); ++p) all.push_back(p);
    return all;
}

std::u32string SetOf(int parts, char32_t (*symbol)(std::uint32_t)) {
    std::u32string set;
    for (std::uint32_t p = 0; p < (1u << parts); ++p) set += symbol(p);
    return set;
}

}  // namespace

// Every split of the sextants, quadrants and braille patterns in one picture
// at odd cell sizes: every pixel is black or white (none left in the back
// colour, none blended), the parts of one symbol (its one-part cells) are
// disjoint and each cell is exactly the union of its parts; the blocks'
// parts tile the whole cell, in rows of heights within a pixel of each
// other, so neighbouring cells meet without a seam; braille dots are
// disjoint and none is lost.
TEST(Mosaic, EveryPartOfEverySplitTilesTheCellExactly) {
    struct Case {
        const char* name;
        std::u32string set;
        int parts, across, down;
        bool dots;
    };
    const Case cases[] = {
        {"sextants", SetOf(6, engine::SextantOf), 6, 2, 3, false},
        {"quadrants", SetOf(4, engine::QuadrantOf), 4, 2, 2, false},
        {"braille", SetOf(8, [](std::uint32_t d) { return engine::BrailleOf(d); }), 8, 2, 4, true},
    };
    // Braille dots by part (bit y x 2 + x) are Unicode's dots 1, 4, 2, 5, 3, 6, 7, 8.
    for (const Case& c : cases)
        for (const QSize cell : {QSize(7, 13), QSize(9, 19)}) {
            SCOPED_TRACE(testing::Message() << c.name << " in " << cell.width() << " x " << cell.height());
            const std::vector<std::uint32_t> patterns = EveryPattern(c.parts);
            const MosaicPicture m(c.set, patterns, 4, cell);
            ASSERT_EQ(m.Picture().size(), QSize(4 * cell.width(), static_cast<int>(patterns.size() / 4) * cell.height()));
            for (int y = 0; y < m.Picture().height(); ++y)
                for (int x = 0; x < m.Picture().width(); ++x) {
                    const QRgb p = m.Picture().pixel(x, y) & 0xFFFFFF;
                    ASSERT_TRUE(p == kInk || p == kPaper) << "pixel " << x << ", " << y;
                }
            // Each cell's symbol is its pattern, or the pattern's complement
            // in the swapped colours: the same picture.
            const std::uint32_t all = (1u << c.parts) - 1;
            const engine::MosaicSet mosaic(c.set);
            ASSERT_EQ(mosaic.Grid(), (engine::ShapeGrid{c.across, c.down}));
            const auto maskOf = [&](char32_t code) {
                for (int i = 0; i < mosaic.Count(); ++i)
                    if (mosaic.Code(i) == code) return mosaic.Mask(i);
                return ~0u;
            };
            for (std::size_t k = 0; k < patterns.size(); ++k) {
                const std::uint32_t mask = maskOf(m.engine.Art.Characters[k]);
                EXPECT_TRUE(mask == patterns[k] || mask == (~patterns[k] & all)) << "cell " << k;
            }
            // The one-part cells: disjoint, none empty.
            const std::size_t n = static_cast<std::size_t>(cell.width() * cell.height());
            std::vector<std::vector<bool>> part(static_cast<std::size_t>(c.parts));
            std::vector<int> owners(n, 0);
            for (int b = 0; b < c.parts; ++b) {
                part[static_cast<std::size_t>(b)] = m.Black(std::size_t{1} << b);
                int count = 0;
                for (std::size_t i = 0; i < n; ++i) count += part[static_cast<std::size_t>(b)][i], owners[i] += part[static_cast<std::size_t>(b)][i];
                EXPECT_GT(count, 0) << "part " << b;
                if (!c.dots) {
                    // A whole rectangle of the cell, a column half and a row of the grid.
                    const int w = count / std::max(1, static_cast<int>(std::lround(static_cast<double>(cell.height()) / c.down)));
                    EXPECT_NEAR(static_cast<double>(count) / (cell.width() * cell.height()), 1.0 / c.parts,
                                1.5 / std::min(cell.width(), cell.height()))
                        << "part " << b << " of width about " << w;
                }
            }
            for (std::size_t i = 0; i < n; ++i) {
                if (c.dots) EXPECT_LE(owners[i], 1) << "pixel " << i << " in two dots";
                else EXPECT_EQ(owners[i], 1) << "pixel " << i << " in " << owners[i] << " parts";
            }
            // Every cell is the union of its parts.
            for (std::size_t k = 0; k < patterns.size(); ++k) {
                const std::vector<bool> black = m.Black(k);
                for (std::size_t i = 0; i < n; ++i) {
                    bool inParts = false;
                    for (int b = 0; b < c.parts; ++b) inParts = inParts || ((patterns[k] >> b & 1) && part[static_cast<std::size_t>(b)][i]);
                    ASSERT_EQ(black[i], inParts) << "cell " << k << " pixel " << i;
                }
            }
        }
}

// A cell of two colours in the pattern of one sextant: that sextant (or its
// complement with the colours swapped) and exactly both colours; the text
// holds the symbol's code point as a pair of 16-bit halves.
TEST(Mosaic, ACellOfTwoColoursGetsItsSplitAndBothExactColours) {
    const std::u32string set = SetOf(6, engine::SextantOf);
    const engine::MosaicSet mosaic(set);
    ASSERT_TRUE(mosaic.Valid());
    EXPECT_EQ(mosaic.Grid(), (engine::ShapeGrid{2, 3}));
    const std::uint32_t pattern = 0b100110;  // upper right, middle left, lower right
    const QRgb ink = qRgb(200, 30, 90), back = qRgb(20, 160, 240);
    float colours[18];
    for (int s = 0; s < 6; ++s) {
        const QRgb c = (pattern >> s & 1) ? ink : back;
        colours[s * 3] = engine::DecodeSrgb(static_cast<std::uint8_t>(qRed(c)));
        colours[s * 3 + 1] = engine::DecodeSrgb(static_cast<std::uint8_t>(qGreen(c)));
        colours[s * 3 + 2] = engine::DecodeSrgb(static_cast<std::uint8_t>(qBlue(c)));
    }
    const engine::TwoColourSplit split = mosaic.BestSplit(colours);
    const std::uint32_t chosen = engine::MosaicShapeOf(mosaic.Code(split.Symbol)).Ink;
    ASSERT_TRUE(chosen == pattern || chosen == (~pattern & 63u)) << chosen;
    const bool swapped = chosen != pattern;
    const auto encoded = [](const float* c) { return qRgb(engine::EncodeSrgb(c[0]), engine::EncodeSrgb(c[1]), engine::EncodeSrgb(c[2])); };
    EXPECT_EQ(encoded(split.Ink), swapped ? back : ink);
    EXPECT_EQ(encoded(split.Back), swapped ? ink : back);

    // The same cell through the engine: its cells' colours and its text.
    testing_support::ScriptedDialogs dialogs;
    engine::CQOR_ASCIIToText e(dialogs);
    e.Measure = [](const platform::Font&, QStringView) { return QSize(6, 8); };
    QImage source(4, 3, QImage::Format_RGB32);  // two cells, the second its complement
    for (int s = 0; s < 6; ++s) {
        source.setPixel(s % 2, s / 2, (pattern >> s & 1) ? ink : back);
        source.setPixel(2 + s % 2, s / 2, (pattern >> s & 1) ? back : ink);
    }
    platform::Bitmap b(source);
    ASSERT_EQ(e.CopyBitmapToBGRA(b, e.SourcePixels), 0u);
    e.CharSet = engine::Utf16(set);
    e.LoadCharSet();
    e.CharsPerRow = 2;
    e.HeightRatio = 1.0 / (3 * e.ComputeRowScale(4, 3, 2, e.Font->Size, *e.Font)) * (1 + 1e-9);
    e.Sample = engine::Sampling::Area;
    e.TwoColours = true;
    ASSERT_EQ(e.DescribeImage(), 0u);
    ASSERT_EQ(e.Art.Rows, 1u);
    const engine::TextArt& art = e.Art;
    EXPECT_TRUE(art.MosaicShapes);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::uint32_t inked = engine::MosaicShapeOf(art.Characters[k]).Ink;
        const std::uint32_t want = k == 0 ? pattern : (~pattern & 63u);
        ASSERT_TRUE(inked == want || inked == (~want & 63u)) << k;
        // The colour of the sub-cells under the chosen symbol's ink.
        const bool same = (inked == pattern) == (k == 0);
        EXPECT_EQ(platform::ToRgb32(art.FontColors[k]) & 0xFFFFFF, (same ? ink : back) & 0xFFFFFF) << k;
        EXPECT_EQ(platform::ToRgb32(art.BrushColors[k]) & 0xFFFFFF, (same ? back : ink) & 0xFFFFFF) << k;
    }
    EXPECT_EQ(e.TextString(), engine::Utf16(art.Characters) + QStringLiteral("\r\n"));
    EXPECT_EQ(e.TextString().size(), 2 * 2 + 2) << "two sextants, each a pair";
}

// Without two colours the mosaic sets are chosen from by shape; sextants
// under the ramp step through whole symbols; both are drawn as shapes; a
// set of block elements that
// the ramp reads as before keeps the plain conversion's text.
TEST(Mosaic, ShapeChoiceAndRampKeepWholeSymbols) {
    const QImage photo = fixtures::Photo(96, 64);
    testing_support::ScriptedDialogs dialogs;
    engine::CQOR_ASCIIToText e(dialogs);
    const auto run = [&](const QString& set, engine::CharacterChoice choice) {
        e.Reset();
        platform::Bitmap b(photo);
        EXPECT_EQ(e.CopyBitmapToBGRA(b, e.SourcePixels), 0u);
        e.CharSet = set;
        e.LoadCharSet();
        e.CharsPerRow = 24;
        e.Choice = choice;
        EXPECT_EQ(e.ConvertToText(), 0u);
        return e.TextString();
    };
    const QString sextants = engine::Utf16(SetOf(6, engine::SextantOf));
    for (const auto choice : {engine::CharacterChoice::Brightness, engine::CharacterChoice::Shape}) {
        const std::u32string text = run(sextants, choice).toStdU32String();
        ASSERT_EQ(text.size(), static_cast<std::size_t>(e.Rows) * (e.Columns + 2));
        for (const char32_t c : text)
            EXPECT_TRUE(c == U'\r' || c == U'\n' || engine::MosaicShapeOf(c).Mosaic()) << static_cast<int>(c);
        ASSERT_EQ(e.DescribeText(false), 0u);
        EXPECT_EQ(e.Art.Text(), QString::fromStdU32String(text));
        EXPECT_TRUE(e.Art.MosaicShapes) << "drawn as shapes, not as the font's boxes";
    }
    // Block elements of 16 bits each under the ramp: the plain conversion,
    // each cell's grey on the ramp of the set's units, drawn in the font.
    const QString halves = QStringLiteral("\u2588\u2580\u2584 ");
    const QString text = run(halves, engine::CharacterChoice::Brightness);
    std::vector<char16_t> plain(static_cast<std::size_t>(e.Rows) * (e.Columns + 2) + 1);
    engine::MapGreyToText(e.GreyPixels.Data, e.Columns, e.Rows, e.CharTable.data(), 4, plain.data());
    EXPECT_EQ(text, QString::fromUtf16(plain.data()));
    ASSERT_EQ(e.DescribeText(false), 0u);
    EXPECT_FALSE(e.Art.MosaicShapes);
}
