// ConvertToText at 200, 1000 and 15000 letters per row on a 4000 x 3000
// source, and the capture of a 4000 x 3000 picture against a plain copy.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstring>
#include <random>
#include <vector>

#include "engine/ASCIIToText.h"
#include "platform/Dialogs.h"

namespace {

class SilentDialogs : public platform::Dialogs {
public:
    platform::Answer Message(platform::MessageKind, const QString&, platform::Buttons) override {
        return platform::Answer::Ok;
    }
    std::optional<platform::FileDialogResult> OpenFile(const platform::FileDialogRequest&) override { return {}; }
    std::optional<platform::FileDialogResult> SaveFile(const platform::FileDialogRequest&) override { return {}; }
    std::optional<QString> SelectFolder(const QString&, const QString&) override { return {}; }
    std::optional<platform::Color> ChooseColor(platform::Color, platform::CustomColors&) override { return {}; }
    std::optional<platform::Font> ChooseFont(const platform::Font&) override { return {}; }
};

QImage PhotoLike(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 gen(1);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 255 / w + static_cast<int>(gen() % 16)) & 255, (y * 255 / h) & 255, ((x ^ y) & 255));
    }
    return img;
}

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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
