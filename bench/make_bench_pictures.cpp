// SPDX-License-Identifier: GPL-2.0-or-later
// Makes the pictures that bench/compare.sh converts: one 4000 x 3000 JPEG and
// a folder of 200 smaller ones, all photo-like so that the decoders do
// realistic work. Same files on every run.
//
//   make_bench_pictures FOLDER   writes FOLDER/photo.jpg and FOLDER/album/*.jpg
//   make_bench_pictures FOLDER FOLDERS PICTURES
//                                writes FOLDERS folders FOLDER/fNNN of PICTURES
//                                small PNGs each (64 x 48 to 124 x 84), named
//                                pNNNNN.png, no name twice in the tree (for
//                                bench/run_long_batch.sh)
//   make_bench_pictures --animation FILE FRAMES WIDTH HEIGHT
//                                writes an animated GIF of FRAMES frames of a
//                                bouncing ball (bench/run_animation.sh)
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "tests/support/PictureFixtures.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "--animation") {
        fixtures::WriteBouncingBall(QString::fromLocal8Bit(argv[2]), std::atoi(argv[4]), std::atoi(argv[5]),
                                    std::atoi(argv[3]));
        return 0;
    }
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: make_bench_pictures FOLDER [FOLDERS PICTURES]\n"
                             "       make_bench_pictures --animation FILE FRAMES WIDTH HEIGHT\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (argc == 4) {
        const int folders = std::atoi(argv[2]), pictures = std::atoi(argv[3]);
        for (int f = 0; f < folders; ++f) {
            const QString sub = QStringLiteral("%1/f%2").arg(folder).arg(f, 3, 10, QLatin1Char('0'));
            QDir().mkpath(sub);
            for (int i = 0; i < pictures; ++i) {
                const int k = f * pictures + i;
                const QString name = QStringLiteral("%1/p%2.png").arg(sub).arg(k, 5, 10, QLatin1Char('0'));
                if (!fixtures::Photo(64 + k % 61, 48 + k % 37, static_cast<unsigned>(k)).save(name, "PNG")) return 1;
            }
        }
        return 0;
    }
    QDir().mkpath(folder + QStringLiteral("/album"));
    if (!fixtures::Photo(4000, 3000, 1).save(folder + QStringLiteral("/photo.jpg"), "JPEG", 90)) return 1;
    // 200 pictures between 800 x 600 and 1600 x 1200, landscape and portrait.
    for (int i = 0; i < 200; ++i) {
        const int w = 800 + (i * 37) % 801, h = w * 3 / 4;
        const bool portrait = i % 5 == 0;
        const QString name = QStringLiteral("%1/album/img%2.jpg").arg(folder).arg(i + 1);
        if (!fixtures::Photo(portrait ? h : w, portrait ? w : h, 100 + i).save(name, "JPEG", 90)) return 1;
    }
    return 0;
}
