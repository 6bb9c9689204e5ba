// SPDX-License-Identifier: GPL-2.0-or-later
// The application icon the program gives every window is in the program and
// draws at the sizes window decorations ask for.
#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

TEST(ApplicationIcon, DrawsFromTheResourceAtEverySize) {
    const QIcon icon(QStringLiteral(":/icons/glyphorizer.svg"));
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 64}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        // The rounded square's middle is opaque.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
    }
}
