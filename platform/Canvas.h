// SPDX-License-Identifier: GPL-2.0-or-later
// platform::Canvas: drawing characters into a 32-bit Bitmap, the way TextOut
// with a solid brush draws them.
//
// TextOut(x, y, character) paints the character's box (its advance width by the
// font's line height, ascent + descent) in the bitmap's brush colour, then the
// character in the colour of the bitmap's canvas font, its box's top-left
// corner at (x, y) and its baseline at y + ascent. Underline and strike-out are
// part of the character. Ink outside the box (italic overhang, antialiased
// edges) lands on whatever is already there, as it would on a real canvas.
// Everything outside the bitmap is clipped. Control characters (NUL) have an
// empty box and no ink; half of a surrogate pair is drawn as U+FFFD.
//
// Two ways of drawing give the same pixels:
//   TextDrawing::GlyphCache  each distinct character of a font is rendered once
//       into a GlyphCache (an 8-bit coverage mask); a cell is then composed
//       straight into the 32-bit rows: font colour over brush colour by
//       coverage. This is the product.
//   TextDrawing::Painter     QPainter::fillRect and drawText for every call: the
//       reference the glyph cache is tested and measured against. Its pixels
//       differ by at most 1 per channel (QPainter rounds its blend twice, the
//       glyph cache once, so a character in its box's colour stays invisible).
// Glyphs that are not plain coverage (colour glyphs of an emoji face) are drawn
// with QPainter on either path.
//
// A Canvas lives for one drawing pass: the bitmap must not be resized or
// changed in format while a Canvas on it exists. Brush colour and font are read
// from the bitmap at every TextOut, so callers change them between calls as on
// a canvas. A GlyphCache keeps its glyphs between passes; give each thread its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QStringView>

#include "platform/Bitmap.h"
#include "platform/Font.h"

class QPainter;

namespace platform {

enum class TextDrawing { GlyphCache, Painter };

class GlyphCache {
public:
    GlyphCache();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    struct FontGlyphs;
    // The glyphs of a font (its colour ignored), created on first use. The few
    // most recently used fonts are kept.
    FontGlyphs& For(const Font& font);

    // Draws the glyphs of these characters (UTF-16 code units) not drawn yet,
    // large ones on every core: quicker for a whole set than one at a time as
    // each is first used.
    void Prepare(const Font& font, QStringView characters);
    // The ink of a character in a font: the sum of its coverage (0..255 a
    // pixel) over its box, as TextOut draws it (a face that lacks the
    // character draws another face's glyph, or a box).
    std::uint64_t Ink(const Font& font, char16_t character);
    // Whether the font's own face has a glyph for the character (UTF-32).
    bool HasGlyph(const Font& font, char32_t character);
    // A character's box as TextOut draws it: Width (its advance) x Height (the
    // line height) coverage values, 0..255 a pixel, row-major; ink outside the
    // box is left out. Valid as long as the cache keeps the font.
    struct Coverage {
        int Width = 0, Height = 0;
        const std::uint8_t* Values = nullptr;
    };
    Coverage Box(const Font& font, char16_t character);

private:
    std::vector<std::unique_ptr<FontGlyphs>> fonts_;  // most recently used first
};

class Canvas {
public:
    Canvas(Bitmap& bitmap, GlyphCache& glyphs, TextDrawing drawing = TextDrawing::GlyphCache);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // One character in the bitmap's brush colour and canvas font.
    void TextOut(int x, int y, char16_t character);

    // A row of count cells drawn exactly as TextOut would draw them one after
    // the other from the left: cell i at (x + i x pitch, y), characters[i] in
    // fontColors[i] on brushes[i], in the canvas font's face. The bitmap's brush
    // and font colour are left at the last cell's. When every box is pitch wide
    // the row is composed in one pass, which is much faster.
    void TextOutRow(int x, int y, int pitch, const char16_t* characters, const Color* brushes,
                    const Color* fontColors, int count);

private:
    GlyphCache::FontGlyphs& CurrentFont();
    QPainter& Painter();
    void PaintCell(int x, int y, char16_t character, Color brush, Color fontColor, GlyphCache::FontGlyphs& font);

    Bitmap& bitmap_;
    GlyphCache& glyphs_;
    TextDrawing drawing_;
    GlyphCache::FontGlyphs* font_ = nullptr;  // of the last call
    Font fontKey_;                            // its font, colour ignored
    std::unique_ptr<QPainter> painter_;       // opened on first use
    const GlyphCache::FontGlyphs* painterFont_ = nullptr;
};

}  // namespace platform
