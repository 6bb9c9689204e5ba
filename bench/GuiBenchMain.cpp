// SPDX-License-Identifier: GPL-2.0-or-later
// The main of the engine's benchmarks: Google Benchmark inside a
// QGuiApplication on the offscreen platform, for the fonts and glyphs they draw.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
