// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding a 12-megapixel JPEG (4000 x 3000, generated once): our libjpeg-turbo
// path into 24-bit and 32-bit rows, the row reader (all rows, and the few rows
// a 200-letter conversion reads), Qt's JPEG reader, the whole LoadImage, and
// libjpeg-turbo's own command-line decoder djpeg on the same file (skipped when
// djpeg is not installed; bench/run_picture_io.sh installs it). On a shared
// machine compare the CPU columns (djpeg's is the djpeg_cpu_ms counter).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <vector>

#include "conversion/LoadImage.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Encoders.h"
#include "platform/picture_io/JpegRows.h"
#include "tests/support/PictureFixtures.h"

extern char** environ;

namespace {

using platform::SilentDialogs;

const QString& JpegPath() {
    static const QString path = [] {
        const QString p = QDir::temp().filePath(QStringLiteral("glyph_bench_12mp.jpg"));
        platform::picture_io::SaveJpeg(platform::Bitmap(fixtures::Photo(4000, 3000)), p, 90);
        return p;
    }();
    return path;
}

void BM_OurJpeg24(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::picture_io::ReadJpeg(JpegPath(), platform::PixelFormat::Bits24));
}

void BM_OurJpeg32(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::picture_io::ReadJpeg(JpegPath(), platform::PixelFormat::Bits32));
}

// The row reader into one 32-bit buffer: every row (state.range(0) == 0), or
// only the rows a 200 x 83 grid of cells samples (two per grid row), as the
// command line tool asks for them at 200 letters per row.
void BM_JpegRows(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(JpegPath());
    std::vector<std::uint8_t> wanted(3000, state.range(0) == 0 ? 1 : 0);
    if (state.range(0) != 0)
        for (int k = 0; k < 83; ++k) {
            const int y = static_cast<int>(static_cast<long double>(k) * 3000 / 83);
            wanted[static_cast<std::size_t>(y)] = wanted[static_cast<std::size_t>(std::min(y + 1, 2999))] = 1;
        }
    std::vector<unsigned char> pixels(std::size_t{4000} * 3000 * 4);
    for (auto _ : state) {
        platform::picture_io::JpegRowReader reader;
        bool ok = reader.Open(path.constData());
        for (int y = 0; y < 3000 && ok; ++y)
            if (wanted[static_cast<std::size_t>(y)] != 0) ok = reader.ReadRow(y, pixels.data() + std::size_t{16000} * y);
        if (!ok || !reader.Finish()) state.SkipWithError("the row reader refused the picture");
    }
}

void BM_QtJpegReader(benchmark::State& state) {
    QImageReader::setAllocationLimit(1024);
    for (auto _ : state) {
        QImageReader reader(JpegPath(), "jpeg");
        benchmark::DoNotOptimize(reader.read());
    }
}

void BM_LoadImageJpeg(benchmark::State& state) {
    SilentDialogs dialogs;
    platform::PictureHolder holder;
    for (auto _ : state) benchmark::DoNotOptimize(conversion::LoadImage(holder, JpegPath(), true, dialogs));
}

void BM_Djpeg(benchmark::State& state) {
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg not installed (bench/run_picture_io.sh installs libjpeg-turbo-progs)");
        return;
    }
    const QByteArray program = djpeg.toLocal8Bit(), input = JpegPath().toLocal8Bit();
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("-outfile"),
                    const_cast<char*>("/dev/null"), const_cast<char*>(input.constData()), nullptr};
    double childCpuMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("djpeg could not be started");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        childCpuMs += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    // The CPU column of this line is ours (starting the process); djpeg's own is here.
    state.counters["djpeg_cpu_ms"] = benchmark::Counter(childCpuMs / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_OurJpeg24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurJpeg32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtJpegReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadImageJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    JpegPath();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QFile::remove(JpegPath());
    return 0;
}
