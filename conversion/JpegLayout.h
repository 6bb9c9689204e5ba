// SPDX-License-Identifier: GPL-2.0-or-later
// What a JPEG capture (JpegCapture.h) keeps of a picture's rows; the settings
// model says which a conversion reads (LayoutFor, ConversionSettings.h).
// Free of Qt.
#pragma once

#include <cstdint>

namespace conversion {

struct JpegLayout {
    std::uint32_t Columns = 0;     // the grid's (8 or more)
    bool WholeRows = false;        // whole rows, not rows blended across Columns
    std::uint32_t SubColumns = 0;  // with whole rows: the sub-cells across the grid, when
                                   // they may be decoded at a fraction of the size (area sampling)
    bool operator==(const JpegLayout&) const = default;
};

}  // namespace conversion
