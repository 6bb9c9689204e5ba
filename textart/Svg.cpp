// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing: the back colour, the brush colours as rectangles, the rows as
// text placed on the picture's cells.
#include <QIODevice>
#include <string_view>

#include "textart/Markup.h"
#include "textart/Writers.h"

namespace textart {

namespace {

// Runs longer than this are placed again at their cell: a renderer whose
// advances are rounded differently from ours drifts only within a stretch.
constexpr std::uint32_t kPlacedEvery = 32;

void FamilyAttribute(markup::Sink& sink, const QString& family) {
    QString clean;
    for (const QChar c : family)
        if (c != u'\'' && c.unicode() >= 0x20) clean += c;
    sink << "font-family=\"'";
    sink.Text(clean, true);
    sink << "', monospace\"";
}

}  // namespace

void WriteSvg(QIODevice& out, const engine::TextArt& art, const QString& title) {
    const markup::Face face = markup::FaceOf(art.Font);
    const long long cw = art.Cell.width(), ch = art.Cell.height();
    const long long width = cw * art.Columns, height = ch * art.Rows;

    markup::Sink sink(out);
    sink << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
         << width << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n<title>";
    sink.Text(title.isEmpty() ? kUntitled : title);
    sink << "</title>\n<rect width=\"" << width << "\" height=\"" << height << "\" fill=\"";
    sink.Color(art.BackColor) << "\"/>\n";

    if (!art.BrushColors.empty()) {
        sink << "<g shape-rendering=\"crispEdges\">\n";
        // A row's rectangles in a group moved down to the row: they need no y.
        for (std::uint32_t r = 0; r < art.Rows; ++r) {
            bool rowOpen = false;
            std::uint32_t c = 0;
            while (c < art.Columns) {
                const std::size_t k = art.Index(r, c);
                const platform::Color brush = art.BrushColors[k];
                std::uint32_t end = c + 1;
                while (end < art.Columns && art.BrushColors[k + end - c] == brush) ++end;
                if (brush != art.BackColor) {
                    if (!rowOpen) sink << "<g transform=\"translate(0 " << ch * r << ")\">";
                    rowOpen = true;
                    sink << "<rect x=\"" << cw * c << "\" width=\"" << cw * (end - c) << "\" height=\"" << ch
                         << "\" fill=\"";
                    sink.Color(brush) << "\"/>";
                }
                c = end;
            }
            if (rowOpen) sink << "</g>\n";
            sink.MaybeFlush();
        }
        sink << "</g>\n";
    }

    sink << "<g ";
    FamilyAttribute(sink, face.Family);
    sink << " font-size=\"" << static_cast<long long>(art.Font.PixelSize()) << "\" letter-spacing=\""
         << markup::LetterSpacing(art.Cell.width(), face) << "\" fill=\"";
    sink.Color(art.Font.FontColor) << '"';
    if (art.Font.Bold) sink << " font-weight=\"bold\"";
    if (art.Font.Italic) sink << " font-style=\"italic\"";
    sink << " xml:space=\"preserve\">\n";

    // Decorations are not inherited in SVG, and take the colour of the
    // element that names them: each run names its own.
    std::string_view decoration;
    if (art.Font.Underline && art.Font.StrikeOut) decoration = " text-decoration=\"underline line-through\"";
    else if (art.Font.Underline) decoration = " text-decoration=\"underline\"";
    else if (art.Font.StrikeOut) decoration = " text-decoration=\"line-through\"";

    const QStringView characters(art.Characters);
    for (std::uint32_t r = 0; r < art.Rows; ++r) {
        sink << "<text y=\"" << ch * r + face.Ascent << "\">";
        std::uint32_t c = 0;
        while (c < art.Columns) {
            const std::size_t k = art.Index(r, c);
            const platform::Color font = art.FontColorAt(k);
            std::uint32_t end = c + 1;
            while (end < art.Columns && end - c < kPlacedEvery && art.FontColorAt(k + end - c) == font) ++end;
            sink << "<tspan x=\"" << cw * c << '"' << decoration;
            if (font != art.Font.FontColor) {
                sink << " fill=\"";
                sink.Color(font) << '"';
            }
            sink << '>';
            sink.Text(characters.mid(static_cast<qsizetype>(k), end - c), true);
            sink << "</tspan>";
            c = end;
        }
        sink << "</text>\n";
        sink.MaybeFlush();
    }
    sink << "</g>\n</svg>\n";
}

}  // namespace textart
