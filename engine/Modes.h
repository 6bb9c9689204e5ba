// SPDX-License-Identifier: GPL-2.0-or-later
// The ways two stages of a conversion can go; the first of each is the plain
// conversion.
#pragma once

#include <cstdint>

namespace engine {

// How a cell takes its colour from the source.
enum class Sampling : std::uint8_t {
    Point,  // one interpolated pixel at the cell's corner
    Area,   // the linear-light mean of every pixel the cell covers
};

// How a cell's grey picks its character.
enum class CharacterChoice : std::uint8_t {
    Brightness,  // the ramp: the set's order, darkest first
    Shape,       // the character whose ink pattern best matches the cell's
};

}  // namespace engine
