// SPDX-License-Identifier: GPL-2.0-or-later
// Area sampling and the shape choice: what they cost.
//
//   BM_ShapeChoice: choosing among the 95 printable ASCII characters (DejaVu
//   Sans Mono, 15 points) for 200 x 80 cells, on the calling thread alone.
//   Target: at most 10 ms.
//   BM_GlyphPatterns: measuring those 95 glyphs (the patterns are made once
//   per font, size and set; a conversion in the same ones reuses them), with
//   the glyphs to draw (Cold) and already drawn (Warm).
//   BM_ConvertModes/LETTERS/MODE: ConvertToText of the 4000 x 3000 photo,
//   MODE 0 plain, 1 area sampling, 2 the shape choice, 3 both (the Shapes
//   preset for 2 and 3). Its whole-process targets are met with
//   glyphorizer-cli (at most 1.3 times the plain run at 200 letters and 3
//   times at 15,000); this shows where the time goes.
//
//   taskset -c 0 bench_shape --benchmark_filter=ShapeChoice --benchmark_repetitions=10
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "conversion/ConversionSettings.h"
#include "engine/ASCIIToText.h"
#include "engine/ShapeChoice.h"
#include "platform/Dialogs.h"
#include "tests/support/PictureFixtures.h"

namespace {

platform::Font Mono() {
    platform::Font f = engine::InitialFont();
    f.Name = QStringLiteral("Terminal");  // DejaVu Sans Mono
    f.Bold = false;
    f.Size = 15;
    return f;
}

QString PrintableAscii() {
    QString set;
    for (char16_t c = 0x20; c < 0x7F; ++c) set += QChar(c);
    return set;
}

void BM_ShapeChoice(benchmark::State& state) {
    platform::GlyphCache glyphs;
    const engine::ShapeChooser chooser(glyphs, Mono(), PrintableAscii(), engine::kShapeGrid, false);
    if (chooser.Count() != 95) state.SkipWithError("the font lacks printable ASCII characters");
    // Sub-cells of a smooth picture with grain, in the set's range.
    constexpr std::size_t kCells = 200 * 80;
    std::vector<float> targets(kCells * 4);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> grain(-0.08f, 0.08f);
    for (std::size_t k = 0; k < kCells; ++k)
        for (std::size_t s = 0; s < 4; ++s) {
            const float x = static_cast<float>(k % 200) / 200.0f;
            targets[k * 4 + s] = std::clamp(chooser.Darkest() + (x + grain(random)) * (chooser.Lightest() - chooser.Darkest()),
                                            0.0f, 1.0f);
        }
    std::vector<char16_t> text(kCells);
    for (auto _ : state) {
        for (std::size_t k = 0; k < kCells; ++k) text[k] = chooser.Character(chooser.Best(targets.data() + k * 4));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCells));
}
BENCHMARK(BM_ShapeChoice)->Unit(benchmark::kMillisecond);

void BM_GlyphPatterns(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    platform::GlyphCache kept;
    if (warm) kept.Prepare(Mono(), PrintableAscii());
    for (auto _ : state) {
        platform::GlyphCache fresh;
        engine::ShapeChooser chooser(warm ? kept : fresh, Mono(), PrintableAscii(), engine::kShapeGrid, false);
        benchmark::DoNotOptimize(chooser.Count());
    }
}
BENCHMARK(BM_GlyphPatterns)->Arg(0)->Arg(1)->ArgName("warm")->Unit(benchmark::kMillisecond);

void BM_ConvertModes(benchmark::State& state) {
    platform::SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    platform::Bitmap b(fixtures::Photo(4000, 3000));
    conversion::ConversionSettings settings;
    settings.LettersPerRow = static_cast<int>(state.range(0));
    const std::int64_t mode = state.range(1);
    if (mode & 1) settings.Sample = engine::Sampling::Area;
    if (mode & 2) {
        settings.Choice = engine::CharacterChoice::Shape;
        settings.CharSet = conversion::FindPreset(QStringLiteral("shapes"))->CharSet;
    }
    if (!conversion::RunConversion(engine, settings, conversion::CaptureBitmap(b)).Ok())
        state.SkipWithError("conversion failed");
    for (auto _ : state) {
        if (engine.ConvertToText() != 0) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(engine.Text.Data);
    }
}
BENCHMARK(BM_ConvertModes)
    ->ArgsProduct({{200, 15000}, {0, 1, 2, 3}})
    ->ArgNames({"letters", "mode"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
