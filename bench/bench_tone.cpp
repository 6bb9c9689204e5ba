// SPDX-License-Identifier: GPL-2.0-or-later
// The tone controls: what they add to ConvertToText, ordering a character set
// by ink, and dithering a large grid.
//
//   BM_ConvertToTextToned/LETTERS/TONE on the 4000 x 3000 photo of
//   bench_engine: TONE 0 the defaults (the plain path), 1 gamma, contrast and
//   brightness, 2 auto levels, 3 dithering, 4 all of them. Target: 1 to 4
//   within 5% of 0 at 200 and 15,000 letters.
//   BM_OrderByInk/SIZE: 255 characters at 6 and 150 points, with a fresh glyph
//   cache (Cold) and with the glyphs already drawn (Warm). Target: at most 20 ms.
//   BM_DitherGrid: the mapping of a 15,000 x 6,250 grid with dithering, against
//   the same grid through the table alone. Target: under 0.5 s.
// Compare with repetitions, in random order:
//   bench_tone --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "conversion/ConversionSettings.h"
#include "engine/ASCIIToText.h"
#include "engine/Tone.h"
#include "platform/Dialogs.h"
#include "tests/support/PictureFixtures.h"

namespace {

engine::ToneSettings ToneCase(std::int64_t n) {
    switch (n) {
        case 1: return {.Gamma = 1.8, .Contrast = 30, .Brightness = -10};
        case 2: return {.AutoLevels = true};
        case 3: return {.Dither = true};
        case 4: return {.AutoLevels = true, .Gamma = 1.8, .Contrast = 30, .Brightness = -10, .Dither = true};
        default: return {};
    }
}

void BM_ConvertToTextToned(benchmark::State& state) {
    platform::SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    platform::Bitmap b(fixtures::Photo(4000, 3000));
    conversion::ConversionSettings settings;
    settings.LettersPerRow = static_cast<int>(state.range(0));
    settings.Tone = ToneCase(state.range(1));
    if (!conversion::RunConversion(engine, settings, conversion::CaptureBitmap(b)).Ok())
        state.SkipWithError("conversion failed");
    for (auto _ : state) {
        if (engine.ConvertToText() != 0) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(engine.Text.Data);
    }
}
BENCHMARK(BM_ConvertToTextToned)
    ->ArgsProduct({{200, 15000}, {0, 1, 2, 3, 4}})
    ->ArgNames({"letters", "tone"})
    ->Unit(benchmark::kMillisecond);

QString Characters255() {
    QString set;
    for (char16_t c = u'!'; set.size() < 255; ++c)
        if (c < 0x7F || c > 0xA0) set += QChar(c);
    return set;
}

void OrderByInk(benchmark::State& state, bool warm) {
    platform::SilentDialogs dialogs;
    platform::Font font = engine::InitialFont();
    font.Size = static_cast<int>(state.range(0));
    const QString set = Characters255();
    std::unique_ptr<engine::CQOR_ASCIIToText> engine = std::make_unique<engine::CQOR_ASCIIToText>(dialogs);
    if (warm) engine->OrderByInk(set, font);
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            engine = std::make_unique<engine::CQOR_ASCIIToText>(dialogs);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(engine->OrderByInk(set, font));
    }
}
void BM_OrderByInkCold(benchmark::State& state) { OrderByInk(state, false); }
void BM_OrderByInkWarm(benchmark::State& state) { OrderByInk(state, true); }
BENCHMARK(BM_OrderByInkCold)->Arg(6)->Arg(150)->ArgName("size")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderByInkWarm)->Arg(6)->Arg(150)->ArgName("size")->Unit(benchmark::kMillisecond);

void DitherGrid(benchmark::State& state, bool dither) {
    constexpr std::uint32_t cols = 15000, rows = 6250;
    std::vector<engine::BGRA_PIXEL> grey(static_cast<size_t>(cols) * rows);
    // A smooth gradient with grain: the error has something to do in every cell.
    std::mt19937 random(1);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) {
            const auto g = static_cast<std::uint8_t>((c * 254 / cols + random() % 9) % 255);
            grey[static_cast<size_t>(r) * cols + c] = {g, g, g, 0};
        }
    std::vector<char16_t> text(static_cast<size_t>(rows) * (cols + 2));
    const char16_t set[] = u"#WKDGLftji+;:,. ";
    const engine::ToneTable table = engine::MakeToneTable({.Gamma = 1.2}, nullptr);
    for (auto _ : state) {
        engine::TonedGreyToText(set, 16, table, dither, cols).Run(grey.data(), 0, rows, text.data());
        benchmark::DoNotOptimize(text.data());
    }
}
void BM_DitherGrid(benchmark::State& state) { DitherGrid(state, true); }
void BM_TableGrid(benchmark::State& state) { DitherGrid(state, false); }
BENCHMARK(BM_DitherGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableGrid)->Unit(benchmark::kMillisecond);

}  // namespace
