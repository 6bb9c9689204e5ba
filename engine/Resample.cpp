// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/Resample.h"

#include <limits>

namespace engine {

namespace {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "the resampling needs 80-bit extended precision");

// Above this scale each step is exact in double (see Mix).
constexpr float kExactInDouble = 1.0f / 65536.0f;

// trunc(a x w + b x d), a and b at most 255, is the one step of both axes.
// Both weights are floats whose lowest bit is no finer than the scale's (2^-39
// for a scale of at least 2^-16), so each product and the sum span at most 47
// bits: double holds them exactly and gives the extended result bit for bit.
// Only an axis's own weights enter its step, so each axis decides for itself;
// a finer axis takes the extended path.
template <typename Real>
inline Real Mix(std::uint32_t a, std::uint32_t b, Real w, Real d) {
    return static_cast<Real>(a) * w + static_cast<Real>(b) * d;
}

// The horizontal step for one source row: top (or bottom) = trunc(p0 x wx + p1 x dx)
// per channel, for every column of the grid.
template <typename Real>
void BlendRow(const BGRA_PIXEL* row, const Tap* xt, std::uint32_t cols, BGRA_PIXEL* out) {
    for (std::uint32_t j = 0; j < cols; ++j) {
        const Tap& x = xt[j];
        const Real w = x.w, d = x.d;
        const BGRA_PIXEL a = row[x.i0], b = row[x.i1];
        out[j].Blue = static_cast<std::uint8_t>(Mix<Real>(a.Blue, b.Blue, w, d));
        out[j].Green = static_cast<std::uint8_t>(Mix<Real>(a.Green, b.Green, w, d));
        out[j].Red = static_cast<std::uint8_t>(Mix<Real>(a.Red, b.Red, w, d));
    }
}

// The vertical step: value = trunc(top x wy + bottom x dy). Within a grid row
// wy and dy are fixed, so the products come from two tables of 256 entries;
// each entry is the exact product, so the sum is the same as computed afresh.
template <typename Real>
void BlendColumns(const BGRA_PIXEL* top, const BGRA_PIXEL* bottom, Real wy, Real dy, std::uint32_t cols,
                  BGRA_PIXEL* out) {
    Real tw[256], bd[256];
    for (std::uint32_t v = 0; v < 256; ++v) tw[v] = static_cast<Real>(v) * wy, bd[v] = static_cast<Real>(v) * dy;
    for (std::uint32_t j = 0; j < cols; ++j) {
        out[j].Blue = static_cast<std::uint8_t>(tw[top[j].Blue] + bd[bottom[j].Blue]);
        out[j].Green = static_cast<std::uint8_t>(tw[top[j].Green] + bd[bottom[j].Green]);
        out[j].Red = static_cast<std::uint8_t>(tw[top[j].Red] + bd[bottom[j].Red]);
        out[j].Fourth = 0;
    }
}

}  // namespace

std::unique_ptr<Tap[]> Taps(std::uint32_t sourceSize, std::uint32_t n, float& scale) {
    scale = sourceSize == n ? 1.0f
                            : static_cast<float>(static_cast<Extended>(sourceSize) / static_cast<Extended>(n));
    std::unique_ptr<Tap[]> taps(new Tap[n]);
    for (std::uint32_t k = 0; k < n; ++k) {
        const float s = static_cast<float>(static_cast<Extended>(k) * static_cast<Extended>(scale));
        std::uint32_t i0 = static_cast<std::uint32_t>(s);
        const float d = static_cast<float>(static_cast<Extended>(s) - static_cast<Extended>(i0));
        const float w = static_cast<float>(1.0L - static_cast<Extended>(d));
        // Float rounding of a grid far finer than the source could reach the
        // edge; stay inside the picture.
        if (i0 >= sourceSize) i0 = sourceSize - 1;
        const std::uint32_t i1 = i0 + 1 < sourceSize ? i0 + 1 : i0;
        taps[k] = Tap{i0, i1, w, d};
    }
    return taps;
}

RowBlender::RowBlender(std::uint32_t sourceWidth, std::uint32_t columns) : cols_(columns) {
    if (sourceWidth == 0 || columns == 0) {
        cols_ = 0;
        return;
    }
    float kx = 0;
    xt_ = Taps(sourceWidth, columns, kx);
    exactInDouble_ = kx >= kExactInDouble;
}

void RowBlender::Blend(const BGRA_PIXEL* row, BGRA_PIXEL* out) const {
    if (!xt_) return;
    if (exactInDouble_)
        BlendRow<double>(row, xt_.get(), cols_, out);
    else
        BlendRow<Extended>(row, xt_.get(), cols_, out);
}

Resampler::Resampler(std::uint32_t sh, std::uint32_t cols, std::uint32_t rows) : cols_(cols) {
    if (sh == 0 || cols == 0 || rows == 0) return;
    float ky = 0;
    yt_ = Taps(sh, rows, ky);
    verticalExactInDouble_ = ky >= kExactInDouble;
}

Resampler::Resampler(const BGRA_PIXEL* source, std::uint32_t sw, std::uint32_t sh, std::uint32_t cols,
                     std::uint32_t rows)
    : Resampler(sw == 0 ? 0 : sh, cols, rows) {
    if (!yt_) return;
    source_ = source;
    sw_ = sw;
    blender_ = std::make_unique<RowBlender>(sw, cols);
    rows_[0].reset(new BGRA_PIXEL[cols]);
    rows_[1].reset(new BGRA_PIXEL[cols]);
}

Resampler Resampler::FromBlendedRows(const BGRA_PIXEL* blended, std::uint32_t sh, std::uint32_t cols,
                                     std::uint32_t rows) {
    Resampler r(sh, cols, rows);
    r.blended_ = blended;
    return r;
}

template <typename Real>
void Resampler::RunRows(BGRA_PIXEL* dest, std::uint32_t destFirstRow, std::uint32_t firstRow, std::uint32_t endRow) {
    for (std::uint32_t i = firstRow; i < endRow; ++i) {
        const Tap& y = yt_[i];
        const BGRA_PIXEL* top = HorizontalRow(y.i0, y.i1);
        const BGRA_PIXEL* bottom = HorizontalRow(y.i1, y.i0);
        BlendColumns<Real>(top, bottom, static_cast<Real>(y.w), static_cast<Real>(y.d), cols_,
                           dest + static_cast<size_t>(i - destFirstRow) * cols_);
    }
}

const BGRA_PIXEL* Resampler::HorizontalRow(std::uint32_t sourceRow, std::uint32_t keep) {
    if (blended_ != nullptr) return blended_ + static_cast<size_t>(sourceRow) * cols_;
    // Neighbouring grid rows share source rows: each is blended across once
    // while it is in use.
    for (int k = 0; k < 2; ++k)
        if (cachedRow_[k] == sourceRow) return rows_[k].get();
    // Reuse the slot that does not hold the other row this grid row needs.
    const int slot = cachedRow_[0] == keep ? 1 : 0;
    blender_->Blend(source_ + static_cast<size_t>(sourceRow) * sw_, rows_[slot].get());
    cachedRow_[slot] = sourceRow;
    return rows_[slot].get();
}

void Resampler::Run(BGRA_PIXEL* dest, std::uint32_t firstRow, std::uint32_t endRow) {
    if (!yt_ || (source_ == nullptr && blended_ == nullptr)) return;
    if (verticalExactInDouble_)
        RunRows<double>(dest, 0, firstRow, endRow);
    else
        RunRows<Extended>(dest, 0, firstRow, endRow);
}

void Resampler::RunBand(BGRA_PIXEL* band, std::uint32_t firstRow, std::uint32_t endRow) {
    if (!yt_ || (source_ == nullptr && blended_ == nullptr)) return;
    if (verticalExactInDouble_)
        RunRows<double>(band, firstRow, firstRow, endRow);
    else
        RunRows<Extended>(band, firstRow, firstRow, endRow);
}

void ResampleBilinear(const BGRA_PIXEL* source, std::uint32_t sw, std::uint32_t sh, BGRA_PIXEL* dest,
                      std::uint32_t cols, std::uint32_t rows) {
    Resampler(source, sw, sh, cols, rows).Run(dest, 0, rows);
}

}  // namespace engine
