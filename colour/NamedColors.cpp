/*
 * Keeps one constant table of colours and answers two needs from it: the entries for the font and
 * back colour lists, and the components behind a chosen name. Both lists are assembled by the same
 * helper, which puts the mode entries ahead of the table's names and sets separators between the
 * groups. Nothing here changes after start-up, so the look-ups need no set-up call and share no
 * mutable state.
 */
#include "colour/NamedColors.h"

#include <array>

namespace colour {

namespace {

// The array size has to follow the rows: one row too many does not compile, but one too few leaves
// a zeroed entry with a null name that the lists would show as a blank extra colour. Names must
// stay unique, since the look-up stops at the first match.
constexpr std::array<NamedColor, 68> kTable = {{
    {u"Aqua", true, 0, 255, 255},
    {u"Black", true, 0, 0, 0},
    {u"Blue", true, 0, 0, 255},
    {u"Fuchsia", true, 255, 0, 255},
    {u"Gray", true, 128, 128, 128},
    {u"Green", true, 0, 128, 0},
    {u"Lime", true, 0, 255, 0},
    {u"Maroon", true, 128, 0, 0},
    {u"Navy", true, 0, 0, 128},
    {u"Olive", true, 128, 128, 0},
    {u"Purple", true, 128, 0, 128},
    {u"Red", true, 255, 0, 0},
    {u"Silver", true, 192, 192, 192},
    {u"Teal", true, 0, 128, 128},
    {u"White", true, 255, 255, 255},
    {u"Yellow", true, 255, 255, 0},
    {u"Alice Blue", false, 240, 248, 255},
    {u"Antique White", false, 250, 235, 215},
    {u"Aqua Marine", false, 127, 255, 212},
    {u"Azure", false, 240, 255, 255},
    {u"Azure 2", false, 224, 238, 238},
    {u"Beige", false, 245, 245, 220},
    {u"Bisque", false, 255, 228, 196},
    {u"Bisque 2", false, 238, 213, 183},
    {u"Blanched Almond", false, 255, 235, 205},
    {u"Blue Cream", false, 0, 187, 238},
    {u"Blue Violet", false, 138, 43, 226},
    {u"Brown", false, 165, 42, 42},
    {u"Burly Wood", false, 222, 184, 135},
    {u"Cadet Blue", false, 95, 158, 160},
    {u"Cornflower Blue", false, 100, 149, 237},
    {u"Corn Silk", false, 255, 248, 220},
    {u"Crimson", false, 220, 20, 60},
    {u"Dark Goldenrod", false, 184, 134, 11},
    {u"Dark Green", false, 0, 100, 0},
    {u"Dark Olive Green", false, 85, 107, 47},
    {u"Dark Orange", false, 255, 140, 0},
    {u"Dark Salmon", false, 233, 150, 122},
    {u"Deep Pink", false, 255, 20, 147},
    {u"Deep Sky Blue", false, 0, 191, 255},
    {u"Dodger Blue", false, 30, 144, 255},
    {u"Firebrick Red", false, 178, 34, 34},
    {u"Floral White", false, 255, 250, 240},
    {u"Ghost White", false, 248, 248, 255},
    {u"Gold", false, 255, 215, 0},
    {u"Hot Pink", false, 255, 105, 180},
    {u"Indigo", false, 75, 0, 130},
    {u"Khaki", false, 240, 230, 140},
    {u"Lavender", false, 230, 230, 250},
    {u"Light Blue", false, 173, 216, 230},
    {u"Light Coral", false, 240, 128, 128},
    {u"Light Pink", false, 255, 182, 193},
    {u"Light Sea Green", false, 32, 178, 170},
    {u"Light Sky Blue", false, 135, 206, 250},
    {u"Light Steel Blue", false, 176, 196, 222},
    {u"Light Yellow", false, 255, 255, 224},
    {u"Orange", false, 255, 165, 0},
    {u"Orange Red", false, 255, 69, 0},
    {u"Orchid", false, 218, 112, 214},
    {u"Royal Blue", false, 65, 105, 225},
    {u"Sky Blue", false, 135, 206, 235},
    {u"Steel Blue", false, 70, 130, 180},
    {u"Tan", false, 210, 180, 140},
    {u"Tomato", false, 255, 99, 71},
    {u"Turquoise", false, 64, 224, 208},
    {u"Violet", false, 238, 130, 238},
    {u"Wheat", false, 245, 222, 179},
    {u"Yellow Green", false, 154, 205, 50},
}};

// The two passes group the names by their Standard flag and keep table order within each group.
QStringList Items(std::initializer_list<const char16_t*> modes, const char16_t* extraSeparator) {
    QStringList items;
    for (const char16_t* m : modes) items << QString::fromUtf16(m);
    items << QStringLiteral("----Standard Colors----");
    for (const NamedColor& c : kTable)
        if (c.Standard) items << QString::fromUtf16(c.Name);
    items << QString::fromUtf16(extraSeparator);
    for (const NamedColor& c : kTable)
        if (!c.Standard) items << QString::fromUtf16(c.Name);
    return items;
}

}  // namespace

std::span<const NamedColor> NamedColorTable() { return kTable; }

// The pointer leads into the constant table, so it stays valid for the whole run and nobody frees
// it.
const NamedColor* FindNamedColor(const QString& name) {
    for (const NamedColor& c : kTable)
        if (name == QStringView(c.Name)) return &c;
    // Mode entries, separators and names in another letter case, such as "aqua", end here; callers
    // use null to tell them from colours.
    return nullptr;
}

// 3 modes, 2 separators, 16 standard and 52 extra names make 73 items.
QStringList FontColorItems() { return Items({kCustom, kMapToSource, kRandomize}, u"-------Extra Colors----"); }

// One mode more than the font list gives 74; the second separator is also one dash longer, so the
// two lists do not share that text.
QStringList BackColorItems() {
    return Items({kCustom, kMapToSource, kRandomCanvas, kRandomBrush}, u"-------Extra Colors-----");
}

}  // namespace colour
