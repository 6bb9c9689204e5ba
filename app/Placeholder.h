// The picture the source holder shows until a picture is loaded: 163 x 70
// pixels, 24 bits, white, with "YOU FORGOT TO" and "LOAD A PICTURE" in red
// typewriter capitals and a small yellow smiley followed by "LOL!!!" below.
// Drawn by code (no widgets), so the main window and the command line tool
// convert the very same pixels.
#pragma once

#include "platform/Bitmap.h"

namespace app {

inline constexpr int kPlaceholderWidth = 163;
inline constexpr int kPlaceholderHeight = 70;

// A 24-bit picture of kPlaceholderWidth x kPlaceholderHeight.
platform::Bitmap MakePlaceholderPicture();

}  // namespace app
