// SPDX-License-Identifier: GPL-2.0-or-later
// Colours as they pass from one part of the program to another, each in a type
// that says its byte order, so that a value in one order cannot be handed on
// where the other is meant:
//
//   Color  0x00BBGGRR, red in the low byte: the platform's colour value, of
//          fonts, brushes, the engine's back colour and the colour dialog.
//          A number becomes a Color without a cast (every colour number the
//          engine and the tests write is in this order); the number comes back
//          only as .Bgr or through RedOf/GreenOf/BlueOf.
//   Rgb    0x00RRGGBB, red in bits 16-23: the colour rows' remembered custom
//          colours. Made from its components, or from a number explicitly.
//   QRgb   Qt's 0xAARRGGBB pixel: ToRgb32(Color).
#pragma once

#include <QColor>
#include <cstdint>

namespace platform {

struct Color {
    std::uint32_t Bgr = 0;

    constexpr Color() = default;
    constexpr Color(std::uint32_t bgr) : Bgr(bgr) {}  // implicit: see above

    friend constexpr bool operator==(Color, Color) = default;
};

constexpr std::uint8_t RedOf(Color c) { return static_cast<std::uint8_t>(c.Bgr & 0xFF); }
constexpr std::uint8_t GreenOf(Color c) { return static_cast<std::uint8_t>((c.Bgr >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(Color c) { return static_cast<std::uint8_t>((c.Bgr >> 16) & 0xFF); }

inline QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline Color FromQColor(const QColor& q) {
    return static_cast<std::uint32_t>(q.red()) | (static_cast<std::uint32_t>(q.green()) << 8) |
           (static_cast<std::uint32_t>(q.blue()) << 16);
}
// The 32-bit pixel (0xAARRGGBB in a QRgb, blue first in memory) of a colour.
constexpr std::uint32_t ToRgb32(Color c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(RedOf(c)) << 16) |
           (static_cast<std::uint32_t>(GreenOf(c)) << 8) | BlueOf(c);
}

struct Rgb {
    std::uint32_t Value = 0;  // 0x00RRGGBB

    constexpr Rgb() = default;
    constexpr explicit Rgb(std::uint32_t rrggbb) : Value(rrggbb) {}
    constexpr Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
        : Value((std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue) {}

    constexpr std::uint8_t Red() const { return static_cast<std::uint8_t>(Value >> 16); }
    constexpr std::uint8_t Green() const { return static_cast<std::uint8_t>(Value >> 8); }
    constexpr std::uint8_t Blue() const { return static_cast<std::uint8_t>(Value); }

    friend constexpr bool operator==(Rgb, Rgb) = default;
};

}  // namespace platform
