// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QSet>

#include "conversion/NamedColors.h"

using colour::FindNamedColor;

// Checks a table of 68 named colours, the lookup by name over it, and the two item lists built
// around it. The first test fixes the table's size, its unique names and the border between rows
// 15 and 16. The list test relies on that border to turn a table index into a list position. The
// lookup test passes near misses and the mode and separator items, none of which may find a
// colour.
TEST(NamedColors, TableRowsAndGroups) {
    ASSERT_EQ(colour::kNamedColors.size(), 68u);
    QSet<QString> names;
    int standard = 0;
    for (const auto& c : colour::kNamedColors) {
        names.insert(QString::fromLatin1(c.Name));
        standard += c.Standard ? 1 : 0;
    }
    EXPECT_EQ(names.size(), 68) << "names are unique";
    EXPECT_EQ(standard, 16);
    EXPECT_STREQ(colour::kNamedColors.front().Name, "Aqua");
    EXPECT_STREQ(colour::kNamedColors[15].Name, "Yellow");
    EXPECT_STREQ(colour::kNamedColors[16].Name, "Alice Blue");
    EXPECT_STREQ(colour::kNamedColors.back().Name, "Yellow Green");

    const struct {
        const char* name;
        int r, g, b;
    } rows[] = {
        {"Gray", 128, 128, 128}, {"Silver", 192, 192, 192}, {"Green", 0, 128, 0},      {"Lime", 0, 255, 0},
        {"Steel Blue", 70, 130, 180}, {"Violet", 238, 130, 238}, {"Azure", 240, 255, 255},
        {"Azure 2", 224, 238, 238}, {"Bisque", 255, 228, 196}, {"Bisque 2", 238, 213, 183},
        {"Blue Cream", 0, 187, 238}, {"Firebrick Red", 178, 34, 34}, {"Yellow Green", 154, 205, 50},
    };
    for (const auto& row : rows) {
        const colour::NamedColor* c = FindNamedColor(QString::fromLatin1(row.name));
        // Stops before the pointer is read, since the lookup gives null for an unknown name.
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(c->Red, row.r) << row.name;
        EXPECT_EQ(c->Green, row.g) << row.name;
        EXPECT_EQ(c->Blue, row.b) << row.name;
    }
}

TEST(NamedColors, LookupIsExactAndSkipsModesAndSeparators) {
    for (const QString& name : {QStringLiteral("gray"), QStringLiteral("Gray "), QStringLiteral(" Gray"),
                                QStringLiteral(""), colour::kCustom, colour::kMapToSource, colour::kRandomize,
                                colour::kRandomCanvas, colour::kRandomBrush, colour::kTwoColors, colour::kStandardSeparator,
                                colour::kFontExtraSeparator, colour::kBackExtraSeparator})
        EXPECT_EQ(FindNamedColor(name), nullptr) << name.toStdString();
}

TEST(NamedColors, BothListsInOrder) {
    const QStringList font = colour::FontColorItems();
    const QStringList back = colour::BackColorItems();
    // The lists' own 73 and 74 entries, then "Two Colors" at the end of each.
    ASSERT_EQ(font.size(), 74);
    ASSERT_EQ(back.size(), 75);
    EXPECT_EQ(font.last(), QStringLiteral("Two Colors"));
    EXPECT_EQ(back.last(), QStringLiteral("Two Colors"));
    EXPECT_EQ(font.mid(0, 4), (QStringList{"Custom", "Map To Source", "Randomize", "----Standard Colors----"}));
    EXPECT_EQ(back.mid(0, 5), (QStringList{"Custom", "Map To Source", "Random Canvas", "Random Brush",
                                           "----Standard Colors----"}));
    EXPECT_EQ(font[20], QStringLiteral("-------Extra Colors----"));
    EXPECT_EQ(back[21], QStringLiteral("-------Extra Colors-----"));
    for (size_t i = 0; i < colour::kNamedColors.size(); ++i) {
        const int offset = i < 16 ? 0 : 1;  // past the second separator
        const QString name = QString::fromLatin1(colour::kNamedColors[i].Name);
        EXPECT_EQ(font[4 + offset + static_cast<int>(i)], name);
        EXPECT_EQ(back[5 + offset + static_cast<int>(i)], name);
    }
}
