// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Numbers.h"

#include <QLocale>
#include <charconv>
#include <cstdint>
#include <string>
#include <limits>

#include "platform/Error.h"

namespace platform {

// Converts field text to numbers and back, with one strict parser for integers and one for reals.
// Each parser returns nullopt on failure; the StrTo functions turn that into a thrown Error, and
// the Judge functions into a verdict for a field. Reals are first rewritten into a plain ASCII
// form with a dot, so the locale matters only through DecimalSeparator, which FloatToStr uses as
// well.
std::optional<int> TryStrToInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i < n && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digit after it, such as "-" or "$", fails here, as does empty text.
    if (i >= n) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Checked after every digit, so value stays below 2^32 before the next multiplication and
        // the 64-bit arithmetic can't overflow, however long the text.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (hex) {
        // Hexadecimal skips the signed range check below: "$FFFFFFFF" gives -1, and "-$1" wraps to
        // the same bits.
        const auto bits = static_cast<std::uint32_t>(negative ? (0u - static_cast<std::uint32_t>(value))
                                                              : static_cast<std::uint32_t>(value));
        return static_cast<int>(static_cast<std::int32_t>(bits));
    }
    // Negating in 64 bits lets "-2147483648" through, while "2147483648" fails the range check.
    const std::int64_t v = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

int StrToInt(const QString& text) {
    if (auto v = TryStrToInt(text)) return *v;
    throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

QChar DecimalSeparator() {
    const QString sep = QLocale().decimalPoint();
    return sep.isEmpty() ? QLatin1Char('.') : sep.at(0);
}

std::optional<double> TryStrToFloat(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const QChar sep = DecimalSeparator();
    // Accepted shape: [sign] digits [sep digits] [e [sign] digits], with at least one digit.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(t.size()));
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Copies a run of digits to ascii, moves the shared index past it and returns its length,
    // which may be 0.
    auto digits = [&]() {
        qsizetype start = i;
        while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            ascii.push_back(static_cast<char>(t[i++].unicode()));
        return i - start;
    };
    // Reading t[i] needs no bounds check, as empty text has already returned.
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')) ascii.push_back(static_cast<char>(t[i++].unicode()));
    qsizetype mantissaDigits = digits();
    if (i < n && t[i] == sep) {
        ascii.push_back('.');
        ++i;
        mantissaDigits += digits();
    }
    // Digits on either side of the separator are enough: with a dot as separator, "5." and ".5"
    // pass and "." fails.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ascii.push_back('e');
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ascii.push_back(static_cast<char>(t[i++].unicode()));
        if (digits() == 0) return std::nullopt;
    }
    // Anything left over fails the whole text, including group separators: "1 000" isn't read as
    // 1.
    if (i != n) return std::nullopt;
    // from_chars reads the normalised text exactly, whatever the C locale says.
    const char* first = ascii.data();
    // from_chars accepts a leading minus but no plus.
    if (*first == '+') ++first;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, ascii.data() + ascii.size(), v);
    // A value outside double's range, such as "1e999", also fails here.
    if (ec != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
    return v;
}

double StrToFloat(const QString& text) {
    if (auto v = TryStrToFloat(text)) return *v;
    throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

QString FloatToStr(double value) {
    // QString::number writes a dot in every locale, hence the replacement below.
    QString s = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const QChar sep = DecimalSeparator();
    if (sep != QLatin1Char('.')) s.replace(QLatin1Char('.'), sep);
    return s;
}

FieldText JudgeIntText(const QString& text, int min, int max) {
    // Tested before parsing, which would report empty text as no number. Blanks alone do count as
    // NotANumber, and so does an integer too large for 32 bits, such as "99999999999".
    if (text.isEmpty()) return FieldText::EmptyOrOutOfRange;
    const std::optional<int> v = TryStrToInt(text);
    if (!v) return FieldText::NotANumber;
    return *v >= min && *v <= max ? FieldText::InRange : FieldText::EmptyOrOutOfRange;
}

FieldText JudgeFloatText(const QString& text, double min, double max) {
    if (text.isEmpty()) return FieldText::EmptyOrOutOfRange;
    const std::optional<double> v = TryStrToFloat(text);
    if (!v) return FieldText::NotANumber;
    return *v >= min && *v <= max ? FieldText::InRange : FieldText::EmptyOrOutOfRange;
}

}  // namespace platform
