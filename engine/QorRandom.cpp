// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/QorRandom.h"

#include <ctime>

namespace engine {

// Setting Index to kN marks the state as used up, so the first Next after seeding regenerates it
// before returning a word.
void QOR_RANDOM_CLASS::Seed(std::uint32_t value) {
    LastSeed = value;
    State[0] = value;
    for (int i = 1; i < kN; ++i) State[i] = State[i - 1] * 69069u;
    Index = kN;
}

void QOR_RANDOM_CLASS::SeedFromClock() {
    Seed(static_cast<std::uint32_t>(std::time(nullptr)));
}

// Works in place, so k must ascend: from k = 227 on, (k + 397) % 624 wraps to words this pass has
// already replaced.
void QOR_RANDOM_CLASS::Regenerate() {
    constexpr int kM = 397;
    constexpr std::uint32_t kUpper = 0x80000000u, kLower = 0x7FFFFFFFu, kMatrix = 0x9908B0DFu;
    for (int k = 0; k < kN; ++k) {
        const std::uint32_t y = (State[k] & kUpper) | (State[(k + 1) % kN] & kLower);
        State[k] = State[(k + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
    Index = 0;
}

std::uint32_t QOR_RANDOM_CLASS::Next(std::uint32_t range) {
    if (range == 0) return 0;
    if (Index >= kN) {
        // kNeverSeeded is above kN, so an unseeded generator also enters this branch.
        if (Index == kNeverSeeded) Seed(4357);
        Regenerate();
    }
    std::uint32_t y = State[static_cast<std::size_t>(Index++)];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y % range;
}

}  // namespace engine
