// SPDX-License-Identifier: GPL-2.0-or-later
// The engine's counted buffers.
//
// BGRA_LIST_TYPE holds Count 32-bit pixels (blue, green, red, fourth byte),
// row-major, top row first. WCHAR_LIST_TYPE holds Count 16-bit characters, the
// final NUL included. Allocation never throws: a failed allocation, or one
// beyond kMaxBufferElements, leaves Data null, and the caller reports error 1.
// The pixel buffer tests Count when released, the text buffer tests Data.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/LargeBuffer.h"

namespace engine {

// The largest buffer the engine allocates: 2^28 elements (1 GB of pixels).
inline constexpr std::uint64_t kMaxBufferElements = std::uint64_t{1} << 28;

struct BGRA_PIXEL {
    std::uint8_t Blue, Green, Red, Fourth;
};
static_assert(sizeof(BGRA_PIXEL) == 4);

template <typename T>
struct CountedBuffer {
    std::uint32_t Count = 0;
    T* Data = nullptr;

    CountedBuffer() = default;
    CountedBuffer(const CountedBuffer&) = delete;
    CountedBuffer& operator=(const CountedBuffer&) = delete;
    ~CountedBuffer() { Free(); }

    // Releases the buffer, then allocates n elements of undefined content and
    // sets Count to n. Returns false, the buffer empty, when they cannot be had
    // or n is beyond the limit.
    bool Allocate(std::uint64_t n, std::uint64_t limit = kMaxBufferElements) {
        Free();
        if (n == 0 || n > limit || n > 0xFFFFFFFFull) return false;
        Data = static_cast<T*>(platform::AllocateLarge(n * sizeof(T)));
        if (Data == nullptr) return false;
        Count = static_cast<std::uint32_t>(n);
        return true;
    }

    // Exchanges the contents of two buffers.
    void Swap(CountedBuffer& other) noexcept {
        std::swap(Count, other.Count);
        std::swap(Data, other.Data);
    }

protected:
    static_assert(std::is_trivially_copyable_v<T>);

    void Free() {
        platform::FreeLarge(Data);
        Data = nullptr;
        Count = 0;
    }
};

struct BGRA_LIST_TYPE : CountedBuffer<BGRA_PIXEL> {
    void Release() {
        if (Count != 0) Free();
    }
};

struct WCHAR_LIST_TYPE : CountedBuffer<char16_t> {
    void Release() {
        if (Data != nullptr) Free();
    }
};

}  // namespace engine
