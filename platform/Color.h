// Colours as the whole program passes them around: 0x00BBGGRR, red in the low byte.
#pragma once

#include <QColor>
#include <cstdint>

namespace platform {

using Color = std::uint32_t;

constexpr std::uint8_t RedOf(Color c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GreenOf(Color c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(Color c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

inline QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline Color FromQColor(const QColor& q) {
    return static_cast<Color>(q.red()) | (static_cast<Color>(q.green()) << 8) |
           (static_cast<Color>(q.blue()) << 16);
}
// The 32-bit pixel (0xAARRGGBB in a QRgb, blue first in memory) of a colour.
constexpr std::uint32_t ToRgb32(Color c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(RedOf(c)) << 16) |
           (static_cast<std::uint32_t>(GreenOf(c)) << 8) | BlueOf(c);
}

}  // namespace platform
