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

template <typename T>
T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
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

// A slider in steps of 1/100 of a decade (0.1 .. 1 .. 10 for gamma) and a
// number box with two decimals, each following the other.
QWidget* DecadeSliderRow(QSlider* slider, QDoubleSpinBox* spin, conversion::Range<double> range) {
    spin->setRange(range.Low, range.High);
    spin->setDecimals(2);
    spin->setSingleStep(0.1);
    slider->setRange(GammaPosition(range.Low), GammaPosition(range.High));
    slider->setPageStep(10);
    const auto valueAt = [](int position) { return std::pow(10.0, position / 100.0); };
    QObject::connect(slider, &QSlider::valueChanged, spin,
                     [spin, valueAt](int position) { spin->setValue(valueAt(position)); });
    QObject::connect(spin, &QDoubleSpinBox::valueChanged, slider, [slider, valueAt](double value) {
        // The box shows two decimals: where the slider's own value rounds to
        // this one, the slider stays put.
        if (std::lround(valueAt(slider->value()) * 100) == std::lround(value * 100)) return;
        const QSignalBlocker quiet(slider);
        slider->setValue(GammaPosition(value));
    });
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider, 1);
    layout->addWidget(spin);
    return row;
}

QString ControlName(const conversion::Setting& row, const char* kind) {
    return QLatin1String(row.Name) + QLatin1String(kind);
}

}  // namespace

TAdjustPictureForm::TAdjustPictureForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AdjustPictureForm"));
    setWindowTitle(QStringLiteral("Adjust Picture"));
    setModal(false);

    auto* form = new QFormLayout;
    const auto labelled = [form](const QString& text, QWidget* field, QWidget* buddy) {
        auto* label = new QLabel(text);
        label->setBuddy(buddy);
        form->addRow(label, field);
    };
    const auto changed = [this] { emit Changed(); };
    for (const conversion::Setting& row : conversion::Settings()) {
        if (!row.Label) continue;
        const QString label = QString::fromUtf8(row.Label);
        QWidget* field = nullptr;
        switch (row.Kind) {
        case conversion::SettingKind::Whole: {
            auto* slider = Named(new QSlider(Qt::Horizontal), ControlName(row, "Slider"));
            auto* spin = Named(new QSpinBox, ControlName(row, "Spin"));
            labelled(label, SliderRow(slider, spin, row.WholeRange()), spin);
            connect(spin, &QSpinBox::valueChanged, this, changed);
            field = spin;
            break;
        }
        case conversion::SettingKind::Real: {
            auto* slider = Named(new QSlider(Qt::Horizontal), ControlName(row, "Slider"));
            auto* spin = Named(new QDoubleSpinBox, ControlName(row, "Spin"));
            labelled(label, DecadeSliderRow(slider, spin, row.RealRange()), spin);
            connect(spin, &QDoubleSpinBox::valueChanged, this, changed);
            field = spin;
            break;
        }
        case conversion::SettingKind::Switch: {
            auto* check = Named(new QCheckBox(label), ControlName(row, "Check"));
            form->addRow(check);
            connect(check, &QCheckBox::toggled, this, changed);
            field = check;
            break;
        }
        case conversion::SettingKind::Choice: {
            auto* box = Named(new QComboBox, ControlName(row, "Box"));
            box->addItems(row.Choices());
            labelled(label, box, box);
            connect(box, &QComboBox::currentIndexChanged, this, changed);
            field = box;
            break;
        }
        case conversion::SettingKind::Text:
        case conversion::SettingKind::Colour:
            continue;  // the main window's own fields; no row of these kinds has a label
        }
        controls_.push_back({&row, field});
    }

    PresetBox = Named(new QComboBox, QStringLiteral("PresetBox"));
    OrderByInkBtn = Named(new QPushButton(QStringLiteral("Order by In&k")), QStringLiteral("OrderByInkBtn"));
    ResetBtn = Named(new QPushButton(QStringLiteral("&Reset")), QStringLiteral("ResetBtn"));
    for (const conversion::CharSetPreset& p : conversion::CharSetPresets()) PresetBox->addItem(p.Caption);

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
    ResetBtn->setAutoDefault(false);
    OrderByInkBtn->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    ResetValues();

    connect(ResetBtn, &QPushButton::clicked, this, &TAdjustPictureForm::ResetValues);
    connect(OrderByInkBtn, &QPushButton::clicked, this, &TAdjustPictureForm::OrderByInkClicked);
    connect(PresetBox, &QComboBox::activated, this, [this](int index) {
        const auto& presets = conversion::CharSetPresets();
        if (index >= 0 && index < static_cast<int>(presets.size()))
            emit PresetChosen(presets[static_cast<size_t>(index)].CharSet);
    });
}

void TAdjustPictureForm::ReadInto(conversion::ConversionSettings& settings) const {
    for (const Control& c : controls_) {
        const conversion::Setting& row = *c.Row;
        switch (row.Kind) {
        case conversion::SettingKind::Whole: row.Whole(settings) = static_cast<QSpinBox*>(c.Field)->value(); break;
        case conversion::SettingKind::Real: row.Real(settings) = static_cast<QDoubleSpinBox*>(c.Field)->value(); break;
        case conversion::SettingKind::Switch:
            row.Switch(settings) = static_cast<QCheckBox*>(c.Field)->isChecked();
            break;
        case conversion::SettingKind::Choice:
            conversion::SetChoiceIndex(row, settings, static_cast<QComboBox*>(c.Field)->currentIndex());
            break;
        case conversion::SettingKind::Text:
        case conversion::SettingKind::Colour: break;
        }
    }
}

void TAdjustPictureForm::ShowValues(const conversion::ConversionSettings& settings) {
    conversion::ConversionSettings s = settings;  // the accessors reach into a settings they may change
    for (const Control& c : controls_) {
        const conversion::Setting& row = *c.Row;
        switch (row.Kind) {
        case conversion::SettingKind::Whole: static_cast<QSpinBox*>(c.Field)->setValue(row.Whole(s)); break;
        case conversion::SettingKind::Real: static_cast<QDoubleSpinBox*>(c.Field)->setValue(row.Real(s)); break;
        case conversion::SettingKind::Switch: static_cast<QCheckBox*>(c.Field)->setChecked(row.Switch(s)); break;
        case conversion::SettingKind::Choice:
            static_cast<QComboBox*>(c.Field)->setCurrentIndex(conversion::ChoiceIndex(row, s));
            break;
        case conversion::SettingKind::Text:
        case conversion::SettingKind::Colour: break;
        }
    }
}

void TAdjustPictureForm::ResetValues() {
    // The defaults come from a fresh ConversionSettings, so a reset dialog agrees with what a
    // conversion starts from.
    ShowValues(conversion::ConversionSettings{});
    PresetBox->setCurrentIndex(0);
}

}  // namespace app
