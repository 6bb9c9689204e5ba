// SPDX-License-Identifier: GPL-2.0-or-later
// The engine's error numbers. Every engine operation returns one; 0 is
// success. A plain enumeration over the 32-bit number, so a result still
// stores and compares as the number the messages show.
#pragma once

#include <cstdint>

namespace engine {

enum EngineError : std::uint32_t {
    kSuccess = 0,
    // A buffer could not be had; also no capture to convert, or no text to draw.
    kNoBuffer = 1,
    // The picture to render would have no pixels.
    kEmptyPicture = 2,
    // Source colours asked for without resampled pixels.
    kNoSourceColours = 3,
    // AbortRequested was found set after a stage of ConvertToText, or StopFlag
    // before a band of rows or a rendered row.
    kStopped = 128,
};

}  // namespace engine
