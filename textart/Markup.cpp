// SPDX-License-Identifier: GPL-2.0-or-later
#include "textart/Markup.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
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
    if (negative) buffer_.append('-');
    while (n > 0) buffer_.append(digits[--n]);
    return *this;
}

Sink& Sink::Color(platform::Color color) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::uint8_t parts[3] = {platform::RedOf(color), platform::GreenOf(color), platform::BlueOf(color)};
    char text[7] = {'#'};
    for (int i = 0; i < 3; ++i) {
        text[1 + 2 * i] = kHex[parts[i] >> 4];
        text[2 + 2 * i] = kHex[parts[i] & 15];
    }
    buffer_.append(text, 7);
    return *this;
}

void Sink::Text(QStringView text, bool quote) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            if (c == u'&') buffer_.append("&amp;");
            else if (c == u'<') buffer_.append("&lt;");
            else if (c == u'>') buffer_.append("&gt;");
            else if (c == u'"' && quote) buffer_.append("&quot;");
            else if (c < 0x20 || c == 0x7F) buffer_.append(' ');
            else buffer_.append(static_cast<char>(c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;  // half a pair stands for no character
        char bytes[4];
        int k = 0;
        if (c < 0x800) {
            bytes[k++] = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            bytes[k++] = static_cast<char>(0xE0 | (c >> 12));
            bytes[k++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            bytes[k++] = static_cast<char>(0xF0 | (c >> 18));
            bytes[k++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[k++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        bytes[k++] = static_cast<char>(0x80 | (c & 0x3F));
        buffer_.append(bytes, k);
    }
}

void Sink::Flush() {
    if (buffer_.isEmpty()) return;
    out_.write(buffer_);
    buffer_.clear();
}

QByteArray Decimal(double value) {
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
    face.Advance = QFontMetricsF(unhinted).horizontalAdvance(QChar(u'W'));
    return face;
}

}  // namespace textart::markup
