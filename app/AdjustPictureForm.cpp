// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/AdjustPictureForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace app {

namespace {

// Builds a dialog whose controls are themselves the store of the tone and inversion values; no
// second copy is kept. The constructor ties each slider to a spin box, fills in the defaults
// through ResetValues and only then connects the controls to Changed. ReadInto copies the controls
// into a conversion's settings and ShowValues does the reverse. Preset picks and the ink button
// leave as signals, because the field they act on belongs to another window.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A slider and a spin box over the same whole-number range, each following the other.
QWidget* SliderRow(QSlider* slider, QSpinBox* spin, conversion::Range<int> range) {
    // Both controls need the same limits, or one would clamp a value the other accepts and push
    // the clamped value back.
    slider->setRange(range.Low, range.High);
    spin->setRange(range.Low, range.High);
    slider->setPageStep(10);
    // The two connections do not loop, because setValue emits nothing for an unchanged value: the
    // slider at 20 sets the spin box to 20, which sets the slider to 20 again, and there it ends.
    QObject::connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    QObject::connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider, 1);
    layout->addWidget(spin);
    return row;
}

// Needs a gamma above zero. 0.1 gives -100, 1 gives 0 and 10 gives 100; 2 gives 30.1, rounded to
// 30.
int GammaPosition(double gamma) { return static_cast<int>(std::lround(100 * std::log10(gamma))); }

}  // namespace

TAdjustPictureForm::TAdjustPictureForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AdjustPictureForm"));
    setWindowTitle(QStringLiteral("Adjust Picture"));
    setModal(false);

    BrightnessSlider = Named(new QSlider(Qt::Horizontal), "BrightnessSlider");
    BrightnessSpin = Named(new QSpinBox, "BrightnessSpin");
    ContrastSlider = Named(new QSlider(Qt::Horizontal), "ContrastSlider");
    ContrastSpin = Named(new QSpinBox, "ContrastSpin");
    GammaSlider = Named(new QSlider(Qt::Horizontal), "GammaSlider");
    GammaSpin = Named(new QDoubleSpinBox, "GammaSpin");
    AutoLevelsCheck = Named(new QCheckBox(QStringLiteral("A&uto levels")), "AutoLevelsCheck");
    DitherCheck = Named(new QCheckBox(QStringLiteral("&Dither")), "DitherCheck");
    InvertCheck = Named(new QCheckBox(QStringLiteral("&Invert characters")), "InvertCheck");
    PresetBox = Named(new QComboBox, "PresetBox");
    OrderByInkBtn = Named(new QPushButton(QStringLiteral("Order by In&k")), "OrderByInkBtn");
    ResetBtn = Named(new QPushButton(QStringLiteral("&Reset")), "ResetBtn");

    // Gamma: the slider moves in steps of 1/100 of a decade, 0.1 .. 1 .. 10.
    const conversion::Range<double> gamma = conversion::kGammaRange;
    GammaSpin->setRange(gamma.Low, gamma.High);
    GammaSpin->setDecimals(2);
    GammaSpin->setSingleStep(0.1);
    GammaSlider->setRange(GammaPosition(gamma.Low), GammaPosition(gamma.High));
    GammaSlider->setPageStep(10);
    // The inverse of GammaPosition, up to its rounding: position 30 gives 1.995, which the spin
    // box rounds to 2.00.
    const auto gammaAt = [](int position) { return std::pow(10.0, position / 100.0); };
    connect(GammaSlider, &QSlider::valueChanged, this,
            [this, gammaAt](int position) { GammaSpin->setValue(gammaAt(position)); });
    // With the slider at 30 the spin box reports 2.00; 1.995 also rounds to 200 hundredths, so
    // nothing moves. Typing 2.50 compares 200 with 250, and the slider goes to position 40.
    connect(GammaSpin, &QDoubleSpinBox::valueChanged, this, [this, gammaAt](double value) {
        // The spin box shows two decimals: where the slider's own value rounds
        // to this one, the slider stays put.
        if (std::lround(gammaAt(GammaSlider->value()) * 100) == std::lround(value * 100)) return;
        // Position 40 stands for 2.51. With its signal let through, the slider would overwrite the
        // 2.50 just typed.
        const QSignalBlocker quiet(GammaSlider);
        GammaSlider->setValue(GammaPosition(value));
    });
    auto* gammaRow = new QWidget;
    auto* gammaLayout = new QHBoxLayout(gammaRow);
    gammaLayout->setContentsMargins(0, 0, 0, 0);
    gammaLayout->addWidget(GammaSlider, 1);
    gammaLayout->addWidget(GammaSpin);

    // The entries keep the order of CharSetPresets(), so an entry's index in the box is its index
    // in that list; the activated handler below relies on this.
    for (const conversion::CharSetPreset& p : conversion::CharSetPresets()) PresetBox->addItem(p.Caption);

    auto* form = new QFormLayout;
    const auto labelled = [form](const QString& text, QWidget* field, QWidget* buddy) {
        // The buddy is passed apart from the field, since the field of a row is often a plain
        // container that cannot usefully take the focus from the label's shortcut key.
        auto* label = new QLabel(text);
        label->setBuddy(buddy);
        form->addRow(label, field);
    };
    labelled(QStringLiteral("&Brightness"), SliderRow(BrightnessSlider, BrightnessSpin, conversion::kBrightnessRange),
             BrightnessSpin);
    labelled(QStringLiteral("&Contrast"), SliderRow(ContrastSlider, ContrastSpin, conversion::kContrastRange),
             ContrastSpin);
    labelled(QStringLiteral("&Gamma"), gammaRow, GammaSpin);
    form->addRow(AutoLevelsCheck);
    form->addRow(DitherCheck);
    form->addRow(InvertCheck);
    auto* presetRow = new QWidget;
    auto* presetLayout = new QHBoxLayout(presetRow);
    presetLayout->setContentsMargins(0, 0, 0, 0);
    presetLayout->addWidget(PresetBox, 1);
    presetLayout->addWidget(OrderByInkBtn);
    labelled(QStringLiteral("&Preset"), presetRow, PresetBox);

    // No Close button: its "&Close" would share its key with "&Contrast"; the
    // window closes with Escape or from its title bar.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ResetBtn);
    // Buttons in a QDialog answer to Enter unless told otherwise, so Enter in a spin box could
    // reset the values or reorder the characters.
    ResetBtn->setAutoDefault(false);
    OrderByInkBtn->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    // Must come before the connections to Changed, so that filling in the defaults announces no
    // change. The slider and spin box pairs are already linked, so the sliders follow.
    ResetValues();

    // The sliders are not connected: their movements arrive through the spin boxes, so one move
    // does not announce itself twice.
    connect(BrightnessSpin, &QSpinBox::valueChanged, this, &TAdjustPictureForm::Changed);
    connect(ContrastSpin, &QSpinBox::valueChanged, this, &TAdjustPictureForm::Changed);
    connect(GammaSpin, &QDoubleSpinBox::valueChanged, this, &TAdjustPictureForm::Changed);
    connect(AutoLevelsCheck, &QCheckBox::toggled, this, &TAdjustPictureForm::Changed);
    connect(DitherCheck, &QCheckBox::toggled, this, &TAdjustPictureForm::Changed);
    connect(InvertCheck, &QCheckBox::toggled, this, &TAdjustPictureForm::Changed);
    connect(ResetBtn, &QPushButton::clicked, this, &TAdjustPictureForm::ResetValues);
    connect(OrderByInkBtn, &QPushButton::clicked, this, &TAdjustPictureForm::OrderByInkClicked);
    // activated comes from the user's picks only, so ResetValues can select the first entry
    // without sending a character set to the main window.
    connect(PresetBox, &QComboBox::activated, this, [this](int index) {
        const auto& presets = conversion::CharSetPresets();
        if (index >= 0 && index < static_cast<int>(presets.size()))
            emit PresetChosen(presets[static_cast<size_t>(index)].CharSet);
    });
}

void TAdjustPictureForm::ReadInto(conversion::ConversionSettings& settings) const {
    settings.Tone.Brightness = BrightnessSpin->value();
    settings.Tone.Contrast = ContrastSpin->value();
    // Taken from the spin box, which holds a typed value to two decimals, while the slider has
    // coarser steps.
    settings.Tone.Gamma = GammaSpin->value();
    settings.Tone.AutoLevels = AutoLevelsCheck->isChecked();
    settings.Tone.Dither = DitherCheck->isChecked();
    settings.Invert = InvertCheck->isChecked();
}

void TAdjustPictureForm::ShowValues(const conversion::ConversionSettings& settings) {
    const engine::ToneSettings& tone = settings.Tone;
    // Setting the spin boxes is enough, as the sliders follow them. Every control whose value
    // really changes emits Changed by itself, so one call can lead to as many as six signals.
    BrightnessSpin->setValue(tone.Brightness);
    ContrastSpin->setValue(tone.Contrast);
    GammaSpin->setValue(tone.Gamma);
    AutoLevelsCheck->setChecked(tone.AutoLevels);
    DitherCheck->setChecked(tone.Dither);
    InvertCheck->setChecked(settings.Invert);
}

void TAdjustPictureForm::ResetValues() {
    // The defaults come from a fresh ConversionSettings, so a reset dialog agrees with what a
    // conversion starts from.
    ShowValues(conversion::ConversionSettings{});
    PresetBox->setCurrentIndex(0);
}

}  // namespace app
