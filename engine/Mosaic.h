// SPDX-License-Identifier: GPL-2.0-or-later
// Mosaic symbols: the block elements that split a cell into halves or
// quadrants, the sextants (two by three) and the braille patterns (two by four
// dots). Their ink is an exact part of the cell, so the program draws them as
// shapes, in no font, and can give each part of a cell its own colour.
//
//   symbol --MosaicShapeOf--> its grid (Across x Down parts) and the parts inked
//   set of symbols --MosaicSet--> one grid for all of them, each symbol's parts on it
//     --Patterns--> the shape choice's patterns (ShapeChooser from patterns)
//     --BestSplit(sub-cell colours)--> the symbol whose ink part and rest,
//        each in the mean colour of its sub-cells, leave the least error
//
// Drawn, a cell of w x h pixels is cut into parts at PartEdge: columns at
// round(w k / Across), rows at round(h k / Down), so every pixel of a cell
// lies in exactly one part and neighbouring cells meet without a seam. A
// braille dot is a filled circle in the middle of its part.
//
// Free of widgets and of Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ShapeChoice.h"

namespace engine {

struct MosaicShape {
    std::uint8_t Across = 0, Down = 0;  // 0 x 0: not a mosaic symbol
    bool Dots = false;                  // braille: the parts are dots, not whole rectangles
    std::uint32_t Ink = 0;              // bit y x Across + x: part (x, y) inked
    bool Mosaic() const { return Across != 0; }
};

// The shape of a code point: space (no ink, 1 x 1), the upper and lower half
// and the full block, the left and right half, the quadrants, the sextants
// (U+1FB00..U+1FB3B) and the braille patterns (U+2800..U+28FF); any other
// character is no mosaic symbol.
MosaicShape MosaicShapeOf(char32_t code);

// The sextant of six parts (bit 0 upper left, 1 upper right, 2 middle left,
// ... 5 lower right), the quadrant of four, the half block of two (upper,
// lower), the braille pattern of eight dots (dots 1..8 as Unicode numbers them).
char32_t SextantOf(std::uint32_t parts);
char32_t QuadrantOf(std::uint32_t parts);
char32_t HalfBlockOf(std::uint32_t parts);
inline char32_t BrailleOf(std::uint32_t dots) { return 0x2800 + (dots & 0xFF); }

// Edge k of n parts over size pixels: round(size k / n), halves up.
inline int PartEdge(int size, int k, int n) { return n <= 0 ? 0 : (2 * size * k + n) / (2 * n); }

// Whether pixel (x, y) of a w x h cell lies in the braille dot of part
// (column, row) of the 2 x 4 grid: within a radius of 0.4 of the smaller side
// of a part from the part's middle; where that holds no pixel centre, the
// pixel under the middle.
bool InBrailleDot(int x, int y, int w, int h, int column, int row);

// Draws a symbol into a w x h cell of 32-bit pixels (rows stride pixels
// apart, topLeft its first pixel): the ink parts in ink, the rest in back.
void DrawMosaicCell(std::uint32_t* topLeft, std::size_t stride, int w, int h, const MosaicShape& shape,
                    std::uint32_t ink, std::uint32_t back);

// The ink of a symbol in a w x h cell as rectangles (x, y, width, height, in
// pixels from the cell's corner) or, for braille, dots (centre and radius),
// for writers that draw shapes (drawings, web pages).
struct MosaicRect {
    int X, Y, Width, Height;
};
struct MosaicDot {
    double X, Y, Radius;
};
std::vector<MosaicRect> MosaicRects(const MosaicShape& shape, int w, int h);
std::vector<MosaicDot> MosaicDots(const MosaicShape& shape, int w, int h);

// The split of a cell into two colours: the symbol and the mean colours of
// its ink part and of the rest, in the colours' own scale (the engine gives
// sRGB values 0..1).
struct TwoColourSplit {
    int Symbol = -1;
    float Ink[3] = {0, 0, 0}, Back[3] = {0, 0, 0};  // red, green, blue
};

class MosaicSet {
public:
    // The set's mosaic symbols, each once, in set order (a pair of 16-bit
    // halves read as one code point); Valid() is false when the set holds
    // anything else, or nothing.
    explicit MosaicSet(std::u32string_view set);
    bool Valid() const { return !codes_.empty(); }

    // One grid for every symbol: Across the most any symbol has, Down the
    // least common multiple of theirs.
    ShapeGrid Grid() const { return grid_; }
    int Count() const { return static_cast<int>(codes_.size()); }
    char32_t Code(int k) const { return codes_[static_cast<std::size_t>(k)]; }
    // Symbol k's parts on Grid(), bit y x Across + x.
    std::uint32_t Mask(int k) const { return masks_[static_cast<std::size_t>(k)]; }

    // The symbols' patterns for the shape choice: each sub-cell's reflectance
    // drawn black on white (lightInk: white on black), a braille dot's part
    // half inked.
    std::vector<float> Patterns(bool lightInk) const;

    // The two-colour choice over every symbol of the set: colours holds the
    // Grid().Count() sub-cells' red, green, blue; the symbol whose parts,
    // each in its sub-cells' mean, leave the least squared error; of equal
    // ones the first in set order.
    TwoColourSplit BestSplit(const float* colours) const;

private:
    std::vector<char32_t> codes_;
    std::vector<std::uint32_t> masks_;
    std::vector<bool> dots_;
    // 1 / the number of sub-cells of each symbol's ink and of its rest (0 for none).
    std::vector<float> inkShare_, restShare_;
    ShapeGrid grid_{1, 1};
    // BestSplit tables the sums of every subset of grids this small.
    static constexpr int kTabled = 8;
};

// The two-colour choice over a shape chooser's characters, for a set that is
// no mosaic: a character's ink share of a sub-cell is what its pattern lacks
// of white (lightInk: what it has), each part takes the mean of its
// sub-cells weighted by its share, and the character whose blend of the two
// is nearest the sub-cells in least squares wins.
TwoColourSplit BestGlyphSplit(const ShapeChooser& chooser, const float* colours, bool lightInk);

// The code points of a UTF-16 set, a pair of halves as one, a lone half as itself.
std::u32string CodePoints(const char16_t* units, std::size_t n);

// A set of mosaic symbols only, some beyond 16 bits (the sextants): the
// ramp steps through its whole symbols, not through the halves of pairs,
// and reads the picture as the other modes do.
bool WideMosaicSet(std::u32string_view set);

}  // namespace engine
