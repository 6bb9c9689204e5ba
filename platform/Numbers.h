// SPDX-License-Identifier: GPL-2.0-or-later
// Conversions between field text and numbers, as the program's number fields use them.
//
// Integers: leading blanks skipped, an optional sign, then decimal digits, or
// hexadecimal digits after "$", "x" or "0x". An empty text, a trailing blank or
// any other character fails; so does a value that does not fit 32 bits
// (hexadecimal may use all 32 bits and is read as two's complement).
// Reals: the locale's decimal separator (QLocale's default locale).
#pragma once

#include <QString>
#include <optional>

namespace platform {

std::optional<int> TryStrToInt(const QString& text);
// As TryStrToInt, but throws platform::Error with the platform's message
// ("'abc' is not a valid integer value") when the text does not convert.
int StrToInt(const QString& text);

std::optional<double> TryStrToFloat(const QString& text);
double StrToFloat(const QString& text);

// The shortest text that reads back as the same double, with the locale's
// decimal separator: "1" for 1.0, "0,5" in a comma locale.
QString FloatToStr(double value);

// The locale's decimal separator.
QChar DecimalSeparator();

// How a number field judges its text: a value in the field's range (bounds
// included); an empty text or a value outside the range, which the field keeps
// while the user is in it; or a text that is no number at all.
enum class FieldText { InRange, EmptyOrOutOfRange, NotANumber };
FieldText JudgeIntText(const QString& text, int min, int max);
FieldText JudgeFloatText(const QString& text, double min, double max);

}  // namespace platform
