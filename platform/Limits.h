// SPDX-License-Identifier: GPL-2.0-or-later
// Size limits shared by the picture code, free of Qt (the JPEG row reader
// uses them too).
#pragma once

#include <cstdint>

namespace platform {

#ifndef GLYPH_FUZZING
// The largest picture the program allows itself (1 gigapixel, 4 GB at 32 bits).
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 30;
#else
// The fuzzing build's: 16 megapixels, so that a file asking for the largest
// picture stays within the fuzzer's memory limit.
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 24;
#endif

}  // namespace platform
