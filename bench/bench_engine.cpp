// SPDX-License-Identifier: GPL-2.0-or-later
// ConvertToText at 200, 1000 and 15000 letters per row on a 4000 x 3000
// source, and the capture of a 4000 x 3000 picture against a plain copy.
//
// Rendering of 200 x 75 and 1000 x 400 cells in the default font (Courier New 6
// bold) with colour modes (0,0), (1,1) and (0,3): through the glyph cache, through
// the per-cell QPainter reference, and the floor, the same picture sized and
// filled with one colour:
//   bench_engine --benchmark_filter='Render|Fill'
// Targets: the glyph cache at least 20 times as fast as the reference, and
// within 3 times the fill.
#include <benchmark/benchmark.h>

#include <cstring>

#include "conversion/ConversionSettings.h"
#include "engine/ASCIIToText.h"
#include "platform/Dialogs.h"
#include "tests/support/PictureFixtures.h"

namespace {

using fixtures::Photo;
using platform::SilentDialogs;

// The default settings of the program but for the letters per row and the output.
conversion::ConversionSettings Settings(int lettersPerRow, conversion::OutputKind output) {
    conversion::ConversionSettings settings;
    settings.LettersPerRow = lettersPerRow;
    settings.Output = output;
    return settings;
}

// After one whole conversion of the picture to text, the conversion step
// alone again and again.
void BM_ConvertToText(benchmark::State& state) {
    SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    platform::Bitmap b(Photo(4000, 3000));
    conversion::ConversionSettings settings = Settings(static_cast<int>(state.range(0)), conversion::OutputKind::Text);
    if (!conversion::RunConversion(engine, settings, conversion::CaptureBitmap(b)).Ok())
        state.SkipWithError("conversion failed");
    for (auto _ : state) {
        if (engine.ConvertToText() != 0) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(engine.Text.Data);
    }
    const double cells = static_cast<double>(engine.Columns) * engine.Rows;
    state.counters["cells"] = cells;
    state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConvertToText)->Arg(200)->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond);

void BM_Capture32(benchmark::State& state) {
    SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    platform::Bitmap b(Photo(4000, 3000));
    for (auto _ : state) {
        engine.CopyBitmapToBGRA(b, engine.SourcePixels);
        benchmark::DoNotOptimize(engine.SourcePixels.Data);
    }
    state.SetBytesProcessed(state.iterations() * 4000LL * 3000 * 4);
}
BENCHMARK(BM_Capture32)->Unit(benchmark::kMillisecond);

void BM_Capture24(benchmark::State& state) {
    SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    const QImage source = Photo(4000, 3000).convertToFormat(QImage::Format_RGB888);
    for (auto _ : state) {
        state.PauseTiming();
        platform::Bitmap b(source);
        state.ResumeTiming();
        engine.CopyBitmapToBGRA(b, engine.SourcePixels);
        benchmark::DoNotOptimize(engine.SourcePixels.Data);
    }
}
BENCHMARK(BM_Capture24)->Unit(benchmark::kMillisecond);

// The floor for the capture: allocating and copying the same bytes.
void BM_PlainCopy(benchmark::State& state) {
    const QImage source = Photo(4000, 3000);
    const size_t bytes = static_cast<size_t>(source.sizeInBytes());
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes]);
        std::memcpy(copy.get(), source.constBits(), bytes);
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// An engine that has converted a picture of exactly cols x rows cells in the
// default font: the source is rows pixels high (so the row factor is exactly 1)
// and as wide as makes cols cells of "W" come to rows rows. With a picture
// output the colour choices (numbered as the engine's colour modes) decide how
// it renders.
struct RenderSetup {
    SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine{dialogs};
    QSize cell;

    RenderSetup(benchmark::State& state, int cols, int rows, conversion::OutputKind output,
                platform::TextDrawing drawing = platform::TextDrawing::GlyphCache, int fontMode = 0, int backMode = 0) {
        cell = platform::MeasureText(*engine.Font, u"W");
        const double aspect = double(cols) * cell.width() / (double(rows) * cell.height() + cell.height() / 2.0);
        platform::Bitmap b(Photo(static_cast<int>(aspect * rows + 0.5), rows));
        conversion::ConversionSettings settings = Settings(cols, output);
        settings.FontColour.Choice = fontMode == 1 ? QStringLiteral("Map To Source") : QStringLiteral("Black");
        settings.BackColour.Choice = backMode == 1   ? QStringLiteral("Map To Source")
                                     : backMode == 3 ? QStringLiteral("Random Brush")
                                                     : QStringLiteral("White");
        engine.Drawing = drawing;
        engine.Random.Seed(1);
        if (!conversion::RunConversion(engine, settings, conversion::CaptureBitmap(b)).Ok() ||
            engine.Columns != std::uint32_t(cols) || engine.Rows != std::uint32_t(rows))
            state.SkipWithError("the source does not give the grid asked for");
    }
};

// Arguments: columns, rows, FontColorMode (0 or 1), BackColorMode (0, 1 or 3):
// the rendering step alone, after a whole conversion with those colours.
void Render(benchmark::State& state, platform::TextDrawing drawing) {
    RenderSetup s(state, int(state.range(0)), int(state.range(1)), conversion::OutputKind::Picture, drawing,
                  int(state.range(2)), int(state.range(3)));
    platform::Bitmap& picture = *s.engine.Picture;
    for (auto _ : state) {
        const std::uint32_t e = s.engine.FontColorMode == 1 ? s.engine.RenderSourceFontColor(picture)
                                                            : s.engine.RenderFixedFontColor(picture);
        if (e != 0) state.SkipWithError("rendering failed");
        benchmark::DoNotOptimize(picture.ScanLine(0));
    }
    const double cells = double(s.engine.Columns) * s.engine.Rows;
    state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["Mpixels"] = double(picture.Width()) * picture.Height() / 1e6;
}
void BM_RenderGlyphCache(benchmark::State& state) { Render(state, platform::TextDrawing::GlyphCache); }
void BM_RenderReference(benchmark::State& state) { Render(state, platform::TextDrawing::Painter); }

void RenderArguments(benchmark::internal::Benchmark* b) {
    for (auto grid : {std::pair{200, 75}, std::pair{1000, 400}})
        for (auto modes : {std::pair{0, 0}, std::pair{1, 1}, std::pair{0, 3}})
            b->Args({grid.first, grid.second, modes.first, modes.second});
    b->ArgNames({"cols", "rows", "font", "back"})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_RenderGlyphCache)->Apply(RenderArguments);
BENCHMARK(BM_RenderReference)->Apply(RenderArguments);

// The floor: the picture of cols x rows cells sized from nothing and filled
// with one colour, as every rendering starts.
void BM_Fill(benchmark::State& state) {
    RenderSetup s(state, int(state.range(0)), int(state.range(1)), conversion::OutputKind::Text);
    platform::Bitmap picture;
    picture.SetBrushColor(0x00FFFFFF);
    for (auto _ : state) {
        picture.SetSize(0, 0);
        picture.SetSize(int(s.engine.Columns) * s.cell.width(), int(s.engine.Rows) * s.cell.height());
        benchmark::DoNotOptimize(picture.ScanLine(0));
    }
    state.counters["Mpixels"] = double(picture.Width()) * picture.Height() / 1e6;
}
BENCHMARK(BM_Fill)->Args({200, 75})->Args({1000, 400})->ArgNames({"cols", "rows"})->Unit(benchmark::kMillisecond);

}  // namespace
