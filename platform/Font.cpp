// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Font.h"

#include <QFontMetrics>
#include <QHash>

namespace platform {

int Font::PixelSize() const {
    // Rounded like MulDiv(points, 96, 72): halves round away from zero.
    const long long num = static_cast<long long>(Size) * 96;
    const long long px = num >= 0 ? (num + 36) / 72 : (num - 36) / 72;
    return px < 1 ? 1 : static_cast<int>(px);
}

QString SubstituteFamily(const QString& name) {
    static const QHash<QString, QString> table = {
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("fixedsys"), QStringLiteral("DejaVu Sans Mono")},
        {QStringLiteral("lucida console"), QStringLiteral("DejaVu Sans Mono")},
        {QStringLiteral("terminal"), QStringLiteral("DejaVu Sans Mono")},
        // The windows' controls sit at fixed places sized for Tahoma; DejaVu
        // Sans, the desktop's usual stand-in, is too wide for them.
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        // fontconfig would pick a calligraphic face, unreadable at small sizes.
        {QStringLiteral("comic sans ms"), QStringLiteral("DejaVu Sans")},
    };
    return table.value(name.trimmed().toLower(), name);
}

void SetStylesFromNames(Font& font, QStringView style, QStringView style2) {
    font.Bold = font.Italic = font.Underline = font.StrikeOut = false;
    if (style == u"Italic") font.Italic = true;
    else if (style == u"Bold") font.Bold = true;
    else if (style == u"Bold Italic") font.Italic = font.Bold = true;
    if (style2 == u"Strikeout") font.StrikeOut = true;
    else if (style2 == u"Underline") font.Underline = true;
    else if (style2 == u"Both") font.StrikeOut = font.Underline = true;
}

QFont Font::ToQFont() const {
    QFont f(SubstituteFamily(Name));
    f.setPixelSize(PixelSize());
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    if (Pitch == FontPitch::Fixed) f.setFixedPitch(true);
    if (Hinting == FontHinting::Full) f.setHintingPreference(QFont::PreferFullHinting);
    // Kerning would make a character's advance depend on its neighbour.
    f.setKerning(false);
    return f;
}

QSize MeasureText(const Font& font, QStringView text) {
    const QFontMetrics m(font.ToQFont());
    return QSize(m.horizontalAdvance(text.toString()), m.ascent() + m.descent());
}

}  // namespace platform
