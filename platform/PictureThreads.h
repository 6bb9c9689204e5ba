// SPDX-License-Identifier: GPL-2.0-or-later
// The threads Qt draws and converts large pictures on.
//
// Qt cuts a large picture's conversion, scaling or drawing into pieces for
// its global thread pool and waits for all of them. When the pool cannot
// start a thread (a limit on processes or on memory), the piece meant for it
// is lost and the wait never ends. So the pool's threads are started once,
// before any picture, and kept for the program's life, the pool held to the
// threads that started: Qt never needs another.
#pragma once

#include <QString>

namespace platform {

// Starts and keeps the pool's threads: one per processor, or where the
// system gives fewer, half of those it gives (at least one). Returns how
// many run; 0 when the system gives none, reason then saying why: Qt's
// picture work cannot run at all. Call it once, first thing.
int StartPictureThreads(QString& reason);

}  // namespace platform
