// SPDX-License-Identifier: GPL-2.0-or-later
// Text files as the text window loads and saves them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>

#include "platform/Error.h"
#include "textdoc/LocaleEncoder.h"
#include "textdoc/TextFiles.h"

namespace {

using textdoc::DecodePlainText;

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(PlainText, EncodingsItRecognises) {
    const QString text = QStringLiteral("caf\u00e9 \u20ac\n\u65e5");
    EXPECT_EQ(DecodePlainText(text.toUtf8()), text);
    EXPECT_EQ(DecodePlainText("\xEF\xBB\xBF" + text.toUtf8()), text);
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (const QChar c : text) {
        le += static_cast<char>(c.unicode() & 0xFF);
        le += static_cast<char>(c.unicode() >> 8);
        be += static_cast<char>(c.unicode() >> 8);
        be += static_cast<char>(c.unicode() & 0xFF);
    }
    EXPECT_EQ(DecodePlainText(le), text);
    EXPECT_EQ(DecodePlainText(be), text);
    // Not UTF-8: the 8-bit set (Windows-1252 in the test's locale).
    EXPECT_EQ(DecodePlainText("caf\xE9 \x80"), QStringLiteral("caf\u00e9 \u20ac"));
    // Every kind of line end is a paragraph.
    EXPECT_EQ(DecodePlainText("a\r\nb\rc\n"), QStringLiteral("a\nb\nc\n"));
    EXPECT_EQ(DecodePlainText("\r\r\n\n\r"), QStringLiteral("\n\n\n\n"));
}

TEST(PlainText, OnlyCarriageReturnLineFeedPairsBecomeLineFeeds) {
    EXPECT_EQ(textdoc::WithLineFeeds(QStringLiteral("ab\r\ncd\r\n")), QStringLiteral("ab\ncd\n"));
    EXPECT_EQ(textdoc::WithLineFeeds(QStringLiteral("\r\r\n\n\r")), QStringLiteral("\r\n\n\r"));
    EXPECT_EQ(textdoc::WithLineFeeds(QString()), QString());
}

// A plain file is saved in the encoding it was loaded in: unchanged text gives
// the same bytes back.
TEST(TextFiles, PlainTextKeepsTheEncodingItWasLoadedIn) {
    using Form = textdoc::PlainEncoding::Form;
    const struct {
        const char* name;
        QByteArray bytes;
        Form form;
    } cases[] = {
        {"utf8", "caf\xC3\xA9\n\xE6\x97\xA5", Form::Utf8},
        {"utf8_mark", "\xEF\xBB\xBF" "caf\xC3\xA9\n", Form::Utf8WithMark},
        {"utf16le", QByteArray("\xFF\xFEh\0\xE9\0\n\0\xE5\x65", 10), Form::Utf16LE},
        {"utf16be", QByteArray("\xFE\xFF\0h\0\xE9\0\n\x65\xE5", 10), Form::Utf16BE},
        // Not UTF-8: Windows-1252 in the test's locale, byte for byte.
        {"eight_bit", "caf\xE9 \x80 \x81\x9D\n\xFF", Form::EightBit},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        Write(path, c.bytes);
        textdoc::PlainEncoding encoding;
        const auto doc = textdoc::LoadTextFile(path, true, &encoding);
        EXPECT_EQ(encoding.Is, c.form);
        EXPECT_EQ(textdoc::FirstUnheldCharacter(*doc, encoding), QString());
        QBuffer saved;
        saved.open(QIODevice::WriteOnly);
        textdoc::WritePlainText(*doc, saved, encoding);
        EXPECT_EQ(saved.data(), c.bytes);
    }
}

TEST(TextFiles, CharactersAnEightBitSetCannotHoldAreNamed) {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("\u20ac 1\n2 \U0001F600 \u65e5"));
    const textdoc::PlainEncoding cp1252{textdoc::PlainEncoding::Form::EightBit, {}};
    EXPECT_EQ(textdoc::FirstUnheldCharacter(doc, cp1252), QStringLiteral("\U0001F600"));
    EXPECT_EQ(cp1252.Name(), QStringLiteral("Windows-1252"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_THROW(textdoc::WritePlainText(doc, out, cp1252), platform::Error);
    // A set iconv knows: the euro sign is a byte of Latin-9, the rest is not.
    const textdoc::PlainEncoding latin9{textdoc::PlainEncoding::Form::EightBit, "ISO-8859-15"};
    EXPECT_EQ(textdoc::FirstUnheldCharacter(doc, latin9), QStringLiteral("\U0001F600"));
    doc.setPlainText(QStringLiteral("\u20ac\u00e9\n"));
    QBuffer latin;
    latin.open(QIODevice::WriteOnly);
    textdoc::WritePlainText(doc, latin, latin9);
    EXPECT_EQ(latin.data(), QByteArray("\xA4\xE9\n"));
}

TEST(TextFiles, ModeDecidesHowRichTextLoads) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.rtf"));
    Write(path, "{\\rtf1 {\\b bold}\\par x}");
    EXPECT_EQ(textdoc::LoadTextFile(path, false)->toPlainText(), QStringLiteral("bold\nx"));
    EXPECT_EQ(textdoc::LoadTextFile(path, true)->toPlainText(), QStringLiteral("{\\rtf1 {\\b bold}\\par x}"));
}

TEST(TextFiles, ReadingFailuresAreErrors) {
    QTemporaryDir dir;
    EXPECT_THROW(textdoc::LoadTextFile(dir.filePath(QStringLiteral("no/such/t.txt")), false), platform::Error);
    EXPECT_THROW(textdoc::LoadTextFile(dir.path(), false), platform::Error);  // a folder
}

// The locale's character set, in which the batch run and the tool write text.
TEST(LocaleEncoder, CharactersTheCodeSetCannotHoldBecomeQuestionMarks) {
    using textdoc::LocaleEncoder;
    const QString text = QStringLiteral("a\u00e9\u20ac\r\n") + QChar(0xD83D) + QStringLiteral("x");
    EXPECT_EQ(LocaleEncoder("ANSI_X3.4-1968").Encode(text), QByteArray("a??\r\n?x"));
    EXPECT_EQ(LocaleEncoder("UTF-8").Encode(text), QByteArray("a\xc3\xa9\xe2\x82\xac\r\n?x"));
    EXPECT_EQ(LocaleEncoder("ISO-8859-15").Encode(text), QByteArray("a\xe9\xa4\r\n?x"));
    EXPECT_EQ(LocaleEncoder("ISO-8859-1").Encode(text), QByteArray("a\xe9?\r\n?x"));
    const QString pair = QString::fromUtf16(u"\U0001F600");
    EXPECT_EQ(LocaleEncoder("UTF-8").Encode(pair), QByteArray("\xf0\x9f\x98\x80"));
}

}  // namespace
