// SPDX-License-Identifier: GPL-2.0-or-later
#include "textart/Markup.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRawFont>
#include <algorithm>
#include <cmath>

namespace textart::markup {

Sink& Sink::operator<<(long long number) {
    char digits[24];
    int n = 0;
    const bool negative = number < 0;
    unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    char* at = buffer_.Room(25);
    if (negative) *at++ = '-';
    while (n > 0) *at++ = digits[--n];
    buffer_.SetEnd(at);
    return *this;
}

Sink& Sink::Color(platform::Color color) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::uint8_t parts[3] = {platform::RedOf(color), platform::GreenOf(color), platform::BlueOf(color)};
    char* at = buffer_.Room(7);
    *at++ = '#';
    for (const std::uint8_t part : parts) {
        *at++ = kHex[part >> 4];
        *at++ = kHex[part & 15];
    }
    buffer_.SetEnd(at);
    return *this;
}

void Sink::Text(QStringView text, bool quote) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // In pieces, so the room asked for stays bounded: a unit becomes at
        // most 6 bytes ("&quot;"; a pair of units 4).
        const qsizetype end = std::min(n, i + 65536);
        char* at = buffer_.Room(static_cast<std::size_t>(end - i) * 6);
        for (; i < end; ++i) {
            char32_t c = text[i].unicode();
            if (c < 0x80) {
                if (c == u'&') at = std::copy_n("&amp;", 5, at);
                else if (c == u'<') at = std::copy_n("&lt;", 4, at);
                else if (c == u'>') at = std::copy_n("&gt;", 4, at);
                else if (c == u'"' && quote) at = std::copy_n("&quot;", 6, at);
                else if (c < 0x20 || c == 0x7F) *at++ = ' ';
                else *at++ = static_cast<char>(c);
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[++i].unicode());
            else if (QChar::isSurrogate(c))
                c = 0xFFFD;  // half a pair stands for no character
            if (c < 0x800) {
                *at++ = static_cast<char>(0xC0 | (c >> 6));
            } else if (c < 0x10000) {
                *at++ = static_cast<char>(0xE0 | (c >> 12));
                *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            } else {
                *at++ = static_cast<char>(0xF0 | (c >> 18));
                *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            }
            *at++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        buffer_.SetEnd(at);
    }
}

void Sink::Text(std::u32string_view cells, bool quote) {
    // Through UTF-16: the same escapes and encoding as any text, two cells
    // holding the halves of a pair included.
    QString text;
    text.reserve(static_cast<qsizetype>(cells.size()));
    for (const char32_t c : cells) {
        if (c >= 0x10000 && c <= 0x10FFFF) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(static_cast<char16_t>(c > 0xFFFF ? 0xFFFD : c));
        }
    }
    Text(QStringView(text), quote);
}

QByteArray Decimal(double value) {
    // The three fixed decimals guarantee a point that stops the stripping of zeros: 100 becomes
    // "100.000", then "100". A tiny negative value such as -0.0001 ends as "-0", hence the last
    // test.
    QByteArray text = QByteArray::number(std::round(value * 1000) / 1000, 'f', 3);
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    if (text == "-0") text = "0";
    return text;
}

Face FaceOf(const platform::Font& font) {
    const QFont drawn = font.ToQFont();
    Face face;
    face.Family = QFontInfo(drawn).family();
    face.Ascent = QFontMetrics(drawn).ascent();
    QFont unhinted = drawn;
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    // Qt rounds advances to 1/64 pixel even unhinted; at a size of one em
    // per pixel they are the design units themselves, which scale exactly.
    QRawFont raw = QRawFont::fromFont(unhinted);
    const qreal unitsPerEm = raw.unitsPerEm();
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("W"));
    // Glyph 0 is the font's missing-glyph shape, whose width says nothing about W.
    if (raw.isValid() && unitsPerEm > 0 && glyphs.size() == 1 && glyphs[0] != 0) {
        // The real size must be read before it is overwritten: 1229 units of 2048 at 16 pixels
        // scale back to about 9.6016.
        const qreal pixelSize = raw.pixelSize();
        raw.setPixelSize(unitsPerEm);
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        if (advances.size() == 1) face.Advance = advances[0].x() * pixelSize / unitsPerEm;
    }
    // Reached when the raw font could not supply a usable width.
    if (face.Advance <= 0) face.Advance = QFontMetricsF(unhinted).horizontalAdvance(QChar(u'W'));
    return face;
}

QByteArray LetterSpacing(int cellWidth, const Face& face) {
    // Rounds down by at least half a ten-thousandth, so advance plus spacing stays just under the
    // cell width: a cell of 10 with advance 9.6016 gives 0.3983, not 0.3984. A face wider than the
    // cell gives a negative spacing.
    const double tenThousandths = std::floor((cellWidth - face.Advance) * 10000 - 0.5);
    QByteArray text = QByteArray::number(tenThousandths / 10000, 'f', 4);
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    return text;
}

}  // namespace textart::markup
