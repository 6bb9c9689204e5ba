// SPDX-License-Identifier: GPL-2.0-or-later
// The named colours of the two colour lists, and the lists themselves.
//
// Both lists open with their mode entries, then a separator, the 16 standard
// colours, a second separator and the 52 extra colours:
//
//   font list (73 items): Custom, Map To Source, Randomize,
//                         "----Standard Colors----", standard..., "-------Extra Colors----", extra...
//   back list (74 items): Custom, Map To Source, Random Canvas, Random Brush,
//                         "----Standard Colors----", standard..., "-------Extra Colors-----", extra...
//
// and after them, in both lists, "Two Colors": each cell's two parts (a
// character's ink and the rest) in their own colours (engine TwoColours).
//
// The mode names are what the window, the Convert command and the batch run
// compare a list's text with (exactly, letter case included). No mode name and
// no separator is a named colour.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace colour {

struct NamedColor {
    const char* Name;
    bool Standard;  // one of the 16 standard colours, else an extra colour
    std::uint8_t Red, Green, Blue;
};

inline constexpr std::size_t kNamedColorCount = 68;
extern const std::array<NamedColor, kNamedColorCount> kNamedColors;

// Mode entries.
inline const QString kCustom = QStringLiteral("Custom");
inline const QString kMapToSource = QStringLiteral("Map To Source");
inline const QString kRandomize = QStringLiteral("Randomize");          // font list only
inline const QString kRandomCanvas = QStringLiteral("Random Canvas");   // back list only
inline const QString kRandomBrush = QStringLiteral("Random Brush");     // back list only
inline const QString kTwoColors = QStringLiteral("Two Colors");         // both lists, at their ends

// "Randomize", "Random Canvas" and "Random Brush": entries whose colours come
// from the random source, not from the row's component fields (a conversion
// draws them into the fields before it reads them, or draws one per cell).
inline bool IsRandomEntry(const QString& entry) {
    return entry == kRandomize || entry == kRandomCanvas || entry == kRandomBrush;
}

// Separators; the back list's second one has one dash more at its end.
inline const QString kStandardSeparator = QStringLiteral("----Standard Colors----");
inline const QString kFontExtraSeparator = QStringLiteral("-------Extra Colors----");
inline const QString kBackExtraSeparator = QStringLiteral("-------Extra Colors-----");

QStringList FontColorItems();
QStringList BackColorItems();

// The row whose name equals `name` exactly (letter case and blanks included),
// or nullptr.
const NamedColor* FindNamedColor(const QString& name);

// A colour written as web pages write it, "#RRGGBB" or "#RGB" (hexadecimal
// digits in either case; "#RGB" is "#RRGGBB" with each digit twice), as red,
// green and blue; nothing for any other text.
struct Components {
    int Red, Green, Blue;
};
std::optional<Components> ParseHexColor(const QString& text);

}  // namespace colour
