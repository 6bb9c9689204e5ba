// SPDX-License-Identifier: GPL-2.0-or-later
// The picture the source holder shows until the first picture is loaded:
// 163 x 70 pixels, 24 bits per pixel, white, with "YOU FORGOT TO" and
// "LOAD A PICTURE" in red typewriter capitals and below them a yellow smiley
// followed by "LOL!!!". Converting before any load converts this picture.
#pragma once

#include "platform/Bitmap.h"

namespace conversion {

inline constexpr int kPlaceholderWidth = 163;
inline constexpr int kPlaceholderHeight = 70;

platform::Bitmap MakePlaceholderPicture();

}  // namespace conversion
