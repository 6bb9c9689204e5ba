// SPDX-License-Identifier: GPL-2.0-or-later
#include "colour/RandomBrush.h"

#include <random>
#include <utility>
#include <vector>

namespace colour {

platform::Bitmap MakeRandomBrushSwatch() {
    struct Share {
        QRgb Colour;
        int Count;
    };
    static constexpr Share kShares[] = {
        {0xFF0000FFu, 323},  // blue
        {0xFFC0C0C0u, 305},  // silver
        {0xFF000000u, 252},  // black
        {0xFF00FFFFu, 247},  // aqua
    };
    static_assert(323 + 305 + 252 + 247 == kSwatchWidth * kSwatchHeight);

    std::vector<QRgb> pixels;
    pixels.reserve(kSwatchWidth * kSwatchHeight);
    for (const Share& s : kShares) pixels.insert(pixels.end(), static_cast<size_t>(s.Count), s.Colour);
    // A Fisher-Yates shuffle driven by a fixed seed: the same swatch every run
    // and with every standard library.
    std::mt19937 random(1998);
    for (size_t i = pixels.size() - 1; i > 0; --i) std::swap(pixels[i], pixels[random() % (i + 1)]);

    QImage image(kSwatchWidth, kSwatchHeight, QImage::Format_RGB888);
    for (int y = 0; y < kSwatchHeight; ++y)
        for (int x = 0; x < kSwatchWidth; ++x) image.setPixel(x, y, pixels[static_cast<size_t>(y * kSwatchWidth + x)]);
    return platform::Bitmap(std::move(image));
}

}  // namespace colour
