// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a result's cells: the web page and the drawing against rich text,
// the same cells each time, written into memory.
//
//   BM_Write/FORMAT/1000   a 1000-letter Map To Source result (about 415 rows)
//   BM_Write/FORMAT/15000  15,000 letters, the height ratio keeping about 415
//                          rows: the cost per cell must stay as at 1000
//   BM_Write/FORMAT/200    a photo at 200 letters: "bytes/cell" is the size
//   BM_WriteFile/FORMAT/1000  the 1000-letter result into a file, as a save
//                          writes it (without the final flush to the disk):
//                          into memory, a big result's cost is mostly the
//                          buffer's fresh pages, which a file does not take
// FORMAT 0 rich text, 1 web page, 2 drawing. Targets: the page and the drawing
// at most twice the rich text's time, and linear in the cells.
//   bench_exports --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <map>

#include "conversion/ConversionSettings.h"
#include "engine/ASCIIToText.h"
#include "platform/Dialogs.h"
#include "tests/support/PictureFixtures.h"
#include "textart/Writers.h"

namespace {

// The cells of a Map To Source conversion (character and back colours) of a
// 4000 x 3000 photo, made once per size; from 1000 letters up, the rows stay
// as many as at 1000.
const engine::TextArt& Cells(int lettersPerRow) {
    static std::map<int, engine::TextArt> made;
    auto it = made.find(lettersPerRow);
    if (it != made.end()) return it->second;
    platform::SilentDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    platform::Bitmap b(fixtures::Photo(4000, 3000));
    conversion::ConversionSettings settings;
    settings.Output = conversion::OutputKind::Picture;
    settings.LettersPerRow = lettersPerRow;
    settings.HeightRatio = lettersPerRow >= 1000 ? 1000.0 / lettersPerRow : 1.0;
    settings.FontColour.Choice = QStringLiteral("Map To Source");
    settings.BackColour.Choice = QStringLiteral("Map To Source");
    conversion::RunConversion(engine, settings, conversion::CaptureBitmap(b), {},
                              conversion::PictureResult::CellsOnly);
    return made.emplace(lettersPerRow, std::move(engine.Art)).first->second;
}

void Write(QIODevice& out, const engine::TextArt& art, std::int64_t format) {
    switch (format) {
        case 0: textart::WriteRtf(out, art); break;
        case 1: textart::WriteHtml(out, art, QStringLiteral("photo.jpg")); break;
        default: textart::WriteSvg(out, art, QStringLiteral("photo.jpg")); break;
    }
}

void BM_Write(benchmark::State& state) {
    const engine::TextArt& art = Cells(static_cast<int>(state.range(1)));
    if (art.Empty()) {
        state.SkipWithError("conversion failed");
        return;
    }
    QByteArray bytes;
    for (auto _ : state) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Write(buffer, art, state.range(0));
        benchmark::DoNotOptimize(bytes.data());
    }
    const double cells = static_cast<double>(art.Columns) * art.Rows;
    state.counters["rows"] = art.Rows;
    state.counters["bytes/cell"] = static_cast<double>(bytes.size()) / cells;
    state.counters["ns/cell"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

void BM_WriteFile(benchmark::State& state) {
    const engine::TextArt& art = Cells(static_cast<int>(state.range(1)));
    QTemporaryDir dir;
    if (art.Empty() || !dir.isValid()) {
        state.SkipWithError("conversion failed or no temporary folder");
        return;
    }
    QFile file(dir.filePath(QStringLiteral("art")));
    for (auto _ : state) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot write the temporary file");
            return;
        }
        Write(file, art, state.range(0));
        file.close();
    }
    const double cells = static_cast<double>(art.Columns) * art.Rows;
    state.counters["bytes/cell"] = static_cast<double>(file.size()) / cells;
    state.counters["ns/cell"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_WriteFile)->ArgsProduct({{0, 1, 2}, {1000}})->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Write)
    ->ArgsProduct({{0, 1, 2}, {200, 1000}})
    ->Args({0, 15000})
    ->Args({1, 15000})
    ->Args({2, 15000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
