// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QFontInfo>

#include "platform/Font.h"

// Checks that the font names a program may ask for resolve to installed fixed-pitch faces, and
// that point sizes turn into whole pixels. The first test depends on the fonts of the machine,
// while the second is plain arithmetic.
TEST(Font, ProgramFontsMapToInstalledFixedPitchFaces) {
    platform::Font f;
    f.Name = QStringLiteral("Courier New");
    f.Size = 6;
    f.Bold = true;
    EXPECT_EQ(f.PixelSize(), 8);
    EXPECT_EQ(QFontInfo(f.ToQFont()).family(), QStringLiteral("Liberation Mono"));

    for (const char* name : {"Courier", "Courier New", "Fixedsys", "Lucida Console", "Terminal"}) {
        f.Name = QString::fromLatin1(name);
        const QFontInfo info(f.ToQFont());
        EXPECT_TRUE(info.fixedPitch()) << name << " -> " << info.family().toStdString();
        // Every character of a fixed-pitch face advances as far as "W".
        const QSize w = platform::MeasureText(f, u"W");
        EXPECT_EQ(platform::MeasureText(f, u"i").width(), w.width()) << name;
        EXPECT_GT(w.height(), 0);
    }
}

TEST(Font, PixelSizeIsPointsAt96DotsPerInchRounded) {
    platform::Font f;
    // Pixels are points * 96 / 72, rounded to nearest: 7 points give 9.33 and so 9, 8 points give
    // 10.67 and so 11.
    const struct { int points, pixels; } cases[] = {{1, 1}, {6, 8}, {7, 9}, {8, 11}, {9, 12}, {150, 200}};
    for (auto c : cases) {
        f.Size = c.points;
        EXPECT_EQ(f.PixelSize(), c.pixels) << c.points;
    }
}
