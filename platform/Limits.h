// Size limits shared by the picture code, kept free of Qt so the command line
// tool's early JPEG decoding can use them before Qt is loaded.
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
