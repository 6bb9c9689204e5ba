// SPDX-License-Identifier: GPL-2.0-or-later
// The first local file of a drop, the rule every window takes dropped files by.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include "platform/DroppedFiles.h"

TEST(DroppedFiles, TheFirstLocalFileCounts) {
    const QUrl web(QStringLiteral("https://example.org/a.png"));
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/p/a.png")), b = QUrl::fromLocalFile(QStringLiteral("/p/b.txt"));
    EXPECT_EQ(platform::FirstLocalFile(QList<QUrl>{web, a, b}), QStringLiteral("/p/a.png"));
    EXPECT_EQ(platform::FirstLocalFile(QList<QUrl>{b, a}), QStringLiteral("/p/b.txt"));
    EXPECT_EQ(platform::FirstLocalFile(QList<QUrl>{web, QUrl(QStringLiteral("file:"))}), QString());
    EXPECT_EQ(platform::FirstLocalFile(QList<QUrl>{}), QString());

    QMimeData text;
    text.setText(QStringLiteral("/p/a.png"));  // a path as text is no dropped file
    EXPECT_EQ(platform::FirstLocalFile(&text), QString());
    QMimeData files;
    files.setUrls({web, b});
    EXPECT_EQ(platform::FirstLocalFile(&files), QStringLiteral("/p/b.txt"));
    EXPECT_EQ(platform::FirstLocalFile(static_cast<const QMimeData*>(nullptr)), QString());
}
