#include "text_window/TextFiles.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "text_window/CodePages.h"
#include "text_window/RtfReader.h"

namespace textdoc {

namespace {

// Loads and saves the text window's files, telling rich text and the encodings of plain text apart
// by their bytes. ReadTextFile sends a file to the RTF reader or to DecodePlainText, which also
// reports the encoding it found; a caller that keeps this value and gives it to SaveTextFile gets
// the same encoding written again. Inside the program, paragraphs end in a single line feed.
// WritePlainText encodes a paragraph at a time into a buffer and can throw midway, in which case
// SaveTextFile never reaches Commit.
QString Decode(QStringConverter::Encoding encoding, QByteArrayView bytes, bool* failed = nullptr) {
    if (failed != nullptr) *failed = false;
    if (bytes.isEmpty()) return {};
    // Stateless makes a sequence cut off at the end of the bytes an error instead of something
    // kept for a next call, so a truncated UTF-8 file also counts as failed.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text;
    ReserveText(text, decoder.requiredSpace(bytes.size()));
    const QChar* end = decoder.appendToBuffer(text.data(), bytes);
    text.resize(end - text.constData());
    if (failed != nullptr) *failed = decoder.hasError();
    return text;
}

}  // namespace

QString DecodePlainText(QByteArrayView bytes) {
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = Decode(QStringConverter::Utf8, bytes.sliced(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        text = Decode(QStringConverter::Utf16LE, bytes.sliced(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = Decode(QStringConverter::Utf16BE, bytes.sliced(2));
    } else {
        bool failed = false;
        text = Decode(QStringConverter::Utf8, bytes, &failed);
        if (failed) text = DecodeCharset(LocaleEightBitCharset(), bytes);
    }
    // Paragraphs end in a line feed inside the program, whatever the file used.
    if (text.contains(u'\r')) {
        text = WithLineFeeds(text);
        text.replace(u'\r', u'\n');
    }
    return text;
}

QString WithLineFeeds(const QString& text) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    const QChar* from = text.constData();
    const QChar* const end = from + text.size();
    // Only a CR right before an LF is dropped, so "\r\r\n" keeps its first CR. The output is never
    // longer than the input, so the buffer allocated above is enough.
    for (; from != end; ++from)
        if (!(*from == u'\r' && from + 1 != end && from[1] == u'\n')) *to++ = *from;
    out.truncate(to - out.constData());
    return out;
}

void WritePlainText(const QTextDocument& document, QIODevice& out) {
    constexpr qsizetype kFlushAt = 1 << 20;
    QByteArray buffer;
    qsizetype used = 0;
    QStringEncoder encoder(QStringConverter::Utf8);
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        if (text.contains(QChar::LineSeparator)) text.replace(QChar::LineSeparator, u'\n');
        // Encoded straight into the buffer, a paragraph at a time.
        const qsizetype need = used + encoder.requiredSpace(text.size()) + 1;
        if (buffer.size() < need) buffer.resize(std::max(need, kFlushAt + kFlushAt / 2));
        char* end = encoder.appendToBuffer(buffer.data() + used, text);
        if (b.next().isValid()) *end++ = '\n';
        used = end - buffer.constData();
        if (used >= kFlushAt) {
            out.write(buffer.constData(), used);
            used = 0;
        }
    }
    out.write(buffer.constData(), used);
}

FormattedText ReadTextFile(const QString& path, bool plain) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw platform::Error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    file.close();
    if (!plain && IsRtf(bytes)) return ReadRtf(bytes);
    return FormattedText{DecodePlainText(bytes), {}};
}

std::unique_ptr<QTextDocument> LoadTextFile(const QString& path, bool plain) {
    return MakeDocument(ReadTextFile(path, plain));
}

void SaveTextFile(const QString& path, bool plain, const QTextDocument& document, const TextDefaults& defaults) {
    platform::OutputFile file(path);
    if (!file.Open())
        throw platform::Error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.Reason()));
    if (plain) WritePlainText(document, file);
    else WriteRtf(document, file, defaults);
    if (!file.Commit())
        throw platform::Error(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.Reason()));
}

}  // namespace textdoc
