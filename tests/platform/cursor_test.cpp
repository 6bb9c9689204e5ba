// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include "platform/ScreenCursor.h"

using platform::ScreenCursor;

// Checks the application-wide cursor through what Qt reports: a shape installs one override, a
// further shape replaces it, Normal removes it, and a scope object takes its own shape back when
// the stack unwinds.
TEST(ScreenCursor, OneOverrideThatNormalRemoves) {
    // The override belongs to the whole process, so a cursor left by an earlier test would spoil
    // every check below.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    platform::SetScreenCursor(ScreenCursor::Busy);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // Switching from busy to wait replaces the shape instead of stacking a second cursor.
    platform::SetScreenCursor(ScreenCursor::Wait);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    platform::SetScreenCursor(ScreenCursor::Normal);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Normal twice is harmless.
    platform::SetScreenCursor(ScreenCursor::Normal);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ScreenCursor, ScopeRestoresTheNormalCursorOnEveryExit) {
    try {
        platform::ScopedScreenCursor busy(ScreenCursor::Busy);
        EXPECT_EQ(platform::CurrentScreenCursor(), ScreenCursor::Busy);
        // Leaves the block by unwinding, so nothing but the destructor of busy can bring the
        // normal cursor back.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(platform::CurrentScreenCursor(), ScreenCursor::Normal);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
