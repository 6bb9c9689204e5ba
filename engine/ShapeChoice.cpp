// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/ShapeChoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/AreaSample.h"

namespace engine {

namespace {

// The blur's sigma, as a part of the cell's width across and of its height
// down. A quarter cell chose characters by tone best but lost structure; none
// at all the reverse; a sixteenth keeps most of both (measured on
// photographs and drawings at 80 and 160 columns, with glyphs as FreeType
// hints them: an eighth lost a tenth of the structure for little tone).
constexpr double kBlur = 0.0625;

bool Choosable(char16_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;  // control characters: no glyph
    return c < 0xD800 || c > 0xDFFF;                         // half a pair is drawn as U+FFFD
}

// A Gaussian kernel of this sigma, normalised, radius three sigmas.
std::vector<double> Kernel(double sigma) {
    const int radius = std::max(0, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<double> k(static_cast<std::size_t>(2 * radius + 1), 1.0);
    if (radius == 0) return k;
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += k[static_cast<std::size_t>(i + radius)] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& v : k) v /= sum;
    return k;
}

// Index i of a line of n mirrored at its ends (d c b a | a b c d | d c b a):
// every pixel's weight stays inside the line, so the blur keeps the total.
int Mirror(int i, int n) {
    const int period = 2 * n;
    i %= period;
    if (i < 0) i += period;
    return i < n ? i : period - 1 - i;
}

// Blurs a w x h image along one axis (step 1: across, step w: down).
void BlurAxis(std::vector<double>& image, int w, int h, bool across, const std::vector<double>& kernel) {
    const int radius = static_cast<int>(kernel.size() / 2);
    if (radius == 0) return;
    const int n = across ? w : h, lines = across ? h : w;
    const std::size_t step = across ? 1 : static_cast<std::size_t>(w), lineStep = across ? static_cast<std::size_t>(w) : 1;
    std::vector<double> line(static_cast<std::size_t>(n));
    for (int l = 0; l < lines; ++l) {
        double* p = image.data() + static_cast<std::size_t>(l) * lineStep;
        for (int i = 0; i < n; ++i) line[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i) * step];
        for (int i = 0; i < n; ++i) {
            double v = 0;
            for (int t = -radius; t <= radius; ++t)
                v += kernel[static_cast<std::size_t>(t + radius)] * line[static_cast<std::size_t>(Mirror(i + t, n))];
            p[static_cast<std::size_t>(i) * step] = v;
        }
    }
}

}  // namespace

ShapeChooser::ShapeChooser(platform::GlyphCache& glyphs, const platform::Font& font, QStringView set,
                           ShapeGrid grid, bool lightInk, ShapeRange range)
    : font_(font), set_(set.toString()), grid_(grid), lightInk_(lightInk), range_(range) {
    font_.FontColor = 0;
    for (const QChar unit : set) {
        const char16_t c = unit.unicode();
        if (!Choosable(c) || std::find(characters_.begin(), characters_.end(), c) != characters_.end()) continue;
        if (!glyphs.HasGlyph(font_, c)) continue;
        characters_.push_back(c);
    }
    QString prepared;
    for (const char32_t c : characters_) prepared += QChar(static_cast<char16_t>(c));
    glyphs.Prepare(font_, prepared);

    // The cell every character is drawn in: the box of "W".
    const platform::GlyphCache::Coverage w = glyphs.Box(font_, u'W');
    const int cw = std::max(w.Width, 1), ch = std::max(w.Height, 1);
    const std::vector<double> kernelAcross = Kernel(cw * kBlur), kernelDown = Kernel(ch * kBlur);
    const std::vector<AreaSpan> across = AreaSpans(static_cast<std::uint32_t>(cw), static_cast<std::uint32_t>(grid.Across));
    const std::vector<AreaSpan> down = AreaSpans(static_cast<std::uint32_t>(ch), static_cast<std::uint32_t>(grid.Down));
    const double area = static_cast<double>(cw) / grid.Across * (static_cast<double>(ch) / grid.Down);
    // Reflectance of each coverage value as drawn: ink over paper in sRGB, then linear.
    double reflectance[256];
    for (int a = 0; a < 256; ++a)
        reflectance[a] = DecodeSrgb(static_cast<std::uint8_t>(lightInk ? a : 255 - a));

    const std::size_t cells = static_cast<std::size_t>(grid.Count());
    std::vector<double> image(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch));
    std::vector<std::uint32_t> kept;  // the characters measured, those without a box left out
    for (std::size_t k = 0; k < characters_.size(); ++k) {
        const platform::GlyphCache::Coverage box = glyphs.Box(font_, static_cast<char16_t>(characters_[k]));
        const double paper = reflectance[0];
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                const bool inBox = x < box.Width && y < box.Height && box.Values != nullptr;
                image[static_cast<std::size_t>(y) * static_cast<std::size_t>(cw) + static_cast<std::size_t>(x)] =
                    inBox ? reflectance[box.Values[static_cast<std::size_t>(y) * static_cast<std::size_t>(box.Width) +
                                                   static_cast<std::size_t>(x)]]
                          : paper;
            }
        BlurAxis(image, cw, ch, true, kernelAcross);
        BlurAxis(image, cw, ch, false, kernelDown);
        double tone = 0;
        for (std::size_t gy = 0; gy < down.size(); ++gy)
            for (std::size_t gx = 0; gx < across.size(); ++gx) {
                double sum = 0;
                for (std::uint32_t y = down[gy].First; y <= down[gy].Last; ++y) {
                    const double wy = y == down[gy].First ? down[gy].WeightFirst
                                      : y == down[gy].Last ? down[gy].WeightLast
                                                           : 1.0;
                    for (std::uint32_t x = across[gx].First; x <= across[gx].Last; ++x) {
                        const double wx = x == across[gx].First ? across[gx].WeightFirst
                                          : x == across[gx].Last ? across[gx].WeightLast
                                                                 : 1.0;
                        sum += wx * wy * image[static_cast<std::size_t>(y) * static_cast<std::size_t>(cw) + x];
                    }
                }
                const double mean = sum / area;
                patterns_.push_back(static_cast<float>(mean));
                tone += mean;
            }
        tones_.push_back(static_cast<float>(tone / static_cast<double>(cells)));
    }
    Index();
    if (range == ShapeRange::Fields) KeepFieldTones();
}

void ShapeChooser::KeepFieldTones() {
    const std::size_t cells = static_cast<std::size_t>(grid_.Count());
    std::vector<float> field(cells);
    while (characters_.size() > 1) {
        // The darkest character has to hold the flat fields from its own tone
        // halfway to the next tone of the set; a flatter, lighter character
        // taking them shows that dark fields are drawn with that one.
        float next = lightest_;
        for (const float t : tones_)
            if (t > darkest_) next = std::min(next, t);
        if (next <= darkest_) return;
        std::fill(field.begin(), field.end(), (darkest_ + next) / 2);
        const float floor = tones_[static_cast<std::size_t>(Best(field.data()))];
        if (floor <= darkest_) return;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < characters_.size(); ++k) {
            if (tones_[k] < floor) continue;
            characters_[kept] = characters_[k];
            tones_[kept] = tones_[k];
            std::copy_n(patterns_.begin() + static_cast<std::ptrdiff_t>(k * cells), cells,
                        patterns_.begin() + static_cast<std::ptrdiff_t>(kept * cells));
            ++kept;
        }
        characters_.resize(kept);
        tones_.resize(kept);
        patterns_.resize(kept * cells);
        Index();
    }
}

ShapeChooser::ShapeChooser(std::vector<char32_t> characters, std::vector<float> patterns, ShapeGrid grid,
                           bool lightInk)
    : grid_(grid), lightInk_(lightInk), characters_(std::move(characters)), patterns_(std::move(patterns)) {
    for (const char32_t c : characters_) {
        if (c >= 0x10000) {
            set_ += QChar(QChar::highSurrogate(c));
            set_ += QChar(QChar::lowSurrogate(c));
        } else {
            set_ += QChar(static_cast<char16_t>(c));
        }
    }
    const std::size_t cells = static_cast<std::size_t>(grid_.Count());
    for (std::size_t k = 0; k < characters_.size(); ++k) {
        double tone = 0;
        for (std::size_t s = 0; s < cells; ++s) tone += patterns_[k * cells + s];
        tones_.push_back(static_cast<float>(tone / static_cast<double>(cells)));
    }
    Index();
}

void ShapeChooser::Index() {
    const std::size_t cells = static_cast<std::size_t>(grid_.Count());
    if (!tones_.empty()) {
        darkest_ = *std::min_element(tones_.begin(), tones_.end());
        lightest_ = *std::max_element(tones_.begin(), tones_.end());
    }

    stride_ = (characters_.size() + 7) / 8 * 8;
    bySubCell_.assign(cells * stride_, 0.0f);
    lengths_.assign(stride_, std::numeric_limits<float>::max());
    for (std::size_t k = 0; k < characters_.size(); ++k) {
        float length = 0;
        for (std::size_t s = 0; s < cells; ++s) {
            const float v = patterns_[k * cells + s];
            bySubCell_[s * stride_ + k] = v;
            length += v * v;
        }
        lengths_[k] = length;
    }
}

bool ShapeChooser::MadeFor(const platform::Font& font, QStringView set, ShapeGrid grid, bool lightInk,
                           ShapeRange range) const {
    platform::Font key = font;
    key.FontColor = 0;
    return key == font_ && set == set_ && grid == grid_ && lightInk == lightInk_ && range == range_;
}

// Wider vectors where the processor has them: the same arithmetic, so the same
// choice, in half the time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
int ShapeChooser::Best(const float* target) const {
    if (characters_.empty()) return -1;
    // |t - p|^2 = |t|^2 - 2 t.p + |p|^2; |t|^2 is the same for every
    // character, so the least |p|^2 - 2 t.p wins. The scores are made eight
    // characters at a time (the compiler's vectors, on any processor), the
    // least of them found without a branch a character, then the first
    // character that has it; the padding's scores never win.
    using Eight = float __attribute__((vector_size(32)));
    constexpr std::size_t kMaxStride = 512;
    alignas(32) float score[kMaxStride];
    const std::size_t n = stride_, cells = static_cast<std::size_t>(grid_.Count());
    constexpr float kMax = std::numeric_limits<float>::max();
    Eight least = {kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax};
    for (std::size_t k = 0; k < n; k += 8) {
        Eight v;
        std::memcpy(&v, lengths_.data() + k, sizeof v);
        for (std::size_t s = 0; s < cells; ++s) {
            Eight p;
            std::memcpy(&p, bySubCell_.data() + s * n + k, sizeof p);
            v += (-2.0f * target[s]) * p;
        }
        std::memcpy(score + k, &v, sizeof v);
        least = v < least ? v : least;
    }
    float lowest = least[0];
    for (int i = 1; i < 8; ++i) lowest = std::min(lowest, least[i]);
    std::size_t best = 0;
    while (best + 1 < characters_.size() && score[best] != lowest) ++best;
    return static_cast<int>(best);
}

}  // namespace engine
