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

#include <QGuiApplication>
#include <cstring>
#include <random>
#include <vector>

#include "bench/PhotoLike.h"
#include "engine/ASCIIToText.h"
#include "platform/Dialogs.h"

namespace {

using platform::SilentDialogs;

void BM_ConvertToText(benchmark::State& state) {
    SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    platform::Bitmap b(PhotoLike(4000, 3000));
    engine.CopyBitmapToBGRA(b, engine.SourcePixels);
    engine.CharsPerRow = static_cast<std::uint32_t>(state.range(0));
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
    platform::Bitmap b(PhotoLike(4000, 3000));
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
    const QImage source = PhotoLike(4000, 3000).convertToFormat(QImage::Format_RGB888);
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
    const QImage source = PhotoLike(4000, 3000);
    const size_t bytes = static_cast<size_t>(source.sizeInBytes());
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes]);
        std::memcpy(copy.get(), source.constBits(), bytes);
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// An engine whose text is exactly cols x rows cells in its default font: the
// source is rows pixels high (so the row factor is exactly 1) and as wide as
// makes cols cells of "W" come to rows rows.
struct RenderSetup {
    SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine{dialogs};
    QSize cell;

    RenderSetup(benchmark::State& state, int cols, int rows) {
        cell = platform::MeasureText(*engine.Font, u"W");
        const double aspect = double(cols) * cell.width() / (double(rows) * cell.height() + cell.height() / 2.0);
        platform::Bitmap b(PhotoLike(static_cast<int>(aspect * rows + 0.5), rows));
        engine.CopyBitmapToBGRA(b, engine.SourcePixels);
        engine.CharsPerRow = static_cast<std::uint32_t>(cols);
        if (engine.ConvertToText() != 0 || engine.Columns != std::uint32_t(cols) ||
            engine.Rows != std::uint32_t(rows))
            state.SkipWithError("the source does not give the grid asked for");
    }
};

// Arguments: columns, rows, FontColorMode (0 or 1), BackColorMode.
void Render(benchmark::State& state, platform::TextDrawing drawing) {
    RenderSetup s(state, int(state.range(0)), int(state.range(1)));
    s.engine.FontColorMode = std::uint32_t(state.range(2));
    s.engine.BackColorMode = std::uint32_t(state.range(3));
    s.engine.Drawing = drawing;
    s.engine.Random.Seed(1);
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
    RenderSetup s(state, int(state.range(0)), int(state.range(1)));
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

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
