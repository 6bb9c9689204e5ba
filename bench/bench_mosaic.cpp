// SPDX-License-Identifier: GPL-2.0-or-later
// Mosaic symbols and two colours a cell: what they cost.
//
//   BM_CellChoice/MODE: choosing the characters of 200 x 75 cells from their
//   samples, on the calling thread alone: MODE 0 the brightness ramp (a grey
//   value a cell, the default set), 1 two colours among the 64 sextants (six
//   sub-cells' colours a cell, every split tried), 2 the same among the 255
//   braille patterns. Target: 1 at most 10 ms more than 0.
//   BM_Conversion/MODE: the whole conversion of a 1600 x 1200 photo to 200
//   letters a row, cells described for a terminal (DescribeImage): MODE 0
//   the plain conversion ("Map To Source"), 1 two-colour sextants (which
//   sample every pixel by area), 2 sextants chosen by shape in the cells'
//   colours (points).
//
//   taskset -c 0 bench_mosaic --benchmark_filter=CellChoice --benchmark_repetitions=10
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "conversion/ConversionSettings.h"
#include "conversion/NamedColors.h"
#include "engine/ASCIIToText.h"
#include "engine/AreaSample.h"
#include "engine/Mosaic.h"
#include "platform/Dialogs.h"
#include "tests/support/PictureFixtures.h"

namespace {

constexpr std::size_t kColumns = 200, kRows = 75, kCells = kColumns * kRows;

void BM_CellChoice(benchmark::State& state) {
    const std::int64_t mode = state.range(0);
    const QString preset = mode == 2 ? QStringLiteral("braille") : QStringLiteral("sextants");
    const engine::MosaicSet mosaic(conversion::FindPreset(preset)->CharSet.toStdU32String());
    const std::size_t subCells = static_cast<std::size_t>(mosaic.Grid().Count());
    // Sub-cells of a smooth colour picture with grain.
    std::vector<float> colours(kCells * subCells * 3);
    std::vector<engine::BGRA_PIXEL> grey(kCells);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> grain(-0.1f, 0.1f);
    for (std::size_t k = 0; k < kCells; ++k) {
        const float x = static_cast<float>(k % kColumns) / kColumns, y = static_cast<float>(k / kColumns) / kRows;
        for (std::size_t s = 0; s < subCells; ++s) {
            float* c = colours.data() + (k * subCells + s) * 3;
            c[0] = std::clamp(x + grain(random), 0.0f, 1.0f);
            c[1] = std::clamp(y + grain(random), 0.0f, 1.0f);
            c[2] = std::clamp(1 - x + grain(random), 0.0f, 1.0f);
        }
        const auto g = static_cast<std::uint8_t>(std::lround(255 * (x + y) / 2));
        grey[k] = {g, g, g, 0};
    }
    std::vector<char16_t> text(kRows * (kColumns + 2) + 1);
    std::vector<engine::TwoColourSplit> splits(kCells);
    const engine::GreyToText ramp(engine::kDefaultCharSet, 16);
    for (auto _ : state) {
        if (mode == 0) {
            ramp.Run(grey.data(), kColumns, 0, kRows, text.data());
            benchmark::DoNotOptimize(text.data());
        } else {
            for (std::size_t k = 0; k < kCells; ++k) splits[k] = mosaic.BestSplit(colours.data() + k * subCells * 3);
            benchmark::DoNotOptimize(splits.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCells));
}
BENCHMARK(BM_CellChoice)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond);

void BM_Conversion(benchmark::State& state) {
    platform::SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    platform::Bitmap b(fixtures::Photo(1600, 1200));
    conversion::ConversionSettings settings;
    settings.Output = conversion::OutputKind::Picture;
    settings.LettersPerRow = 200;
    const std::int64_t mode = state.range(0);
    settings.FontColour.Choice = mode == 1 ? colour::kTwoColors : colour::kMapToSource;
    if (mode != 0) settings.CharSet = conversion::FindPreset(QStringLiteral("sextants"))->CharSet;
    if (mode == 2) settings.Choice = engine::CharacterChoice::Shape;
    for (auto _ : state) {
        if (!conversion::RunConversion(engine, settings, conversion::CaptureBitmap(b), {},
                                       conversion::PictureResult::CellsOnly)
                 .Ok())
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(engine.Art.Characters.data());
    }
}
BENCHMARK(BM_Conversion)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond);

}  // namespace
