// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "picture_window/JPEGForm.h"
#include "tests/support/ModalAnswer.h"

using picture_window::TJPEGForm;

// Checks the JPEG quality dialog first as a plain form, with its starting value, its range and the
// clamp of 0 up to 1, then as a modal dialog that is typed into and closed with Enter. ShowModal
// does not return until the dialog closes, so the second test has to type from a timer.
TEST(JPEGForm, StartsAt97WithinOneTo100) {
    TJPEGForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("JPEG Compression Quality"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Enter the compressionn quality:"));
    EXPECT_EQ(form.Quality(), 97);
    EXPECT_EQ(form.CompressValEdit->minimum(), 1);
    EXPECT_EQ(form.CompressValEdit->maximum(), 100);
    EXPECT_TRUE(form.OkBtn->isDefault());
    EXPECT_EQ(form.minimumSize(), form.maximumSize());  // fixed size
    form.SetQuality(0);
    EXPECT_EQ(form.Quality(), 1);
}

// Only digits and control keys reach the field; Enter closes the dialog as OK.
TEST(JPEGForm, KeepsDigitsAndBackspaceDropsTheRestAndEnterClosesAsOk) {
    TJPEGForm form;
    bool typed = false;
    const testing_support::ModalAnswer<TJPEGForm> answer(&form, [&](TJPEGForm*) {
        QSpinBox* field = form.CompressValEdit;
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("x4 +-.,b5"));
        EXPECT_EQ(field->text(), QStringLiteral("45"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QStringLiteral("2"));
        EXPECT_EQ(field->text(), QStringLiteral("42"));
        typed = true;
        QTest::keyClick(field, Qt::Key_Return);
    });
    form.ShowModal();
    EXPECT_TRUE(typed);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Quality(), 42);
}
