// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/NumberField.h"

#include <QLineEdit>

namespace app {

// Both constructors reduce the field to one judge holding its own copy of the range, so the
// handlers serve whole and fractional numbers alike. The last accepted text is a reference: the
// caller's string must outlive this object.
NumberField::NumberField(QLineEdit* field, QString& lastAccepted, conversion::Range<int> range)
    : field_(field), lastAccepted_(lastAccepted), judge_([range](const QString& text) {
          return platform::JudgeIntText(text, range.Low, range.High);
      }) {}

NumberField::NumberField(QLineEdit* field, QString& lastAccepted, conversion::Range<double> range)
    : field_(field), lastAccepted_(lastAccepted), judge_([range](const QString& text) {
          return platform::JudgeFloatText(text, range.Low, range.High);
      }) {}

void NumberField::Change() {
    if (!field_->hasFocus()) return;  // texts written by code are not judged here
    switch (judge_(field_->text())) {
        case platform::FieldText::InRange: lastAccepted_ = field_->text(); break;
        // With a range of 10 to 200, typing 150 starts with 1; replacing that at once would block
        // the entry.
        case platform::FieldText::EmptyOrOutOfRange: break;  // settled when the field is left
        case platform::FieldText::NotANumber: field_->setText(lastAccepted_); break;
    }
}

void NumberField::Exit() {
    // No focus test here, unlike Change: the focus may already have moved on.
    if (judge_(field_->text()) != platform::FieldText::InRange) field_->setText(lastAccepted_);
}

bool NumberField::InRange() const { return judge_(field_->text()) == platform::FieldText::InRange; }

void NumberField::Show(const QString& text, bool inRange) {
    field_->setText(text);
    // An out-of-range text stays visible, but the next Exit puts the older accepted text back.
    if (inRange) lastAccepted_ = text;
}

}  // namespace app
