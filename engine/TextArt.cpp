// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/TextArt.h"

#include <algorithm>

namespace engine {

QString Utf16(std::u32string_view cells) {
    QString text;
    text.reserve(static_cast<qsizetype>(cells.size()));
    for (const char32_t c : cells) {
        if (c >= 0x10000) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(static_cast<char16_t>(c));
        }
    }
    return text;
}

std::u32string UnitCells(QStringView text) {
    std::u32string cells(static_cast<std::size_t>(text.size()), U'\0');
    for (qsizetype i = 0; i < text.size(); ++i) cells[static_cast<std::size_t>(i)] = text[i].unicode();
    return cells;
}

QString TextArt::Text() const {
    QString text;
    const std::size_t end = Characters.find(U'\0');
    const std::size_t length = end == std::u32string::npos ? Characters.size() : end;
    if (Columns == 0) return text;
    text.reserve(static_cast<qsizetype>(length + (length / Columns + 1) * 2));
    for (std::size_t at = 0; at < length; at += Columns) {
        const std::size_t n = std::min<std::size_t>(Columns, length - at);
        text += Utf16(std::u32string_view(Characters).substr(at, n));
        if (n == Columns) text += QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace engine
