// SPDX-License-Identifier: GPL-2.0-or-later
// TAdjustPictureForm: the "Adjust Picture" dialog of the main window's View
// menu, a thin window over the tone controls of a conversion (engine/Tone.h)
// and the inversion of the character set.
//
// Its controls are made from the rows of the table of settings that have a
// label (conversion/SettingTable.h), in the table's order: a slider with a
// number box for a whole number, a slider in steps of a hundredth of a decade
// with a number box for a real number, a check box for a switch and a list
// for a choice. Each control is named for its setting: "BrightnessSlider",
// "BrightnessSpin", "GammaSpin", "DitherCheck", a choice's "...Box".
//
// It holds its values in its controls for the whole session; the main window
// reads them into every conversion's settings (ReadInto). It is not modal:
// Changed() tells whoever listens that a value changed. The preset list and
// the Order by Ink button act on the main window's character set field, which
// the main window owns, so they only ask (PresetChosen, OrderByInkClicked).
#pragma once

#include <QDialog>
#include <vector>

#include "conversion/SettingTable.h"

class QComboBox;
class QPushButton;

namespace app {

class TAdjustPictureForm : public QDialog {
    Q_OBJECT
public:
    explicit TAdjustPictureForm(QWidget* parent = nullptr);

    // The settings of the dialog's rows from the controls; nothing else changes.
    void ReadInto(conversion::ConversionSettings& settings) const;
    // Shows the settings of the dialog's rows in the controls.
    void ShowValues(const conversion::ConversionSettings& settings);
    // Every control back at its default (what "&Reset" does).
    void ResetValues();

    QComboBox* PresetBox;
    QPushButton* OrderByInkBtn;
    QPushButton* ResetBtn;

signals:
    void Changed();
    // The character set of the preset the user picked.
    void PresetChosen(const QString& charSet);
    void OrderByInkClicked();

private:
    // The control that holds a row's value: a QSpinBox, QDoubleSpinBox,
    // QCheckBox or QComboBox.
    struct Control {
        const conversion::Setting* Row;
        QWidget* Field;
    };
    std::vector<Control> controls_;
};

}  // namespace app
