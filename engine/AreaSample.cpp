// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/AreaSample.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ASCIIToText.h"

namespace engine {

namespace {

double SrgbToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

struct SrgbTables {
    std::array<float, 256> decode{};
    // threshold[k]: the least linear value that encodes to k or more (k >= 1).
    std::array<double, 257> threshold{};
    // For each of kBuckets equal steps of 0..1, the value its lowest point
    // encodes to; a step holds at most a few thresholds.
    static constexpr int kBuckets = 16384;
    std::array<std::uint8_t, kBuckets + 1> bucket{};

    SrgbTables() {
        for (int v = 0; v < 256; ++v) decode[static_cast<std::size_t>(v)] = static_cast<float>(SrgbToLinear(v / 255.0));
        threshold[0] = -1.0;
        for (int k = 1; k < 256; ++k) threshold[static_cast<std::size_t>(k)] = SrgbToLinear((k - 0.5) / 255.0);
        threshold[256] = 2.0;
        int k = 0;
        for (int b = 0; b <= kBuckets; ++b) {
            const double x = static_cast<double>(b) / kBuckets;
            while (k < 255 && x >= threshold[static_cast<std::size_t>(k) + 1]) ++k;
            bucket[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(k);
        }
    }
};

const SrgbTables& Srgb() {
    static const SrgbTables tables;
    return tables;
}

}  // namespace

float DecodeSrgb(std::uint8_t value) { return Srgb().decode[value]; }

std::uint8_t EncodeSrgb(float linear) {
    const SrgbTables& t = Srgb();
    if (!(linear > 0.0f)) return 0;  // NaN too
    if (linear >= 1.0f) return 255;
    const double x = linear;
    std::size_t k = t.bucket[static_cast<std::size_t>(x * SrgbTables::kBuckets)];
    while (k < 255 && x >= t.threshold[k + 1]) ++k;
    return static_cast<std::uint8_t>(k);
}

std::vector<AreaSpan> AreaSpans(std::uint32_t sourceSize, std::uint32_t n) {
    std::vector<AreaSpan> spans(n);
    if (sourceSize == 0) return spans;
    const double scale = static_cast<double>(sourceSize) / n;
    for (std::uint32_t k = 0; k < n; ++k) {
        // Position k covers [a, b); the last one ends exactly at the edge.
        const double a = k * scale, b = k + 1 == n ? static_cast<double>(sourceSize) : (k + 1) * scale;
        auto first = static_cast<std::uint32_t>(std::floor(a));
        auto last = static_cast<std::uint32_t>(std::ceil(b)) - 1;
        first = std::min(first, sourceSize - 1);
        last = std::clamp(last, first, sourceSize - 1);
        AreaSpan& s = spans[k];
        s.First = first;
        s.Last = last;
        if (first == last) {
            s.WeightFirst = s.WeightLast = b - a;
        } else {
            s.WeightFirst = (first + 1.0) - a;
            s.WeightLast = b - last;
        }
    }
    return spans;
}

AreaSampler::AreaSampler(const BGRA_PIXEL* source, std::uint32_t sw, std::uint32_t sh, std::size_t stride,
                         std::uint32_t cols, std::uint32_t rows)
    : source_(source), sw_(sw), sh_(sh), stride_(stride), cols_(cols), rows_(rows),
      across_(AreaSpans(sw, cols)), down_(AreaSpans(sh, rows)),
      area_(static_cast<double>(sw) / cols * (static_cast<double>(sh) / rows)) {}

void AreaSampler::Run(std::uint32_t firstRow, std::uint32_t endRow, LinearMean* out, Scratch& scratch) const {
    endRow = std::min(endRow, rows_);
    if (firstRow >= endRow || sw_ == 0 || sh_ == 0 || cols_ == 0) return;
    const std::size_t cols = cols_;
    scratch.decodedRow.resize(static_cast<std::size_t>(sw_) * 4);
    scratch.acrossRow.resize(cols * 4);
    std::vector<double>& sums = scratch.sums;
    sums.assign(static_cast<std::size_t>(endRow - firstRow) * cols * 4, 0.0);
    const std::array<float, 256>& decode = Srgb().decode;
    std::uint32_t nextRow = firstRow;  // the first output row not yet past
    for (std::uint32_t y = down_[firstRow].First; y <= down_[endRow - 1].Last; ++y) {
        // The row in linear light.
        const BGRA_PIXEL* in = source_ + static_cast<std::size_t>(y) * stride_;
        float* lin = scratch.decodedRow.data();
        for (std::uint32_t x = 0; x < sw_; ++x, lin += 4) {
            const BGRA_PIXEL p = in[x];
            lin[0] = decode[p.Red];
            lin[1] = decode[p.Green];
            lin[2] = decode[p.Blue];
            lin[3] = decode[GreyValue(p.Red, p.Green, p.Blue)];
        }
        // Across: each output column's span of it.
        for (std::size_t j = 0; j < cols; ++j) {
            const AreaSpan& s = across_[j];
            const float* p = scratch.decodedRow.data() + static_cast<std::size_t>(s.First) * 4;
            double r = s.WeightFirst * p[0], g = s.WeightFirst * p[1], b = s.WeightFirst * p[2],
                   k = s.WeightFirst * p[3];
            if (s.Last > s.First) {
                float mr = 0, mg = 0, mb = 0, mk = 0;  // the whole pixels between
                for (const float* q = p + 4; q < p + static_cast<std::size_t>(s.Last - s.First) * 4; q += 4)
                    mr += q[0], mg += q[1], mb += q[2], mk += q[3];
                const float* l = p + static_cast<std::size_t>(s.Last - s.First) * 4;
                r += mr + s.WeightLast * l[0];
                g += mg + s.WeightLast * l[1];
                b += mb + s.WeightLast * l[2];
                k += mk + s.WeightLast * l[3];
            }
            float* a = scratch.acrossRow.data() + j * 4;
            a[0] = static_cast<float>(r), a[1] = static_cast<float>(g), a[2] = static_cast<float>(b),
            a[3] = static_cast<float>(k);
        }
        // Down: every output row of the band whose span holds y.
        while (nextRow < endRow && down_[nextRow].Last < y) ++nextRow;
        for (std::uint32_t i = nextRow; i < endRow && down_[i].First <= y; ++i) {
            const AreaSpan& s = down_[i];
            const double w = y == s.First ? s.WeightFirst : y == s.Last ? s.WeightLast : 1.0;
            double* to = sums.data() + static_cast<std::size_t>(i - firstRow) * cols * 4;
            const float* from = scratch.acrossRow.data();
            for (std::size_t c = 0; c < cols * 4; ++c) to[c] += w * from[c];
        }
    }
    const double scale = 1.0 / area_;
    for (std::size_t k = 0; k < static_cast<std::size_t>(endRow - firstRow) * cols; ++k) {
        const double* s = sums.data() + k * 4;
        out[k] = LinearMean{static_cast<float>(s[0] * scale), static_cast<float>(s[1] * scale),
                            static_cast<float>(s[2] * scale), static_cast<float>(s[3] * scale)};
    }
}

}  // namespace engine
