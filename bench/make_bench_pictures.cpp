// SPDX-License-Identifier: GPL-2.0-or-later
// Makes the pictures that bench/compare.sh converts: one 4000 x 3000 JPEG and
// a folder of 200 smaller ones, all photo-like so that the decoders do
// realistic work. Same files on every run.
//
//   make_bench_pictures FOLDER   writes FOLDER/photo.jpg and FOLDER/album/*.jpg
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "tests/support/PictureFixtures.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bench_pictures FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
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
