// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/LargeBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {
// Serves small requests from malloc and larger ones from aligned blocks advised for huge pages,
// both released by the same free.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

void* AllocateLarge(std::size_t bytes) {
    if (bytes < kHugePage) return std::malloc(bytes);
    // Rounding up would otherwise wrap around to a tiny size.
    if (bytes > SIZE_MAX - kHugePage) return nullptr;
    // The size becomes a multiple of the alignment: 3 MB takes 4 MB.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    AdviseLarge(block, rounded);
    return block;
}

void FreeLarge(void* block) { std::free(block); }

void AdviseLarge(void* block, std::size_t bytes) {
    constexpr std::uintptr_t kPage = 4096;
    if (block == nullptr || bytes < kHugePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Start rounds up and end down, so pages shared with neighbouring memory stay out.
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kPage - 1);
    // Only advice: without huge pages the memory works all the same.
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace platform
