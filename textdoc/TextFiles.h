// SPDX-License-Identifier: GPL-2.0-or-later
// Text files as the text window loads and saves them.
//
// Plain text is loaded as UTF-8 (with or without a mark), as UTF-16 with a
// mark, and otherwise in the locale's 8-bit set (Windows-1252 where the locale
// has none). The encoding it was loaded in (PlainEncoding) is kept and the text
// saved in it again, paragraphs ending in a line feed, so a file changes only
// where its text was changed; text of the program's own (a conversion) is
// saved as UTF-8 without a byte-order mark.
//
// Rich text goes through RtfReader and RtfWriter. Files are written by the
// table of output formats (output/Formats.h), through platform::OutputFile;
// reading failures throw platform::Error with the system's reason.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>

#include "textdoc/FormattedText.h"
#include "textdoc/RtfWriter.h"

class QIODevice;
class QTextDocument;

namespace textdoc {

// The text with every CR LF pair made a single LF, in one pass (QString::replace
// moves the rest of the text again for every thousand shorter matches, which
// grows with the square of a tall text's rows).
QString WithLineFeeds(const QString& text);

// The encoding of a plain text file.
struct PlainEncoding {
    enum class Form { Utf8, Utf8WithMark, Utf16LE, Utf16BE, EightBit };
    Form Is = Form::Utf8;
    QByteArray Charset;  // EightBit: the set as iconv names it; empty: Windows-1252

    bool operator==(const PlainEncoding&) const = default;
    // "UTF-8", "UTF-16", "Windows-1252", "ISO-8859-15", ...
    QString Name() const;
};

// The text of a plain text file; encoding, when given, receives what it was
// decoded from.
QString DecodePlainText(QByteArrayView bytes, PlainEncoding* encoding = nullptr);

// The first character of the document that encoding cannot hold (two for a
// character beyond the basic plane), or an empty text when it holds them all.
QString FirstUnheldCharacter(const QTextDocument& document, const PlainEncoding& encoding);
// Throws platform::Error when encoding cannot hold a character of the document
// (FirstUnheldCharacter tells beforehand).
void WritePlainText(const QTextDocument& document, QIODevice& out, const PlainEncoding& encoding = {});

// The file's text: rich text only when plain is false and the file is rich
// text; everything else is plain, and encoding, when given, receives its
// encoding (UTF-8 for rich text).
FormattedText ReadTextFile(const QString& path, bool plain, PlainEncoding* encoding = nullptr);
// The same in a new document without undo history.
std::unique_ptr<QTextDocument> LoadTextFile(const QString& path, bool plain, PlainEncoding* encoding = nullptr);

}  // namespace textdoc
