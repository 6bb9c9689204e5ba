// SPDX-License-Identifier: GPL-2.0-or-later
#include "conversion/NamedColors.h"

namespace colour {

// Holds the colour table from which both colour lists are built and in which a chosen name is
// looked up again. The list builders filter the rows by their Standard flag and keep table order,
// so the order here is the order shown within each group. Text taken from a list goes to
// FindNamedColor, which returns a row of this same table. The rows must match kNamedColorCount:
// too many do not compile, too few leave trailing rows with a null name, which would join the
// extra colours.
const std::array<NamedColor, kNamedColorCount> kNamedColors = {{
    {"Aqua", true, 0, 255, 255},
    {"Black", true, 0, 0, 0},
    {"Blue", true, 0, 0, 255},
    {"Fuchsia", true, 255, 0, 255},
    {"Gray", true, 128, 128, 128},
    {"Green", true, 0, 128, 0},
    {"Lime", true, 0, 255, 0},
    {"Maroon", true, 128, 0, 0},
    {"Navy", true, 0, 0, 128},
    {"Olive", true, 128, 128, 0},
    {"Purple", true, 128, 0, 128},
    {"Red", true, 255, 0, 0},
    {"Silver", true, 192, 192, 192},
    {"Teal", true, 0, 128, 128},
    {"White", true, 255, 255, 255},
    {"Yellow", true, 255, 255, 0},
    {"Alice Blue", false, 240, 248, 255},
    {"Antique White", false, 250, 235, 215},
    {"Aqua Marine", false, 127, 255, 212},
    {"Azure", false, 240, 255, 255},
    {"Azure 2", false, 224, 238, 238},
    {"Beige", false, 245, 245, 220},
    {"Bisque", false, 255, 228, 196},
    {"Bisque 2", false, 238, 213, 183},
    {"Blanched Almond", false, 255, 235, 205},
    {"Blue Cream", false, 0, 187, 238},
    {"Blue Violet", false, 138, 43, 226},
    {"Brown", false, 165, 42, 42},
    {"Burly Wood", false, 222, 184, 135},
    {"Cadet Blue", false, 95, 158, 160},
    {"Cornflower Blue", false, 100, 149, 237},
    {"Corn Silk", false, 255, 248, 220},
    {"Crimson", false, 220, 20, 60},
    {"Dark Goldenrod", false, 184, 134, 11},
    {"Dark Green", false, 0, 100, 0},
    {"Dark Olive Green", false, 85, 107, 47},
    {"Dark Orange", false, 255, 140, 0},
    {"Dark Salmon", false, 233, 150, 122},
    {"Deep Pink", false, 255, 20, 147},
    {"Deep Sky Blue", false, 0, 191, 255},
    {"Dodger Blue", false, 30, 144, 255},
    {"Firebrick Red", false, 178, 34, 34},
    {"Floral White", false, 255, 250, 240},
    {"Ghost White", false, 248, 248, 255},
    {"Gold", false, 255, 215, 0},
    {"Hot Pink", false, 255, 105, 180},
    {"Indigo", false, 75, 0, 130},
    {"Khaki", false, 240, 230, 140},
    {"Lavender", false, 230, 230, 250},
    {"Light Blue", false, 173, 216, 230},
    {"Light Coral", false, 240, 128, 128},
    {"Light Pink", false, 255, 182, 193},
    {"Light Sea Green", false, 32, 178, 170},
    {"Light Sky Blue", false, 135, 206, 250},
    {"Light Steel Blue", false, 176, 196, 222},
    {"Light Yellow", false, 255, 255, 224},
    {"Orange", false, 255, 165, 0},
    {"Orange Red", false, 255, 69, 0},
    {"Orchid", false, 218, 112, 214},
    {"Royal Blue", false, 65, 105, 225},
    {"Sky Blue", false, 135, 206, 235},
    {"Steel Blue", false, 70, 130, 180},
    {"Tan", false, 210, 180, 140},
    {"Tomato", false, 255, 99, 71},
    {"Turquoise", false, 64, 224, 208},
    {"Violet", false, 238, 130, 238},
    {"Wheat", false, 245, 222, 179},
    {"Yellow Green", false, 154, 205, 50},
}};

namespace {

// Passing true gives the 16 standard names, false the 52 extra ones; together the two calls cover
// each row once.
QStringList Names(bool standard) {
    QStringList out;
    for (const NamedColor& c : kNamedColors)
        if (c.Standard == standard) out << QString::fromLatin1(c.Name);
    return out;
}

}  // namespace

QStringList FontColorItems() {
    return QStringList{kCustom, kMapToSource, kRandomize, kStandardSeparator} + Names(true) +
           QStringList{kFontExtraSeparator} + Names(false) + QStringList{kTwoColors};
}

QStringList BackColorItems() {
    return QStringList{kCustom, kMapToSource, kRandomCanvas, kRandomBrush, kStandardSeparator} + Names(true) +
           QStringList{kBackExtraSeparator} + Names(false) + QStringList{kTwoColors};
}

// The pointer refers to the static table, so the caller must not free it. Mode entries and
// separators match no row and give nullptr, which callers must test for.
const NamedColor* FindNamedColor(const QString& name) {
    for (const NamedColor& c : kNamedColors)
        if (name == QLatin1String(c.Name)) return &c;
    return nullptr;
}

std::optional<Components> ParseHexColor(const QString& text) {
    if (!text.startsWith(QLatin1Char('#')) || (text.size() != 7 && text.size() != 4)) return std::nullopt;
    int digits[6] = {};
    const qsizetype count = text.size() - 1;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = text[i + 1].unicode();
        if (c >= u'0' && c <= u'9') digits[i] = c - u'0';
        else if (c >= u'a' && c <= u'f') digits[i] = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') digits[i] = c - u'A' + 10;
        else return std::nullopt;
    }
    const auto component = [&](int i) {
        return count == 6 ? digits[2 * i] * 16 + digits[2 * i + 1] : digits[i] * 17;
    };
    return Components{component(0), component(1), component(2)};
}

}  // namespace colour
