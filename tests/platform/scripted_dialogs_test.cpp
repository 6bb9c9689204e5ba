// SPDX-License-Identifier: GPL-2.0-or-later
// The tests' Dialogs service fails a test when a box differs from the one
// expected: its kind, its text or its buttons.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/ScriptedDialogs.h"

using platform::Answer;
using platform::Buttons;
using platform::MessageKind;

// Turns the test double on itself: a script of expected boxes is set first, then boxes are shown
// and matched against it. EXPECT_NONFATAL_FAILURE catches the failure the double reports and
// passes only if there is exactly one and it contains the given text.
TEST(ScriptedDialogs, ABoxWithOtherButtonsThanExpectedFails) {
    EXPECT_NONFATAL_FAILURE(
        {
            testing_support::ScriptedDialogs d;
            d.ExpectMessage(MessageKind::Warning, QStringLiteral("Go on?"), Answer::Yes);
            d.Message(MessageKind::Warning, QStringLiteral("Go on?"), Buttons::Ok);
        },
        "Yes and No");
    EXPECT_NONFATAL_FAILURE(
        {
            testing_support::ScriptedDialogs d;
            d.ExpectError(QStringLiteral("Bad file"));
            d.Message(MessageKind::Error, QStringLiteral("Bad file"), Buttons::AbortRetryIgnore);
        },
        "Abort, Retry and Ignore");
}

TEST(ScriptedDialogs, TheAnswerNamesTheButtonsUnlessGiven) {
    testing_support::ScriptedDialogs d;
    // Ignore occurs only together with Abort and Retry, so the answer alone settles which buttons
    // are expected.
    d.ExpectMessage(MessageKind::Error, QStringLiteral("Skip?"), Answer::Ignore);
    // Cancel is none of these three buttons and could not name them, so the set is passed as well.
    d.ExpectMessage(MessageKind::Error, QStringLiteral("Closed"), Answer::Cancel, Buttons::AbortRetryIgnore);
    EXPECT_EQ(d.Message(MessageKind::Error, QStringLiteral("Skip?"), Buttons::AbortRetryIgnore), Answer::Ignore);
    EXPECT_EQ(d.Message(MessageKind::Error, QStringLiteral("Closed"), Buttons::AbortRetryIgnore), Answer::Cancel);
}
