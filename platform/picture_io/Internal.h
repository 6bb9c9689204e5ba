// Helpers shared by the decoders and encoders of picture_io (not for use outside it).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform::picture_io::detail {

// The whole file, for the decoders that take their input from memory. Throws
// platform::Error naming the file when it cannot be read or is beyond 2 GB.
QByteArray ReadWholeFile(const QString& path);

// Writes data to path through QSaveFile, so a failed save leaves no half-written
// file behind. Throws platform::FileWriteError naming the file and the reason.
void WriteWholeFile(const QString& path, const char* data, qsizetype size);

// "the file "path" (reason)"-style texts for messages.
QString Quoted(const QString& path);

}  // namespace platform::picture_io::detail
