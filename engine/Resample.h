// SPDX-License-Identifier: GPL-2.0-or-later
// The conversion's first stage: bilinear sampling of a source into a grid of
// one pixel per cell, in the program's own arithmetic so every cell comes out
// the same to the bit: float weights, each step truncated, double where that
// is exact, extended precision where it is not.
//
// It works in two steps. The horizontal step blends each source row the grid
// samples into the grid's columns. It depends only on the source's width and
// the number of columns, so a row can be blended as soon as it is decoded
// (RowBlender). The vertical step blends two such rows into a row of cells.
//
// Free of Qt: the command line tool blends rows on its JPEG decoding thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/Buffers.h"

namespace engine {

// One sample position of an axis: the two source positions and their weights.
struct Tap {
    std::uint32_t i0, i1;  // the two source positions
    float w, d;            // weight of i0 (1 - d) and of i1 (d)
};

// The sample positions of one axis: position k of n samples k x scale, with
// scale 1.0 exactly when the source is as large as the grid; scale is set.
std::unique_ptr<Tap[]> Taps(std::uint32_t sourceSize, std::uint32_t n, float& scale);

// The horizontal step: for every column of the grid, trunc(p0 x wx + p1 x dx)
// per channel of one source row. The fourth byte of the result is undefined.
class RowBlender {
public:
    RowBlender(std::uint32_t sourceWidth, std::uint32_t columns);
    std::uint32_t Columns() const { return cols_; }
    // row holds sourceWidth pixels, out Columns() pixels.
    void Blend(const BGRA_PIXEL* row, BGRA_PIXEL* out) const;

private:
    std::unique_ptr<Tap[]> xt_;
    std::uint32_t cols_ = 0;
    bool exactInDouble_ = true;
};

// Both steps, row range by row range; the sample positions are computed once,
// and each source row is blended across once while neighbouring grid rows use
// it.
class Resampler {
public:
    // From a whole source of sw x sh pixels.
    Resampler(const BGRA_PIXEL* source, std::uint32_t sw, std::uint32_t sh, std::uint32_t cols, std::uint32_t rows);
    // From a source blended across already: sh rows of cols pixels, row y
    // being RowBlender(sw, cols) of source row y (only the rows the grid
    // samples are read).
    static Resampler FromBlendedRows(const BGRA_PIXEL* blended, std::uint32_t sh, std::uint32_t cols,
                                     std::uint32_t rows);

    // Fills rows [firstRow, endRow) of the cols-wide destination.
    void Run(BGRA_PIXEL* dest, std::uint32_t firstRow, std::uint32_t endRow);
    // The same rows into a band that holds just them: row firstRow at band.
    void RunBand(BGRA_PIXEL* band, std::uint32_t firstRow, std::uint32_t endRow);

private:
    Resampler(std::uint32_t sh, std::uint32_t cols, std::uint32_t rows);
    template <typename Real>
    void RunRows(BGRA_PIXEL* dest, std::uint32_t destFirstRow, std::uint32_t firstRow, std::uint32_t endRow);
    const BGRA_PIXEL* HorizontalRow(std::uint32_t sourceRow, std::uint32_t keep);

    const BGRA_PIXEL* source_ = nullptr;   // a whole source, or
    const BGRA_PIXEL* blended_ = nullptr;  // one blended across
    std::uint32_t sw_ = 0, cols_ = 0;
    std::unique_ptr<RowBlender> blender_;
    std::unique_ptr<Tap[]> yt_;
    bool verticalExactInDouble_ = true;
    // Two source rows blended across, and which rows they are.
    std::unique_ptr<BGRA_PIXEL[]> rows_[2];
    std::uint32_t cachedRow_[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
};

// Source and destination must hold sw x sh and cols x rows pixels.
void ResampleBilinear(const BGRA_PIXEL* source, std::uint32_t sw, std::uint32_t sh, BGRA_PIXEL* dest,
                      std::uint32_t cols, std::uint32_t rows);

}  // namespace engine
