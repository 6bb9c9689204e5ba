// SPDX-License-Identifier: GPL-2.0-or-later
// The table of output formats: the dialogs' filters and lists made from it,
// the names the tool and the batch job take, and Write in every format.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cerrno>
#include <set>

#include "engine/TextArt.h"
#include "output/Formats.h"
#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "tests/support/PictureFixtures.h"
#include "textdoc/TextFiles.h"

namespace {

using output::Dialog;
using output::Format;

QByteArray Bytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Two rows of two cells, "#W" over ". ", in a font of the program.
engine::TextArt Cells() {
    engine::TextArt art;
    art.Columns = 2;
    art.Rows = 2;
    art.Characters = U"#W. ";
    art.Font.Name = QStringLiteral("Courier New");
    art.Font.Size = 9;
    art.Cell = QSize(7, 12);
    return art;
}

}  // namespace

TEST(OutputFormats, FiltersAndListsKeepTheirTexts) {
    EXPECT_EQ(output::SaveFilter(Dialog::PictureSave).toStdString(),
              "Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg|GIF Image (*.gif)|*.gif|PNG Image (*.png)|*.png|"
              // Written from the cells only, after the four picture formats.
              "SVG drawing (*.svg)|*.svg|Web page (*.html)|*.html");
    EXPECT_EQ(output::SaveFilter(Dialog::TextSave).toStdString(),
              "Rich Text File (*.rtf)|*.rtf|Plain Text File (*.txt)|*.txt|Plain Text All Files (*.*)|*.*|"
              "Web page (*.html)|*.html");
    EXPECT_EQ(output::ListedExtensions(Dialog::PictureSave),
              (QStringList{".bmp", ".jpg", ".gif", ".png", ".svg", ".html"}));
    EXPECT_EQ(output::ListedExtensions(Dialog::BatchText), QStringList{".txt"});
    // Every filter, "all files" too, gives a typed name its format's extension.
    EXPECT_EQ(output::FilterExtensions(Dialog::PictureSave), (QStringList{"bmp", "jpg", "gif", "png", "svg", "html"}));
    EXPECT_EQ(output::FilterExtensions(Dialog::TextSave), (QStringList{"rtf", "txt", "txt", "html"}));

    const struct {
        Dialog dialog;
        int index;
        Format format;
    } cases[] = {
        {Dialog::PictureSave, 1, Format::Bmp}, {Dialog::PictureSave, 2, Format::Jpg},
        {Dialog::PictureSave, 3, Format::Gif}, {Dialog::PictureSave, 4, Format::Png},
        {Dialog::PictureSave, 5, Format::Svg}, {Dialog::PictureSave, 6, Format::Html},
        {Dialog::PictureSave, 0, Format::Bmp}, {Dialog::PictureSave, 7, Format::Bmp},
        {Dialog::TextSave, 1, Format::Rtf},    {Dialog::TextSave, 2, Format::Txt},
        {Dialog::TextSave, 3, Format::Txt},    {Dialog::TextSave, 4, Format::Html},
    };
    for (const auto& c : cases)
        EXPECT_EQ(output::FormatOfFilter(c.dialog, c.index), c.format) << c.index;
}

TEST(OutputFormats, NamesAndExtensions) {
    EXPECT_EQ(output::FormatNames(), QStringLiteral("txt, rtf, bmp, jpg, gif, png, html or svg"));
    const struct {
        const char* name;
        std::optional<Format> format;
    } cases[] = {
        {"png", Format::Png}, {".PNG", Format::Png}, {"Jpeg", Format::Jpg}, {".jpg", Format::Jpg},
        {"htm", Format::Html}, {"txt", Format::Txt}, {"rtf", Format::Rtf}, {"svg", Format::Svg},
        {"tiff", std::nullopt}, {"", std::nullopt}, {".", std::nullopt}, {"terminal", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(output::FormatNamed(QString::fromLatin1(c.name)), c.format) << c.name;

    // One row for each format, each with one writer; a named format comes back by its extension.
    std::set<Format> seen;
    for (const output::FormatRow& row : output::Formats()) {
        EXPECT_TRUE(seen.insert(row.Id).second);
        EXPECT_NE(row.Stream == nullptr, row.File == nullptr);
        EXPECT_EQ(row.File != nullptr, row.Is == output::Kind::Picture);
        if (!output::Extension(row.Id).isEmpty()) {
            EXPECT_EQ(output::FormatNamed(output::Extension(row.Id)), row.Id);
        }
    }
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_EQ(output::Extension(Format::Terminal), QString());
}

TEST(OutputFormats, HelpIsBrokenIntoLines) {
    const QStringList lines = output::FormatHelp(52).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    for (const QString& line : lines) {
        EXPECT_LE(line.size(), 52) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char(' '))) << line.toStdString();
    }
    const QString words = lines.join(QLatin1Char(' '));
    EXPECT_TRUE(words.startsWith(output::FormatNames())) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("html a web page"))) << words.toStdString();
}

// The text of the cells as the batch run writes it: CR LF rows in the
// locale's set; for a terminal: LF rows, with colour escapes when asked.
TEST(OutputFormats, TextOfTheCells) {
    engine::TextArt cells = Cells();
    cells.Characters = U"#\u00e9. ";
    output::Result result;
    result.Cells = &cells;
    result.Locale = textdoc::LocaleEncoder("ISO-8859-1");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    WriteBytes(path, QByteArray(5000, 'x'));
    output::Write(Format::Txt, path, result);
    EXPECT_EQ(Bytes(path), QByteArray("#\xe9\r\n. \r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});  // no temporary left

    QBuffer terminal;
    terminal.open(QIODevice::WriteOnly);
    output::Write(Format::Terminal, terminal, result);
    EXPECT_EQ(terminal.data(), QByteArray("#\xe9\n. \n"));
    result.Colours = textart::ColorDepth::Colors16;
    QBuffer coloured;
    coloured.open(QIODevice::WriteOnly);
    output::Write(Format::Terminal, coloured, result);
    EXPECT_TRUE(coloured.data().contains("\x1b[")) << coloured.data().toStdString();
}

// Every format through one function: each writes what it needs of the result.
TEST(OutputFormats, EveryFormatIsWrittenFromWhatItNeeds) {
    const engine::TextArt cells = Cells();
    const platform::Bitmap picture = platform::Bitmap(fixtures::Photo(24, 18));
    output::Result result;
    result.Cells = &cells;
    result.Picture = &picture;
    result.Title = QStringLiteral("photo.jpg");
    QTemporaryDir dir;
    const struct {
        Format format;
        const char* starts;
    } cases[] = {
        {Format::Txt, "#W\r\n"},         {Format::Rtf, "{\\rtf1"},   {Format::Html, "<!DOCTYPE html>"},
        {Format::Svg, "<?xml"},          {Format::Bmp, "BM"},        {Format::Jpg, "\xff\xd8\xff"},
        {Format::Gif, "GIF8"},           {Format::Png, "\x89PNG"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("out") + output::Extension(c.format));
        SCOPED_TRACE(path.toStdString());
        const output::Written written = output::Write(c.format, path, result);
        EXPECT_TRUE(Bytes(path).startsWith(c.starts)) << Bytes(path).left(16).toStdString();
        EXPECT_TRUE(written.Jpeg.Saved);
        EXPECT_EQ(written.Palette.isNull(), c.format != Format::Gif);
        if (output::KindOf(c.format) == output::Kind::Document) {
            EXPECT_TRUE(Bytes(path).contains("photo.jpg"));
        }
    }
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    EXPECT_THROW(output::Write(Format::Png, stream, result), platform::Error);
    // A writer without what it writes from refuses, and leaves nothing.
    EXPECT_THROW(output::Write(Format::Png, dir.filePath(QStringLiteral("none.png")), output::Result{}),
                 platform::Error);
    EXPECT_THROW(output::Write(Format::Svg, dir.filePath(QStringLiteral("none.svg")), output::Result{}),
                 platform::Error);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.svg"))));
}

// The text window's text: plain text in the encoding it was loaded in (UTF-8
// without a mark for its own), rich text, a page in the window's colours.
TEST(OutputFormats, TheTextWindowsDocument) {
    QTemporaryDir dir;
    QTextDocument doc;
    const QString text = QStringLiteral("#WK\u00e9\u65e5\U0001F600\n\tx\n\n");
    doc.setPlainText(text);
    output::Result result;
    result.Document = &doc;
    result.PageText = Qt::green;
    result.PageBackground = QColor(0, 0, 0x40);
    result.Title = QStringLiteral("t.html");

    const QString plain = dir.filePath(QStringLiteral("t.txt"));
    output::Write(Format::Txt, plain, result);
    EXPECT_EQ(Bytes(plain), text.toUtf8());
    EXPECT_EQ(textdoc::LoadTextFile(plain, true)->toPlainText(), text);

    const QString rich = dir.filePath(QStringLiteral("t.rtf"));
    output::Write(Format::Rtf, rich, result);
    EXPECT_TRUE(Bytes(rich).startsWith("{\\rtf1"));
    EXPECT_EQ(textdoc::LoadTextFile(rich, false)->toPlainText(), doc.toPlainText());

    const QString page = dir.filePath(QStringLiteral("t.html"));
    output::Write(Format::Html, page, result);
    EXPECT_TRUE(Bytes(page).contains("<title>t.html</title>"));
    EXPECT_TRUE(Bytes(page).contains("background:#000040}"));

    result.Encoding = {textdoc::PlainEncoding::Form::Utf16LE, {}};
    output::Write(Format::Txt, plain, result);
    EXPECT_TRUE(Bytes(plain).startsWith(QByteArray("\xff\xfe#\0", 4))) << "UTF-16 with its mark";
}

// One error and one wording for every format: the file and the system's
// reason; the old file stays, nothing is left behind.
TEST(OutputFormats, AFileTheSystemRefusesIsOneErrorWithTheSystemsReason) {
    QTemporaryDir dir;
    const engine::TextArt cells = Cells();
    const platform::Bitmap picture = platform::Bitmap(fixtures::Photo(8, 8));
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("new"));
    output::Result result;
    result.Cells = &cells;
    result.Picture = &picture;
    const QString taken = dir.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkpath(taken + QStringLiteral("/inside")));
    for (const output::FormatRow& row : output::Formats()) {
        if (output::Extension(row.Id).isEmpty()) continue;
        SCOPED_TRACE(output::Extension(row.Id).toStdString());
        const QString missing = dir.filePath(QStringLiteral("no/such/folder/t") + output::Extension(row.Id));
        try {
            output::Write(row.Id, missing, result);
            ADD_FAILURE() << "written into a missing folder";
        } catch (const platform::FileWriteError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The file \"%1\" could not be written: %2.")
                                       .arg(missing, qt_error_string(ENOENT)));
            EXPECT_EQ(e.Reason(), qt_error_string(ENOENT));
        }
        EXPECT_THROW(output::Write(row.Id, taken, result), platform::FileWriteError);
        EXPECT_TRUE(QFileInfo(taken).isDir());
    }
    result.Cells = nullptr;
    result.Document = &doc;
    EXPECT_THROW(output::Write(Format::Txt, QStringLiteral("/dev/full"), result), platform::FileWriteError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
