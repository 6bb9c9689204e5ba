// SPDX-License-Identifier: GPL-2.0-or-later
// The writers of a conversion's result (engine::TextArt): rich text, terminal
// text with colour escapes, a web page and a drawing. Each reads the cells and
// nothing else; none needs widgets (the page and the drawing ask fontconfig,
// through Qt, for the face the picture is drawn with, so a QGuiApplication
// must exist).
//
// The writers buffer and write to the device in large pieces; the caller
// checks the device for errors (platform::OutputFile::Commit, a QBuffer's
// data). Text is UTF-8, except the rich text's own escapes. Files are written
// by the table of output formats (output/Formats.h).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringView>

#include "engine/TextArt.h"

class QIODevice;

namespace textart {

// ---- Terminal ----

// Colour escapes for 24-bit terminals ("38;2;R;G;B"), the xterm 256-colour
// palette ("38;5;N", the 6x6x6 cube and the grey ramp only) or the 16 standard
// colours ("30".."37", "90".."97"). Backgrounds use 48/40/100 in the same way.
enum class ColorDepth { Colors16 = 16, Colors256 = 256, TrueColor = 24 };

// The nearest entry of the 256-colour cube (16..231) or grey ramp (232..255),
// by the distance in red, green and blue.
int NearestXterm256(int red, int green, int blue);
// The nearest of the 16 standard colours (0..7 normal, 8..15 bright), with
// xterm's default values for them.
int NearestStandard16(int red, int green, int blue);
// The parameters of one escape for a colour: "38;2;R;G;B", "38;5;N" or "3N"
// / "9N" for a character colour; 48, 4N and 10N for a background.
QByteArray ColorEscapeParameters(platform::Color color, ColorDepth depth, bool background);

// The cells as terminal text: a colour escape wherever a cell's colour
// differs from the cell before it in the row, and the background as well
// where the cells have colours of their own (brush colours); every row ends
// with a reset and a line feed. An empty character set gives no text.
QString AnsiText(const engine::TextArt& art, ColorDepth depth = ColorDepth::TrueColor);

// ---- Rich text ----

// A paragraph a row, in the font and its colour on the back colour; where the
// cells have colours of their own, each character in its cell's colour. What
// the text window saves after a Convert.
void WriteRtf(QIODevice& out, const engine::TextArt& art);

// ---- Web page ----

// One HTML5 document holding the cells in a <pre> that starts at the page's
// top left corner: the face the picture is drawn with (then monospace), the
// size in pixels, the styles, and a line height and letter spacing that put
// every character on the picture's cell grid. The page's background is the
// back colour; runs of cells of one colour share a <span>, and colour pairs
// used by several runs become classes. title is the page's title (the
// source's file name).
void WriteHtml(QIODevice& out, const engine::TextArt& art, const QString& title);

// Any text (the text window's, rows ending in LF or CR LF) as a page in the
// given font, text colour and background.
void WriteTextHtml(QIODevice& out, QStringView text, const QFont& font, const QColor& textColor,
                   const QColor& background, const QString& title);

// ---- Drawing ----

// One SVG 1.1 document the size of the picture result: the back colour as a
// rectangle, the cells' own brush colours as rectangles a run of cells long,
// and each row as a <text> whose runs of one colour are <tspan>s placed at
// their cells, in the picture's face, size and styles.
void WriteSvg(QIODevice& out, const engine::TextArt& art, const QString& title);

// The page's and the drawing's title for a result without a source file.
inline const QString kUntitled = QStringLiteral("Glyphorizer");

}  // namespace textart
