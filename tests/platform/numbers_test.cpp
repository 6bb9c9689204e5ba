// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/Error.h"
#include "platform/Numbers.h"

using platform::TryStrToInt;

// Pins down how typed text becomes a number: which integer forms are taken, how real numbers
// follow the default locale, and how a field's text is judged against a range. The Try functions
// answer with an empty optional for bad text, where StrToInt throws. The locale is state of the
// whole process, so the tests that change it save it first and put it back at the end.
TEST(IntegerText, AcceptsDecimalAndHexadecimalForms) {
    // Hexadecimal text may fill all 32 bits, so $FFFFFFFF wraps to -1, while decimal text has to
    // fit a signed int. The smallest value is spelled -2147483647 - 1 because 2147483648 alone is
    // no int literal.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"200", 200},   {"  42", 42},   {"-7", -7},          {"+8", 8},          {"$FF", 255},
        {"x1f", 31},    {"0x10", 16},   {"0X10", 16},        {"-$10", -16},      {"007", 7},
        {"$FFFFFFFF", -1}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        const auto v = TryStrToInt(QString::fromLatin1(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.value) << c.text;
    }
}

TEST(IntegerText, RejectsEverythingElse) {
    // Blanks are taken in front but not behind, and a tab does not count as a blank. A sign or a
    // prefix needs at least one digit after it.
    for (const char* text : {"", " ", "20 ", "2a", "abc", "-", "$", "0x", "1.5", "2147483648", "$100000000",
                             "\t5", "1e3"})
        EXPECT_FALSE(TryStrToInt(QString::fromLatin1(text)).has_value()) << '"' << text << '"';
    EXPECT_THROW(platform::StrToInt(QStringLiteral("")), platform::Error);
}

TEST(RealText, FollowsTheLocaleDecimalSeparator) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(platform::TryStrToFloat(QStringLiteral("0.005")), 0.005);
    EXPECT_EQ(platform::TryStrToFloat(QStringLiteral("250")), 250.0);
    EXPECT_FALSE(platform::TryStrToFloat(QStringLiteral("0,5")).has_value());
    EXPECT_FALSE(platform::TryStrToFloat(QStringLiteral("")).has_value());
    EXPECT_FALSE(platform::TryStrToFloat(QStringLiteral("1.2.3")).has_value());
    EXPECT_EQ(platform::FloatToStr(1.0), QStringLiteral("1"));
    EXPECT_EQ(platform::FloatToStr(0.1), QStringLiteral("0.1"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(platform::TryStrToFloat(QStringLiteral("0,5")), 0.5);
    // The point is the group separator in German, so it may not stand in for the decimal comma.
    EXPECT_FALSE(platform::TryStrToFloat(QStringLiteral("0.5")).has_value());
    EXPECT_EQ(platform::FloatToStr(250.5), QStringLiteral("250,5"));
    QLocale::setDefault(saved);
}

TEST(FieldText, SortsTextsIntoAcceptedPendingAndNotANumber) {
    using platform::FieldText;
    // Both ends of 8 to 15000 belong to the range, and $10 passes as 16. "-8" is a number outside
    // the range, while a lone "-" is no number at all.
    const struct {
        const char* text;
        FieldText verdict;
    } ints[] = {
        {"8", FieldText::InRange},       {"15000", FieldText::InRange},        {"$10", FieldText::InRange},
        {"7", FieldText::EmptyOrOutOfRange}, {"15001", FieldText::EmptyOrOutOfRange},
        {"", FieldText::EmptyOrOutOfRange},  {"-8", FieldText::EmptyOrOutOfRange},
        {"a", FieldText::NotANumber},    {"20 ", FieldText::NotANumber},       {"-", FieldText::NotANumber},
    };
    for (const auto& c : ints)
        EXPECT_EQ(platform::JudgeIntText(QString::fromLatin1(c.text), 8, 15000), c.verdict) << '"' << c.text << '"';

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(platform::JudgeFloatText(QStringLiteral("0.005"), 0.005, 250), FieldText::InRange);
    EXPECT_EQ(platform::JudgeFloatText(QStringLiteral("250"), 0.005, 250), FieldText::InRange);
    EXPECT_EQ(platform::JudgeFloatText(QStringLiteral("0.004"), 0.005, 250), FieldText::EmptyOrOutOfRange);
    EXPECT_EQ(platform::JudgeFloatText(QStringLiteral("250.5"), 0.005, 250), FieldText::EmptyOrOutOfRange);
    // The comma only groups thousands in this locale, so the text is refused as a number and not
    // read as 15.
    EXPECT_EQ(platform::JudgeFloatText(QStringLiteral("1,5"), 0.005, 250), FieldText::NotANumber);
    QLocale::setDefault(saved);
}
