// SPDX-License-Identifier: GPL-2.0-or-later
// Rich text (RTF) out: what a word processor needs to show a text as the text
// window shows it. Fonts (name, size, bold, italic, underline, strike-out), the
// text colour, the background colour behind the text, paragraphs, tabs and
// every character (non-ASCII as \uN with a Windows-1252 fallback, or "?").
//
// RTF names its fonts and colours in tables at the top of the file, so writing
// takes two passes: declare every style and colour, then Begin() and write the
// text run by run. The writer buffers and writes to the device in large pieces;
// the caller checks the device for errors (platform::OutputFile::Commit, QBuffer).
//
//   RtfWriter w;  w.Declare(style);  w.Begin(file);
//   w.SetStyle(style);  w.Text(u"row");  w.Paragraph();  ...  w.Finish();
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

#include "platform/ByteBuffer.h"
#include "platform/Font.h"

class QIODevice;
class QTextDocument;

namespace textdoc {

struct RtfStyle {
    QString Family;
    int HalfPoints = 24;  // font size in half points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool FixedPitch = false;
    std::optional<QRgb> Color;       // none: the reader's automatic colour
    std::optional<QRgb> Background;  // none: no background behind the text

    bool operator==(const RtfStyle&) const = default;
};

class RtfWriter {
public:
    RtfWriter();
    ~RtfWriter();
    RtfWriter(const RtfWriter&) = delete;
    RtfWriter& operator=(const RtfWriter&) = delete;

    // First pass: every style and colour that the text will use.
    void Declare(const RtfStyle& style);
    void DeclareColor(QRgb color);

    // The page, in twentieths of a point, for a document whose lines must
    // not wrap (before Begin). Without it the reader's own page is used.
    struct Page {
        int Width = 0;
        int Height = 0;
        int Margin = 0;  // left and right
    };
    void SetPage(const Page& page) { page_ = page; }

    // Second pass. Styles and colours given here must have been declared.
    void Begin(QIODevice& out);
    void SetStyle(const RtfStyle& style);
    void SetColor(QRgb color);  // the text colour alone, for text coloured character by character
    void Text(QStringView text);
    void Paragraph();
    void Finish();

private:
    int ColorIndex(QRgb color) const;
    void Put(const char* bytes);
    void PutNumber(long long value);

    QList<QString> fontNames_;
    QList<bool> fontFixed_;
    QHash<QString, int> fonts_;
    QList<QRgb> colors_;
    QHash<QRgb, int> colorIndex_;
    QIODevice* out_ = nullptr;
    platform::ByteBuffer buffer_;
    bool styled_ = false;
    RtfStyle current_;
    int currentFont_ = 0;
    std::optional<Page> page_;
};

// The control's own font and colours: what text without a format of its own is
// shown in.
struct TextDefaults {
    QFont Font;
    QColor TextColor;                   // invalid: automatic
    std::optional<QColor> Background;   // the control's background, when it was set
};

// Writes a document, or the characters from..to of it, as rich text.
void WriteRtf(const QTextDocument& document, QIODevice& out, const TextDefaults& defaults, int from = 0,
              int to = -1);

// The font the text window shows a font of the program in: the program's name
// first (rich text keeps it), then the installed face that stands in for it.
QFont DisplayFont(const platform::Font& font);

// The text of a conversion (rows ending in CR LF or LF) as rich text, as the
// text window saves it after a Convert: a paragraph a row, in the font and
// its colour on the back colour. With cellColour, each character takes the
// colour of its cell instead ("Map To Source"). Rows wider than a Letter or
// A4 page's lines get a page as wide as they are (up to 22 inches, then a
// smaller font size), with small margins, so that a word processor shows
// every row on one line.
void WriteTextArtRtf(QIODevice& out, QStringView text, const platform::Font& font, platform::Color back,
                     const std::function<QRgb(int row, int column)>& cellColour = {});

// The style rich text gives to a font value of the program.
RtfStyle StyleOf(const QFont& font, const QColor& text, const std::optional<QColor>& background);

}  // namespace textdoc
