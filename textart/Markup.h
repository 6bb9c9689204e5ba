// SPDX-License-Identifier: GPL-2.0-or-later
// What the web page and the drawing share: a buffered byte sink, colours as
// "#rrggbb", escaped text, and the face the picture is drawn with.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include "platform/Color.h"
#include "platform/Font.h"

namespace textart::markup {

class Sink {
public:
    explicit Sink(QIODevice& out) : out_(out) { buffer_.reserve(kFlushAt + 4096); }
    ~Sink() { Flush(); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    Sink& operator<<(char c) {
        buffer_.append(c);
        return *this;
    }
    Sink& operator<<(const char* text) {
        buffer_.append(text);
        return *this;
    }
    Sink& operator<<(const QByteArray& bytes) {
        buffer_.append(bytes);
        return *this;
    }
    Sink& operator<<(long long number);
    // "#rrggbb".
    Sink& Color(platform::Color color);
    // Text with &, < and > as entities ("quote" also escapes the double
    // quote, for attribute values), encoded as UTF-8. NUL and the other
    // control characters, which neither format may hold, become spaces.
    void Text(QStringView text, bool quote = false);
    // Writes out what is buffered once enough has gathered.
    void MaybeFlush() {
        if (buffer_.size() >= kFlushAt) Flush();
    }
    void Flush();

private:
    static constexpr qsizetype kFlushAt = 1 << 20;
    QIODevice& out_;
    QByteArray buffer_;
};

// A number of pixels with at most three decimals, without trailing zeros.
QByteArray Decimal(double value);

// The face a font is drawn with, and its unhinted advance and hinted ascent
// at the font's pixel size (the ascent puts the baseline where the picture
// has it).
struct Face {
    QString Family;
    double Advance = 0;
    int Ascent = 0;
};
Face FaceOf(const platform::Font& font);

}  // namespace textart::markup
