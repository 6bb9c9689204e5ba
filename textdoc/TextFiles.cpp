// SPDX-License-Identifier: GPL-2.0-or-later
#include "textdoc/TextFiles.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/Error.h"
#include "textdoc/CodePages.h"
#include "textdoc/RtfReader.h"

namespace textdoc {

namespace {

QString Decode(QStringConverter::Encoding encoding, QByteArrayView bytes, bool* failed = nullptr) {
    if (failed != nullptr) *failed = false;
    if (bytes.isEmpty()) return {};
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text;
    ReserveText(text, decoder.requiredSpace(bytes.size()));
    const QChar* end = decoder.appendToBuffer(text.data(), bytes);
    text.resize(end - text.constData());
    if (failed != nullptr) *failed = decoder.hasError();
    return text;
}

// A paragraph's text as a file holds it: line breaks inside it as line feeds.
QString FileText(const QTextBlock& block) {
    QString text = block.text();
    if (text.contains(QChar::LineSeparator)) text.replace(QChar::LineSeparator, u'\n');
    return text;
}

}  // namespace

QString PlainEncoding::Name() const {
    switch (Is) {
        case Form::Utf8:
        case Form::Utf8WithMark: return QStringLiteral("UTF-8");
        case Form::Utf16LE:
        case Form::Utf16BE: return QStringLiteral("UTF-16");
        case Form::EightBit: break;
    }
    return Charset.isEmpty() ? QStringLiteral("Windows-1252") : QString::fromLatin1(Charset);
}

QString DecodePlainText(QByteArrayView bytes, PlainEncoding* encoding) {
    using Form = PlainEncoding::Form;
    PlainEncoding found;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        found.Is = Form::Utf8WithMark;
        text = Decode(QStringConverter::Utf8, bytes.sliced(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        found.Is = Form::Utf16LE;
        text = Decode(QStringConverter::Utf16LE, bytes.sliced(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        found.Is = Form::Utf16BE;
        text = Decode(QStringConverter::Utf16BE, bytes.sliced(2));
    } else {
        bool failed = false;
        text = Decode(QStringConverter::Utf8, bytes, &failed);
        if (failed) {
            found = {Form::EightBit, LocaleEightBitCharset()};
            text = DecodeCharset(found.Charset, bytes);
        }
    }
    if (encoding != nullptr) *encoding = found;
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
    for (; from != end; ++from)
        if (!(*from == u'\r' && from + 1 != end && from[1] == u'\n')) *to++ = *from;
    out.truncate(to - out.constData());
    return out;
}

QString FirstUnheldCharacter(const QTextDocument& document, const PlainEncoding& encoding) {
    if (encoding.Is != PlainEncoding::Form::EightBit) return {};
    QString unheld;
    QByteArray bytes;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        bytes.clear();
        if (!EncodeCharset(encoding.Charset, FileText(b), bytes, &unheld)) return unheld;
    }
    return {};
}

void WritePlainText(const QTextDocument& document, QIODevice& out, const PlainEncoding& encoding) {
    using Form = PlainEncoding::Form;
    constexpr qsizetype kFlushAt = 1 << 20;
    QByteArray buffer;
    qsizetype used = 0;
    if (encoding.Is == Form::EightBit) {
        QString unheld;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            if (!EncodeCharset(encoding.Charset, FileText(b), buffer, &unheld))
                throw platform::Error(QStringLiteral("The character set %1 cannot hold the character \"%2\".")
                                          .arg(encoding.Name(), unheld));
            if (b.next().isValid()) buffer += '\n';
            if (buffer.size() >= kFlushAt) {
                out.write(buffer);
                buffer.clear();
            }
        }
        out.write(buffer);
        return;
    }
    const QStringConverter::Encoding unicode = encoding.Is == Form::Utf16LE   ? QStringConverter::Utf16LE
                                               : encoding.Is == Form::Utf16BE ? QStringConverter::Utf16BE
                                                                              : QStringConverter::Utf8;
    QStringEncoder encoder(unicode, encoding.Is == Form::Utf8 ? QStringConverter::Flag::Default
                                                              : QStringConverter::Flag::WriteBom);
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QString text = FileText(b);
        // Encoded straight into the buffer, a paragraph at a time (with room
        // for a byte-order mark and the line feed).
        const qsizetype need = used + encoder.requiredSpace(text.size() + 2);
        if (buffer.size() < need) buffer.resize(std::max(need, kFlushAt + kFlushAt / 2));
        char* end = encoder.appendToBuffer(buffer.data() + used, text);
        if (b.next().isValid()) end = encoder.appendToBuffer(end, u"\n");
        used = end - buffer.constData();
        if (used >= kFlushAt) {
            out.write(buffer.constData(), used);
            used = 0;
        }
    }
    out.write(buffer.constData(), used);
}

FormattedText ReadTextFile(const QString& path, bool plain, PlainEncoding* encoding) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw platform::Error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    file.close();
    if (!plain && IsRtf(bytes)) {
        if (encoding != nullptr) *encoding = {};
        return ReadRtf(bytes);
    }
    return FormattedText{DecodePlainText(bytes, encoding), {}};
}

std::unique_ptr<QTextDocument> LoadTextFile(const QString& path, bool plain, PlainEncoding* encoding) {
    return MakeDocument(ReadTextFile(path, plain, encoding));
}

}  // namespace textdoc
