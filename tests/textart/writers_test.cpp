// SPDX-License-Identifier: GPL-2.0-or-later
// The writers of a result against small grids made by hand.
#include <gtest/gtest.h>

#include <cctype>

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <tuple>

#include "textart/Writers.h"

using engine::TextArt;

namespace {

// The lowest byte is red, then green, then blue, the reverse of the order in a web colour: kRed is
// written as #ff0000.
constexpr platform::Color kRed = 0x000000FF, kGreen = 0x0000FF00, kBlue = 0x00FF0000, kWhite = 0x00FFFFFF,
                          kBlack = 0;

// A grid from its rows (all of one length) in Courier New 6 points, black on
// white, "W" cells of 5 x 9 pixels.
TextArt Grid(const QStringList& rows) {
    TextArt art;
    art.Rows = static_cast<std::uint32_t>(rows.size());
    art.Columns = static_cast<std::uint32_t>(rows.value(0).size());
    art.Characters = rows.join(QString()).toStdU32String();
    art.Font.Name = QStringLiteral("Courier New");
    art.Font.Size = 6;
    art.Font.FontColor = kBlack;
    art.BackColor = kWhite;
    art.Cell = QSize(5, 9);
    return art;
}

// Runs a writer against a buffer in memory and returns what it wrote. The lambda passed in adds
// the writer's other arguments, so one helper serves every format.
template <typename Write>
QByteArray Written(Write write) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return bytes;
}

QByteArray Html(const TextArt& art, const QString& title = QStringLiteral("photo.jpg")) {
    return Written([&](QIODevice& out) { textart::WriteHtml(out, art, title); });
}
QByteArray Svg(const TextArt& art, const QString& title = QStringLiteral("photo.jpg")) {
    return Written([&](QIODevice& out) { textart::WriteSvg(out, art, title); });
}

// What the <pre> holds.
QByteArray PreOf(const QByteArray& html) {
    // The 6 is the length of "<pre>\n". That line break is skipped because an HTML parser drops
    // it, so the result begins with the first row.
    const qsizetype start = html.indexOf("<pre>\n") + 6, end = html.indexOf("</pre>");
    return html.mid(start, end - start);
}

}  // namespace

// ---- Terminal ----

TEST(Ansi, ColourDepthsMapToTheNearestEntry) {
    // One colour with the entry expected in each of the two palettes.
    struct Case {
        int r, g, b;
        int xterm256, standard16;
    };
    const Case cases[] = {
        {0, 0, 0, 16, 0},          {255, 255, 255, 231, 15},  {255, 0, 0, 196, 9},     {0, 255, 0, 46, 10},
        {0, 0, 255, 21, 4},       {205, 0, 0, 160, 1},       {128, 128, 128, 244, 8}, {8, 8, 8, 232, 0},
        {238, 238, 238, 255, 7},   {95, 135, 175, 67, 8},     {100, 100, 100, 241, 8}, {250, 250, 0, 226, 11},
        {47, 47, 47, 236, 0},      {48, 0, 0, 233, 0},
    };
    // The nearest entry may be a grey. For 48, 0, 0 the grey 18, 18, 18 (entry 233) has a squared
    // distance of 900 + 324 + 324 = 1548, while black has 2304 and the cube's 95, 0, 0 has 2209.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        EXPECT_EQ(textart::NearestXterm256(c.r, c.g, c.b), c.xterm256);
        EXPECT_EQ(textart::NearestStandard16(c.r, c.g, c.b), c.standard16);
    }
    const platform::Color orange = 0x000080FF;  // 255, 128, 0
    EXPECT_EQ(textart::ColorEscapeParameters(orange, textart::ColorDepth::TrueColor, false), "38;2;255;128;0");
    EXPECT_EQ(textart::ColorEscapeParameters(orange, textart::ColorDepth::TrueColor, true), "48;2;255;128;0");
    // The colour cube starts at 16 and counts 36 per red step, 6 per green and 1 per blue. Orange
    // takes red step 5 and green step 2: 16 + 180 + 12 = 208.
    EXPECT_EQ(textart::ColorEscapeParameters(orange, textart::ColorDepth::Colors256, false), "38;5;208");
    EXPECT_EQ(textart::ColorEscapeParameters(orange, textart::ColorDepth::Colors256, true), "48;5;208");
    // The eight bright colours have a range of their own: bright red is 91 as text and 101 as
    // background, while the darker red below is 31 and 41.
    EXPECT_EQ(textart::ColorEscapeParameters(kRed, textart::ColorDepth::Colors16, false), "91");
    EXPECT_EQ(textart::ColorEscapeParameters(kRed, textart::ColorDepth::Colors16, true), "101");
    EXPECT_EQ(textart::ColorEscapeParameters(0x00000080, textart::ColorDepth::Colors16, false), "31");
    EXPECT_EQ(textart::ColorEscapeParameters(0x00000080, textart::ColorDepth::Colors16, true), "41");
}

TEST(Ansi, EscapesOnlyWhereTheColourChangesAndBackgroundsOnlyForCellBrushes) {
    TextArt art = Grid({QStringLiteral("ab"), QStringLiteral("cd")});
    // The colours are in cell order: a, b, c, d. The red of "c" is written again although "b" was
    // red too, because every row ends with a reset. With no brushes set, no background escape may
    // appear.
    art.FontColors = {kRed, kRed, kRed, kGreen};
    EXPECT_EQ(textart::AnsiText(art),
              QStringLiteral("\x1b[38;2;255;0;0mab\x1b[0m\n\x1b[38;2;255;0;0mc\x1b[38;2;0;255;0md\x1b[0m\n"));
    // Two colours that map to one entry give one escape.
    art.FontColors = {kRed, 0x000000F0, kRed, kRed};
    // The white brush of "c" equals the grid's back colour and is still written: the terminal's
    // own background may be another.
    art.BrushColors = {kBlue, kBlue, kWhite, kBlack};
    EXPECT_EQ(textart::AnsiText(art, textart::ColorDepth::Colors256),
              QStringLiteral("\x1b[38;5;196m\x1b[48;5;21mab\x1b[0m\n"
                             "\x1b[38;5;196m\x1b[48;5;231mc\x1b[48;5;16md\x1b[0m\n"));
    // The same grid in 16 colours: blue is 44, white is the bright 107 and black 40.
    EXPECT_EQ(textart::AnsiText(art, textart::ColorDepth::Colors16),
              QStringLiteral("\x1b[91m\x1b[44mab\x1b[0m\n\x1b[91m\x1b[107mc\x1b[40md\x1b[0m\n"));
    // An empty character set: no text at all.
    EXPECT_TRUE(textart::AnsiText(Grid({QString(2, QChar(u'\0'))})).isEmpty());
}

// ---- Web page ----

TEST(Html, OneDocumentWithTheGridsFontAndEscapedText) {
    TextArt art = Grid({QStringLiteral("<&>"), QStringLiteral("a b")});
    // Underline and strike-out share one CSS property, so both have to appear in a single
    // declaration.
    art.Font.Bold = art.Font.Underline = art.Font.StrikeOut = true;
    const QByteArray html = Html(art, QStringLiteral("a<b>.jpg"));
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"));
    EXPECT_TRUE(html.contains("<title>a&lt;b&gt;.jpg</title>"));
    EXPECT_TRUE(html.contains("html,body{margin:0;padding:0;background:#ffffff}"));
    // The family is asked of QFontInfo because the machine may put another font in place of the
    // one named. The page must name the font that is really used.
    const QByteArray family = QFontInfo(art.Font.ToQFont()).family().toUtf8();
    // The 6 points are 8 pixels at 96 dots per inch. The line height comes from the cell and not
    // from the font, so the rows keep the grid's spacing.
    EXPECT_TRUE(html.contains("font-family:\"" + family + "\",monospace;font-size:8px;line-height:9px;"));
    EXPECT_TRUE(html.contains(";font-weight:bold;text-decoration:underline line-through}"));
    // spans are blocks, which the <pre>'s decorations do not reach
    EXPECT_TRUE(html.contains("height:9px;text-decoration:inherit}"));
    EXPECT_FALSE(html.contains("font-style"));
    EXPECT_EQ(PreOf(html), "&lt;&amp;&gt;\na b");  // no span: every cell in the plain colours
    EXPECT_TRUE(html.endsWith("</pre></body>\n</html>\n"));
}

namespace {

// The design advance of "W" in a font at its pixel size, unrounded.
double DesignAdvance(const QFont& font) {
    // At a pixel size equal to the units per em, the advance comes out in design units, with
    // nothing rounded to pixels. It is then scaled back: 1229 units of 2048 at 8 pixels give about
    // 4.8. The original pixel size has to be read before it is replaced.
    QRawFont raw = QRawFont::fromFont(font);
    const qreal pixels = raw.pixelSize(), units = raw.unitsPerEm();
    raw.setPixelSize(units);
    const QList<QPointF> advance =
        raw.advancesForGlyphIndexes(raw.glyphIndexesForString(QStringLiteral("W")), QRawFont::UseDesignMetrics);
    return advance.value(0).x() * pixels / units;
}

}  // namespace

// A browser rounds a block of cells up to 1/64 pixel: the advance plus the
// spacing must reach the cell's width from below, or the grid drifts a cell
// every few hundred. The page and the drawing space alike.
TEST(Spacing, BringsTheAdvanceToTheCellWidthFromBelow) {
    for (const auto& [name, points, bold] : {std::tuple{"Courier New", 6, true}, std::tuple{"Courier New", 11, false},
                                             std::tuple{"Courier", 20, true}, std::tuple{"Fixedsys", 9, false}}) {
        TextArt art = Grid({QStringLiteral("ab")});
        art.Font.Name = QString::fromLatin1(name);
        art.Font.Size = points;
        art.Font.Bold = bold;
        const QFont font = art.Font.ToQFont();
        // The cell is measured from the same font in whole pixels, so it can be wider or narrower
        // than the design advance. The spacing may therefore be negative, which the patterns below
        // allow for.
        art.Cell = QSize(QFontMetrics(font).horizontalAdvance(QChar(u'W')), QFontMetrics(font).height());
        const QString html = QString::fromUtf8(Html(art));
        const QString svg = QString::fromUtf8(Svg(art));
        const QRegularExpressionMatch css = QRegularExpression(QStringLiteral("letter-spacing:(-?[0-9.]+)px")).match(html);
        const QRegularExpressionMatch attribute =
            QRegularExpression(QStringLiteral("letter-spacing=\"(-?[0-9.]+)\"")).match(svg);
        ASSERT_TRUE(css.hasMatch() && attribute.hasMatch()) << name;
        // Compared as text: both formats must write the same digits, so that the page and the
        // drawing line up alike.
        EXPECT_EQ(css.captured(1), attribute.captured(1)) << name;
        const double cell = DesignAdvance(font) + css.captured(1).toDouble();
        EXPECT_LE(cell, art.Cell.width()) << name << ' ' << points;
        // The sum may fall short of the cell by less than 0.0002 pixel. With an advance of 4.8 and
        // a cell of 5, the spacing must be at most 0.2 and more than 0.1998.
        EXPECT_GT(cell, art.Cell.width() - 0.0002) << name << ' ' << points;
    }
}

TEST(Html, RunsShareASpanAndRepeatedPairsBecomeClasses) {
    TextArt art = Grid({QStringLiteral("abcd"), QStringLiteral("efgh")});
    // The grid reads: "ab" red, "c" plain, "d" red, then "e" plain, "f" green on blue, "gh" red. A
    // run ends at the end of its row, so a span stays within one line.
    art.FontColors = {kRed, kRed, kBlack, kRed, kBlack, kGreen, kRed, kRed};
    // White is the back colour, so the class for red names no background, and black cells on white
    // need no span at all.
    art.BrushColors = {kWhite, kWhite, kWhite, kWhite, kWhite, kBlue, kWhite, kWhite};
    const QByteArray html = Html(art);
    // Red on white makes three runs: a class; green on blue one run: inline.
    EXPECT_TRUE(html.contains(".c0{color:#ff0000}\n</style>"));
    EXPECT_EQ(PreOf(html),
              "<span class=\"c0\">ab</span>c<span class=\"c0\">d</span>\n"
              "e<span style=\"color:#00ff00;background:#0000ff\">f</span><span class=\"c0\">gh</span>");
}

TEST(Html, AnEmptyCharacterSetGivesBlankCellsInTheirBrushes) {
    TextArt art = Grid({QString(2, QChar(u'\0')), QString(2, QChar(u'\0'))});
    // The null characters become spaces, so the row keeps its width and its brush can be seen. The
    // second row has the back colour and is written without a span.
    art.BrushColors = {kRed, kRed, kWhite, kWhite};
    EXPECT_EQ(PreOf(Html(art)), "<span style=\"background:#ff0000\">  </span>\n  ");
}

TEST(Html, TheTextWindowsTextKeepsItsRowsAndEdits) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(12);
    font.setItalic(true);
    const QByteArray html = Written([&](QIODevice& out) {
        // The input mixes CRLF and LF; both must come out as a single line feed.
        textart::WriteTextHtml(out, u"\nrow <1>\r\nrow 2\n", font, Qt::blue, Qt::yellow, QStringLiteral("t.txt"));
    });
    EXPECT_TRUE(html.contains("background:#ffff00}"));
    EXPECT_TRUE(html.contains("font-size:12px;color:#0000ff;font-style:italic}"));
    // The leading empty row survives the line break the parser drops.
    EXPECT_EQ(PreOf(html), "\nrow &lt;1&gt;\nrow 2\n");
}

// ---- Drawing ----

TEST(Svg, AValidDrawingTheSizeOfThePicture) {
    // Four columns of 5 pixels and two rows of 9 make the 20 x 18 pixels expected below.
    TextArt art = Grid({QStringLiteral("a&<b"), QStringLiteral("\"  c")});
    art.Font.Italic = art.Font.Underline = true;
    art.FontColors = {kBlack, kBlack, kRed, kRed, kBlack, kBlack, kBlack, kBlack};
    // Only the first, second and fourth cells differ from the white back colour. Two equal
    // neighbours share one rectangle, so two rectangles are expected besides the background.
    art.BrushColors = {kBlue, kBlue, kWhite, kGreen, kWhite, kWhite, kWhite, kWhite};
    const QByteArray svg = Svg(art, QStringLiteral("x&y.png"));

    // Parsed back: the elements, their places and the text of every row.
    QXmlStreamReader xml(svg);
    QStringList rects, rows, title;
    QString row, rowY;  // rows of rectangles are groups moved down to the row
    bool preserve = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"svg") {
                EXPECT_EQ(a.value(QLatin1String("width")), u"20");
                EXPECT_EQ(a.value(QLatin1String("height")), u"18");
                EXPECT_EQ(a.value(QLatin1String("version")), u"1.1");
            } else if (xml.name() == u"rect") {
                // A rectangle without a y of its own takes that of the group around it. The
                // background has neither x nor y, so its entry begins with an empty place, a comma
                // and a space.
                const QString y = a.hasAttribute(QLatin1String("y")) ? a.value(QLatin1String("y")).toString() : rowY;
                rects << QStringLiteral("%1,%2 %3x%4 %5")
                             .arg(a.value(QLatin1String("x")).toString(), y, a.value(QLatin1String("width")).toString(),
                                  a.value(QLatin1String("height")).toString(), a.value(QLatin1String("fill")).toString());
            } else if (xml.name() == u"g" && a.hasAttribute(QLatin1String("transform"))) {
                const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^translate\\(0 (\\d+)\\)$"))
                                                      .match(a.value(QLatin1String("transform")).toString());
                EXPECT_TRUE(m.hasMatch());
                rowY = m.captured(1);
            } else if (xml.name() == u"g" && a.hasAttribute(QLatin1String("font-size"))) {
                EXPECT_EQ(a.value(QLatin1String("font-size")), u"8");
                EXPECT_EQ(a.value(QLatin1String("font-style")), u"italic");
                EXPECT_FALSE(a.hasAttribute(QLatin1String("font-weight")));
                // Without xml:space="preserve" a viewer would collapse the two spaces in the
                // second row, and the "c" would move to the left.
                preserve = a.value(QLatin1String("http://www.w3.org/XML/1998/namespace"), QLatin1String("space")) == u"preserve";
            } else if (xml.name() == u"tspan") {
                // not inherited from a <g>: every run names it, in its own colour
                EXPECT_EQ(a.value(QLatin1String("text-decoration")), u"underline");
                const QString fill = a.value(QLatin1String("fill")).toString();
                row += QStringLiteral("[%1%2]").arg(a.value(QLatin1String("x")).toString(),
                                                    fill.isEmpty() ? QString() : QLatin1Char(' ') + fill);
            } else if (xml.name() == u"text") {
                row = a.value(QLatin1String("y")).toString() + QLatin1Char(':');
            } else if (xml.name() == u"title") {
                // readElementText() also consumes the closing tag, so the loop doesn't see the end
                // of the title.
                title << xml.readElementText();
            }
        } else if (xml.isCharacters() && !row.isEmpty()) {
            // The row is non-empty only between the start and end of a text element, which keeps
            // the white space between other elements out.
            row += xml.text();
        } else if (xml.isEndElement() && xml.name() == u"g") {
            // Forgotten at the end of the group, so that a later rectangle can't pick up the place
            // of an earlier row.
            rowY.clear();
        } else if (xml.isEndElement() && xml.name() == u"text") {
            rows << row;
            row.clear();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(preserve);
    EXPECT_EQ(title, QStringList{QStringLiteral("x&y.png")});
    EXPECT_EQ(rects, (QStringList{QStringLiteral(", 20x18 #ffffff"), QStringLiteral("0,0 10x9 #0000ff"),
                                  QStringLiteral("15,0 5x9 #00ff00")}));
    // SVG places text by its baseline, so the first row stands at the ascent and the second one
    // cell height, 9 pixels, below it.
    const int ascent = QFontMetrics(art.Font.ToQFont()).ascent();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("%1:[0]a&[10 #ff0000]<b").arg(ascent),
                                 QStringLiteral("%1:[0]\"  c").arg(9 + ascent)}));
}

// A run is cut every 32 cells, here into 32 + 32 + 6. With cells of 5 pixels the later pieces
// start at x = 160 and 320, so a rounding error in the advance can't build up over a long row.
TEST(Svg, LongRunsArePlacedAgainAtTheirCells) {
    const TextArt art = Grid({QString(70, QLatin1Char('x'))});
    const QByteArray svg = Svg(art);
    EXPECT_EQ(svg.count("<tspan"), 3);
    EXPECT_TRUE(svg.contains("<tspan x=\"160\">"));
    EXPECT_TRUE(svg.contains("<tspan x=\"320\">"));
}

// Several megabytes go out in many buffer loads: nothing may be lost or
// doubled where one load ends, whatever piece (an escape, a character of two
// or three bytes, a number, a colour) straddles it.
TEST(Svg, ADrawingOfManyBufferLoadsParsesBackWhole) {
    constexpr std::uint32_t kColumns = 300, kRows = 200;
    const QString pieces = QStringLiteral("&<\u00e9\u20ac\"x");
    QStringList rows;
    for (std::uint32_t r = 0; r < kRows; ++r) {
        QString row;
        for (std::uint32_t c = 0; c < kColumns; ++c) row += pieces[static_cast<qsizetype>((r + c) % pieces.size())];
        rows << row;
    }
    TextArt art = Grid(rows);
    // Neighbours never share a colour, and no brush is the white back colour:
    // every cell is a run of its own in both.
    for (std::uint32_t k = 0; k < kColumns * kRows; ++k) {
        art.FontColors.push_back(platform::Color{(k * 2654435761u) & 0xFFFFFF});
        art.BrushColors.push_back(platform::Color{(k * 40503u) & 0x7FFFFF});
    }
    const QByteArray svg = Svg(art);
    ASSERT_GT(svg.size(), 3 << 20);

    QXmlStreamReader xml(svg);
    qsizetype spans = 0, rects = 0;
    QString text;
    bool inSpan = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            inSpan = xml.name() == u"tspan";
            spans += inSpan;
            rects += xml.name() == u"rect";
        } else if (xml.isEndElement()) {
            inSpan = false;
        } else if (xml.isCharacters() && inSpan) {
            text += xml.text();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(rects, 1 + qsizetype{kColumns * kRows});  // the background, then every cell's brush
    EXPECT_EQ(spans, qsizetype{kColumns * kRows});
    EXPECT_TRUE(text.toStdU32String() == art.Characters);
}

// ---- Rich text ----

TEST(Rtf, CellColoursBecomeTheCharactersColours) {
    TextArt art = Grid({QStringLiteral("ab")});
    // One colour per cell, in cell order. Both must turn up as entries with their red, green and
    // blue parts in decimal.
    art.FontColors = {kRed, kGreen};
    const QByteArray rtf = Written([&](QIODevice& out) { textart::WriteRtf(out, art); });
    EXPECT_TRUE(rtf.contains("\\red255\\green0\\blue0;"));
    EXPECT_TRUE(rtf.contains("\\red0\\green255\\blue0;"));
}

// Rows wider than a page's lines get a page as wide as they are; narrower
// text keeps the reader's page, as before.
TEST(Rtf, APageAsWideAsTheWidestRow) {
    const auto paperWidth = [](const QByteArray& rtf) {
        const qsizetype at = rtf.indexOf("\\paperw");
        if (at < 0) return -1;
        qsizetype end = at + 7;
        while (end < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[end]))) ++end;
        return rtf.mid(at + 7, end - at - 7).toInt();
    };
    const QByteArray narrow =
        Written([&](QIODevice& out) { textart::WriteRtf(out, Grid({QString(60, QLatin1Char('#'))})); });
    EXPECT_EQ(paperWidth(narrow), -1);
    // Courier New (Liberation Mono) is 0.6 of an em wide: a letter of 6
    // points 72 twips; beyond 22 inches the size comes down.
    const struct {
        int columns;
        int halfPoints;
    } cases[] = {{200, 12}, {400, 12}, {450, 11}, {1000, 5}, {3000, 1}};
    for (const auto& c : cases) {
        TextArt art = Grid({QString(c.columns, QLatin1Char('#')), QString(c.columns, QLatin1Char('.'))});
        const QByteArray rtf = Written([&](QIODevice& out) { textart::WriteRtf(out, art); });
        const int line = c.columns * 6 * c.halfPoints;
        EXPECT_TRUE(rtf.contains("\\fs" + QByteArray::number(c.halfPoints) + "\\")) << c.columns;
        EXPECT_LE(paperWidth(rtf), 22 * 1440) << c.columns;
        if (c.columns < 3000) {
            EXPECT_GE(paperWidth(rtf) - 2 * 720, line) << c.columns;
        }
        EXPECT_TRUE(rtf.contains("\\margl720\\margr720")) << c.columns;
    }
}

// ---- Mosaic symbols ----

// A sextant, a half block and a braille pattern in two colours a cell,
// through every writer: the terminal's code points with both escapes at
// every depth, the text's pairs, rich text's characters, and the drawing and
// the page as exact shapes with no text and no font.
TEST(Mosaic, TwoColourCellsThroughEveryWriter) {
    TextArt art = Grid({QStringLiteral("abc")});
    art.Characters = U"\U0001FB00\u2584\u2847";  // upper left sextant, lower half, dots 1 2 3 7
    art.MosaicShapes = true;
    art.Cell = QSize(7, 13);
    art.FontColors = {0x000000FF, 0x0000FF00, 0x00FF0000};   // red, green, blue ink
    art.BrushColors = {0x00000000, 0x00FFFFFF, 0x00808080};  // on black, white, grey

    const QString cells = QString::fromUcs4(U"\U0001FB00\u2584\u2847", 3);
    EXPECT_EQ(art.Text(), cells + QStringLiteral("\r\n"));
    struct Depth {
        textart::ColorDepth depth;
        const char* firstFont;
        const char* firstBrush;
    };
    for (const Depth& d : {Depth{textart::ColorDepth::TrueColor, "\x1b[38;2;255;0;0m", "\x1b[48;2;0;0;0m"},
                           Depth{textart::ColorDepth::Colors256, "\x1b[38;5;196m", "\x1b[48;5;16m"},
                           Depth{textart::ColorDepth::Colors16, "\x1b[91m", "\x1b[40m"}}) {
        const QString text = textart::AnsiText(art, d.depth);
        EXPECT_TRUE(text.startsWith(QLatin1String(d.firstFont) + QLatin1String(d.firstBrush) + QChar::highSurrogate(0x1FB00) +
                                    QChar::lowSurrogate(0x1FB00)))
            << text.toStdString();
        // Every cell sets both of its colours, and every code point is whole.
        EXPECT_EQ(text.count(QLatin1String("\x1b[3")) + text.count(QLatin1String("\x1b[9")), 3);
        EXPECT_EQ(text.count(QLatin1String("\x1b[4")) + text.count(QLatin1String("\x1b[10")), 3);
        QString plain = text;
        plain.remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m")));
        EXPECT_EQ(plain, cells + QLatin1Char('\n'));
    }

    const QByteArray rtf = Written([&](QIODevice& out) { textart::WriteRtf(out, art); });
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // The sextant as its two halves (D83E DF00), both in its colour.
    EXPECT_TRUE(rtf.contains("\\cf3 \\u-10178?\\u-8448?\\cf4 \\u9604?")) << rtf.toStdString();

    // The drawing: the back colour, the three brushes, the sextant's and the
    // half block's ink as one rectangle each, four dots; no text.
    const QByteArray svg = Svg(art);
    EXPECT_FALSE(svg.contains("<text"));
    EXPECT_TRUE(svg.contains("<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#ff0000\"/>")) << svg.toStdString();
    EXPECT_TRUE(svg.contains("<rect x=\"7\" y=\"7\" width=\"7\" height=\"6\" fill=\"#00ff00\"/>")) << svg.toStdString();
    EXPECT_EQ(svg.count("<circle"), 4);
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The page shows the same drawing inline.
    const QByteArray html = Html(art);
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_FALSE(html.contains("<pre>"));
    EXPECT_TRUE(html.contains(svg.mid(svg.indexOf("<svg"))));
}
