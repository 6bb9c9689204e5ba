// Text files as the text window loads and saves them.
//
// Plain text is saved as UTF-8 without a byte-order mark, paragraphs ending in
// a line feed. It is loaded as UTF-8 (with or without a mark), as UTF-16 with a
// mark, and otherwise in the locale's 8-bit set (Windows-1252 where the locale
// has none), so a saved file loads back unchanged.
//
// Rich text goes through RtfReader and RtfWriter. Saving writes a temporary
// file beside the target and renames it (platform::OutputFile): a failed save never
// leaves a half-written file in place of a good one. Failures throw
// platform::Error with the system's reason.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>

#include "text_window/FormattedText.h"
#include "text_window/RtfWriter.h"

class QIODevice;
class QTextDocument;

namespace textdoc {

// The text with every CR LF pair made a single LF, in one pass (QString::replace
// moves the rest of the text again for every thousand shorter matches, which
// grows with the square of a tall text's rows).
QString WithLineFeeds(const QString& text);

QString DecodePlainText(QByteArrayView bytes);
void WritePlainText(const QTextDocument& document, QIODevice& out);

// The file's text: rich text only when plain is false and the file is rich
// text; everything else is plain.
FormattedText ReadTextFile(const QString& path, bool plain);
// The same in a new document without undo history.
std::unique_ptr<QTextDocument> LoadTextFile(const QString& path, bool plain);

void SaveTextFile(const QString& path, bool plain, const QTextDocument& document, const TextDefaults& defaults);

}  // namespace textdoc
