// SPDX-License-Identifier: GPL-2.0-or-later
// The screen cursor as the windows set it: the busy cursor (an arrow with an
// hourglass) while a conversion or a save runs, the wait cursor while a text
// file is read or written or the batch controls are locked, and the normal
// cursor again at every end. One application-wide override cursor stands for it;
// setting Normal removes it.
#pragma once

namespace platform {

enum class ScreenCursor { Normal, Busy, Wait };

void SetScreenCursor(ScreenCursor cursor);
ScreenCursor CurrentScreenCursor();

// Sets a cursor for the life of a scope and the normal cursor when it ends,
// whichever way it ends.
class ScopedScreenCursor {
public:
    explicit ScopedScreenCursor(ScreenCursor cursor) { SetScreenCursor(cursor); }
    ~ScopedScreenCursor() { SetScreenCursor(ScreenCursor::Normal); }
    ScopedScreenCursor(const ScopedScreenCursor&) = delete;
    ScopedScreenCursor& operator=(const ScopedScreenCursor&) = delete;
};

}  // namespace platform
