// SPDX-License-Identifier: GPL-2.0-or-later
#include "textdoc/FormattedText.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/LargeBuffer.h"

namespace textdoc {

void ReserveText(QString& text, qsizetype size) {
    text.reserve(size);
    if (text.capacity() > 0)
        platform::AdviseLarge(text.data(), static_cast<std::size_t>(text.capacity()) * sizeof(QChar));
}

void InsertFormattedText(QTextCursor& cursor, const FormattedText& text) {
    const qsizetype size = text.Text.size();
    qsizetype done = 0;
    auto insert = [&](qsizetype end, const QTextCharFormat& format) {
        if (end <= done) return;
        // The whole text in one run (a plain file) goes in without a copy.
        if (done == 0 && end == size) cursor.insertText(text.Text, format);
        else cursor.insertText(QStringView(text.Text).sliced(done, end - done).toString(), format);
        done = end;
    };
    cursor.beginEditBlock();
    const QTextCharFormat none;
    for (size_t i = 0; i < text.Runs.size(); ++i) {
        insert(std::clamp(text.Runs[i].Start, done, size), none);
        const qsizetype end = i + 1 < text.Runs.size() ? std::clamp(text.Runs[i + 1].Start, done, size) : size;
        insert(end, text.Runs[i].Format);
    }
    insert(size, none);
    cursor.endEditBlock();
}

std::unique_ptr<QTextDocument> MakeDocument(const FormattedText& text) {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    InsertFormattedText(cursor, text);
    return document;
}

}  // namespace textdoc
