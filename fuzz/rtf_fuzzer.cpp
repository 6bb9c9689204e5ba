// SPDX-License-Identifier: GPL-2.0-or-later
// The rich text reader, and the writer behind it: whatever text the reader
// makes of an input, writing it as rich text and reading that back must give
// the same text.
#include <QBuffer>
#include <QTextDocument>

#include "fuzz/Harness.h"
#include "textdoc/RtfReader.h"
#include "textdoc/RtfWriter.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    textdoc::ReadRtf(QByteArrayView(data, static_cast<qsizetype>(size)), document);
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    textdoc::WriteRtf(document, out, textdoc::TextDefaults{});
    QTextDocument again;
    again.setUndoRedoEnabled(false);
    textdoc::ReadRtf(written, again);
    if (again.toPlainText() != document.toPlainText()) fuzz::Fail("the text changed on its way out and back in");
    return 0;
}
