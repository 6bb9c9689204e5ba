// A photo-like picture for benchmarks: gradients with a little noise, so it
// has many colours and compresses like a photo. The same seed every time.
#pragma once

#include <QImage>
#include <random>

inline QImage PhotoLike(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 gen(1);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 255 / w + static_cast<int>(gen() % 16)) & 255, (y * 255 / h) & 255, ((x ^ y) & 255));
    }
    return img;
}
