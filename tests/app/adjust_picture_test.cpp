// SPDX-License-Identifier: GPL-2.0-or-later
// View > Adjust Picture: the dialog's place in the menu, each control reaching
// the settings that Convert and the batch run read, Reset, the keyboard, and
// the character set tools writing the main window's field.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include "app/AdjustPictureForm.h"
#include "tests/support/FormDriver.h"

using testing_support::FormTest;

namespace {

// A control of the dialog by the name its setting gives it.
template <typename T>
T* Control(const app::TAdjustPictureForm& d, const char* name) {
    T* control = d.findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Goes through the menu action instead of calling show(), so each test that uses it also covers
// the menu wiring. The checks are EXPECT_ because ASSERT_ needs a function returning void, and
// this one returns a reference.
app::TAdjustPictureForm& OpenDialog(app::TDisplayForm& f) {
    f.MnuAdjustPicture->trigger();
    app::TAdjustPictureForm& d = *f.AdjustPicture;
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.isModal());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    return d;
}

}  // namespace

TEST_F(FormTest, AdjustPictureComesAfterTheViewMenusWindowsAndTheLivePreview) {
    app::TDisplayForm& f = Open();
    // The View menu is found by its place on the bar, index 1. The size is asserted before the
    // list is indexed, so a missing entry ends the test instead of reading past the end.
    const QList<QAction*> view = f.menuBar()->actions().at(1)->menu()->actions();
    ASSERT_EQ(view.size(), 6);
    EXPECT_EQ(view[0], f.MnuBatchConverter);
    EXPECT_EQ(view[1], f.MnuTextWindow);
    EXPECT_EQ(view[2], f.MnuImageWindow);
    EXPECT_TRUE(view[3]->isSeparator());
    EXPECT_EQ(view[4], f.MnuLivePreview);
    EXPECT_EQ(view[5], f.MnuAdjustPicture);
    EXPECT_EQ(f.MnuAdjustPicture->text(), QStringLiteral("&Adjust Picture..."));
    EXPECT_EQ(OpenDialog(f).windowTitle(), QStringLiteral("Adjust Picture"));
}

TEST_F(FormTest, EachAdjustmentReachesTheSettingsAndResetBringsTheDefaultsBack) {
    app::TDisplayForm& f = Open();
    app::TAdjustPictureForm& d = OpenDialog(f);
    QSignalSpy changed(&d, &app::TAdjustPictureForm::Changed);
    EXPECT_EQ(f.ReadSettings(), conversion::ConversionSettings()) << "at the start, the defaults";

    auto* brightnessSlider = Control<QSlider>(d, "BrightnessSlider");
    auto* brightnessSpin = Control<QSpinBox>(d, "BrightnessSpin");
    auto* contrastSlider = Control<QSlider>(d, "ContrastSlider");
    auto* contrastSpin = Control<QSpinBox>(d, "ContrastSpin");
    auto* gammaSlider = Control<QSlider>(d, "GammaSlider");
    auto* gammaSpin = Control<QDoubleSpinBox>(d, "GammaSpin");
    const struct {
        std::function<void()> change;
        std::function<bool(const conversion::ConversionSettings&)> holds;
        const char* what;
    } cases[] = {
        {[&] { brightnessSlider->setValue(-40); }, [](auto& s) { return s.Tone.Brightness == -40; }, "brightness slider"},
        {[&] { brightnessSpin->setValue(100); }, [](auto& s) { return s.Tone.Brightness == 100; }, "brightness box"},
        {[&] { contrastSlider->setValue(25); }, [](auto& s) { return s.Tone.Contrast == 25; }, "contrast slider"},
        {[&] { contrastSpin->setValue(-100); }, [](auto& s) { return s.Tone.Contrast == -100; }, "contrast box"},
        {[&] { gammaSlider->setValue(100); }, [](auto& s) { return s.Tone.Gamma == 10.0; }, "gamma slider"},
        {[&] { gammaSpin->setValue(2.2); }, [](auto& s) { return s.Tone.Gamma == 2.2; }, "gamma box"},
        {[&] { Control<QCheckBox>(d, "AutoLevelsCheck")->click(); }, [](auto& s) { return s.Tone.AutoLevels; },
         "auto levels"},
        {[&] { Control<QCheckBox>(d, "DitherCheck")->click(); }, [](auto& s) { return s.Tone.Dither; }, "dither"},
        {[&] { Control<QCheckBox>(d, "InvertCheck")->click(); }, [](auto& s) { return s.Invert; }, "invert"},
        {[&] { testing_support::Choose(Control<QComboBox>(d, "SamplingBox"), QStringLiteral("Area")); },
         [](auto& s) { return s.Sample == engine::Sampling::Area; }, "sampling"},
        {[&] { testing_support::Choose(Control<QComboBox>(d, "CharacterChoiceBox"), QStringLiteral("Shape")); },
         [](auto& s) { return s.Choice == engine::CharacterChoice::Shape; }, "character choice"},
    };
    for (const auto& c : cases) {
        const qsizetype before = changed.size();
        c.change();
        EXPECT_TRUE(c.holds(f.ReadSettings())) << c.what;
        EXPECT_GT(changed.size(), before) << c.what;
    }
    // Slider and box follow each other; gamma's slider is a hundredth of a decade a step.
    EXPECT_EQ(brightnessSlider->value(), 100);
    EXPECT_EQ(contrastSlider->value(), -100);
    EXPECT_EQ(gammaSlider->value(), 34);  // log10(2.2) = 0.342
    gammaSlider->setValue(-100);
    EXPECT_EQ(gammaSpin->value(), 0.1);

    // Everything else of the settings is untouched; Reset brings the defaults back.
    conversion::ConversionSettings expected;
    expected.Tone = f.ReadSettings().Tone;
    expected.Invert = true;
    expected.Sample = engine::Sampling::Area;
    expected.Choice = engine::CharacterChoice::Shape;
    EXPECT_EQ(f.ReadSettings(), expected);
    QTest::mouseClick(d.ResetBtn, Qt::LeftButton);
    EXPECT_EQ(f.ReadSettings(), conversion::ConversionSettings());
    EXPECT_TRUE(d.isVisible());

    // Shown settings come back from the controls.
    expected.Tone = {.AutoLevels = true, .Gamma = 0.5, .Contrast = 7, .Brightness = -3, .Dither = true};
    f.WriteSettings(expected);
    EXPECT_EQ(f.ReadSettings(), expected);
}

TEST(AdjustPictureForm, EveryControlIsReachedByItsAccessKey) {
    app::TAdjustPictureForm d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    const struct {
        const char* key;
        QWidget* target;
    } keys[] = {{"Alt+B", Control<QSpinBox>(d, "BrightnessSpin")},
                {"Alt+C", Control<QSpinBox>(d, "ContrastSpin")},
                {"Alt+G", Control<QDoubleSpinBox>(d, "GammaSpin")},
                {"Alt+P", d.PresetBox},
                {"Alt+U", Control<QCheckBox>(d, "AutoLevelsCheck")},
                {"Alt+D", Control<QCheckBox>(d, "DitherCheck")},
                {"Alt+I", Control<QCheckBox>(d, "InvertCheck")},
                {"Alt+S", Control<QComboBox>(d, "SamplingBox")},
                {"Alt+H", Control<QComboBox>(d, "CharacterChoiceBox")}};
    for (const auto& k : keys) {
        Control<QSlider>(d, "BrightnessSlider")->setFocus();
        ASSERT_TRUE(Control<QSlider>(d, "BrightnessSlider")->hasFocus());
        QTest::keySequence(&d, QKeySequence(QString::fromLatin1(k.key)));
        EXPECT_TRUE(k.target->hasFocus()) << k.key;
    }
    // The buttons' keys press them.
    QSignalSpy ordered(&d, &app::TAdjustPictureForm::OrderByInkClicked);
    QTest::keySequence(&d, QKeySequence(QStringLiteral("Alt+K")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ordered.size() == 1; }, 2000));
    Control<QSpinBox>(d, "ContrastSpin")->setValue(50);
    QTest::keySequence(&d, QKeySequence(QStringLiteral("Alt+R")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Control<QSpinBox>(d, "ContrastSpin")->value() == 0; }, 2000));
}

TEST(AdjustPictureForm, EverySettingWithALabelHasAControlThatShowsAndReadsIt) {
    app::TAdjustPictureForm d;
    for (const conversion::Setting& row : conversion::Settings()) {
        if (!row.Label) continue;
        SCOPED_TRACE(row.Name);
        // Away from its default: the top of its range, on, the last item.
        conversion::ConversionSettings shown;
        QString control = QLatin1String(row.Name);
        switch (row.Kind) {
        case conversion::SettingKind::Whole: row.Whole(shown) = row.WholeRange().High; control += "Spin"; break;
        case conversion::SettingKind::Real: row.Real(shown) = row.High; control += "Spin"; break;
        case conversion::SettingKind::Switch: row.Switch(shown) = !row.Switch(shown); control += "Check"; break;
        case conversion::SettingKind::Choice:
            conversion::SetChoiceIndex(row, shown, static_cast<int>(row.Choices().size()) - 1);
            control += "Box";
            break;
        default: ADD_FAILURE() << "the dialog has no control for this kind"; continue;
        }
        ASSERT_NE(shown, conversion::ConversionSettings());
        EXPECT_NE(d.findChild<QWidget*>(control), nullptr) << control.toStdString();
        d.ShowValues(shown);
        conversion::ConversionSettings read;
        d.ReadInto(read);
        EXPECT_EQ(read, shown);
        d.ResetValues();
        d.ReadInto(read);
        EXPECT_EQ(read, conversion::ConversionSettings());
    }
    // No two labels or buttons share an access key.
    QStringList keys;
    for (const QWidget* w : d.findChildren<QWidget*>()) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty()) continue;
        EXPECT_FALSE(keys.contains(key.toString())) << text.toStdString();
        keys << key.toString();
    }
}

TEST_F(FormTest, PresetAndOrderByInkRewriteTheCharacterSetField) {
    app::TDisplayForm& f = Open();
    app::TAdjustPictureForm& d = OpenDialog(f);
    const auto& presets = conversion::CharSetPresets();
    testing_support::Choose(d.PresetBox, QStringLiteral("Blocks"));
    // Tied to the order of the preset list: "Blocks" must stay at index 3.
    EXPECT_EQ(f.CharSetEdit->text(), presets[3].CharSet);
    testing_support::Choose(d.PresetBox, QStringLiteral("Default"));
    EXPECT_EQ(f.CharSetEdit->text(), conversion::ConversionSettings::DefaultCharSet());

    // Ordered in the window's font; the font's missing characters are reported.
    f.CharSetEdit->setText(QStringLiteral(" .#.\uE000"));
    // Registered before the click, since the message appears while the click is handled. U+E000 is
    // a private use character. The field holds five characters, '.' twice, and four are left after
    // ordering.
    dialogs_.ExpectMessage(platform::MessageKind::Information,
                           QStringLiteral("The font has no glyph of its own for these characters:\n\n\uE000"));
    QTest::mouseClick(d.OrderByInkBtn, Qt::LeftButton);
    const QString ordered = f.CharSetEdit->text();
    EXPECT_EQ(ordered.size(), 4);
    // Darkest first: '#' before '.', and the space last.
    EXPECT_LT(ordered.indexOf(u'#'), ordered.indexOf(u'.'));
    EXPECT_LT(ordered.indexOf(u'.'), ordered.indexOf(u' '));
    EXPECT_EQ(f.ReadSettings().CharSet, ordered);
}

TEST_F(FormTest, ConvertUsesTheAdjustments) {
    app::TDisplayForm& f = Open();
    QString text;
    f.SetCompanions({.ShowTextResult = [&](const platform::Font&, platform::Color, const QString& t, bool) { text = t; }});
    app::TAdjustPictureForm& d = OpenDialog(f);
    Control<QSpinBox>(d, "ContrastSpin")->setValue(-100);  // every cell the middle grey: "j" of the default set
    QTest::mouseClick(f.ConvertBtn, Qt::LeftButton);
    ASSERT_FALSE(text.isEmpty());
    const QString cells = QString(text).remove(QStringLiteral("\r\n"));
    EXPECT_EQ(cells, QString(cells.size(), u'j'));

    QTest::mouseClick(d.ResetBtn, Qt::LeftButton);
    Control<QCheckBox>(d, "InvertCheck")->click();
    QTest::mouseClick(f.ConvertBtn, Qt::LeftButton);
    const QString inverted = text;
    Control<QCheckBox>(d, "InvertCheck")->click();
    f.CharSetEdit->setText(conversion::Reversed(conversion::ConversionSettings::DefaultCharSet()));
    QTest::mouseClick(f.ConvertBtn, Qt::LeftButton);
    EXPECT_EQ(inverted, text);
}
