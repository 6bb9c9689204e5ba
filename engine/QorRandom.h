// SPDX-License-Identifier: GPL-2.0-or-later
// The random source behind every random colour, and PackColor.
//
// QOR_RANDOM_CLASS is MT19937 in its 1998 form, with that version's seeding
// (each state word the previous one times 69069). A generator that was never
// seeded seeds itself with 4357 on its first draw. Next(n) is the tempered word
// modulo n, and 0 for n == 0 without touching the state.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

// d x 2^24 + c x 2^16 + b x 2^8 + a. PackColor(red, green, blue, 0) is the
// platform colour 0x00BBGGRR.
constexpr std::uint32_t PackColor(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return (static_cast<std::uint32_t>(d) << 24) | (static_cast<std::uint32_t>(c) << 16) |
           (static_cast<std::uint32_t>(b) << 8) | a;
}

class QOR_RANDOM_CLASS {
public:
    static constexpr int kN = 624;
    static constexpr std::int32_t kNeverSeeded = 625;

    QOR_RANDOM_CLASS() = default;
    QOR_RANDOM_CLASS(const QOR_RANDOM_CLASS&) = delete;
    QOR_RANDOM_CLASS& operator=(const QOR_RANDOM_CLASS&) = delete;

    void Seed(std::uint32_t value);
    // Seeds with the calendar time in seconds since 1970, as a 32-bit value.
    void SeedFromClock();
    std::uint32_t Next(std::uint32_t range);

    // The generator's whole state, to start again from where it was (every
    // frame of an animation draws the first frame's random colours).
    struct Snapshot {
        std::uint32_t LastSeed;
        std::array<std::uint32_t, kN> State;
        std::int32_t Index;
    };
    Snapshot Save() const { return {LastSeed, State, Index}; }
    void Restore(const Snapshot& s) {
        LastSeed = s.LastSeed;
        State = s.State;
        Index = s.Index;
    }

    std::uint32_t LastSeed = 1;
    std::array<std::uint32_t, kN> State{};
    std::int32_t Index = kNeverSeeded;

private:
    void Regenerate();
};

}  // namespace engine
