// SPDX-License-Identifier: GPL-2.0-or-later
// What the web page and the drawing share: a buffered byte sink, colours as
// "#rrggbb", escaped text, and the face the picture is drawn with.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ByteBuffer.h"
#include "platform/Color.h"
#include "platform/Font.h"

namespace textart::markup {

class Sink {
public:
    explicit Sink(QIODevice& out)
        : buffer_([&out](const char* bytes, std::size_t n) { out.write(bytes, static_cast<qint64>(n)); }) {}
    ~Sink() { Flush(); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    Sink& operator<<(char c) {
        buffer_.Put(c);
        return *this;
    }
    // A literal: its length is known here, so no strlen per call. A drawing
    // of Map To Source cells writes a dozen of these a cell.
    template <std::size_t N>
    Sink& operator<<(const char (&text)[N]) {
        buffer_.Put(text, N - 1);
        return *this;
    }
    Sink& operator<<(const QByteArray& bytes) {
        buffer_.Put(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return *this;
    }
    Sink& operator<<(std::string_view text) {
        buffer_.Put(text.data(), text.size());
        return *this;
    }
    Sink& operator<<(long long number);
    // "#rrggbb".
    Sink& Color(platform::Color color);
    // Text with &, < and > as entities ("quote" also escapes the double
    // quote, for attribute values), encoded as UTF-8. NUL and the other
    // control characters, which neither format may hold, become spaces.
    void Text(QStringView text, bool quote = false);
    // The same for cells of whole code points (a lone half of a pair becomes
    // U+FFFD).
    void Text(std::u32string_view cells, bool quote = false);
    // Writes out what is buffered once enough has gathered.
    void MaybeFlush() { buffer_.MaybeFlush(); }
    void Flush() { buffer_.Flush(); }

private:
    platform::ByteBuffer buffer_;
};

// A number of pixels with at most three decimals, without trailing zeros.
QByteArray Decimal(double value);

// The face a font is drawn with, and its advance (the font's design advance
// at its pixel size, unrounded: what a browser lays text out with) and hinted
// ascent (which puts the baseline where the picture has it).
struct Face {
    QString Family;
    double Advance = 0;
    int Ascent = 0;
};
Face FaceOf(const platform::Font& font);

// The letter spacing (pixels, at most four decimals) that makes the face's
// advance the cell's width: a hair under it, never over. A browser rounds
// the width of a block of cells up to its layout unit (1/64 pixel), so a
// spacing a hair too wide adds 1/64 pixel a cell and the grid drifts a whole
// cell every few hundred; a hair too narrow (under 0.00015 pixel a cell) is
// lost in that rounding.
QByteArray LetterSpacing(int cellWidth, const Face& face);

}  // namespace textart::markup

namespace engine {
struct TextArt;
}

namespace textart {
// The drawing's <svg> element (without the XML declaration), for the drawing
// itself and for a web page of mosaic symbols, which shows it inline.
void WriteSvgElement(markup::Sink& sink, const engine::TextArt& art, const QString& title);
}  // namespace textart
