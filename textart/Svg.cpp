// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing: the back colour, the brush colours as rectangles, the rows as
// text placed on the picture's cells.
#include <QIODevice>
#include <string_view>

#include "engine/Mosaic.h"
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
    markup::Sink sink(out);
    sink << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    WriteSvgElement(sink, art, title);
}

namespace {

// A mosaic result's ink: each cell's parts as rectangles (dots as circles)
// in its ink colour, a row a group moved down to it.
void MosaicInk(markup::Sink& sink, const engine::TextArt& art) {
    const int cw = art.Cell.width(), ch = art.Cell.height();
    sink << "<g shape-rendering=\"crispEdges\">\n";
    for (std::uint32_t r = 0; r < art.Rows; ++r) {
        sink << "<g transform=\"translate(0 " << static_cast<long long>(ch) * r << ")\">";
        for (std::uint32_t c = 0; c < art.Columns; ++c) {
            const std::size_t k = art.Index(r, c);
            const engine::MosaicShape shape = engine::MosaicShapeOf(art.Characters[k]);
            const platform::Color ink = art.FontColorAt(k);
            if (shape.Ink == 0 || ink == art.BrushColorAt(k)) continue;
            const long long x = static_cast<long long>(cw) * c;
            for (const engine::MosaicRect& part : engine::MosaicRects(shape, cw, ch)) {
                sink << "<rect x=\"" << x + part.X << "\" y=\"" << static_cast<long long>(part.Y) << "\" width=\""
                     << static_cast<long long>(part.Width) << "\" height=\"" << static_cast<long long>(part.Height)
                     << "\" fill=\"";
                sink.Color(ink) << "\"/>";
            }
            for (const engine::MosaicDot& dot : engine::MosaicDots(shape, cw, ch)) {
                sink << "<circle cx=\"" << markup::Decimal(static_cast<double>(x) + dot.X) << "\" cy=\""
                     << markup::Decimal(dot.Y) << "\" r=\"" << markup::Decimal(dot.Radius) << "\" fill=\"";
                sink.Color(ink) << "\"/>";
            }
        }
        sink << "</g>\n";
        sink.MaybeFlush();
    }
    sink << "</g>\n";
}

}  // namespace

void WriteSvgElement(markup::Sink& sink, const engine::TextArt& art, const QString& title) {
    const long long cw = art.Cell.width(), ch = art.Cell.height();
    const long long width = cw * art.Columns, height = ch * art.Rows;
    sink << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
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
    if (art.MosaicShapes) {
        MosaicInk(sink, art);
        sink << "</svg>\n";
        return;
    }

    const markup::Face face = markup::FaceOf(art.Font);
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

    const std::u32string_view characters(art.Characters);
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
            sink.Text(characters.substr(k, end - c), true);
            sink << "</tspan>";
            c = end;
        }
        sink << "</text>\n";
        sink.MaybeFlush();
    }
    sink << "</g>\n</svg>\n";
}

}  // namespace textart
