// SPDX-License-Identifier: GPL-2.0-or-later
// platform::PictureHolder: what a picture control holds. One bitmap, which a
// load replaces and Clear() empties. Windows show it; loaders fill it.
#pragma once

#include "platform/Bitmap.h"

namespace platform {

class PictureHolder {
public:
    Bitmap& GetBitmap() { return bitmap_; }
    const Bitmap& GetBitmap() const { return bitmap_; }
    void Clear() { bitmap_ = Bitmap(); }
    bool IsEmpty() const { return bitmap_.Empty(); }

private:
    Bitmap bitmap_;
};

}  // namespace platform
