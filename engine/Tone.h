// SPDX-License-Identifier: GPL-2.0-or-later
// Tone controls of a conversion: a 256-entry table that each cell's grey value
// passes through before it picks a character, and error diffusion of the grey
// values over the cell grid.
//
//   grey g (0..254 from the luma) --T--> toned value v --(v x L) div 256--> character
//
// T is built in double precision, each step in this order, and a step whose
// control is at its default leaves x untouched:
//   auto levels   lo, hi = the smallest values with at least 1% and 99% of the
//                 cells at or below them; x = clamp((v - lo) / (hi - lo), 0, 1)
//                 when hi > lo, else (and without auto levels) x = v / 255
//   gamma G       x = x^(1/G)
//   contrast C    x = (x - 0.5) k + 0.5, k = tan((C + 100) / 200 x pi / 2);
//                 C = 100 is a threshold at 0.5, C = -100 flat grey
//   brightness B  x = x + B / 100
//   T[v] = floor(clamp(x, 0, 1) x 255 + 0.5)
// With every control at its default T is the identity and the engine does not
// use a table at all.
//
// Dithering diffuses each cell's quantisation error (Floyd-Steinberg: 7/16
// right, 3/16 down-left, 5/16 down, 1/16 down-right; what would leave the grid
// is dropped) in row order. A character stands for the middle of the toned
// values that pick it (rounded down to a whole value), so a flat grey there
// keeps one character and a flat grey between two such levels mixes the two. Cells at the ends of the scale (toned 0, or 254 and
// above: white's grey value is 254) take their own character and pass no error
// on, so black and white areas stay pure.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/Buffers.h"

namespace engine {

struct ToneSettings {
    bool AutoLevels = false;
    double Gamma = 1.0;  // 0.1..10
    int Contrast = 0;    // -100..100
    int Brightness = 0;  // -100..100
    bool Dither = false;

    bool operator==(const ToneSettings&) const = default;
    // The conversion takes the plain path, bit for bit as without tone
    // controls: every member at its default, so a new member counts by itself.
    bool IsDefault() const { return *this == ToneSettings{}; }
    // T is the identity: no control of the table is away from its default
    // (every member but those that do not shape the table: Dither).
    bool TableIsIdentity() const {
        ToneSettings table = *this;
        table.Dither = ToneSettings{}.Dither;
        return table.IsDefault();
    }
};

using ToneTable = std::array<std::uint8_t, 256>;
// How many cells have each grey value.
using GreyHistogram = std::array<std::uint64_t, 256>;

struct GreyBounds {
    int Low = 0, High = 255;
};
// lo and hi of auto levels over the cells counted in histogram.
GreyBounds AutoLevelBounds(const GreyHistogram& histogram);

// The table for these controls. histogram is read only with AutoLevels (null
// there: no cells, which leaves x = v / 255).
ToneTable MakeToneTable(const ToneSettings& tone, const GreyHistogram* histogram);

// Grey values -> characters through a tone table, with or without dithering.
// Rows must come in order, each once (the diffused error is carried from one
// call to the next).
class TonedGreyToText {
public:
    TonedGreyToText(const char16_t* table, std::uint32_t length, const ToneTable& tone, bool dither,
                    std::uint32_t cols);
    // Writes rows [firstRow, endRow), each followed by CR LF, at their place in text.
    void Run(const BGRA_PIXEL* grey, std::uint32_t firstRow, std::uint32_t endRow, char16_t* text);

private:
    std::uint32_t cols_;
    bool dither_;
    ToneTable tone_;
    char16_t byValue_[256];  // the character a toned value picks
    char16_t byGrey_[256];   // the character a grey value picks through the table
    // For each value with its error added (0..255 * 16, in 1/16 steps): the
    // error its character leaves, and the part of it that goes right. Looked
    // up, they keep the chain from one cell to the next short.
    std::vector<std::int16_t> errorOf_, rightOf_;
    // The errors diffused into the current and the next row, in 1/16 steps,
    // with one cell to spare on each side for what falls off the edges.
    std::vector<std::int32_t> current_, next_;
};

}  // namespace engine
