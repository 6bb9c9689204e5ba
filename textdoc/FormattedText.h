// SPDX-License-Identifier: GPL-2.0-or-later
// A text read from a file, with the character format of each stretch of it:
// what the readers make of a file before it goes into a document. Reading a
// huge file into this takes about as long as decoding its bytes; putting it
// into a document (InsertFormattedText) is the document's own work.
#pragma once

#include <QString>
#include <QTextCharFormat>
#include <memory>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace textdoc {

struct FormattedText {
    // From Start on (to the next run's start) the text has this format.
    struct Run {
        qsizetype Start = 0;
        QTextCharFormat Format;
    };

    // Paragraphs end in a line feed.
    QString Text;
    // In order of their starts; text before the first run has no format of its own.
    std::vector<Run> Runs;
};

// Makes room for this many characters in an empty string. Room for a huge text
// is asked for in large memory pages where the system has them: on a busy
// machine, filling hundreds of megabytes of ordinary pages costs the kernel
// many times more than decoding the text into them.
void ReserveText(QString& text, qsizetype size);

// Inserts the text at the cursor, each run in its format, as one edit.
void InsertFormattedText(QTextCursor& cursor, const FormattedText& text);

// A new document without undo history that holds the text.
std::unique_ptr<QTextDocument> MakeDocument(const FormattedText& text);

}  // namespace textdoc
