#include "platform/LargeBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

void* AllocateLarge(std::size_t bytes) {
    if (bytes < kHugePage) return std::malloc(bytes);
    if (bytes > SIZE_MAX - kHugePage) return nullptr;
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    // Only advice: without huge pages the memory works all the same.
    if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void FreeLarge(void* block) { std::free(block); }

}  // namespace platform
