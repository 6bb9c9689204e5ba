// SPDX-License-Identifier: GPL-2.0-or-later
// The web page: the cells in a <pre> on the picture's grid, runs of one colour
// pair in a <span>.
#include <QFontInfo>
#include <QIODevice>
#include <unordered_map>
#include <vector>

#include "textart/Markup.h"
#include "textart/Writers.h"

namespace textart {

namespace {

using markup::Sink;

// A run's two colours as one key: the character's colour, then the brush's.
std::uint64_t PairKey(platform::Color font, platform::Color brush) {
    return (static_cast<std::uint64_t>(font.Bgr) << 32) | brush.Bgr;
}

// A font family as a CSS string: quotes and backslashes, which would end or
// escape it, and angle brackets, which would end the style element, are left out.
QByteArray CssFamily(const QString& family) {
    QString clean;
    for (const QChar c : family)
        if (c != u'"' && c != u'\\' && c != u'<' && c != u'>' && c.unicode() >= 0x20) clean += c;
    return '"' + clean.toUtf8() + '"';
}

void Head(Sink& sink, const QString& title, platform::Color background) {
    sink << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    sink.Text(title.isEmpty() ? kUntitled : title);
    sink << "</title>\n<style>\nhtml,body{margin:0;padding:0;background:";
    sink.Color(background) << "}\n";
}

void Styles(Sink& sink, bool bold, bool italic, bool underline, bool strikeOut) {
    if (bold) sink << ";font-weight:bold";
    if (italic) sink << ";font-style:italic";
    if (underline || strikeOut) {
        sink << ";text-decoration:";
        if (underline) sink << "underline";
        if (underline && strikeOut) sink << ' ';
        if (strikeOut) sink << "line-through";
    }
}

// Class names: "c" and the pair's number in base 36.
void ClassName(Sink& sink, std::uint32_t number) {
    char digits[8];
    int n = 0;
    do {
        const std::uint32_t d = number % 36;
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        number /= 36;
    } while (number != 0);
    sink << 'c';
    while (n > 0) sink << digits[--n];
}

// The declarations of a pair's span: only what differs from the <pre>.
void PairStyle(Sink& sink, platform::Color font, platform::Color brush, const engine::TextArt& art) {
    bool first = true;
    if (font != art.Font.FontColor) {
        sink << "color:";
        sink.Color(font);
        first = false;
    }
    if (brush != art.BackColor) {
        if (first) sink << "background:";
        else sink << ";background:";
        sink.Color(brush);
    }
}

}  // namespace

void WriteHtml(QIODevice& out, const engine::TextArt& art, const QString& title) {
    if (art.MosaicShapes) {
        // Mosaic symbols are drawn as exact shapes: the drawing, inline.
        Sink sink(out);
        Head(sink, title, art.BackColor);
        sink << "svg{display:block}\n</style>\n</head>\n<body>";
        WriteSvgElement(sink, art, title);
        sink << "</body>\n</html>\n";
        return;
    }
    const markup::Face face = markup::FaceOf(art.Font);
    const platform::Color plainFont = art.Font.FontColor, plainBrush = art.BackColor;

    // First pass: the runs of each colour pair; a pair of several runs gets a
    // class (numbered in order of first use), a pair of one run an inline style.
    struct Pair {
        std::uint32_t Runs = 0;
        std::uint32_t Class = 0;
    };
    std::unordered_map<std::uint64_t, Pair> pairs;
    std::vector<std::uint64_t> classOrder;
    const auto forEachRun = [&art](auto&& run) {
        for (std::uint32_t r = 0; r < art.Rows; ++r) {
            std::uint32_t c = 0;
            while (c < art.Columns) {
                const std::size_t k = art.Index(r, c);
                const platform::Color font = art.FontColorAt(k), brush = art.BrushColorAt(k);
                std::uint32_t end = c + 1;
                while (end < art.Columns && art.FontColorAt(k + end - c) == font &&
                       art.BrushColorAt(k + end - c) == brush)
                    ++end;
                run(r, c, end, font, brush);
                c = end;
            }
        }
    };
    forEachRun([&](std::uint32_t, std::uint32_t, std::uint32_t, platform::Color font, platform::Color brush) {
        if (font == plainFont && brush == plainBrush) return;
        Pair& p = pairs[PairKey(font, brush)];
        if (++p.Runs == 2) {
            p.Class = static_cast<std::uint32_t>(classOrder.size());
            classOrder.push_back(PairKey(font, brush));
        }
    });

    Sink sink(out);
    Head(sink, title, art.BackColor);
    // The grid: each cell as wide as the picture's cell (the face's own
    // advance plus the spacing) and each line as high; spans are blocks of
    // the line's height so their backgrounds fill whole cells.
    sink << "pre{margin:0;font-family:" << CssFamily(face.Family) << ",monospace;font-size:"
         << static_cast<long long>(art.Font.PixelSize()) << "px;line-height:" << static_cast<long long>(art.Cell.height())
         << "px;letter-spacing:" << markup::LetterSpacing(art.Cell.width(), face)
         << "px;font-kerning:none;font-variant-ligatures:none;color:";
    sink.Color(art.Font.FontColor);
    Styles(sink, art.Font.Bold, art.Font.Italic, art.Font.Underline, art.Font.StrikeOut);
    sink << "}\npre span{display:inline-block;vertical-align:top;height:" << static_cast<long long>(art.Cell.height())
         << "px";
    // A block's contents do not get the <pre>'s decorations: each span draws
    // its own, in its own colour.
    if (art.Font.Underline || art.Font.StrikeOut) sink << ";text-decoration:inherit";
    sink << "}\n";
    for (const std::uint64_t key : classOrder) {
        sink << '.';
        ClassName(sink, pairs[key].Class);
        sink << '{';
        PairStyle(sink, static_cast<platform::Color>(key >> 32), static_cast<platform::Color>(key), art);
        sink << "}\n";
        sink.MaybeFlush();
    }
    sink << "</style>\n</head>\n<body><pre>\n";  // the parser drops a line break right after <pre>

    const std::u32string_view characters(art.Characters);
    forEachRun([&](std::uint32_t r, std::uint32_t c, std::uint32_t end, platform::Color font, platform::Color brush) {
        if (c == 0 && r > 0) sink << '\n';
        const std::u32string_view text = characters.substr(art.Index(r, c), end - c);
        if (font == plainFont && brush == plainBrush) {
            sink.Text(text);
        } else {
            const Pair& p = pairs[PairKey(font, brush)];
            if (p.Runs >= 2) {
                sink << "<span class=\"";
                ClassName(sink, p.Class);
            } else {
                sink << "<span style=\"";
                PairStyle(sink, font, brush, art);
            }
            sink << "\">";
            sink.Text(text);
            sink << "</span>";
        }
        sink.MaybeFlush();
    });
    sink << "</pre></body>\n</html>\n";
}

void WriteTextHtml(QIODevice& out, QStringView text, const QFont& font, const QColor& textColor,
                   const QColor& background, const QString& title) {
    Sink sink(out);
    Head(sink, title, platform::FromQColor(background));
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    sink << "pre{margin:0;font-family:" << CssFamily(QFontInfo(font).family())
         << ",monospace;font-size:" << markup::Decimal(pixels) << "px;color:";
    sink.Color(platform::FromQColor(textColor));
    Styles(sink, font.weight() >= QFont::DemiBold, font.italic(), font.underline(), font.strikeOut());
    sink << "}\n</style>\n</head>\n<body><pre>\n";
    // Rows end in LF in the page; a CR before it goes.
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) end = text.size();
        QStringView row = text.mid(start, end - start);
        if (row.endsWith(u'\r')) row.chop(1);
        if (start > 0) sink << '\n';
        sink.Text(row);
        sink.MaybeFlush();
        start = end + 1;
    }
    sink << "</pre></body>\n</html>\n";
}

}  // namespace textart
