// Makes the pictures that bench/compare.sh converts: one 4000 x 3000 JPEG and
// a folder of 200 smaller ones, all photo-like (soft gradients, shapes, grain)
// so that the decoders do realistic work. Same files on every run.
//
//   make_bench_pictures FOLDER   writes FOLDER/photo.jpg and FOLDER/album/*.jpg
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>
#include <random>

namespace {

QImage Photo(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> channel(0, 255);
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(channel(rng), channel(rng), 255));
    sky.setColorAt(0.6, QColor(230, 220, channel(rng)));
    sky.setColorAt(1, QColor(40, channel(rng) / 2, 30));
    p.fillRect(img.rect(), sky);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 40; ++i) {
        const QPointF c(unit(rng) * width, unit(rng) * height);
        const double r = (0.03 + unit(rng) * 0.25) * std::min(width, height);
        QRadialGradient g(c, r);
        g.setColorAt(0, QColor(channel(rng), channel(rng), channel(rng), 220));
        g.setColorAt(1, QColor(channel(rng), channel(rng), channel(rng), 0));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, r, r * (0.5 + unit(rng)));
    }
    p.end();
    // Grain, as a sensor leaves it.
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = grain(rng);
            const auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
            line[x] = qRgb(clamp(qRed(line[x]) + n), clamp(qGreen(line[x]) + n), clamp(qBlue(line[x]) + n));
        }
    }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bench_pictures FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder + QStringLiteral("/album"));
    if (!Photo(4000, 3000, 1).save(folder + QStringLiteral("/photo.jpg"), "JPEG", 90)) return 1;
    // 200 pictures between 800 x 600 and 1600 x 1200, landscape and portrait.
    for (int i = 0; i < 200; ++i) {
        const int w = 800 + (i * 37) % 801, h = w * 3 / 4;
        const bool portrait = i % 5 == 0;
        const QString name = QStringLiteral("%1/album/img%2.jpg").arg(folder).arg(i + 1);
        if (!Photo(portrait ? h : w, portrait ? w : h, 100 + i).save(name, "JPEG", 90)) return 1;
    }
    return 0;
}
