// Size limits shared by the picture code, free of Qt (the JPEG row reader
// uses them too).
#pragma once

#include <cstdint>

namespace platform {

// The largest picture the program allows itself (1 gigapixel, 4 GB at 32 bits).
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 30;

}  // namespace platform
