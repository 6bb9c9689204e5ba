// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/Tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

GreyBounds AutoLevelBounds(const GreyHistogram& histogram) {
    std::uint64_t cells = 0;
    for (const std::uint64_t n : histogram) cells += n;
    GreyBounds bounds;
    std::uint64_t atOrBelow = 0;
    bool lowFound = false;
    // count >= 1% of cells and count >= 99% of cells, in whole numbers.
    for (int v = 0; v < 256; ++v) {
        atOrBelow += histogram[static_cast<std::size_t>(v)];
        if (!lowFound && atOrBelow * 100 >= cells) bounds.Low = v, lowFound = true;
        if (atOrBelow * 100 >= cells * 99) {
            bounds.High = v;
            break;
        }
    }
    return bounds;
}

ToneTable MakeToneTable(const ToneSettings& tone, const GreyHistogram* histogram) {
    GreyBounds bounds{0, 0};
    if (tone.AutoLevels && histogram != nullptr) bounds = AutoLevelBounds(*histogram);
    const bool stretch = bounds.High > bounds.Low;
    // tan(pi/4) is not exactly 1 in double precision, so contrast 0 skips its
    // step rather than nudge values that sit on a rounding boundary.
    const double k = std::tan((tone.Contrast + 100) / 200.0 * std::numbers::pi / 2);
    ToneTable table{};
    for (int v = 0; v < 256; ++v) {
        double x = stretch ? std::clamp((v - bounds.Low) / static_cast<double>(bounds.High - bounds.Low), 0.0, 1.0)
                           : v / 255.0;
        if (tone.Gamma != 1.0) x = std::pow(x, 1.0 / tone.Gamma);
        if (tone.Contrast >= 100) {
            x = x > 0.5 ? 1.0 : x < 0.5 ? 0.0 : 0.5;  // k is infinite: a threshold
        } else if (tone.Contrast != 0) {
            x = (x - 0.5) * k + 0.5;
        }
        if (tone.Brightness != 0) x = x + tone.Brightness / 100.0;
        // NaN (a gamma of 0 or below from a caller that skipped the range) counts as black.
        x = x >= 0.0 ? std::min(x, 1.0) : 0.0;
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::floor(x * 255 + 0.5));
    }
    return table;
}

TonedGreyToText::TonedGreyToText(const char16_t* table, std::uint32_t length, const ToneTable& tone, bool dither,
                                 std::uint32_t cols)
    : cols_(cols), dither_(dither && length > 1), tone_(tone) {
    // In 1/16 steps: the middle of the values that pick the character a toned
    // value picks, rounded down to a whole value.
    std::int32_t level[256];
    for (std::uint32_t v = 0; v < 256; ++v) {
        const std::uint32_t i = (v * length) / 256;
        byValue_[v] = table[i];
        if (length == 0) {
            level[v] = 0;
            continue;
        }
        // The toned values that pick character i run from ceil(256 i / L) to
        // ceil(256 (i + 1) / L) - 1.
        const std::uint32_t low = (256 * i + length - 1) / length;
        const std::uint32_t high = std::min<std::uint32_t>((256 * (i + 1) + length - 1) / length - 1, 255);
        // A whole grey value, so a flat grey there makes no error at all.
        level[v] = static_cast<std::int32_t>(16 * ((low + high) / 2));
    }
    for (std::size_t g = 0; g < 256; ++g) byGrey_[g] = byValue_[tone_[g]];
    if (dither_) {
        errorOf_.resize(255 * 16 + 1);
        rightOf_.resize(255 * 16 + 1);
        for (std::int32_t value = 0; value <= 255 * 16; ++value) {
            const std::int32_t error = value - level[value >> 4];
            errorOf_[static_cast<std::size_t>(value)] = static_cast<std::int16_t>(error);
            rightOf_[static_cast<std::size_t>(value)] = static_cast<std::int16_t>(error * 7 / 16);
        }
        current_.assign(static_cast<std::size_t>(cols) + 2, 0);
        next_.assign(static_cast<std::size_t>(cols) + 2, 0);
    }
}

void TonedGreyToText::Run(const BGRA_PIXEL* grey, std::uint32_t firstRow, std::uint32_t endRow, char16_t* text) {
    char16_t* out = text + static_cast<std::size_t>(firstRow) * (static_cast<std::size_t>(cols_) + 2);
    for (std::uint32_t r = firstRow; r < endRow; ++r) {
        const BGRA_PIXEL* row = grey + static_cast<std::size_t>(r) * cols_;
        if (!dither_) {
            for (std::uint32_t c = 0; c < cols_; ++c) *out++ = byGrey_[row[c].Red];
        } else {
            // Cell c's errors are at c + 1. The error going right and the two
            // cells of the next row still being added to stay in registers, so
            // no cell waits for its neighbour's store; every cell of the next
            // row is stored once, when nothing more can reach it.
            const std::int32_t* here = current_.data() + 1;
            std::int32_t* below = next_.data() + 1;
            std::int32_t fromLeft = 0;  // what the cell on the left passes on
            std::int32_t belowLeft = 0, belowHere = 0;  // the next row at c - 1 and c, so far
            for (std::ptrdiff_t c = 0; c < static_cast<std::ptrdiff_t>(cols_); ++c) {
                const std::int32_t toned = tone_[row[c].Red];
                if (toned == 0 || toned >= 254) {
                    *out++ = byValue_[toned];
                    below[c - 1] = belowLeft;
                    belowLeft = belowHere;
                    belowHere = 0;
                    fromLeft = 0;
                    continue;
                }
                const auto value = static_cast<std::size_t>(std::clamp(toned * 16 + here[c] + fromLeft, 0, 255 * 16));
                *out++ = byValue_[value >> 4];
                const std::int32_t error = errorOf_[value], right = rightOf_[value];
                const std::int32_t downLeft = error * 3 / 16, down = error * 5 / 16;
                fromLeft = right;
                below[c - 1] = belowLeft + downLeft;
                belowLeft = belowHere + down;
                belowHere = error - right - downLeft - down;
            }
            below[static_cast<std::ptrdiff_t>(cols_) - 1] = belowLeft;
            below[cols_] = belowHere;
            // Every cell of the next row, the two spare ones included, was just
            // stored, so the swapped-out row needs no clearing.
            std::swap(current_, next_);
        }
        *out++ = 13;
        *out++ = 10;
    }
}

}  // namespace engine
