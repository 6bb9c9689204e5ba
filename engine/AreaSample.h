// SPDX-License-Identifier: GPL-2.0-or-later
// Area sampling: every cell of a grid takes the mean of all the source pixels
// its rectangle covers, in linear light.
//
//   source row (BGRA, sRGB) --decode--> red, green, blue, grey in linear light
//     --across: each output column sums the pixels of its span-->
//     --down:   each output row sums the rows of its span-->  means
//
// Output cell (i, j) of a cols x rows grid over a sw x sh source covers the
// source rectangle [j sw / cols, (j + 1) sw / cols) x [i sh / rows, (i + 1) sh
// / rows); a pixel it cuts counts with the part of it inside. Each pixel's
// red, green and blue are decoded from sRGB and averaged; its grey value (the
// engine's luma, GreyValue) is decoded and averaged as a fourth channel, so a
// cell's grey is the mean of the greys its pixels would have, in linear light,
// and a flat area keeps exactly the grey value a single pixel of it gives.
// The means stay in linear light (0..1) for whoever reads them: Encode takes
// one back to an 8-bit sRGB value.
//
// Free of Qt. Rows of output are made band by band, so a large grid never
// needs its means all at once; each source row is decoded once per band it
// meets (a row on the boundary of two bands, twice). A sampler only reads
// after it is made: threads share one, each with a Scratch of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Buffers.h"

namespace engine {

// The linear value (0..1) of an 8-bit sRGB value.
float DecodeSrgb(std::uint8_t value);
// The 8-bit sRGB value nearest a linear value (clamped to 0..1; NaN gives 0);
// exact: the value whose range of linear values holds it.
std::uint8_t EncodeSrgb(float linear);

// The source positions one output position covers: [First, Last], the first
// and last weighing WeightFirst and WeightLast (a part of a pixel), those
// between 1. Weights sum to sourceSize / n.
struct AreaSpan {
    std::uint32_t First, Last;
    double WeightFirst, WeightLast;
};
std::vector<AreaSpan> AreaSpans(std::uint32_t sourceSize, std::uint32_t n);

// Linear-light means of one output position: red, green, blue, grey.
struct LinearMean {
    float Red, Green, Blue, Grey;
};

class AreaSampler {
public:
    // A sw x sh source (rows of sw pixels, stride pixels apart) over a cols x
    // rows grid.
    AreaSampler(const BGRA_PIXEL* source, std::uint32_t sw, std::uint32_t sh, std::size_t stride,
                std::uint32_t cols, std::uint32_t rows);
    // What one Run needs besides the sampler: its rows in the making.
    struct Scratch {
        std::vector<float> decodedRow;  // one source row: 4 linear channels a pixel
        std::vector<float> acrossRow;   // that row summed into the output columns
        std::vector<double> sums;       // the band's rows so far
    };
    // The means of output rows [firstRow, endRow) into out, cols a row.
    void Run(std::uint32_t firstRow, std::uint32_t endRow, LinearMean* out, Scratch& scratch) const;
    void Run(std::uint32_t firstRow, std::uint32_t endRow, LinearMean* out) {
        Run(firstRow, endRow, out, scratch_);
    }

private:
    const BGRA_PIXEL* source_;
    std::uint32_t sw_, sh_;
    std::size_t stride_;
    std::uint32_t cols_, rows_;
    std::vector<AreaSpan> across_, down_;
    double area_;  // source pixels in one output position
    Scratch scratch_;
};

}  // namespace engine
