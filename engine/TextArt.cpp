// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/TextArt.h"

#include <algorithm>

namespace engine {

QString TextArt::Text() const {
    QString text;
    const qsizetype end = Characters.indexOf(QChar(u'\0'));
    const qsizetype length = end < 0 ? Characters.size() : end;
    // Zero columns would divide by zero in the reserve below and keep the loop from advancing.
    if (Columns == 0) return text;
    text.reserve(length + (length / Columns + 1) * 2);
    for (qsizetype at = 0; at < length; at += Columns) {
        const qsizetype n = std::min<qsizetype>(Columns, length - at);
        text += QStringView(Characters).mid(at, n);
        // Only a full row gets the break: with Columns 3, five characters before the NUL give
        // three, CR LF, two.
        if (n == Columns) text += QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace engine
