// SPDX-License-Identifier: GPL-2.0-or-later
// Running a fragile library in a program of its own.
//
// The metafile libraries are old C code that a damaged file can crash or send
// into an endless loop, and their licences keep them out of the main programs:
// they run in the helper program glyphorizer-metafile. RunHelper starts it,
// reads its answer from its standard output and returns the bytes it
// produced, so a crash or a hang costs the helper, never the program. The
// helper's standard input and error are /dev/null.
//
// The answer on the pipe: one status byte (0 result, 1 error message), eight
// bytes of length in the machine's order, then the bytes. SendResult and
// SendError write it on the helper's side.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform::picture_io::detail {

// Throws platform::Error: with the helper's own message when it answered
// with one, else with failureMessage when it could not be started, crashed,
// was killed, ran past timeoutMs, answered with more bytes than the largest
// picture's pixels take or with no complete answer.
std::string RunHelper(const QString& program, const QStringList& arguments, int timeoutMs,
                      const QString& failureMessage);

// The helper's answer on fd: a result made of the pieces one after another,
// or an error message for the user. False when the answer could not be written.
bool SendResult(int fd, std::initializer_list<std::string_view> pieces);
bool SendError(int fd, const QString& message);

// Where a program in programFolder looks for the metafile helper: beside
// itself (the build folder), then in libexec/glyphorizer of the prefix it is
// installed in. MetafileHelper gives the first place that holds it, or an
// empty string. (Metafile.cpp)
QStringList MetafileHelperPlaces(const QString& programFolder);
QString MetafileHelper(const QString& programFolder);

}  // namespace platform::picture_io::detail
