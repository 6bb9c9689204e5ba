// SPDX-License-Identifier: GPL-2.0-or-later
// A number field of the main window: letters per row, font size, height
// ratio. Such a field is never reported as wrong:
//
//   text typed     -> Change: while the field has the focus, a text in range
//                     becomes the last accepted text; a text that is no number
//                     is replaced at once by the last accepted text
//   field left     -> Exit: an empty or out-of-range text is replaced by it too
//   settings shown -> Show: the text written without judging it, and kept as
//                     the last accepted text when its value is in range
//
// The window owns the widget and the last accepted text (LastCharsPerRow, ...)
// and calls these handlers from its own, as it does for the colour rows.
#pragma once

#include <QString>
#include <functional>

#include "conversion/ConversionSettings.h"
#include "platform/Numbers.h"

class QLineEdit;

namespace app {

class NumberField {
public:
    NumberField(QLineEdit* field, QString& lastAccepted, conversion::Range<int> range);
    NumberField(QLineEdit* field, QString& lastAccepted, conversion::Range<double> range);

    void Change();
    void Exit();
    void Show(const QString& text, bool inRange);
    // Whether the field's text is a number in its range now.
    bool InRange() const;

    QLineEdit* Field() const { return field_; }

private:
    QLineEdit* field_;
    QString& lastAccepted_;
    std::function<platform::FieldText(const QString& text)> judge_;
};

}  // namespace app
