// SPDX-License-Identifier: GPL-2.0-or-later
// platform::Font: a plain font value (name, size in points, styles, colour, pitch)
// and the measuring of text in it.
//
// Fonts are sized at a logical 96 dots per inch, independent of the screen:
// pixel height = points x 96 / 72, rounded as the classic MulDiv rounds, so a
// conversion gives the same cells on every machine. Font names of the program's
// lists are mapped to installed fixed-pitch faces by SubstituteFamily().
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringView>
#include <functional>

#include "platform/Color.h"

namespace platform {

enum class FontPitch { Default, Fixed, Variable };

// How a face's outlines are fitted to the pixel grid. Default is Qt's own
// choice for the platform (on Linux, a light vertical fitting). Full applies
// the face's own hinting in both directions, as FreeType draws a face unless
// told otherwise: stems and bars fall on whole pixels, the same at every place
// in a row.
enum class FontHinting { Default, Full };

struct Font {
    QString Name = QStringLiteral("MS Sans Serif");
    int Size = 8;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    Color FontColor = 0;  // 0x00BBGGRR
    FontPitch Pitch = FontPitch::Default;
    FontHinting Hinting = FontHinting::Default;

    bool operator==(const Font&) const = default;

    // Pixel height of the font's em at 96 dpi.
    int PixelSize() const;
    QFont ToQFont() const;
};

// Clears the four style flags, then sets them from the texts of the style
// lists: "Regular", "Italic", "Bold" or "Bold Italic", and "Regular",
// "Strikeout", "Underline" or "Both".
void SetStylesFromNames(Font& font, QStringView style, QStringView style2);

// The installed family that stands in for a font name of the program (for
// instance "Courier New" -> "Liberation Mono"). Names without an entry are
// returned unchanged and left to fontconfig.
QString SubstituteFamily(const QString& name);

// Advance width and line height (ascent + descent) of a text in a font, in
// pixels. This is what stands in for a canvas's TextWidth and TextHeight.
QSize MeasureText(const Font& font, QStringView text);

// The measuring service as the engine takes it, so tests can replace it with
// fixed cell sizes.
using TextMeasurer = std::function<QSize(const Font& font, QStringView text)>;

}  // namespace platform
