// Stands in for PictureOutput.cpp while the renderers or the encoders are not
// part of the build: picture output is reported as a failure of each picture.
#include "cli/Convert.h"

namespace cli {

bool PictureConverter::WritePicture(const Item&, ItemResult& result, const std::function<void()>&) {
    Fail(result, QStringLiteral("picture output is not available in this build"));
    return false;
}

}  // namespace cli
