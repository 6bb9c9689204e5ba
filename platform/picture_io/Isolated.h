// Running a fragile library in a child process.
//
// The metafile libraries are old C code that a damaged file can crash or send
// into an endless loop. RunIsolated runs one piece of work in a forked child and
// returns the bytes it produced, so a crash or a hang costs the child, never the
// program. The child's standard output and error go nowhere, so whatever the
// library prints is never seen. Only the calling thread exists in the child: the work must use plain
// library calls (no Qt objects shared with the parent, no threads).
#pragma once

#include <QString>
#include <functional>
#include <string>

namespace platform::picture_io::detail {

// Throws platform::Error: with the work's own message when it threw one, else
// with failureMessage when the child crashed, was killed, ran past timeoutMs
// or answered with more bytes than the largest picture's pixels take.
std::string RunIsolated(const std::function<std::string()>& work, int timeoutMs, const QString& failureMessage);

}  // namespace platform::picture_io::detail
