// SPDX-License-Identifier: GPL-2.0-or-later
// The random brush swatch: the small picture that the back colour preview shows
// for "Random Brush". 49 x 23 pixels, 24 bits per pixel, each pixel blue, silver,
// black or aqua, scattered irregularly (323, 305, 252 and 247 pixels). The
// scattering is fixed, so every run shows the same swatch.
#pragma once

#include "platform/Bitmap.h"

namespace colour {

inline constexpr int kSwatchWidth = 49;
inline constexpr int kSwatchHeight = 23;

platform::Bitmap MakeRandomBrushSwatch();

}  // namespace colour
