// SPDX-License-Identifier: GPL-2.0-or-later
// The batch library at the sizes the batch converter must handle: both passes
// of the folder walk over 100,000 files in 1,000 folders, and the natural sort
// of 100,000 paths. bench/run_batch.sh compares the walk with find(1).
//
// The tree is made once in $GLYPH_BATCH_TREE (default /tmp/glyphorizer-batch-tree).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>

#include "batch/FileList.h"
#include "batch/NaturalSort.h"

namespace {

// Times the folder walk and the natural sort on 100,000 entries each. The walk benchmarks read a
// real tree on disk, made on first use by Tree and kept for later runs, while the sort works on
// paths made up in memory. These two sizes set the tree, the list and the count the walk is
// checked against, so a tree already on disk does not follow when they change.
constexpr int kFolders = 1000, kFilesPerFolder = 100;

QString TreeFolder() {
    const QByteArray env = qgetenv("GLYPH_BATCH_TREE");
    return env.isEmpty() ? QStringLiteral("/tmp/glyphorizer-batch-tree") : QString::fromLocal8Bit(env);
}

// 1,000 folders (10 groups of 100), 100 empty pictures in each.
const QString& Tree() {
    static const QString root = [] {
        const QString r = TreeFolder();
        // The file made last, with f = 999 and i = 99, serves as the mark of a finished tree. If
        // the making was interrupted it is missing, and the whole tree is gone through again.
        const QString last = QStringLiteral("%1/g9/album099/IMG_0099.jpg").arg(r);
        if (QFile::exists(last)) return r;
        std::fprintf(stderr, "Making %d files in %s ...\n", kFolders * kFilesPerFolder, qPrintable(r));
        for (int f = 0; f < kFolders; ++f) {
            // Folder 234 is g2/album034.
            const QString folder = QStringLiteral("%1/g%2/album%3").arg(r).arg(f / 100).arg(f % 100, 3, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                QFile file(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
                if (!file.open(QIODevice::WriteOnly)) std::abort();
            }
        }
        return r;
    }();
    return root;
}

void BM_WalkBothPasses(benchmark::State& state) {
    // Fetched before the loop, so making the tree is not timed.
    const QString root = Tree();
    for (auto _ : state) {
        batch::FolderWalk walk(batch::kDefaultMasks, true);
        batch::WalkCounts counted, listed;
        walk.GetTotalFiles(root, counted);
        QStringList list;
        // The second pass is given the count found by the first.
        walk.GetFileList(root, listed, list, static_cast<qsizetype>(counted.Matched + 1));
        // Catches a tree with missing or extra pictures, whose time would mean nothing.
        if (list.size() != kFolders * kFilesPerFolder) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_WalkBothPasses)->Unit(benchmark::kMillisecond);

void BM_WalkListingPass(benchmark::State& state) {
    const QString root = Tree();
    for (auto _ : state) benchmark::DoNotOptimize(batch::CollectPictures(root, batch::kDefaultMasks, true));
}
BENCHMARK(BM_WalkListingPass)->Unit(benchmark::kMillisecond);

// 100,000 paths as a camera's folders hold them, shuffled.
void BM_SortNatural(benchmark::State& state) {
    // Folder 234 and file 5 give Trip 2/Day 34/IMG_239.JPG; numbers without padding make the sort
    // compare digit runs of different lengths.
    QStringList paths;
    for (int f = 0; f < kFolders; ++f)
        for (int i = 0; i < kFilesPerFolder; ++i)
            paths << QStringLiteral("/home/user/Pictures/Trip %1/Day %2/IMG_%3.JPG").arg(f / 100).arg(f % 100).arg(i + f);
    // The fixed seed gives every run the same shuffled order.
    QRandomGenerator random(1);
    // Swaps each position, from the last down, with a random one from 0 to i.
    for (qsizetype i = paths.size() - 1; i > 0; --i) paths.swapItemsAt(i, random.bounded(i + 1));
    for (auto _ : state) {
        state.PauseTiming();
        // The sort works in place, so each iteration takes its list from paths and meets the
        // shuffled order again.
        QStringList list = paths;
        state.ResumeTiming();
        int reports = 0;
        // The callback returns true each time, so the sort runs to its end and the figure includes
        // the cost of reporting progress.
        batch::SortNatural(list, [&](qsizetype) { return ++reports > 0; });
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_SortNatural)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes the library's own options, such as --benchmark_filter, out of argv. The BENCHMARK
    // lines above have registered their functions before main starts.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
