// SPDX-License-Identifier: GPL-2.0-or-later
// Rich text (RTF) in: the text of a file from any word processor, with what
// the text window shows of it. Paragraphs, tabs, line breaks, special
// characters, \uN (with its \ucN fallback skipped), \'hh in the code page of
// the document or of the font, fonts, sizes, bold, italic, underline,
// strike-out, text and background colours. Pictures, objects, fields' codes,
// headers, footnotes, tables of fonts, styles and lists and every destination
// marked \* are skipped; the text around them stays, and table cells become
// tab-separated rows.
//
// Damaged or hostile input is read as far as it goes: unbalanced braces, a
// truncated file, groups nested deeper than kMaxGroupDepth (deeper groups share
// their parent's state), a \binN longer than the file. Time and memory grow
// linearly with the input.
#pragma once

#include <QByteArrayView>

#include "textdoc/FormattedText.h"

class QTextDocument;

namespace textdoc {

inline constexpr int kMaxGroupDepth = 1000;

// Whether bytes are rich text: "{\rtf" at the start, after white space or a
// UTF-8 byte-order mark.
bool IsRtf(QByteArrayView data);

// The text of rich text, with its formats.
FormattedText ReadRtf(QByteArrayView data);

// Appends the text of rich text at the end of a document (one edit of its
// undo history; give a large input a document without one).
void ReadRtf(QByteArrayView data, QTextDocument& into);

}  // namespace textdoc
