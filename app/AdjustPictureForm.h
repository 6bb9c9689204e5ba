// SPDX-License-Identifier: GPL-2.0-or-later
// TAdjustPictureForm: the "Adjust Picture" dialog of the main window's View
// menu, a thin window over the tone controls of a conversion (engine/Tone.h)
// and the inversion of the character set.
//
// It holds its values in its controls for the whole session; the main window
// reads them into every conversion's settings (ReadInto). It is not modal:
// Changed() tells whoever listens that a value changed. The preset list and
// the Order by Ink button act on the main window's character set field, which
// the main window owns, so they only ask (PresetChosen, OrderByInkClicked).
#pragma once

#include <QDialog>

#include "conversion/ConversionSettings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSlider;
class QSpinBox;

namespace app {

class TAdjustPictureForm : public QDialog {
    Q_OBJECT
public:
    explicit TAdjustPictureForm(QWidget* parent = nullptr);

    // Tone and Invert of the settings from the controls; nothing else changes.
    void ReadInto(conversion::ConversionSettings& settings) const;
    // Shows Tone and Invert of the settings in the controls.
    void ShowValues(const conversion::ConversionSettings& settings);
    // Every control back at its default (what "&Reset" does).
    void ResetValues();

    QSlider* BrightnessSlider;
    QSpinBox* BrightnessSpin;
    QSlider* ContrastSlider;
    QSpinBox* ContrastSpin;
    QSlider* GammaSlider;  // 100 x log10(gamma)
    QDoubleSpinBox* GammaSpin;
    QCheckBox* AutoLevelsCheck;
    QCheckBox* DitherCheck;
    QCheckBox* InvertCheck;
    QComboBox* PresetBox;
    QPushButton* OrderByInkBtn;
    QPushButton* ResetBtn;

signals:
    void Changed();
    // The character set of the preset the user picked.
    void PresetChosen(const QString& charSet);
    void OrderByInkClicked();
};

}  // namespace app
