// SPDX-License-Identifier: GPL-2.0-or-later
// Memory for the program's big buffers: the engine's pixel and text buffers,
// the pictures of platform::Bitmap and of the decoders.
//
// From 2 MB on, a block starts on a 2 MB boundary and is advised for
// transparent huge pages: a fresh buffer of hundreds of megabytes otherwise
// costs a page fault every 4 KB when first touched, more than the work done in
// it. Smaller blocks come from malloc. Free of Qt (the resampling uses it).
#pragma once

#include <cstddef>

namespace platform {

// bytes of undefined content, or null when they cannot be had (never throws).
void* AllocateLarge(std::size_t bytes);
// Releases a block of AllocateLarge; null is allowed.
void FreeLarge(void* block);

// Advises the whole pages of a block that another allocator gave (a QString's
// room) for huge pages; blocks under 2 MB are left alone.
void AdviseLarge(void* block, std::size_t bytes);

}  // namespace platform
