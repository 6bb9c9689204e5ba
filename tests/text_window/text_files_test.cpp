// Text files as the text window loads and saves them.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include "platform/Error.h"
#include "text_window/TextFiles.h"

namespace {

using textdoc::DecodePlainText;

QByteArray Bytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The file is closed, and so complete on disk, when this returns. A failed ASSERT leaves only this
// helper; the calling test goes on.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(PlainText, EncodingsItRecognises) {
    // All characters here fit in one UTF-16 unit, so the loop below can write each as two bytes.
    const QString text = QStringLiteral("caf\u00e9 \u20ac\n\u65e5");
    EXPECT_EQ(DecodePlainText(text.toUtf8()), text);
    EXPECT_EQ(DecodePlainText("\xEF\xBB\xBF" + text.toUtf8()), text);
    // Each starts with its byte order mark. The euro sign, 20AC, is then added as AC 20 to the
    // first and as 20 AC to the second.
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
    // Reads as CR, CR LF, LF, CR: four line ends, and the pair counts once.
    EXPECT_EQ(DecodePlainText("\r\r\n\n\r"), QStringLiteral("\n\n\n\n"));
}

// Unlike DecodePlainText, this leaves a lone carriage return as it is.
TEST(PlainText, OnlyCarriageReturnLineFeedPairsBecomeLineFeeds) {
    EXPECT_EQ(textdoc::WithLineFeeds(QStringLiteral("ab\r\ncd\r\n")), QStringLiteral("ab\ncd\n"));
    // One pass only: the pair in the middle becomes a line feed, which now follows the first
    // carriage return. That looks like a new pair but must not be replaced again.
    EXPECT_EQ(textdoc::WithLineFeeds(QStringLiteral("\r\r\n\n\r")), QStringLiteral("\r\n\n\r"));
    EXPECT_EQ(textdoc::WithLineFeeds(QString()), QString());
}

TEST(TextFiles, PlainTextSavesAsUtf8WithoutAMarkAndLoadsBackUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    QTextDocument doc;
    const QString text = QStringLiteral("#WK\u00e9\u65e5\U0001F600\n\tx\n\n");
    doc.setPlainText(text);
    textdoc::SaveTextFile(path, true, doc, {});
    // The exact bytes are compared, so a mark at the start or changed line ends would show.
    EXPECT_EQ(Bytes(path), text.toUtf8());
    EXPECT_EQ(textdoc::LoadTextFile(path, true)->toPlainText(), text);
    // In rich text mode a file that does not start as rich text loads as plain text.
    EXPECT_EQ(textdoc::LoadTextFile(path, false)->toPlainText(), text);
}

// The same file is loaded both ways: the flag decides, not the extension or the content. With true
// the user sees the source of the rich text.
TEST(TextFiles, ModeDecidesHowRichTextLoads) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.rtf"));
    Write(path, "{\\rtf1 {\\b bold}\\par x}");
    EXPECT_EQ(textdoc::LoadTextFile(path, false)->toPlainText(), QStringLiteral("bold\nx"));
    EXPECT_EQ(textdoc::LoadTextFile(path, true)->toPlainText(), QStringLiteral("{\\rtf1 {\\b bold}\\par x}"));
}

TEST(TextFiles, RichTextSavesAndLoadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.rtf"));
    QTextDocument doc;
    // Braces, a backslash, a non-ASCII letter and a closing break are what would go wrong first if
    // the text were stored without escapes.
    doc.setPlainText(QStringLiteral("a{b}\\c\n\u00e9\n"));
    textdoc::SaveTextFile(path, false, doc, {});
    EXPECT_TRUE(Bytes(path).startsWith("{\\rtf1"));
    EXPECT_EQ(textdoc::LoadTextFile(path, false)->toPlainText(), doc.toPlainText());
}

TEST(TextFiles, FailuresCarryTheSystemsReasonAndLeaveTheOldFile) {
    QTemporaryDir dir;
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("new"));
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/t.txt"));
    try {
        textdoc::SaveTextFile(missing, true, doc, {});
        // Reached only if saving did not throw.
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const platform::Error& e) {
        // The message must name the path as well as the system's reason, so that the user can tell
        // which file failed and why.
        EXPECT_TRUE(e.Message().contains(missing)) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("No such file"))) << e.what();
    }
    EXPECT_THROW(textdoc::LoadTextFile(missing, false), platform::Error);
    EXPECT_THROW(textdoc::LoadTextFile(dir.path(), false), platform::Error);  // a folder

    // A target that is a folder cannot be replaced; nothing is left behind.
    const QString folder = dir.filePath(QStringLiteral("taken"));
    // The folder is given content, because one that is not empty cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    EXPECT_THROW(textdoc::SaveTextFile(folder, true, doc, {}), platform::Error);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // No file may remain next to the target either, such as a partly written one from the failed
    // save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

}  // namespace
