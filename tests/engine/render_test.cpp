// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "engine/ASCIIToText.h"
#include "platform/Error.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/PictureFixtures.h"

using testing_support::MaxComponentDifference;

using engine::CQOR_ASCIIToText;
using engine::PackColor;
using platform::Color;

namespace {

struct Engine {
    testing_support::ScriptedDialogs dialogs;
    CQOR_ASCIIToText engine{dialogs};

    // With a cell, "W" measures that many pixels whatever the font.
    explicit Engine(QSize cell = QSize()) {
        if (!cell.isEmpty()) engine.Measure = [cell](const platform::Font&, QStringView) { return cell; };
    }
    Engine(int w, int h) : Engine(QSize(w, h)) {}

    void Capture(const QImage& image, unsigned perRow) {
        platform::Bitmap b(image);
        ASSERT_EQ(engine.CopyBitmapToBGRA(b, engine.SourcePixels), 0u);
        engine.CharsPerRow = perRow;
    }
    Color CellColor(std::uint32_t r, std::uint32_t c) const {
        const engine::BGRA_PIXEL p = engine.ScaledPixels.Data[r * engine.Columns + c];
        return PackColor(p.Red, p.Green, p.Blue, 0);
    }
    QRgb At(int x, int y) const { return engine.Picture->Image().pixel(x, y) & 0xFFFFFF; }
};

// The pixel of a picture that shows a colour: 0x00BBGGRR as 0xRRGGBB.
QRgb Shown(Color c) { return platform::ToRgb32(c) & 0xFFFFFF; }

// A random colour as the engine draws one: blue, green, red.
Color RandomColorFrom(engine::QOR_RANDOM_CLASS& random) {
    const auto blue = static_cast<std::uint8_t>(random.Next(256));
    const auto green = static_cast<std::uint8_t>(random.Next(256));
    const auto red = static_cast<std::uint8_t>(random.Next(256));
    return PackColor(red, green, blue, 0);
}

}  // namespace

// Every font and back colour mode, including values outside the tables, through
// the glyph cache and through one QPainter::drawText per cell: the same random
// colours and the same pixels. Fixed 4 x 6 cells are smaller than the
// characters' boxes, so boxes overlap and are clipped at the picture's edges;
// proportional Times leaves gaps.
TEST(Rendering, GlyphCacheMatchesThePerCellReferenceInEveryMode) {
    struct Setup {
        const char* font;
        int size;
        bool italic, underline;
        QSize fixedCell;  // empty: the font's own "W"
    };
    const Setup setups[] = {
        {"Courier New", 6, false, false, {}},
        {"Courier New", 16, true, true, {}},  // italic ink reaches into the neighbours
        {"Times New Roman", 14, true, true, {}},
        {"Courier New", 10, false, false, {4, 6}},
    };
    for (const Setup& s : setups)
        for (std::uint32_t fontMode : {0u, 1u, 2u, 7u})
            for (std::uint32_t backMode : {0u, 1u, 2u, 3u, 9u}) {
                QImage results[2];
                Color fontColors[2], backColors[2];
                const platform::TextDrawing drawings[2] = {platform::TextDrawing::GlyphCache,
                                                           platform::TextDrawing::Painter};
                for (int k = 0; k < 2; ++k) {
                    Engine e(s.fixedCell);
                    e.Capture(fixtures::Noise(60, 40), 30);
                    e.engine.Font->Name = QString::fromLatin1(s.font);
                    e.engine.Font->Size = s.size;
                    e.engine.Font->Italic = s.italic;
                    e.engine.Font->Underline = s.underline;
                    e.engine.Font->FontColor = 0x00102030;
                    e.engine.BackColor = 0x00E0D0C0;
                    e.engine.FontColorMode = fontMode;
                    e.engine.BackColorMode = backMode;
                    e.engine.Random.Seed(99);
                    e.engine.Drawing = drawings[k];
                    ASSERT_EQ(e.engine.ConvertToImage(), 0u);
                    results[k] = e.engine.Picture->Image();
                    fontColors[k] = e.engine.Font->FontColor;
                    backColors[k] = e.engine.BackColor;
                }
                const std::string where = std::string(s.font) + " modes " + std::to_string(fontMode) + "," +
                                          std::to_string(backMode);
                ASSERT_EQ(results[0].size(), results[1].size()) << where;
                EXPECT_EQ(fontColors[0], fontColors[1]) << where;
                EXPECT_EQ(backColors[0], backColors[1]) << where;
                EXPECT_LE(MaxComponentDifference(results[0], results[1]), 1) << where;
            }
}

// Each cell of a one-character text, read at a pixel the character covers fully
// and at one it leaves empty, against the colours the mode tables give, with
// the random colours drawn blue, green, red from a generator seeded alike.
TEST(Rendering, ColoursFollowTheModeTables) {
    platform::Font font;
    font.Name = QStringLiteral("Courier New");
    font.Size = 20;
    font.Bold = true;
    // Where "#" has full ink and no ink in its box.
    QPoint ink(-1, -1), empty(-1, -1);
    {
        const QSize cell = platform::MeasureText(font, u"W");
        platform::Bitmap probe;
        probe.SetBrushColor(0);
        probe.SetSize(cell.width(), cell.height());
        platform::GlyphCache cache;
        platform::Canvas canvas(probe, cache);
        probe.CanvasFont() = font;
        probe.CanvasFont().FontColor = 0x00FFFFFF;
        canvas.TextOut(0, 0, u'#');
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x) {
                const QRgb p = probe.Image().pixel(x, y) & 0xFFFFFF;
                if (p == 0xFFFFFF && ink.x() < 0) ink = QPoint(x, y);
                if (p == 0 && empty.x() < 0) empty = QPoint(x, y);
            }
        ASSERT_GE(ink.x(), 0);
        ASSERT_GE(empty.x(), 0);
    }

    for (std::uint32_t fontMode : {0u, 1u, 2u, 5u})
        for (std::uint32_t backMode : {0u, 1u, 2u, 3u, 4u}) {
            Engine e;
            e.Capture(fixtures::Noise(40, 30), 8);
            e.engine.CharSet = QStringLiteral("#");
            e.engine.LoadCharSet();
            *e.engine.Font = font;
            e.engine.Font->FontColor = 0x00123456;
            e.engine.BackColor = 0x00ABCDEF;
            e.engine.FontColorMode = fontMode;
            e.engine.BackColorMode = backMode;
            e.engine.Random.Seed(2024);
            ASSERT_EQ(e.engine.ConvertToImage(), 0u);

            engine::QOR_RANDOM_CLASS expected;
            expected.Seed(2024);
            Color fontColor = 0x00123456, backColor = 0x00ABCDEF;
            if (fontMode != 0 && fontMode != 1) fontColor = RandomColorFrom(expected);
            if (backMode == 2) backColor = RandomColorFrom(expected);
            const QSize cell = platform::MeasureText(font, u"W");
            const std::string where = "modes " + std::to_string(fontMode) + "," + std::to_string(backMode);
            for (std::uint32_t r = 0; r < e.engine.Rows; ++r)
                for (std::uint32_t c = 0; c < e.engine.Columns; ++c) {
                    Color brush = backColor;
                    if (backMode == 3) brush = RandomColorFrom(expected);
                    else if (backMode != 0 && backMode != 2) brush = e.CellColor(r, c);
                    const Color character = fontMode == 1 ? e.CellColor(r, c) : fontColor;
                    const int x = static_cast<int>(c) * cell.width(), y = static_cast<int>(r) * cell.height();
                    ASSERT_EQ(e.At(x + ink.x(), y + ink.y()), Shown(character)) << where << " cell " << r << "," << c;
                    ASSERT_EQ(e.At(x + empty.x(), y + empty.y()), Shown(brush)) << where << " cell " << r << "," << c;
                }
            // The random colours of modes 2 stay in Font and BackColor, and no
            // draw was made beyond those above.
            EXPECT_EQ(e.engine.Font->FontColor, fontColor) << where;
            EXPECT_EQ(e.engine.BackColor, backColor) << where;
            EXPECT_EQ(e.engine.Random.Next(0xFFFFFFFFu), expected.Next(0xFFFFFFFFu)) << where;
        }
}

TEST(Rendering, SourceColoursForCharacterAndBackgroundGiveSolidCells) {
    Engine e;
    e.Capture(fixtures::Noise(50, 40), 25);
    e.engine.FontColorMode = 1;
    e.engine.BackColorMode = 1;
    ASSERT_EQ(e.engine.ConvertToImage(), 0u);
    const QSize cell = platform::MeasureText(*e.engine.Font, u"W");
    ASSERT_EQ(e.engine.Picture->Width(), static_cast<int>(e.engine.Columns) * cell.width());
    for (int y = 0; y < e.engine.Picture->Height(); ++y)
        for (int x = 0; x < e.engine.Picture->Width(); ++x) {
            const auto r = static_cast<std::uint32_t>(y / cell.height());
            const auto c = static_cast<std::uint32_t>(x / cell.width());
            ASSERT_EQ(e.At(x, y), Shown(e.CellColor(r, c))) << x << "," << y;
        }
}

TEST(Rendering, PictureIsColumnsByRowsCellsOfW) {
    Engine e(7, 14);
    e.Capture(fixtures::Noise(640, 480), 200);
    e.engine.BackColor = 0x00FFFFFF;
    e.engine.BackColorMode = 1;
    ASSERT_EQ(e.engine.ConvertToImage(), 0u);
    EXPECT_EQ(e.engine.Columns, 200u);
    EXPECT_EQ(e.engine.Rows, 75u);
    EXPECT_EQ(e.engine.Picture->Width(), 1400);
    EXPECT_EQ(e.engine.Picture->Height(), 1050);
    EXPECT_EQ(e.engine.Picture->Format(), platform::PixelFormat::Bits32);
    // Each box starts at its cell's corner: the top-left pixel of the last
    // cell is in its source colour.
    EXPECT_EQ(e.At(199 * 7, 74 * 14), Shown(e.CellColor(74, 199)));
}

// A character narrower than "W" leaves the rest of its cell in the first fill,
// BackColor, whatever colour its own box has.
TEST(Rendering, ProportionalFontLeavesTheRestOfTheCellInBackColor) {
    Engine e;
    e.Capture(fixtures::Noise(40, 30), 10);
    e.engine.Font->Name = QStringLiteral("Arial");
    e.engine.Font->Size = 16;
    e.engine.CharSet = QStringLiteral("i");
    e.engine.LoadCharSet();
    e.engine.BackColor = 0x00FFFFFF;
    e.engine.BackColorMode = 1;
    ASSERT_EQ(e.engine.ConvertToImage(), 0u);
    const QFontMetrics m(e.engine.Font->ToQFont());
    const int cellWidth = m.horizontalAdvance(QStringLiteral("W")), iWidth = m.horizontalAdvance(QStringLiteral("i"));
    const int cellHeight = m.ascent() + m.descent();
    ASSERT_LT(iWidth, cellWidth);
    for (std::uint32_t r = 0; r < e.engine.Rows; ++r)
        for (std::uint32_t c = 0; c < e.engine.Columns; ++c) {
            const int x = static_cast<int>(c) * cellWidth, y = static_cast<int>(r) * cellHeight;
            EXPECT_EQ(e.At(x, y), Shown(e.CellColor(r, c)));
            for (int dx = iWidth; dx < cellWidth; ++dx)
                for (int dy = 0; dy < cellHeight; ++dy) ASSERT_EQ(e.At(x + dx, y + dy), 0xFFFFFFu) << r << "," << c;
        }
}

TEST(Rendering, ErrorNumbers) {
    // No capture: the text conversion's error comes back and nothing is drawn.
    {
        Engine e;
        e.engine.Picture->SetSize(3, 3);
        EXPECT_EQ(e.engine.ConvertToImage(), 1u);
        EXPECT_EQ(e.engine.Picture->Width(), 3);
    }
    // No text: 1, for each renderer.
    for (int renderer = 0; renderer < 3; ++renderer) {
        Engine e;
        platform::Bitmap& p = *e.engine.Picture;
        const std::uint32_t result = renderer == 0   ? e.engine.RenderFixedFontColor(p)
                                     : renderer == 1 ? e.engine.RenderSourceFontColor(p)
                                                     : e.engine.RenderRandomFontColor(p);
        EXPECT_EQ(result, 1u) << renderer;
    }
    // A text left from another grid is no text for this one.
    {
        Engine e;
        e.Capture(fixtures::Noise(20, 20), 10);
        ASSERT_EQ(e.engine.ConvertToText(), 0u);
        e.engine.Columns += 1;
        EXPECT_EQ(e.engine.RenderFixedFontColor(*e.engine.Picture), 1u);
    }
    // A cell of no width or height: 2.
    for (QSize w : {QSize(0, 14), QSize(7, 0), QSize(-3, 14)}) {
        Engine e;
        e.Capture(fixtures::Noise(20, 20), 10);
        ASSERT_EQ(e.engine.ConvertToText(), 0u);
        e.engine.Measure = [w](const platform::Font&, QStringView) { return w; };
        EXPECT_EQ(e.engine.RenderFixedFontColor(*e.engine.Picture), 2u) << w.width() << "x" << w.height();
    }
    // Source colours without resampled pixels: 3; a random brush needs none.
    const struct { bool sourceFont; std::uint32_t backMode, result; } cases[] = {
        {false, 1, 3}, {false, 17, 3}, {true, 0, 3}, {false, 3, 0}, {false, 0, 0},
    };
    for (auto c : cases) {
        Engine e(4, 4);
        e.Capture(fixtures::Noise(20, 20), 10);
        ASSERT_EQ(e.engine.ConvertToText(), 0u);
        e.engine.ScaledPixels.Release();
        e.engine.BackColorMode = c.backMode;
        platform::Bitmap& p = *e.engine.Picture;
        EXPECT_EQ(c.sourceFont ? e.engine.RenderSourceFontColor(p) : e.engine.RenderFixedFontColor(p), c.result)
            << c.sourceFont << " " << c.backMode;
    }
}

// Letters per row and font size at their largest, with the real font, on large
// pictures: each stage ends in an error number or platform::Error (which the
// Convert command and the batch run show as "too big"), never in a crash or
// in buffers beyond the engine's limits.
TEST(Rendering, LargestSettingsOnLargePicturesFailCleanly) {
    struct Case {
        QSize picture;
        std::uint32_t text;  // ConvertToText's result
    };
    const std::vector<Case> cases = {
        {QSize(6000, 1000), 0u},  // about 15000 x 1000 cells of text; the picture would be gigapixels
        {QSize(500, 6000), 1u},   // more cells than any engine buffer may hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width());
        Engine e;
        e.engine.Font->Size = 150;
        e.Capture(fixtures::Noise(c.picture.width(), c.picture.height()), 15000);
        EXPECT_EQ(e.engine.ConvertToText(), c.text);
        try {
            const std::uint32_t r = e.engine.ConvertToImage();
            EXPECT_NE(r, 0u);
        } catch (const platform::Error& error) {
            EXPECT_TRUE(error.Message().contains(QLatin1String("too large"))) << error.Message().toStdString();
        }
        EXPECT_LE(static_cast<std::int64_t>(e.engine.Picture->Width()) * e.engine.Picture->Height(),
                  platform::kMaxPixels);
    }
}

// A picture beyond what can be created leaves as platform::Error, also when
// its width alone does not fit in 32 bits, and the engine converts again after.
TEST(Rendering, TooLargeAPictureThrowsPlatformError) {
    for (QSize w : {QSize(1 << 16, 1 << 16), QSize(1 << 24, 1 << 20)}) {
        Engine e(7, 14);
        e.Capture(fixtures::Noise(64, 48), 200);
        e.engine.Measure = [w](const platform::Font&, QStringView) { return w; };
        try {
            e.engine.ConvertToImage();
            ADD_FAILURE() << "no error for cells of " << w.width() << "x" << w.height();
        } catch (const platform::Error& error) {
            EXPECT_FALSE(error.Message().isEmpty());
        }
        e.engine.Measure = platform::MeasureText;
        EXPECT_EQ(e.engine.ConvertToImage(), 0u);
        EXPECT_FALSE(e.engine.Picture->Empty());
    }
}
