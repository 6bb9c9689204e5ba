// SPDX-License-Identifier: GPL-2.0-or-later
// What the tool says, in the form command line tools use: one line on
// standard error, the program's name, what it concerns, and why:
//
//   glyphorizer-cli: photo.jpg: No such file or directory
//   glyphorizer-cli: write error: No space left on device
//
// and standard output with every write checked: a full disk, a closed pipe
// or /dev/full is noticed and reported with the system's reason, and the run
// ends with exit status 1, never 0 over text that did not arrive.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace cli {

// "glyphorizer-cli: SUBJECT: TEXT" with a line feed, in the locale's encoding;
// without a subject, "glyphorizer-cli: TEXT".
QByteArray MessageLine(const QString& subject, const QString& text);
// Writes MessageLine to standard error at once.
void Complain(const QString& subject, const QString& text);

// The system's words for an error number ("No such file or directory").
QString SystemReason(int error);

// How messages name a source: the path as it was given, "standard input"
// for "-", "(placeholder)" for the built-in picture.
QString SourceName(const QString& path, bool placeholder = false);

// At the start: a standard stream that is closed gets /dev/null, so that no
// file the program opens later takes its number and receives the text; a
// closed standard output still fails the first write ("Bad file descriptor").
void GuardStandardStreams();

// Writes bytes to standard output. After a failure nothing more is written
// and false is returned; FinishStandardOutput reports it.
bool WriteStandardOutput(QByteArrayView bytes);
// Flushes standard output; false (and nothing reported yet) when a write
// failed so far.
bool FlushStandardOutput();
// Flushes and closes standard output. False, with "write error: REASON"
// on standard error, when anything written did not arrive.
bool FinishStandardOutput();

}  // namespace cli
