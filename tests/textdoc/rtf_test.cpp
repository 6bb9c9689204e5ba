// SPDX-License-Identifier: GPL-2.0-or-later
// Rich text in and out: round trips through the writer and reader, a table of
// what real word processors write, the corpus of real files, hostile input.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "tests/support/Corpus.h"
#include "textdoc/RtfReader.h"
#include "textdoc/RtfWriter.h"

namespace {

using textdoc::ReadRtf;

// The text as the document holds it (line breaks and no-break spaces as they
// are), with a line feed between paragraphs.
QString TextOf(QByteArrayView rtf) {
    QTextDocument doc;
    ReadRtf(rtf, doc);
    return doc.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

QByteArray ToRtf(const QTextDocument& doc, const textdoc::TextDefaults& defaults = {}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    textdoc::WriteRtf(doc, buffer, defaults);
    return bytes;
}

QTextCharFormat Format(const QString& family, double points, bool bold, bool italic, bool underline, bool strike,
                       QRgb colour, std::optional<QRgb> background = std::nullopt) {
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    f.setFontStrikeOut(strike);
    f.setForeground(QColor(colour));
    if (background) f.setBackground(QColor(*background));
    return f;
}

// What a character looks like, in the terms rich text keeps.
struct Look {
    QString Family;
    double Points;
    bool Bold, Italic, Underline, StrikeOut;
    QRgb Colour;
    QRgb Background;
    bool operator==(const Look&) const = default;
};

Look LookAt(const QTextDocument& doc, int position) {
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(position + 1);  // the format of the character before the cursor
    const QTextCharFormat f = c.charFormat();
    return {f.fontFamilies().toStringList().value(0), f.fontPointSize(), f.fontWeight() >= QFont::DemiBold,
            f.fontItalic(), f.fontUnderline(), f.fontStrikeOut(),
            f.foreground().style() == Qt::NoBrush ? 0u : f.foreground().color().rgb(),
            f.background().style() == Qt::NoBrush ? 0u : f.background().color().rgb()};
}

std::ostream& operator<<(std::ostream& os, const Look& l) {
    return os << l.Family.toStdString() << ' ' << l.Points << (l.Bold ? " b" : "") << (l.Italic ? " i" : "")
              << (l.Underline ? " u" : "") << (l.StrikeOut ? " s" : "") << std::hex << " #" << l.Colour << " on #"
              << l.Background << std::dec;
}

TEST(RtfRoundTrip, TextAndEveryFormatComeBack) {
    QTextDocument doc;
    QTextCursor c(&doc);
    const QString mixed = QStringLiteral("a\\b{c}d\te\u00e9\u20ac\u65e5\U0001F600 \u2028x");
    c.insertText(QStringLiteral("Courier "), Format("Courier New", 10, true, false, false, false, qRgb(0, 0, 0)));
    c.insertText(mixed, Format("Liberation Serif", 7.5, false, true, true, true, qRgb(255, 0, 0), qRgb(0, 0, 128)));
    c.insertBlock();
    c.insertBlock();  // an empty paragraph
    c.insertText(QStringLiteral("last"), Format("DejaVu Sans", 24, true, true, false, false, qRgb(1, 2, 3)));
    c.insertBlock();  // ends with a break, as the text of a conversion does

    QTextDocument back;
    ReadRtf(ToRtf(doc), back);
    ASSERT_EQ(back.toPlainText(), doc.toPlainText());
    ASSERT_EQ(back.blockCount(), 4);
    for (int i = 0; i < doc.characterCount() - 1; ++i) {
        if (doc.characterAt(i) == QChar::ParagraphSeparator) continue;
        EXPECT_EQ(LookAt(back, i), LookAt(doc, i)) << "at " << i;
    }
}

TEST(RtfRoundTrip, DefaultsGiveUnformattedTextItsFontAndColours) {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("#WK\n.. \n"));
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(8);
    font.setBold(true);
    const QByteArray rtf = ToRtf(doc, {font, QColor(0, 255, 0), QColor(0, 0, 0)});
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("Courier New;")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\chcbpat")) << rtf.constData();

    QTextDocument back;
    ReadRtf(rtf, back);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_EQ(LookAt(back, 0), (Look{"Courier New", 8, true, false, false, false, qRgb(0, 255, 0), qRgb(0, 0, 0)}));
}

TEST(RtfRoundTrip, ASelectionTakesItsCharactersAndBreaksOnly) {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("abc\ndef\nghi"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    textdoc::WriteRtf(doc, buffer, {}, 1, 6);  // "bc", break, "de"
    EXPECT_EQ(TextOf(bytes), QStringLiteral("bc\nde"));
}

// Control characters typed or pasted into the text (a form feed) are saved
// as escapes and come back.
TEST(RtfRoundTrip, ControlCharactersComeBack) {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("page 1\fpage 2\u0001\u001f\u007f."));
    const QByteArray rtf = ToRtf(doc);
    EXPECT_TRUE(rtf.contains("page 1\\'0cpage 2\\'01\\'1f")) << rtf.constData();
    QTextDocument back;
    ReadRtf(rtf, back);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
}

TEST(RtfWriter, NonAsciiAsUnicodeWithAnEightBitFallback) {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("\u00e9\u20ac\u65e5\U0001F600"));
    const QByteArray rtf = ToRtf(doc);
    EXPECT_TRUE(rtf.contains("\\u233\\'e9\\u8364\\'80\\u26085?\\u-10179?\\u-8704?")) << rtf.constData();
}

// A word processor opens what the writer writes with the same text, fonts,
// sizes, styles and colours: LibreOffice, where it is installed, converts the
// file to its own flat format, whose spans and their styles are compared.
TEST(RtfWriter, LibreOfficeShowsWhatWasWritten) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Bold red on yellow"),
                      Format(QStringLiteral("Liberation Serif"), 14, true, false, false, false, qRgb(200, 0, 0),
                             qRgb(255, 255, 0)));
    cursor.insertText(QStringLiteral(" caf\u00e9 {x}\\"),
                      Format(QStringLiteral("DejaVu Sans Mono"), 9, false, true, true, true, qRgb(0, 0, 255)));
    textdoc::TextDefaults defaults;
    defaults.Font = QFont(QStringLiteral("Courier New"), 10);
    defaults.TextColor = Qt::black;
    defaults.Background = QColor(240, 240, 240);
    QFile rtf(dir.filePath(QStringLiteral("t.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write(ToRtf(doc, defaults));
    rtf.close();

    QProcess office;
    office.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("fodt"),
                           QStringLiteral("--outdir"), dir.path(), rtf.fileName()});
    ASSERT_TRUE(office.waitForFinished(120000)) << "LibreOffice did not finish in 2 minutes";
    QFile converted(dir.filePath(QStringLiteral("t.fodt")));
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly)) << office.readAllStandardError().toStdString();
    const QString xml = QString::fromUtf8(converted.readAll());

    // The properties of the style of the span that holds the text.
    auto propertiesOf = [&](const QString& text) {
        const auto span = QRegularExpression(QStringLiteral("<text:span text:style-name=\"([^\"]+)\">") +
                                             QRegularExpression::escape(text) + QStringLiteral("</text:span>"))
                              .match(xml);
        if (!span.hasMatch()) return QString();
        const auto style = QRegularExpression(QStringLiteral("<style:style style:name=\"") + span.captured(1) +
                                              QStringLiteral("\"[^>]*>\\s*<style:text-properties([^>]*)>"))
                               .match(xml);
        return style.captured(1);
    };
    const struct {
        QString Text;
        std::vector<const char*> Properties;
    } spans[] = {
        {QStringLiteral("Bold red on yellow"),
         {"style:font-name=\"Liberation Serif\"", "fo:font-size=\"14pt\"", "fo:font-weight=\"bold\"",
          "fo:font-style=\"normal\"", "style:text-underline-style=\"none\"", "style:text-line-through-style=\"none\"",
          "fo:color=\"#c80000\"", "fo:background-color=\"#ffff00\""}},
        {QStringLiteral(" caf\u00e9 {x}\\"),
         {"style:font-name=\"DejaVu Sans Mono\"", "fo:font-size=\"9pt\"", "fo:font-weight=\"normal\"",
          "fo:font-style=\"italic\"", "style:text-underline-style=\"solid\"", "style:text-line-through-style=\"solid\"",
          "fo:color=\"#0000ff\"", "fo:background-color=\"#f0f0f0\""}},
    };
    for (const auto& span : spans) {
        const QString properties = propertiesOf(span.Text);
        for (const char* p : span.Properties)
            EXPECT_TRUE(properties.contains(QLatin1String(p))) << p << " in " << properties.toStdString();
    }
}

TEST(RtfWriter, TextColouredCharacterByCharacter) {
    textdoc::RtfWriter w;
    textdoc::RtfStyle style;
    style.Family = QStringLiteral("Courier New");
    w.Declare(style);
    for (QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0)}) w.DeclareColor(c);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    w.Begin(buffer);
    w.SetStyle(style);
    w.SetColor(qRgb(255, 0, 0));
    w.Text(u"ab");
    w.SetColor(qRgb(0, 255, 0));
    w.Text(u"c");
    w.Finish();
    QTextDocument doc;
    ReadRtf(bytes, doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("abc"));
    EXPECT_EQ(LookAt(doc, 1).Colour, qRgb(255, 0, 0));
    EXPECT_EQ(LookAt(doc, 2).Colour, qRgb(0, 255, 0));
}

// What real programs write, and the text it must give.
struct Construct {
    const char* Name;
    const char* Rtf;
    const char16_t* Text;
};

class RtfConstructs : public ::testing::TestWithParam<Construct> {};

TEST_P(RtfConstructs, GiveTheirText) {
    EXPECT_EQ(TextOf(GetParam().Rtf), QString::fromUtf16(GetParam().Text)) << GetParam().Rtf;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RtfConstructs,
    ::testing::Values(
        Construct{"paragraphs", R"({\rtf1 Hello\par World\par})", u"Hello\nWorld\n"},
        Construct{"backslash_newline_is_a_paragraph", "{\\rtf1 a\\\nb}", u"a\nb"},
        Construct{"source_line_breaks_are_not_text", "{\\rtf1 a\r\nb}", u"ab"},
        Construct{"escaped_characters", R"({\rtf1 \{x\}\\})", u"{x}\\"},
        Construct{"tab_and_line", R"({\rtf1 a\tab b\line c})", u"a\tb\u2028c"},
        Construct{"special_characters", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\~x})",
                  u"\u2014\u2013\u2022\u2018\u2019\u201c\u201d\u00a0x"},
        Construct{"hex_in_document_code_page", R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80})", u"caf\u00e9 \u20ac"},
        Construct{"hex_in_cp1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", u"\u041f\u0440\u0438"},
        Construct{"hex_in_font_charset", R"({\rtf1{\fonttbl{\f0\fcharset238 Arial CE;}{\f1\fcharset204 X;}}\f0\'9c\f1\'cf})",
                  u"\u015b\u041f"},
        Construct{"double_byte_split", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'8b\'43})", u"\u3042\u6c17"},
        Construct{"double_byte_raw_trail", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'83A})", u"\u3042\u30a2"},
        Construct{"mac_roman", R"({\rtf1\mac \'8e})", u"\u00e9"},
        Construct{"unicode_with_fallback", R"({\rtf1 \u8364?x})", u"\u20acx"},
        Construct{"unicode_fallback_of_two", R"({\rtf1\uc2 \u8364\'80\'80x})", u"\u20acx"},
        Construct{"unicode_fallback_ends_at_group", R"({\rtf1\uc3 {\u945 a}b})", u"\u03b1b"},
        Construct{"unicode_without_fallback", R"({\rtf1\uc0 \u945 a})", u"\u03b1a"},
        Construct{"negative_unicode_surrogates", R"({\rtf1 \u-10179?\u-8704?})", u"\U0001F600"},
        Construct{"picture_skipped", R"({\rtf1 A{\pict\pngblip 89504e470d0a}B})", u"AB"},
        Construct{"binary_skipped", "{\\rtf1 A{\\pict\\bin6 {}\\x}y}B}", u"AB"},
        Construct{"unknown_ignorable_destination", R"({\rtf1 A{\*\foo bar {nested}}B})", u"AB"},
        Construct{"unknown_word_ignored", R"({\rtf1 A\foo12 B})", u"AB"},
        Construct{"field_shows_its_result", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}!})", u"link!"},
        Construct{"table_cells_become_tabs", R"({\rtf1 \trowd\cellx100\cellx200\pard\intbl A\cell B\cell\row C})",
                  u"A\tB\nC"},
        Construct{"hidden_text", R"({\rtf1 a{\v hidden}b})", u"ab"},
        Construct{"escaped_control_characters_are_text", R"({\rtf1\uc0 a\u3 b\'0cc\u65532 d\u9 e\u0 f})",
                  u"a\u0003b\u000cc" u"d\te" u"f"},
        Construct{"raw_control_bytes_are_not_text", "{\\rtf1 a\x01" "b\x0c" "c}", u"abc"},
        Construct{"header_and_footnote_skipped", R"({\rtf1{\header H{\field{\fldrslt R}}}Body{\footnote F}.})", u"Body."},
        Construct{"info_and_stylesheet_skipped", R"({\rtf1{\info{\title T}}{\stylesheet{\s0 Normal;}}x})", u"x"},
        Construct{"unicode_alternative", R"({\rtf1{\upr{ansi}{\*\ud{uni}}}})", u"uni"},
        Construct{"list_text_kept", R"({\rtf1{\listtext \'95\tab}Item})", u"\u2022\tItem"},
        Construct{"parameter_ends_at_a_letter", R"({\rtf1\cf0\highlight0Normal})", u"Normal"},
        Construct{"text_after_the_document_ignored", R"({\rtf1 in}out)", u"in"}),
    [](const ::testing::TestParamInfo<Construct>& info) { return std::string(info.param.Name); });

TEST(RtfReader, FontsSizesStylesAndColours) {
    QTextDocument doc;
    ReadRtf(R"({\rtf1{\fonttbl{\f0\fnil Courier New;}{\f1 Times{\*\panose 0102} New Roman;}})"
            R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
            R"(\f0\fs20\b\i\ul\strike\cf1\cb2 X\plain\f1 Y{\b\chcbpat1 Z}W\uldb U})",
            doc);
    ASSERT_EQ(doc.toPlainText(), QStringLiteral("XYZWU"));
    EXPECT_EQ(LookAt(doc, 0), (Look{"Courier New", 10, true, true, true, true, qRgb(255, 0, 0), qRgb(0, 0, 255)}));
    EXPECT_EQ(LookAt(doc, 1), (Look{"Times New Roman", 12, false, false, false, false, 0, 0}));
    EXPECT_EQ(LookAt(doc, 2), (Look{"Times New Roman", 12, true, false, false, false, 0, qRgb(255, 0, 0)}));
    EXPECT_EQ(LookAt(doc, 3), (Look{"Times New Roman", 12, false, false, false, false, 0, 0}));
    EXPECT_TRUE(LookAt(doc, 4).Underline);
}

TEST(RtfReader, RecognisesRichTextByItsStart) {
    EXPECT_TRUE(textdoc::IsRtf("{\\rtf1 x}"));
    EXPECT_TRUE(textdoc::IsRtf("\xEF\xBB\xBF\r\n {\\rtf1 x}"));
    EXPECT_FALSE(textdoc::IsRtf("x{\\rtf1 x}"));
    EXPECT_FALSE(textdoc::IsRtf("{\\rt"));
    EXPECT_FALSE(textdoc::IsRtf(""));
}

// ---- the corpus of files from real programs ----

QString CorpusDir() { return corpus::Expected() + QStringLiteral("/rtf"); }

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

TEST(RtfCorpus, EveryFileLoadsWithoutHeaderCodesOrPictureDataInItsText) {
    if (corpus::Folder().isEmpty()) {
        if (corpus::Required()) FAIL() << corpus::Missing();
        GTEST_SKIP() << corpus::Missing();
    }
    int files = 0;
    // Words of tables, pictures and fields that must never reach the text.
    const QRegularExpression controlWord(QStringLiteral(R"(\\(rtf|f|fs|par|pict|bin|cf|lang|fldinst)\d*\b)"));
    const QRegularExpression hexRun(QStringLiteral("[0-9a-fA-F]{64}"));
    QDirIterator it(CorpusDir(), {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = ReadFile(path);
        ++files;
        if (!textdoc::IsRtf(bytes)) continue;  // damaged files that are not rich text load as plain text
        const QString text = TextOf(bytes);
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(controlWord.match(text).hasMatch()) << controlWord.match(text).captured().toStdString();
        EXPECT_FALSE(hexRun.match(text).hasMatch());
    }
    EXPECT_GE(files, 80);
}

TEST(RtfCorpus, TextInOrderFromManyProducers) {
    if (corpus::Folder().isEmpty()) {
        if (corpus::Required()) FAIL() << corpus::Missing();
        GTEST_SKIP() << corpus::Missing();
    }
    const struct {
        const char* File;
        const char16_t* Text;
    } cases[] = {
        {"wordpad/rtfjs_colors.rtf", u"\nNormal Line 1\nNormal Line 2\nColored Line\nHighlighted Line\nColored & Highlighted Line\n"},
        {"wordpad/tika_WindowsCodepage1250.rtf", u"za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144\nZA\u017b\u00d3\u0141\u0106 G\u0118\u015aL\u0104 JA\u0179\u0143\n\n"},
        {"wordpad/rtfparserkit_MultiByteHex_cp932.rtf", u"\u304a\u5143\u6c17\u3067\u3059\u304b\uff1f\n"},
        {"other/pandoc_unicode.rtf", u"\u201chi\u201d\u2018hi\u2019\uf0b7\u03b1\u00e4\n"},
        {"wordpad/rtfjs_pile-of-poo.rtf", u"I\u00f1t\u00ebrn\u00e2ti\u00f4n\u00e0liz\u00e6ti\u00f8n\u2603\U0001F4A9\n"},
        {"wordpad/tika_TableCellSeparation.rtf", u"a\tb\nc\td\n\u00e4\t\u00eb\n"},
        {"wordpad/rtfparserkit_Korean_cp949.rtf", u"MS Project Addin ProjectPlus\n"},
        {"textedit/rtfparserkit_mac_cp10007.rtf", u"\u041a\u043e\u043c\u043c\u0430\u043d\u0434\u0430 \u0440\u0430\u0437"},
        {"textedit/rtfparserkit_cp950.rtf", u"Test Text\nCopyright \u00a9 2004-2013 Test Project"},
        {"word/tika_WithCurlyBraces_cp1251.rtf", u"{ some text inside curly brackets }"},
        {"word/tika_ms932.rtf", u"Hello\n\u3053\u3093\u306b\u3061\u306f\nTest\n\u30c6\u30b9\u30c8"},
        {"word/rtfjs_japanese-single-double-byte.rtf", u"Appendix Q (page 567-625) in \u201cDeveloping International Software\u201d"},
    };
    for (const auto& c : cases) {
        const QString text = TextOf(ReadFile(CorpusDir() + QLatin1Char('/') + QLatin1String(c.File)));
        EXPECT_TRUE(text.contains(QString::fromUtf16(c.Text))) << c.File << ": " << text.toStdString();
    }
}

// ---- damaged and hostile input ----

TEST(RtfHostile, UnbalancedAndTruncatedInputIsReadAsFarAsItGoes) {
    EXPECT_EQ(TextOf("{\\rtf1 open {\\b bold"), QStringLiteral("open bold"));
    EXPECT_EQ(TextOf("{\\rtf1 a}}}}b"), QStringLiteral("a"));
    EXPECT_EQ(TextOf("{\\rtf1 a\\"), QStringLiteral("a"));
    EXPECT_EQ(TextOf("{\\rtf1 a\\'4"), QStringLiteral("a"));
    EXPECT_EQ(TextOf("{\\rtf1 a\\u"), QStringLiteral("a"));
    EXPECT_EQ(TextOf("{\\rtf1 x\\bin99999999999999999999 yz}"), QStringLiteral("x"));
    EXPECT_EQ(TextOf("{\\rtf1 x\\bin-5 y}"), QStringLiteral("xy"));
    EXPECT_EQ(TextOf("{\\rtf1 x\\fs99999999999999999 y\\u99999999?z}"), QStringLiteral("xy\ufffdz"));

    // Every prefix of a real document.
    const QByteArray whole = R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 A;}}{\colortbl;\red1\green2\blue3;})"
                             R"(\f0\cf1 \'82\'a0{\pict\bin3 abc}\u-10179?\u-8704?{\field{\*\fldinst X}{\fldrslt Y}}\par})";
    for (qsizetype n = 0; n <= whole.size(); ++n) TextOf(whole.first(n));
}

TEST(RtfHostile, AMillionNestedGroups) {
    const int depth = 1000000;
    QByteArray rtf = "{\\rtf1 a";
    rtf += QByteArray(depth, '{') + "\\b deep" + QByteArray(depth, '}') + "z}";
    QTextDocument doc;
    ReadRtf(rtf, doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("adeepz"));
    // And the same left open.
    EXPECT_EQ(TextOf("{\\rtf1 a" + QByteArray(depth, '{') + "b"), QStringLiteral("ab"));
}

// Damaged files are read as far as they go, and what is read is text the
// program can keep: it comes back unchanged through the writer and the reader,
// and it is never longer than the file (no character without its bytes).
TEST(RtfHostile, RandomDamageToARealFile) {
    const QByteArray base = R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fnil Courier New;}{\f1\fcharset128 M;}})"
                            R"({\colortbl;\red255\green0\blue0;}\uc2\f0\fs20\cf1 He\'e9llo\u8364\'80\'80 {\*\x y}{\pict\bin4 )"
                            R"({}\\}\f1\'82\'a0\tab\par\trowd a\cell\row{\field{\*\fldinst Q}{\fldrslt R}}})";
    ASSERT_EQ(TextOf(base), QStringLiteral("He\u00e9llo\u20ac \u3042\t\na\nR"));
    QRandomGenerator random(1234);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = base;
        const int edits = 1 + static_cast<int>(random.bounded(6));
        for (int e = 0; e < edits; ++e) {
            const auto at = static_cast<qsizetype>(random.bounded(static_cast<int>(damaged.size())));
            switch (random.bounded(3)) {
                case 0: damaged[at] = static_cast<char>(random.bounded(256)); break;
                case 1: damaged.remove(at, 1 + random.bounded(8)); break;
                default: damaged.insert(at, "{}\\'\\u-"[random.bounded(7)]); break;
            }
        }
        QTextDocument read;
        ReadRtf(damaged, read);
        const QString text = read.toPlainText();
        ASSERT_LE(text.size(), damaged.size()) << damaged.constData();
        QTextDocument again;
        ReadRtf(ToRtf(read), again);
        ASSERT_EQ(again.toPlainText(), text) << damaged.constData();
    }
}

}  // namespace
