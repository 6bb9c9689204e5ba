// SPDX-License-Identifier: GPL-2.0-or-later
// Work spread over the machine's processors: the one way the program runs a
// job's pieces on several threads at once (the savers' bands of rows, the
// palette's colour search). Free of Qt.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// How many threads a job of `pieces` pieces is worth: the processors the
// calling thread may run on (the machine's where the system does not say),
// at most `limit` and at most pieces, at least one.
std::size_t CoresFor(std::size_t pieces, std::size_t limit = 8);

// Calls work on `threads` threads at once, the calling thread among them, and
// returns when every call has returned. Each call takes its pieces itself
// (ForEachPiece does it for independent pieces). Where a thread cannot be
// started, the work runs on the threads there are, down to the calling one
// alone. The first exception a call throws is thrown here once all have ended.
void RunOnCores(std::size_t threads, const std::function<void()>& work);

// Calls piece(i) once for every i in [0, count), on up to CoresFor(count,
// limit) threads; the same exception rule as RunOnCores. A piece should not
// depend on which thread runs it or in what order: then the result is the
// same on any number of cores.
void ForEachPiece(std::size_t count, const std::function<void(std::size_t)>& piece, std::size_t limit = 8);

}  // namespace platform
