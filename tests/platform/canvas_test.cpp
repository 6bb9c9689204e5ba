// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <random>

#include "platform/Canvas.h"
#include "tests/support/ImageCompare.h"

using testing_support::MaxComponentDifference;

using platform::Bitmap;
using platform::Canvas;
using platform::GlyphCache;
using platform::TextDrawing;

namespace {

// Draws text through the glyph cache and through the painter, and checks the results against each
// other and against the expected box and ink positions. Each test builds a picture, a GlyphCache
// and a Canvas joining the two, then calls TextOut one UTF-16 unit at a time. Font and brush are
// set on the picture, often after the Canvas exists, so TextOut has to use the values current at
// the call. These constants are 0x00BBGGRR, while pixels read back are 0xRRGGBB.
constexpr platform::Color kRed = 0x000000FF, kBlue = 0x00FF0000, kGreen = 0x0000FF00;

// The brush must be set before the size, because growing fills the new area with the current
// brush. That brush stays in the returned picture until a test replaces it.
Bitmap Blank(int w, int h, platform::Color fill) {
    Bitmap b;
    b.SetBrushColor(fill);
    b.SetSize(w, h);
    return b;
}

platform::Font MakeFont(const char* name, int size, bool bold = false, bool italic = false, bool underline = false,
                        bool strikeOut = false) {
    platform::Font f;
    f.Name = QString::fromLatin1(name);
    f.Size = size;
    f.Bold = bold;
    f.Italic = italic;
    f.Underline = underline;
    f.StrikeOut = strikeOut;
    return f;
}

QRgb At(const Bitmap& b, int x, int y) { return b.Image().pixel(x, y) & 0xFFFFFF; }

}  // namespace

// Cells closer than their boxes, so boxes and overhanging ink overlap their
// neighbours, and cells beyond every edge of the picture, in fonts with every
// style, with new colours for every cell.
TEST(Canvas, GlyphCacheDrawsWhatThePainterDraws) {
    const platform::Font fonts[] = {
        MakeFont("Courier New", 6, true),
        MakeFont("Courier New", 11, false, false, true, true),
        MakeFont("Times New Roman", 20, false, true, true),
        MakeFont("Arial", 60, true, true, false, true),
    };
    // The two surrogate halves are separate entries here, and each is drawn alone because TextOut
    // takes a single unit.
    const QString characters = QStringLiteral("#WKDGLftji+;:,. @gjy_|%") + QChar(0) + QChar(0xD83D) +
                               QChar(0xDE00) + QChar(0x263A) + QChar(0x00E9);
    for (const platform::Font& font : fonts) {
        const QFontMetrics m(font.ToQFont());
        // Three quarters of the widest advance makes neighbouring boxes overlap; an advance of 12
        // gives a pitch of 9. The lower bound of 1 keeps the loops below from stepping by zero and
        // never ending.
        const int pitchX = std::max(1, m.horizontalAdvance(QStringLiteral("W")) * 3 / 4);
        const int pitchY = std::max(1, (m.ascent() + m.descent()) * 3 / 4);
        Bitmap pictures[2] = {Blank(pitchX * 9, pitchY * 4, 0x00808080), Blank(pitchX * 9, pitchY * 4, 0x00808080)};
        const TextDrawing drawings[2] = {TextDrawing::GlyphCache, TextDrawing::Painter};
        for (int k = 0; k < 2; ++k) {
            GlyphCache cache;
            Canvas canvas(pictures[k], cache, drawings[k]);
            pictures[k].CanvasFont() = font;
            // The fixed seed restarts for each picture, so both drawings get the same colour
            // sequence cell by cell.
            std::mt19937 colours(7);
            int i = 0;
            // Starting half a pitch outside makes cells cross the edges. With a pitch of 9 the
            // rows begin at -4, 5, 14, 23 and 32 in a picture 36 high, so the first and last are
            // cut.
            for (int y = -pitchY / 2; y < pitchY * 4; y += pitchY)
                for (int x = -pitchX / 2; x < pitchX * 9; x += pitchX, ++i) {
                    pictures[k].SetBrushColor(colours() & 0xFFFFFF);
                    pictures[k].CanvasFont().FontColor = colours() & 0xFFFFFF;
                    canvas.TextOut(x, y, characters[i % characters.size()].unicode());
                }
        }
        // One step per colour component is tolerated, which leaves room for the two paths to round
        // their blending differently.
        EXPECT_LE(MaxComponentDifference(pictures[0].Image(), pictures[1].Image()), 1)
            << font.Name.toStdString() << " " << font.Size;
    }
}

// Large glyphs prepared together are drawn on several threads: they are the
// very glyphs drawn one at a time, repeated and already drawn characters too.
TEST(Canvas, PreparedGlyphsAreTheGlyphsDrawnOneAtATime) {
    // The repeated "%#W" puts duplicates into a single Prepare call. The string has 51 units,
    // which at eight per row fill seven rows, the height given to the pictures.
    const QString characters = QStringLiteral("#WKDGLftji+;:,. @gjy_|%#W") + QChar(0) + QChar(0xD83D) +
                               QChar(0xDE00) + QChar(0x263A) + QChar(0x00E9) + QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    for (const platform::Font& font : {MakeFont("Courier New", 100, true), MakeFont("Arial", 90, true, true, true)}) {
        SCOPED_TRACE(font.Name.toStdString());
        const QFontMetrics m(font.ToQFont());
        const int pitch = m.horizontalAdvance(QStringLiteral("W"));
        Bitmap pictures[2] = {Blank(pitch * 8, (m.ascent() + m.descent()) * 7, 0x00808080),
                              Blank(pitch * 8, (m.ascent() + m.descent()) * 7, 0x00808080)};
        GlyphCache caches[2];
        // Puts one glyph in the cache beforehand, so Prepare meets a character that is already
        // there. The second cache gets no preparation and fills as characters are requested.
        caches[0].Ink(font, u'W');
        caches[0].Prepare(font, characters);
        for (int k = 0; k < 2; ++k) {
            Canvas canvas(pictures[k], caches[k]);
            pictures[k].CanvasFont() = font;
            for (int i = 0; i < characters.size(); ++i)
                canvas.TextOut(i % 8 * pitch, i / 8 * (m.ascent() + m.descent()), characters[i].unicode());
        }
        EXPECT_EQ(MaxComponentDifference(pictures[0].Image(), pictures[1].Image()), 0);
        // Comparing the ink itself also catches differences that blending or clipping at the
        // picture's edge could hide.
        for (const QChar c : characters) EXPECT_EQ(caches[0].Ink(font, c.unicode()), caches[1].Ink(font, c.unicode()));
    }
}

// Qt fills large glyphs as outlines, and their pixels depend on where in the
// picture the outline lies. The cache draws each glyph a quarter of a line in
// from the corner of a picture of its own, so a glyph's pixels are those it
// always had: here the same glyph is drawn alone at that place, with room to
// spare on the other sides, and every pixel of it must be the cache's.
TEST(Canvas, LargeGlyphsAreThePixelsOfTheGlyphDrawnAlone) {
    int differing = 0;
    for (const char* name : {"Courier New", "Arial"})
        for (int size = 56; size <= 150; size += 7) {
            const platform::Font font = MakeFont(name, size);
            const QFont qfont = font.ToQFont();
            const QFontMetrics m(qfont);
            const int lineHeight = m.ascent() + m.descent(), margin = 2 + lineHeight / 4;
            GlyphCache cache;
            for (char16_t c = u'!'; c <= u'~'; ++c) {
                const QString text(QChar{c});
                const QRect box(0, 0, std::max(1, m.horizontalAdvance(text)), lineHeight);
                const QRect area = box.united(m.boundingRect(text).translated(0, m.ascent()))
                                       .adjusted(-margin, -margin, lineHeight, lineHeight);
                QImage alone(area.size(), QImage::Format_RGB32);
                alone.fill(Qt::black);
                {
                    QPainter p(&alone);
                    p.setFont(qfont);
                    p.setPen(Qt::white);
                    p.drawText(QPoint(-area.left(), m.ascent() - area.top()), text);
                }
                // The cache's glyph in white on black, its box where the glyph
                // drawn alone has it.
                Bitmap cached = Blank(area.width(), area.height(), 0);
                Canvas canvas(cached, cache);
                cached.CanvasFont() = font;
                cached.CanvasFont().FontColor = 0xFFFFFF;
                canvas.TextOut(-area.left(), -area.top(), c);
                if (MaxComponentDifference(cached.Image(), alone) != 0) {
                    ++differing;
                    ADD_FAILURE() << name << " " << size << " \"" << char(c) << "\" differs by "
                                  << MaxComponentDifference(cached.Image(), alone);
                }
            }
        }
    EXPECT_EQ(differing, 0);
}

TEST(Canvas, TextOutPaintsTheBoxThenTheCharacterAtItsTopLeftCorner) {
    const platform::Font font = MakeFont("Courier New", 20, true);
    const QFontMetrics m(font.ToQFont());
    const int advance = m.horizontalAdvance(QStringLiteral("_")), lineHeight = m.ascent() + m.descent();
    for (TextDrawing drawing : {TextDrawing::GlyphCache, TextDrawing::Painter}) {
        // The spare 10 pixels leave a green margin on all four sides of a box placed at (3, 4), so
        // paint spilling over any edge shows.
        Bitmap b = Blank(advance + 10, lineHeight + 10, kGreen);
        GlyphCache cache;
        Canvas canvas(b, cache, drawing);
        b.CanvasFont() = font;
        b.CanvasFont().FontColor = kBlue;
        b.SetBrushColor(kRed);
        canvas.TextOut(3, 4, u'_');
        // The box in the brush colour, nothing around it touched.
        EXPECT_EQ(At(b, 3, 4), 0xFF0000u);
        // The box spans columns 3 to 3 + advance - 1; the column after it must still be green.
        EXPECT_EQ(At(b, 3 + advance - 1, 4), 0xFF0000u);
        EXPECT_EQ(At(b, 2, 4), 0x00FF00u);
        EXPECT_EQ(At(b, 3 + advance, 4), 0x00FF00u);
        EXPECT_EQ(At(b, 3, 3), 0x00FF00u);
        EXPECT_EQ(At(b, 3, 4 + lineHeight), 0x00FF00u);
        // The underscore in the font colour, under the baseline.
        int inkRow = -1;
        // Keeps the lowest row of pure font colour in the middle column. If none is found, inkRow
        // stays -1 and the check below fails.
        for (int y = 4; y < 4 + lineHeight; ++y)
            if (At(b, 3 + advance / 2, y) == 0x0000FFu) inkRow = y;
        EXPECT_GE(inkRow, 4 + m.ascent()) << "the baseline is ascent pixels below the corner";
    }
}

TEST(Canvas, UnderlineAndStrikeOutAreDrawn) {
    // The plain case is the control: without either line, no blue may appear.
    const struct { bool underline, strikeOut; } cases[] = {{false, false}, {true, false}, {false, true}};
    for (auto c : cases) {
        Bitmap b = Blank(40, 40, kGreen);
        GlyphCache cache;
        Canvas canvas(b, cache);
        b.CanvasFont() = MakeFont("Courier New", 20, false, false, c.underline, c.strikeOut);
        b.CanvasFont().FontColor = kBlue;
        b.SetBrushColor(kRed);
        // A space has no ink of its own, so any blue pixel must come from the underline or the
        // strike-out.
        canvas.TextOut(0, 0, u' ');
        int inked = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) inked += At(b, x, y) == 0x0000FFu;
        EXPECT_EQ(inked > 0, c.underline || c.strikeOut) << c.underline << c.strikeOut;
    }
}

// NUL (the character of every cell when the character set is empty) has no
// glyph and an empty box; half of a surrogate pair is drawn as U+FFFD.
TEST(Canvas, ControlCharactersDrawNothingAndSurrogateHalvesDrawTheReplacement) {
    for (TextDrawing drawing : {TextDrawing::GlyphCache, TextDrawing::Painter}) {
        Bitmap pictures[3] = {Blank(40, 30, kGreen), Blank(40, 30, kGreen), Blank(40, 30, kGreen)};
        // U+FFFD drawn directly is the reference for the lone surrogate half.
        const char16_t characters[3] = {u'\0', 0xD83D, 0xFFFD};
        for (int k = 0; k < 3; ++k) {
            GlyphCache cache;
            Canvas canvas(pictures[k], cache, drawing);
            pictures[k].CanvasFont() = MakeFont("Courier New", 12);
            // Red on a green picture makes even an empty glyph's box visible, so the NUL check
            // also proves that no box was painted.
            pictures[k].SetBrushColor(kRed);
            canvas.TextOut(2, 2, characters[k]);
        }
        EXPECT_EQ(pictures[0].Image(), Blank(40, 30, kGreen).Image());
        EXPECT_EQ(pictures[1].Image(), pictures[2].Image());
        // Rules out the two pictures matching merely because neither was drawn on.
        EXPECT_NE(pictures[1].Image(), Blank(40, 30, kGreen).Image());
    }
}
