// SPDX-License-Identifier: GPL-2.0-or-later
// Compares two pictures of the same conversion cell by cell: our PNG and the
// same cells drawn by another renderer (a browser, librsvg). Glyph edges are
// smoothed differently by every renderer, so each cell's mean colour is
// compared, component by component.
//
//   cell_difference OURS.png THEIRS.png CELL_WIDTH CELL_HEIGHT
// prints the cells compared, the mean and the largest difference of a cell's
// mean colour (0..255), and how many cells differ by more than 24.
// Exit status 0, or 1 when the pictures differ in size or cannot be read.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct Mean {
    double r = 0, g = 0, b = 0;
};

Mean CellMean(const QImage& image, int x0, int y0, int w, int h) {
    Mean m;
    for (int y = y0; y < y0 + h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = x0; x < x0 + w; ++x) {
            m.r += qRed(line[x]);
            m.g += qGreen(line[x]);
            m.b += qBlue(line[x]);
        }
    }
    const double n = static_cast<double>(w) * h;
    return {m.r / n, m.g / n, m.b / n};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: cell_difference OURS.png THEIRS.png CELL_WIDTH CELL_HEIGHT\n");
        return 2;
    }
    QImageReader::setAllocationLimit(0);  // the largest character pictures are beyond Qt's default
    const QImage ours = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    const QImage theirs = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
    const int cw = std::atoi(argv[3]), ch = std::atoi(argv[4]);
    if (ours.isNull() || theirs.isNull() || cw <= 0 || ch <= 0) {
        std::fprintf(stderr, "cell_difference: a picture could not be read\n");
        return 1;
    }
    // A browser's screenshot may be larger than the page: the page's corner is
    // the picture's.
    if (theirs.width() < ours.width() || theirs.height() < ours.height()) {
        std::fprintf(stderr, "cell_difference: %dx%d is smaller than %dx%d\n", theirs.width(), theirs.height(),
                     ours.width(), ours.height());
        return 1;
    }
    double sum = 0, worst = 0;
    long cells = 0, over = 0;
    for (int y = 0; y + ch <= ours.height(); y += ch)
        for (int x = 0; x + cw <= ours.width(); x += cw) {
            const Mean a = CellMean(ours, x, y, cw, ch), b = CellMean(theirs, x, y, cw, ch);
            const double d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            sum += d;
            worst = std::max(worst, d);
            ++cells;
            if (d > 24) ++over;
        }
    std::printf("cells %ld  mean difference %.2f  largest %.2f  cells over 24: %ld\n", cells,
                cells ? sum / cells : 0.0, worst, over);
    return 0;
}
