// The picture the source holder shows until a picture is loaded: 163 x 70
// pixels, 24 bits, white, with "YOU FORGOT TO" and "LOAD A PICTURE" in red
// typewriter capitals and a small yellow smiley followed by "LOL!!!" below.
// Drawn by code (no widgets), so the main window and the command line tool
// convert the very same pixels.
#pragma once

#include <QImage>

namespace app {

inline constexpr int kPlaceholderWidth = 163;
inline constexpr int kPlaceholderHeight = 70;

// A QImage::Format_RGB888 picture of kPlaceholderWidth x kPlaceholderHeight.
QImage MakePlaceholderPicture();

}  // namespace app
