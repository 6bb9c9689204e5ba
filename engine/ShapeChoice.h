// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing a cell's character by its shape: the character whose ink, as the
// renderer draws it, best matches the cell's pattern of light and dark.
//
//   glyph box (glyph cache, coverage 0..255)
//     --as drawn: black ink on white, in linear light--> reflectance image of the cell
//     --Gaussian blur, sigma an eighth of the cell each way-->
//     --box means over Across x Down sub-cells--> the character's pattern
//
//   cell: the same sub-cells' linear-light means of the picture --Best-->
//     the character whose pattern is nearest in least squares
//
// The blur makes the match follow where a character's ink lies in its cell
// (tone and structure) rather than single pixels that no eye resolves at text
// sizes; it keeps each glyph's total ink, so a pattern's mean is the
// character's tone. A narrow character of a proportional font leaves the rest
// of its cell in the background, as the renderer does. With light ink (an
// inverted set, drawn light on dark) the reflectance is the coverage itself.
//
// Only characters the font's own face has are measured: control characters,
// halves of surrogate pairs and characters another face would stand in for
// are never chosen. Each distinct character counts once; the set's order does
// not matter, except that of two equal patterns the first is taken.
//
// Free of widgets; the glyphs come from the engine's platform::GlyphCache, so
// what is measured is what the renderer draws.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Font.h"

namespace engine {

// How many sub-cells a cell is split into, across and down.
struct ShapeGrid {
    int Across = 2, Down = 2;
    bool operator==(const ShapeGrid&) const = default;
    int Count() const { return Across * Down; }
};

// The sub-cells the shape choice compares: of 2 x 2, 3 x 3 and 4 x 4, with
// and without a blur, 2 x 2 looked most like photographs and drawings at 80
// and 160 columns (finer grids follow single strokes and lose the tone).
inline constexpr ShapeGrid kShapeGrid{2, 2};

// Which of the font's characters may be chosen. All: every one. Fields:
// none darker than a field of the set's darkest tone looks. The darkest
// characters are often uneven ("@", "W", "M": ink heaped in part of the cell),
// so a flat dark area takes a flatter, lighter character, and the darker ones
// would appear only here and there; a reader's eye adapts to the darkest ink
// on the page, so a few of them make every dark field look grey. Left out,
// the darkest character is one a dark field is drawn with, and the set's
// range (Darkest) is what dark areas show.
enum class ShapeRange { All, Fields };

class ShapeChooser {
public:
    ShapeChooser(platform::GlyphCache& glyphs, const platform::Font& font, QStringView set, ShapeGrid grid,
                 bool lightInk, ShapeRange range = ShapeRange::All);

    // A chooser of given patterns (Count x grid cells, row-major, each the
    // character's reflectance a sub-cell) for characters that need no font,
    // such as mosaic symbols drawn as exact shapes.
    ShapeChooser(std::vector<char32_t> characters, std::vector<float> patterns, ShapeGrid grid, bool lightInk);

    // Whether this chooser was made for these (the font's colour aside).
    bool MadeFor(const platform::Font& font, QStringView set, ShapeGrid grid, bool lightInk,
                 ShapeRange range = ShapeRange::All) const;

    ShapeGrid Grid() const { return grid_; }
    // The characters that can be chosen, in set order.
    int Count() const { return static_cast<int>(characters_.size()); }
    char32_t Character(int k) const { return characters_[static_cast<std::size_t>(k)]; }
    // Character k's pattern: Grid().Count() linear reflectances, row-major.
    const float* Pattern(int k) const { return patterns_.data() + static_cast<std::size_t>(k) * grid_.Count(); }
    // The mean of character k's pattern: its tone.
    float Tone(int k) const { return tones_[static_cast<std::size_t>(k)]; }
    // The darkest and the lightest tone of the set: the range of tones a text
    // in it can show.
    float Darkest() const { return darkest_; }
    float Lightest() const { return lightest_; }

    // The character (its index) whose pattern is nearest the target's
    // (Grid().Count() linear values) in least squares; -1 without characters.
    int Best(const float* target) const;

private:
    // Tones, range and the tables of Best, from the patterns.
    void Index();
    // Leaves out the characters darker than the one a field of the darkest
    // tone picks, until that one is the darkest (ShapeRange::Fields).
    void KeepFieldTones();

    platform::Font font_;
    QString set_;
    ShapeGrid grid_;
    bool lightInk_;
    ShapeRange range_ = ShapeRange::All;
    std::vector<char32_t> characters_;
    std::vector<float> patterns_;  // Count() x grid cells
    std::vector<float> tones_;
    float darkest_ = 0, lightest_ = 1;
    // For Best: the patterns sub-cell by sub-cell (grid cells x stride_, the
    // characters padded to a multiple of 8 with patterns that never win) and
    // each pattern's squared length.
    std::size_t stride_ = 0;
    std::vector<float> bySubCell_;
    std::vector<float> lengths_;
};

}  // namespace engine
