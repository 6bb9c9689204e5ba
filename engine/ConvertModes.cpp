// SPDX-License-Identifier: GPL-2.0-or-later
// ConvertToText with area sampling, the shape choice, two colours or a ramp
// of sextants. The plain conversion (Point and Brightness, a set of 16-bit
// characters) never comes here, so its results stay its own.
//
//   SourcePixels --Area: AreaSampler over the sub-cell grid | Point: Resampler-->
//     ScaledPixels (each cell's colour), GreyPixels (its grey), sub-cell greys
//   --Brightness: the ramp, tone table and dithering as in the plain conversion
//   --Shape: tone table on each sub-cell, the set's range folded in, the error
//     of the cells before added (dithering), ShapeChooser::Best --> Text
//   --two colours: each cell's sub-cell colours, every split of the set
//     tried (MosaicSet::BestSplit, or the glyphs' patterns) --> the cells'
//     code points and their ink and back colours, then Text
//
// A set of mosaic symbols only (engine/Mosaic.h) is chosen from by whole
// code points on its own grid (two by three for sextants), its patterns
// exact; such a conversion keeps every cell's code point for the cells the
// renderer and the writers read, and its text holds pairs where a symbol
// lies beyond 16 bits.
//
// The grid runs band by band, so a huge grid never holds more than a few
// bands of sub-cells; bands run on several processors unless dithering
// needs them in order. Auto levels, which needs every cell's grey before the
// first character, samples the picture twice. A stop leaves no text.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/ASCIIToText.h"
#include "engine/AreaSample.h"
#include "platform/Cores.h"

namespace engine {

namespace {

// Two colours work on sRGB values 0..1: of means and splits taken in linear
// light, in sRGB and in OKLab, the sRGB ones looked most like the pictures
// (mean CIEDE2000 of sub-cell means, photographs and drawings at 80 and 160
// columns); a sub-cell's own mean is still the linear one of its pixels.
constexpr float kByte = 1.0f / 255;

}  // namespace

EngineError CQOR_ASCIIToText::ModeStages() {
    const std::uint32_t length = static_cast<std::uint32_t>(std::min<qsizetype>(CharSet.size(), 256));
    // A set of mosaic symbols only is chosen from by their exact shapes, in
    // whole code points (a sextant is a pair of 16-bit halves).
    const MosaicSet mosaic(CodePoints(CharTable.data(), length));
    const bool byShapes = mosaic.Valid() && (Choice == CharacterChoice::Shape || TwoColours);
    // The ramp of a mosaic set with symbols beyond 16 bits steps through
    // whole symbols, not through the halves of their pairs.
    const bool wideRamp = mosaic.Valid() && !byShapes && WideMosaicSet();
    std::optional<ShapeChooser> mosaicChooser;
    const ShapeChooser* chooser = nullptr;
    if (byShapes) {
        if (!TwoColours) {
            std::vector<char32_t> codes;
            for (int k = 0; k < mosaic.Count(); ++k) codes.push_back(mosaic.Code(k));
            mosaicChooser.emplace(std::move(codes), mosaic.Patterns(LightInk), mosaic.Grid(), LightInk);
            chooser = &*mosaicChooser;
        }
    } else if (Choice == CharacterChoice::Shape || TwoColours) {
        const QStringView set(CharTable.data(), length);
        // Two colours split by any glyph's ink; one colour has to show dark
        // areas in fields of a character.
        const ShapeRange range = TwoColours ? ShapeRange::All : ShapeRange::Fields;
        if (!shapes_ || !shapes_->MadeFor(DrawnFont(), set, kShapeGrid, LightInk, range))
            shapes_ = std::make_unique<ShapeChooser>(glyphs_, DrawnFont(), set, kShapeGrid, LightInk, range);
        // A set of which the font draws nothing falls back on the ramp.
        if (shapes_->Count() > 0) chooser = shapes_.get();
    }
    // Two colours: split by the mosaic symbols, or by the glyphs' patterns
    // (their ink a part of each sub-cell); without either (a set the font
    // draws nothing of), the ramp in the fixed colours.
    const ShapeChooser* glyphSplits = TwoColours && !byShapes ? chooser : nullptr;
    const bool twoColours = TwoColours && (byShapes || glyphSplits != nullptr);
    const bool wholeCodes = byShapes || twoColours || wideRamp;
    // A part's colour is the mean of the picture under it: two colours
    // sample by area whatever the sampling asks.
    const bool area = Sample == Sampling::Area || twoColours;

    // What is there to sample: the picture's pixels, or fewer standing for
    // them (area sampling only); never a capture blended across for points.
    const std::uint32_t pw = captureWidth_ != 0 ? captureWidth_ : static_cast<std::uint32_t>(SourceWidth);
    const std::uint32_t ph = captureWidth_ != 0 ? captureHeight_ : SourceHeight;
    if (blended_.Count != 0 || SourcePixels.Count != static_cast<std::uint64_t>(pw) * ph) return kNoBuffer;
    if (!area && captureWidth_ != 0) return kNoBuffer;

    const ShapeGrid grid = byShapes ? mosaic.Grid() : chooser != nullptr ? chooser->Grid() : ShapeGrid{1, 1};
    const bool subSampled = chooser != nullptr || twoColours;
    const auto gx = static_cast<std::uint32_t>(grid.Across), gy = static_cast<std::uint32_t>(grid.Down);
    const std::size_t subCells = static_cast<std::size_t>(grid.Count());
    const std::uint64_t cells = static_cast<std::uint64_t>(Columns) * Rows;
    const std::uint64_t subColumns = static_cast<std::uint64_t>(Columns) * gx, subRows = static_cast<std::uint64_t>(Rows) * gy;
    if (subColumns > 0xFFFFFFFFu || subRows > 0xFFFFFFFFu) return kNoBuffer;
    if (!ScaledPixels.Allocate(cells) || !GreyPixels.Allocate(cells)) return kNoBuffer;
    Text.Release();
    if (!Text.Allocate(static_cast<std::uint64_t>(Rows) * (static_cast<std::uint64_t>(Columns) + 2) + 1))
        return kNoBuffer;

    // The sampler of every cell's sub-cells: area means over the sub-cell
    // grid, or (Point) one pixel a cell for its colour and, with a chooser,
    // one a sub-cell for the shape.
    std::optional<AreaSampler> areaSampler;
    if (area)
        areaSampler.emplace(SourcePixels.Data, pw, ph, pw, static_cast<std::uint32_t>(subColumns),
                            static_cast<std::uint32_t>(subRows));
    // About 16k sub-cells a band.
    const std::uint32_t band = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(16384 / (subColumns * gy)));
    // What one thread needs to sample bands of rows.
    struct Worker {
        AreaSampler::Scratch scratch;
        std::optional<Resampler> cell, sub;
        std::vector<LinearMean> means;
        std::vector<BGRA_PIXEL> subPixels;
        std::vector<float> targets;  // each cell's sub-cell greys in linear light, cell by cell
        std::vector<float> colours;  // two colours: each cell's sub-cells' red, green, blue (sRGB 0..1)
    };
    const auto makeWorker = [&](Worker& w) {
        if (area) return;
        w.cell.emplace(SourcePixels.Data, pw, ph, Columns, Rows);
        if (subSampled)
            w.sub.emplace(SourcePixels.Data, pw, ph, static_cast<std::uint32_t>(subColumns),
                          static_cast<std::uint32_t>(subRows));
    };

    // ScaledPixels, GreyPixels and (with a chooser) w.targets of rows [r, end).
    const auto sampleBand = [&](Worker& w, std::uint32_t r, std::uint32_t end) {
        const std::size_t n = end - r, first = static_cast<std::size_t>(r) * Columns;
        if (chooser != nullptr) w.targets.resize(n * Columns * subCells);
        if (twoColours) w.colours.resize(n * Columns * subCells * 3);
        if (area) {
            w.means.resize(n * gy * subColumns);
            areaSampler->Run(r * gy, end * gy, w.means.data(), w.scratch);
            const float share = 1.0f / static_cast<float>(subCells);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < Columns; ++j) {
                    float red = 0, green = 0, blue = 0, grey = 0;
                    float* t = chooser != nullptr ? w.targets.data() + (i * Columns + j) * subCells : nullptr;
                    float* rgb = twoColours ? w.colours.data() + (i * Columns + j) * subCells * 3 : nullptr;
                    for (std::size_t y = 0; y < gy; ++y)
                        for (std::size_t x = 0; x < gx; ++x) {
                            const LinearMean& m = w.means[(i * gy + y) * subColumns + j * gx + x];
                            red += m.Red, green += m.Green, blue += m.Blue, grey += m.Grey;
                            if (t != nullptr) *t++ = m.Grey;
                            if (rgb != nullptr)
                                *rgb++ = kByte * EncodeSrgb(m.Red), *rgb++ = kByte * EncodeSrgb(m.Green),
                                *rgb++ = kByte * EncodeSrgb(m.Blue);
                        }
                    const std::uint8_t g = EncodeSrgb(grey * share);
                    ScaledPixels.Data[first + i * Columns + j] =
                        BGRA_PIXEL{EncodeSrgb(blue * share), EncodeSrgb(green * share), EncodeSrgb(red * share), 0};
                    GreyPixels.Data[first + i * Columns + j] = BGRA_PIXEL{g, g, g, 0};
                }
            return;
        }
        w.cell->RunBand(ScaledPixels.Data + first, r, end);
        ConvertToGrey(ScaledPixels.Data + first, GreyPixels.Data + first, n * Columns);
        if (!subSampled) return;
        w.subPixels.resize(n * gy * subColumns);
        w.sub->RunBand(w.subPixels.data(), r * gy, end * gy);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < Columns; ++j) {
                float* t = chooser != nullptr ? w.targets.data() + (i * Columns + j) * subCells : nullptr;
                float* rgb = twoColours ? w.colours.data() + (i * Columns + j) * subCells * 3 : nullptr;
                for (std::size_t y = 0; y < gy; ++y)
                    for (std::size_t x = 0; x < gx; ++x) {
                        const BGRA_PIXEL p = w.subPixels[(i * gy + y) * subColumns + j * gx + x];
                        if (t != nullptr) *t++ = DecodeSrgb(GreyValue(p.Red, p.Green, p.Blue));
                        if (rgb != nullptr)
                            *rgb++ = kByte * p.Red, *rgb++ = kByte * p.Green, *rgb++ = kByte * p.Blue;
                    }
            }
    };

    // Every band sampled and handed to choose(worker, r, end). Bands whose
    // characters do not depend on the rows above (no dithering) are spread
    // over the processors, each piece a run of bands with its own worker; the
    // results are the same on any number of cores. False when a stop was
    // asked for.
    std::atomic<bool> stopped{false};
    const auto forEachBand = [&](bool inOrder, auto&& choose) {
        const std::uint32_t bands = (Rows + band - 1) / band;
        const std::size_t pieces = inOrder ? 1 : std::min<std::size_t>(bands, 64);
        const std::uint32_t bandsAPiece = static_cast<std::uint32_t>((bands + pieces - 1) / pieces);
        platform::ForEachPiece(pieces, [&](std::size_t piece) {
            Worker w;
            makeWorker(w);
            const std::uint32_t firstBand = static_cast<std::uint32_t>(piece) * bandsAPiece;
            for (std::uint32_t b = firstBand; b < std::min(bands, firstBand + bandsAPiece); ++b) {
                if (stopped.load(std::memory_order_relaxed) || StopRequested()) {
                    stopped = true;
                    return;
                }
                const std::uint32_t r = b * band, end = std::min(Rows, r + band);
                sampleBand(w, r, end);
                choose(w, r, end);
            }
        });
        return !stopped.load();
    };

    GreyHistogram histogram{};
    const bool twoPasses = Tone.AutoLevels;
    if (twoPasses) {
        if (!forEachBand(false, [](Worker&, std::uint32_t, std::uint32_t) {})) {
            Text.Data[0] = 0;
            return kStopped;
        }
        for (std::uint64_t k = 0; k < cells; ++k) ++histogram[GreyPixels.Data[k].Red];
    }
    const ToneTable table = MakeToneTable(Tone, twoPasses ? &histogram : nullptr);

    bool finished = true;
    if (wholeCodes) cellCodes_.assign(static_cast<std::size_t>(cells), U'\0');
    if (twoColours) {
        // Every split of the set tried on each cell's sub-cell colours; the
        // parts' means are the cell's two colours.
        inkColours_.assign(static_cast<std::size_t>(cells), platform::Color{});
        backColours_.assign(static_cast<std::size_t>(cells), platform::Color{});
        const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        const auto pack = [&](const float* c) { return PackColor(byte(c[0]), byte(c[1]), byte(c[2]), 0); };
        finished = forEachBand(false, [&](Worker& w, std::uint32_t r, std::uint32_t end) {
            const float* c = w.colours.data();
            for (std::size_t k = static_cast<std::size_t>(r) * Columns; k < static_cast<std::size_t>(end) * Columns;
                 ++k, c += subCells * 3) {
                const TwoColourSplit split = byShapes ? mosaic.BestSplit(c) : BestGlyphSplit(*glyphSplits, c, LightInk);
                cellCodes_[k] = byShapes ? mosaic.Code(split.Symbol) : glyphSplits->Character(split.Symbol);
                inkColours_[k] = pack(split.Ink);
                backColours_[k] = pack(split.Back);
            }
        });
    } else if (wideRamp) {
        const auto count = static_cast<std::uint32_t>(mosaic.Count());
        finished = forEachBand(false, [&](Worker&, std::uint32_t r, std::uint32_t end) {
            for (std::size_t k = static_cast<std::size_t>(r) * Columns; k < static_cast<std::size_t>(end) * Columns; ++k)
                cellCodes_[k] = mosaic.Code(static_cast<int>(table[GreyPixels.Data[k].Red] * count / 256));
        });
    } else if (chooser == nullptr) {
        // The ramp, as the plain conversion maps grey values.
        if (Tone.IsDefault()) {
            const GreyToText mapper(CharTable.data(), length);
            finished = forEachBand(false, [&](Worker&, std::uint32_t r, std::uint32_t end) {
                mapper.Run(GreyPixels.Data, Columns, r, end, Text.Data);
            });
        } else if (!twoPasses) {
            TonedGreyToText mapper(CharTable.data(), length, table, Tone.Dither, Columns);
            finished = forEachBand(true, [&](Worker&, std::uint32_t r, std::uint32_t end) {
                mapper.Run(GreyPixels.Data, r, end, Text.Data);
            });
        } else {
            TonedGreyToText(CharTable.data(), length, table, Tone.Dither, Columns).Run(GreyPixels.Data, 0, Rows, Text.Data);
        }
    } else {
        // The tone table works on grey values: a sub-cell's linear grey is
        // taken to its 8-bit value, through the table, and back.
        const bool toned = !Tone.TableIsIdentity();
        float tonedLinear[256];
        for (int v = 0; v < 256; ++v) tonedLinear[v] = DecodeSrgb(table[static_cast<std::size_t>(v)]);
        // The set's range folded in: a field of the darkest character is not
        // black, nor one of the lightest always white, so the picture's tones
        // 0..1 are mapped linearly onto the tones the set can show, [darkest,
        // lightest], as an eye adapts to the page. The matching then spends
        // the set's whole range on the picture and none on tones no
        // character reaches.
        const float low = chooser->Darkest(), span = chooser->Lightest() - chooser->Darkest();
        // Before that, the tones are lifted (v^0.8, from a table): a set's
        // darkest characters are few and much alike, its lighter ones many
        // and different in where their ink lies, so a picture's shadows and
        // middle tones drawn a little lighter keep far more of their shapes
        // for a little of their tone (measured on photographs and drawings:
        // exponents from 0.75 to 1.15; 0.8 kept the most structure with the
        // cells' tones still close).
        constexpr int kLiftSteps = 1024;
        float lifted[kLiftSteps + 1];
        for (int i = 0; i <= kLiftSteps; ++i)
            lifted[i] = static_cast<float>(std::pow(static_cast<double>(i) / kLiftSteps, 0.8));
        const auto lift = [&](float v) {
            const float x = std::clamp(v, 0.0f, 1.0f) * kLiftSteps;
            const int i = std::min(static_cast<int>(x), kLiftSteps - 1);
            return lifted[i] + (x - static_cast<float>(i)) * (lifted[i + 1] - lifted[i]);
        };
        // Dithering: what a cell's character misses of the cell's mean tone
        // goes on to its neighbours (7/16 right, 3/16 down-left, 5/16 down,
        // 1/16 down-right), spread evenly over their sub-cells; one spare
        // entry on each side takes what falls off the grid. Rows then go in
        // order, on one thread.
        const bool dither = Tone.Dither;
        std::vector<float> current(dither ? Columns + 2 : 0, 0.0f), next(dither ? Columns + 2 : 0, 0.0f);
        finished = forEachBand(dither, [&](Worker& w, std::uint32_t r, std::uint32_t end) {
            float cell[64], last[64];
            int lastChoice = -1;  // of the cell before, whose sub-cells are in last
            char16_t* out = byShapes ? nullptr
                                     : Text.Data + static_cast<std::size_t>(r) * (static_cast<std::size_t>(Columns) + 2);
            for (std::uint32_t i = r; i < end; ++i) {
                const float* t = w.targets.data() + static_cast<std::size_t>(i - r) * Columns * subCells;
                for (std::uint32_t j = 0; j < Columns; ++j, t += subCells) {
                    const float carried = dither ? current[j + 1] : 0.0f;
                    float mean = 0;
                    for (std::size_t s = 0; s < subCells; ++s) {
                        const float v = toned ? tonedLinear[EncodeSrgb(t[s])] : t[s];
                        cell[s] = std::clamp(low + lift(v) * span + carried, 0.0f, 1.0f);
                        mean += cell[s];
                    }
                    // A grid finer than the picture has runs of cells alike:
                    // the same sub-cells make the same choice.
                    const std::size_t bytes = subCells * sizeof(float);
                    if (lastChoice < 0 || std::memcmp(cell, last, bytes) != 0) {
                        lastChoice = chooser->Best(cell);
                        std::memcpy(last, cell, bytes);
                    }
                    const int k = lastChoice;
                    if (byShapes) cellCodes_[static_cast<std::size_t>(i) * Columns + j] = chooser->Character(k);
                    else *out++ = static_cast<char16_t>(chooser->Character(k));
                    if (dither) {
                        const float error = mean / static_cast<float>(subCells) - chooser->Tone(k);
                        current[j + 2] += error * (7.0f / 16);
                        next[j] += error * (3.0f / 16);
                        next[j + 1] += error * (5.0f / 16);
                        next[j + 2] += error * (1.0f / 16);
                    }
                }
                if (!byShapes) {
                    *out++ = 13;
                    *out++ = 10;
                }
                if (dither) {
                    std::swap(current, next);
                    std::fill(next.begin(), next.end(), 0.0f);
                }
            }
        });
    }
    if (!finished) {
        Text.Data[0] = 0;  // bands may have finished in any order: no text
        cellCodes_.clear();
        inkColours_.clear();
        backColours_.clear();
        return kStopped;
    }
    if (wholeCodes) {
        // The text of whole code points: a character beyond 16 bits as its
        // pair, so rows may differ in length.
        std::uint64_t units = static_cast<std::uint64_t>(Rows) * 2 + 1;
        for (const char32_t c : cellCodes_) units += c >= 0x10000 ? 2 : 1;
        Text.Release();
        if (!Text.Allocate(units)) {
            cellCodes_.clear();
            inkColours_.clear();
            backColours_.clear();
            return kNoBuffer;
        }
        char16_t* out = Text.Data;
        for (std::size_t k = 0; k < cellCodes_.size(); ++k) {
            const char32_t c = cellCodes_[k];
            if (c >= 0x10000) {
                *out++ = QChar::highSurrogate(c);
                *out++ = QChar::lowSurrogate(c);
            } else {
                *out++ = static_cast<char16_t>(c);
            }
            if ((k + 1) % Columns == 0) *out++ = 13, *out++ = 10;
        }
        // Every cell holds a mosaic symbol, drawn as its shape (the font
        // would draw those beyond 16 bits as boxes).
        mosaicShapes_ = byShapes || wideRamp;
    }
    Text.Data[Text.Count - 1] = 0;
    if (AbortRequested) return kStopped;
    return kSuccess;
}

}  // namespace engine
