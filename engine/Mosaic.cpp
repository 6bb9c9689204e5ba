// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/Mosaic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace engine {

namespace {

// The quadrant symbols by their parts (bit 0 upper left, 1 upper right,
// 2 lower left, 3 lower right).
constexpr char32_t kQuadrants[16] = {U' ',     U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                     U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                     U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

// A braille dot's radius as a part of the smaller side of its part.
constexpr double kDotRadius = 0.4;
// The share of a braille dot's part that its dot inks, for the shape choice:
// a circle of that radius in a square part, about a half.
constexpr float kDotShare = 0.5f;

// For each grid of up to eight sub-cells and each subset of them: 1 / the
// subset's count and 1 / the rest's (0 for none).
struct Shares {
    float Ink[256], Rest[256];
};
struct ShareTables {
    Shares ByCount[9];
    ShareTables() {
        for (int n = 0; n <= 8; ++n)
            for (std::uint32_t m = 0; m < 256; ++m) {
                const int inked = std::popcount(m), rest = n - inked;
                ByCount[n].Ink[m] = inked > 0 ? 1.0f / static_cast<float>(inked) : 0.0f;
                ByCount[n].Rest[m] = rest > 0 ? 1.0f / static_cast<float>(rest) : 0.0f;
            }
    }
    const Shares& operator[](int n) const { return ByCount[n]; }
};
const ShareTables kShares;

}  // namespace

char32_t SextantOf(std::uint32_t parts) {
    parts &= 63;
    // The sextant block leaves out the four that the block elements have:
    // empty, full and the left and right halves.
    if (parts == 0) return U' ';
    if (parts == 63) return U'\u2588';
    if (parts == 21) return U'\u258C';
    if (parts == 42) return U'\u2590';
    return 0x1FB00 + parts - 1 - (parts > 21 ? 1 : 0) - (parts > 42 ? 1 : 0);
}

char32_t QuadrantOf(std::uint32_t parts) { return kQuadrants[parts & 15]; }

char32_t HalfBlockOf(std::uint32_t parts) {
    static constexpr char32_t kHalves[4] = {U' ', U'\u2580', U'\u2584', U'\u2588'};
    return kHalves[parts & 3];
}

MosaicShape MosaicShapeOf(char32_t code) {
    if (code == U' ') return {1, 1, false, 0};
    if (code == U'\u2588') return {1, 1, false, 1};
    if (code == U'\u2580') return {1, 2, false, 1};
    if (code == U'\u2584') return {1, 2, false, 2};
    if (code == U'\u258C') return {2, 1, false, 1};
    if (code == U'\u2590') return {2, 1, false, 2};
    if (code >= 0x2596 && code <= 0x259F) {
        const auto* at = std::find(std::begin(kQuadrants), std::end(kQuadrants), code);
        return {2, 2, false, static_cast<std::uint32_t>(at - std::begin(kQuadrants))};
    }
    if (code >= 0x1FB00 && code <= 0x1FB3B) {
        std::uint32_t parts = code - 0x1FB00 + 1;
        parts += parts >= 21 ? 1 : 0;
        parts += parts >= 42 ? 1 : 0;
        return {2, 3, false, parts};
    }
    if (code >= 0x2800 && code <= 0x28FF) {
        // Dots 1-3 down the left column, 4-6 down the right, 7 and 8 below them.
        static constexpr std::uint8_t kPart[8] = {0, 2, 4, 1, 3, 5, 6, 7};
        std::uint32_t ink = 0;
        for (int dot = 0; dot < 8; ++dot)
            if ((code - 0x2800) >> dot & 1) ink |= 1u << kPart[dot];
        return {2, 4, true, ink};
    }
    return {};
}

bool InBrailleDot(int x, int y, int w, int h, int column, int row) {
    const int x0 = PartEdge(w, column, 2), x1 = PartEdge(w, column + 1, 2);
    const int y0 = PartEdge(h, row, 4), y1 = PartEdge(h, row + 1, 4);
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
    const double r = kDotRadius * std::min(x1 - x0, y1 - y0);
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    if (dx * dx + dy * dy <= r * r) return true;
    // A part too small for any pixel centre within the radius keeps the
    // pixel under its middle, so a dot never vanishes.
    if (r >= 0.5 * std::sqrt(2.0)) return false;
    const int mx = std::min(x1 - 1, static_cast<int>(std::floor(cx))), my = std::min(y1 - 1, static_cast<int>(std::floor(cy)));
    return x == mx && y == my;
}

void DrawMosaicCell(std::uint32_t* topLeft, std::size_t stride, int w, int h, const MosaicShape& shape,
                    std::uint32_t ink, std::uint32_t back) {
    if (w <= 0 || h <= 0) return;
    for (int y = 0; y < h; ++y) std::fill_n(topLeft + static_cast<std::size_t>(y) * stride, w, back);
    if (shape.Ink == 0 || ink == back) return;
    const int across = std::max<int>(shape.Across, 1), down = std::max<int>(shape.Down, 1);
    for (int py = 0; py < down; ++py)
        for (int px = 0; px < across; ++px) {
            if (!(shape.Ink >> (py * across + px) & 1)) continue;
            const int x0 = PartEdge(w, px, across), x1 = PartEdge(w, px + 1, across);
            const int y0 = PartEdge(h, py, down), y1 = PartEdge(h, py + 1, down);
            for (int y = y0; y < y1; ++y) {
                std::uint32_t* row = topLeft + static_cast<std::size_t>(y) * stride;
                if (!shape.Dots) {
                    std::fill(row + x0, row + x1, ink);
                    continue;
                }
                for (int x = x0; x < x1; ++x)
                    if (InBrailleDot(x, y, w, h, px, py)) row[x] = ink;
            }
        }
}

std::vector<MosaicRect> MosaicRects(const MosaicShape& shape, int w, int h) {
    std::vector<MosaicRect> rects;
    if (shape.Dots) return rects;
    const int across = std::max<int>(shape.Across, 1), down = std::max<int>(shape.Down, 1);
    for (int py = 0; py < down; ++py) {
        // A row's inked parts side by side become one rectangle.
        for (int px = 0; px < across;) {
            if (!(shape.Ink >> (py * across + px) & 1)) {
                ++px;
                continue;
            }
            int end = px + 1;
            while (end < across && (shape.Ink >> (py * across + end) & 1)) ++end;
            const int x0 = PartEdge(w, px, across), y0 = PartEdge(h, py, down);
            rects.push_back({x0, y0, PartEdge(w, end, across) - x0, PartEdge(h, py + 1, down) - y0});
            px = end;
        }
    }
    return rects;
}

std::vector<MosaicDot> MosaicDots(const MosaicShape& shape, int w, int h) {
    std::vector<MosaicDot> dots;
    if (!shape.Dots) return dots;
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < 2; ++px) {
            if (!(shape.Ink >> (py * 2 + px) & 1)) continue;
            const int x0 = PartEdge(w, px, 2), x1 = PartEdge(w, px + 1, 2);
            const int y0 = PartEdge(h, py, 4), y1 = PartEdge(h, py + 1, 4);
            dots.push_back({(x0 + x1) / 2.0, (y0 + y1) / 2.0,
                            std::max(0.5, kDotRadius * std::min(x1 - x0, y1 - y0))});
        }
    return dots;
}

std::u32string CodePoints(const char16_t* units, std::size_t n) {
    std::u32string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            out += static_cast<char32_t>(0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool WideMosaicSet(std::u32string_view set) {
    return std::any_of(set.begin(), set.end(), [](char32_t c) { return c >= 0x10000; }) && MosaicSet(set).Valid();
}

MosaicSet::MosaicSet(std::u32string_view set) {
    std::vector<MosaicShape> shapes;
    int across = 1, down = 1;
    for (const char32_t code : set) {
        const MosaicShape shape = MosaicShapeOf(code);
        if (!shape.Mosaic()) {
            codes_.clear();
            return;
        }
        if (std::find(codes_.begin(), codes_.end(), code) != codes_.end()) continue;
        codes_.push_back(code);
        shapes.push_back(shape);
        across = std::max<int>(across, shape.Across);
        down = std::lcm(down, static_cast<int>(shape.Down));
    }
    grid_ = {across, down};
    for (const MosaicShape& shape : shapes) {
        // Sub-cell (x, y) of the set's grid lies in the symbol's part
        // (x Across' / Across, y Down' / Down).
        std::uint32_t mask = 0;
        for (int y = 0; y < down; ++y)
            for (int x = 0; x < across; ++x) {
                const int part = (y * shape.Down / down) * shape.Across + x * shape.Across / across;
                if (shape.Ink >> part & 1) mask |= 1u << (y * across + x);
            }
        masks_.push_back(mask);
        dots_.push_back(shape.Dots);
        const int inked = std::popcount(mask), rest = across * down - inked;
        inkShare_.push_back(inked > 0 ? 1.0f / static_cast<float>(inked) : 0.0f);
        restShare_.push_back(rest > 0 ? 1.0f / static_cast<float>(rest) : 0.0f);
    }
}

std::vector<float> MosaicSet::Patterns(bool lightInk) const {
    const std::size_t n = static_cast<std::size_t>(grid_.Count());
    std::vector<float> patterns(codes_.size() * n);
    for (std::size_t k = 0; k < codes_.size(); ++k)
        for (std::size_t s = 0; s < n; ++s) {
            const float ink = (masks_[k] >> s & 1) ? (dots_[k] ? kDotShare : 1.0f) : 0.0f;
            patterns[k * n + s] = lightInk ? ink : 1.0f - ink;
        }
    return patterns;
}

TwoColourSplit MosaicSet::BestSplit(const float* colours) const {
    TwoColourSplit split;
    if (codes_.empty()) return split;
    const int n = grid_.Count();
    // With the parts' means, a part's squared error is the sum of its
    // sub-cells' squares less |sum|^2 / count; the squares are the same for
    // every symbol, so the symbol with the most |ink sum|^2 / ink count +
    // |rest sum|^2 / rest count wins. On grids of at most eight sub-cells
    // the sums of every subset are made first, each from a smaller one.
    float total[3] = {0, 0, 0};
    for (int s = 0; s < n; ++s)
        for (int c = 0; c < 3; ++c) total[c] += colours[s * 3 + c];
    const bool table = n <= kTabled;
    // The subsets' sums by channel, each half of the table the one before
    // plus one more sub-cell, and every subset's gain.
    float red[1 << kTabled], green[1 << kTabled], blue[1 << kTabled], gains[1 << kTabled];
    if (table) {
        red[0] = green[0] = blue[0] = 0;
        for (int s = 0; s < n; ++s) {
            const std::uint32_t half = 1u << s;
            const float r = colours[s * 3], g = colours[s * 3 + 1], b = colours[s * 3 + 2];
            for (std::uint32_t m = 0; m < half; ++m) {
                red[half + m] = red[m] + r;
                green[half + m] = green[m] + g;
                blue[half + m] = blue[m] + b;
            }
        }
        const std::uint32_t subsets = 1u << n;
        const float* inkShare = kShares[n].Ink;
        const float* restShare = kShares[n].Rest;
        for (std::uint32_t m = 0; m < subsets; ++m) {
            const float b0 = total[0] - red[m], b1 = total[1] - green[m], b2 = total[2] - blue[m];
            gains[m] = (red[m] * red[m] + green[m] * green[m] + blue[m] * blue[m]) * inkShare[m] +
                       (b0 * b0 + b1 * b1 + b2 * b2) * restShare[m];
        }
    }
    const auto inkSum = [&](std::uint32_t mask, float out[3]) {
        if (table) {
            out[0] = red[mask], out[1] = green[mask], out[2] = blue[mask];
            return;
        }
        out[0] = out[1] = out[2] = 0;
        for (int s = 0; s < n; ++s)
            if (mask >> s & 1)
                for (int c = 0; c < 3; ++c) out[c] += colours[s * 3 + c];
    };
    float best = -1;
    for (std::size_t k = 0; k < codes_.size(); ++k) {
        float gain;
        if (table) {
            gain = gains[masks_[k]];
        } else {
            float ink[3];
            inkSum(masks_[k], ink);
            const float b0 = total[0] - ink[0], b1 = total[1] - ink[1], b2 = total[2] - ink[2];
            gain = (ink[0] * ink[0] + ink[1] * ink[1] + ink[2] * ink[2]) * inkShare_[k] +
                   (b0 * b0 + b1 * b1 + b2 * b2) * restShare_[k];
        }
        if (gain > best) {
            best = gain;
            split.Symbol = static_cast<int>(k);
        }
    }
    const std::uint32_t mask = masks_[static_cast<std::size_t>(split.Symbol)];
    const int inked = std::popcount(mask), rest = n - inked;
    float ink[3];
    inkSum(mask, ink);
    for (int c = 0; c < 3; ++c) {
        const float back = total[c] - ink[c];
        // A part without sub-cells takes the other's colour: nothing of it shows.
        split.Ink[c] = inked > 0 ? ink[c] / static_cast<float>(inked) : back / static_cast<float>(rest);
        split.Back[c] = rest > 0 ? back / static_cast<float>(rest) : split.Ink[c];
    }
    return split;
}

TwoColourSplit BestGlyphSplit(const ShapeChooser& chooser, const float* colours, bool lightInk) {
    TwoColourSplit split;
    const int n = chooser.Grid().Count();
    float best = 0;
    for (int k = 0; k < chooser.Count(); ++k) {
        const float* pattern = chooser.Pattern(k);
        float inkWeight = 0, backWeight = 0, ink[3] = {0, 0, 0}, back[3] = {0, 0, 0};
        for (int s = 0; s < n; ++s) {
            const float a = std::clamp(lightInk ? pattern[s] : 1.0f - pattern[s], 0.0f, 1.0f);
            inkWeight += a;
            backWeight += 1 - a;
            for (int c = 0; c < 3; ++c) {
                ink[c] += a * colours[s * 3 + c];
                back[c] += (1 - a) * colours[s * 3 + c];
            }
        }
        for (int c = 0; c < 3; ++c) {
            ink[c] = inkWeight > 0 ? ink[c] / inkWeight : 0;
            back[c] = backWeight > 0 ? back[c] / backWeight : 0;
        }
        if (inkWeight <= 0) std::copy_n(back, 3, ink);
        if (backWeight <= 0) std::copy_n(ink, 3, back);
        float error = 0;
        for (int s = 0; s < n; ++s) {
            const float a = std::clamp(lightInk ? pattern[s] : 1.0f - pattern[s], 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c) {
                const float d = colours[s * 3 + c] - (a * ink[c] + (1 - a) * back[c]);
                error += d * d;
            }
        }
        if (split.Symbol < 0 || error < best) {
            best = error;
            split.Symbol = k;
            std::copy_n(ink, 3, split.Ink);
            std::copy_n(back, 3, split.Back);
        }
    }
    return split;
}

}  // namespace engine
