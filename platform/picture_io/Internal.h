// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers shared by the decoders and encoders of picture_io (not for use outside it).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

class QImageReader;

namespace platform::picture_io::detail {

// The whole file, for the decoders that take their input from memory. Throws
// platform::Error naming the file when it cannot be read or is beyond 2 GB.
QByteArray ReadWholeFile(const QString& path);

// While one is alive, what Qt and its plugins say on this thread through
// qWarning and its kin (libpng's complaints, QtSvg's unknown elements) is kept
// here instead of being printed: a picture that fails names it in its error,
// one that loads drops it. Scopes nest; other threads are not affected.
class QtMessages {
public:
    QtMessages();
    ~QtMessages();
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    // The messages kept, each on one line, joined by "; " (empty when none).
    QString Joined() const;
    void Keep(const QString& message);

private:
    QtMessages* outer_;
    QStringList kept_;
};

// Reads with a Qt image reader told its format: the declared size checked
// first, Qt's messages kept (QtMessages). Throws platform::Error naming the
// file, the kind of picture ("PNG") and the reader's reason. cleared: the
// pixels the file does not supply are 0, not whatever the memory held.
QImage ReadWithQt(QImageReader& reader, const QString& path, const char* kind, bool cleared = false);

// A PNG picture in memory, through libpng (Png.cpp); what names the picture
// in the error ("The file "a.png"", "Entry 2").
QImage DecodePng(const QByteArray& data, const QString& what);

// "the file "path" (reason)"-style texts for messages.
QString Quoted(const QString& path);

}  // namespace platform::picture_io::detail
