/*
 * Checks the table of colour names and the two selection lists built around it. Lookup wants the
 * exact spelling and gives a null pointer for other text, mode entries and separators included.
 * The lists carry the same colours in the same order but start with different modes, which shifts
 * the back list by one place.
 */
#include <gtest/gtest.h>

#include "colour/NamedColors.h"

using namespace colour;

TEST(NamedColors, LooksNamesUpExactly) {
    struct Case {
        const char* name;
        int r, g, b;
    };
    const Case found[] = {{"Gray", 128, 128, 128},      {"Silver", 192, 192, 192}, {"Green", 0, 128, 0},
                          {"Lime", 0, 255, 0},          {"Steel Blue", 70, 130, 180}, {"Violet", 238, 130, 238},
                          {"Azure 2", 224, 238, 238},   {"Bisque", 255, 228, 196}, {"Yellow Green", 154, 205, 50}};
    for (const Case& c : found) {
        const NamedColor* row = FindNamedColor(QString::fromLatin1(c.name));
        // Stops the test on a missing name, because the next check reads through the pointer.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ((std::array<int, 3>{row->Red, row->Green, row->Blue}), (std::array<int, 3>{c.r, c.g, c.b}))
            << c.name;
    }
    for (const QString& none : {QStringLiteral("gray"), QStringLiteral("Gray "), kMapToSource, kRandomize,
                                kStandardSeparator, kBackExtraSeparator, QString()})
        EXPECT_EQ(FindNamedColor(none), nullptr) << none.toStdString();
}

TEST(NamedColors, ListsHoldModesSeparatorsAndAllColoursInOrder) {
    const QStringList font = FontColorItems(), back = BackColorItems();
    // The sizes add up as 3 modes, a separator, 16 standard colours, a separator and 52 extra
    // ones, 73 in all. The back list has a fourth mode, Random Brush. A wrong size ends the test
    // before the fixed indexes are used.
    ASSERT_EQ(font.size(), 73);
    ASSERT_EQ(back.size(), 74);
    EXPECT_EQ(font.mid(0, 5), (QStringList{"Custom", "Map To Source", "Randomize", "----Standard Colors----", "Aqua"}));
    EXPECT_EQ(font[20], "-------Extra Colors----");
    EXPECT_EQ(back.mid(0, 5), (QStringList{"Custom", "Map To Source", "Random Canvas", "Random Brush",
                                           "----Standard Colors----"}));
    // This separator ends in one dash more than the font list's, so the two texts are not
    // interchangeable.
    EXPECT_EQ(back[21], "-------Extra Colors-----");
    EXPECT_EQ(font.mid(4, 16), back.mid(5, 16));
    EXPECT_EQ(font.mid(21), back.mid(22));
    EXPECT_EQ(font.last(), "Yellow Green");
    EXPECT_EQ(font[19], "Yellow");
    EXPECT_EQ(font[21], "Alice Blue");
}
