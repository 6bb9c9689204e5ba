#include "text_window/TextFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/Error.h"
#include "text_window/CodePages.h"
#include "text_window/RtfReader.h"

namespace textdoc {

namespace {

QString Decode(QStringConverter::Encoding encoding, QByteArrayView bytes, bool* failed = nullptr) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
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
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
    }
    return text;
}

void WritePlainText(const QTextDocument& document, QIODevice& out) {
    QByteArray buffer;
    QStringEncoder encoder(QStringConverter::Utf8);
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        if (text.contains(QChar::LineSeparator)) text.replace(QChar::LineSeparator, u'\n');
        buffer += encoder.encode(text);
        if (b.next().isValid()) buffer += '\n';
        if (buffer.size() >= (1 << 20)) {
            out.write(buffer);
            buffer.clear();
        }
    }
    out.write(buffer);
}

std::unique_ptr<QTextDocument> LoadTextFile(const QString& path, bool plain) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw platform::Error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    file.close();
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    if (!plain && IsRtf(bytes)) {
        ReadRtf(bytes, *document);
        return document;
    }
    // A paragraph at a time in one edit: much quicker than setPlainText, which
    // looks at every character for a break.
    const QString text = DecodePlainText(bytes);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        cursor.insertText(QStringView(text).mid(start, (end < 0 ? text.size() : end) - start).toString());
        if (end < 0) break;
        cursor.insertBlock();
        start = end + 1;
    }
    cursor.endEditBlock();
    return document;
}

void SaveTextFile(const QString& path, bool plain, const QTextDocument& document, const TextDefaults& defaults) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw platform::Error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    if (plain) WritePlainText(document, file);
    else WriteRtf(document, file, defaults);
    if (!file.commit())
        throw platform::Error(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}

}  // namespace textdoc
