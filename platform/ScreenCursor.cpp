// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

namespace {

// The cursor this helper has put on the application's override stack, if any.
ScreenCursor current = ScreenCursor::Normal;

}  // namespace

void SetScreenCursor(ScreenCursor cursor) {
    if (cursor == current) return;
    if (cursor == ScreenCursor::Normal) {
        QGuiApplication::restoreOverrideCursor();
    } else {
        const QCursor shape(cursor == ScreenCursor::Busy ? Qt::BusyCursor : Qt::WaitCursor);
        if (current == ScreenCursor::Normal) QGuiApplication::setOverrideCursor(shape);
        else QGuiApplication::changeOverrideCursor(shape);
    }
    current = cursor;
}

ScreenCursor CurrentScreenCursor() { return current; }

}  // namespace platform
