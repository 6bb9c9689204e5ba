// The named colour table behind the two colour lists: 16 standard colours and
// 52 extra ones, in list order, each with its red, green and blue component.
// Pure data and look-ups; no widgets, so the windows, the batch run and the
// command line tool share it.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>

namespace colour {

struct NamedColor {
    const char16_t* Name;
    bool Standard;  // false: one of the extra colours
    std::uint8_t Red, Green, Blue;
};

// The 68 rows, standard colours first.
std::span<const NamedColor> NamedColorTable();

// The row whose name equals name exactly (letter case included), if any.
const NamedColor* FindNamedColor(const QString& name);

// Mode entries of the lists; none of them is a row of the table.
inline constexpr char16_t kCustom[] = u"Custom";
inline constexpr char16_t kMapToSource[] = u"Map To Source";
inline constexpr char16_t kRandomize[] = u"Randomize";        // font list only
inline constexpr char16_t kRandomCanvas[] = u"Random Canvas";  // back list only
inline constexpr char16_t kRandomBrush[] = u"Random Brush";    // back list only

// The items of FontColorBox (73) and BackColorBox (74), separators included.
QStringList FontColorItems();
QStringList BackColorItems();

}  // namespace colour
