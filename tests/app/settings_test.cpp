// SPDX-License-Identifier: GPL-2.0-or-later
// The number fields (letters per row, font size, height ratio) typed into as a
// user would, the font settings, the settings read and written as one value,
// and the engine's preparation.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "conversion/ConversionSettings.h"
#include "conversion/NamedColors.h"
#include "platform/Error.h"
#include "tests/support/FormDriver.h"

using testing_support::Choose;
using testing_support::Leave;
using testing_support::TypeInto;

namespace {

class SettingsTest : public testing_support::FormTest {
protected:
    void TearDown() override { QLocale::setDefault(saved_); }
    QLocale saved_;
};

struct Typed {
    const char* text;
    const char* afterLeaving;
    const char* lastAccepted;
};

}  // namespace

TEST_F(SettingsTest, NumberFieldsKeepTextsInRangeAndRestoreTheRestOnLeaving) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    app::TDisplayForm& f = Open();
    const struct {
        QLineEdit* field;
        const QString* last;
        // Typed key by key, one case after the other: each key's text is judged,
        // so a value out of range leaves the last prefix in range as accepted
        // ("151" leaves "15", "250.5" leaves "250.").
        std::vector<Typed> cases;
    } fields[] = {
        {f.CharsPerRowEdit, &f.LastCharsPerRow,
         {{"7", "200", "200"}, {"8", "8", "8"}, {"15000", "15000", "15000"}, {"15001", "1500", "1500"},
          {"", "1500", "1500"}}},
        {f.FontSizeEdit, &f.LastFontSize,
         {{"0", "6", "6"}, {"1", "1", "1"}, {"150", "150", "150"}, {"151", "15", "15"}}},
        {f.HeightStretchEdit, &f.LastHeightStretch,
         {{"0.005", "0.005", "0.005"}, {"250", "250", "250"}, {"0.004", "250", "250"}, {"250.5", "250.", "250."}}},
    };
    for (const auto& field : fields) {
        for (const Typed& t : field.cases) {
            TypeInto(field.field, QString::fromLatin1(t.text));
            EXPECT_EQ(field.field->text(), QString::fromLatin1(t.text)) << "kept while typing " << t.text;
            Leave(field.field);
            EXPECT_EQ(field.field->text(), QString::fromLatin1(t.afterLeaving)) << t.text;
            EXPECT_EQ(*field.last, QString::fromLatin1(t.lastAccepted)) << t.text;
        }
    }
}

TEST_F(SettingsTest, DeletingTheDigitsOf200) {
    app::TDisplayForm& f = Open();
    QTest::mouseClick(f.CharsPerRowEdit, Qt::LeftButton);
    QTest::keyClick(f.CharsPerRowEdit, Qt::Key_End);
    const char* expected[][2] = {{"20", "20"}, {"2", "20"}, {"", "20"}};
    for (const auto& e : expected) {
        QTest::keyClick(f.CharsPerRowEdit, Qt::Key_Backspace);
        EXPECT_EQ(f.CharsPerRowEdit->text(), QLatin1String(e[0]));
        EXPECT_EQ(f.LastCharsPerRow, QLatin1String(e[1])) << "2 is out of range, 20 is not";
    }
    Leave(f.CharsPerRowEdit);
    EXPECT_EQ(f.CharsPerRowEdit->text(), QStringLiteral("20"));
}

TEST_F(SettingsTest, TextThatIsNoNumberIsReplacedAtOnceWithoutAMessage) {
    app::TDisplayForm& f = Open();
    QTest::mouseClick(f.FontSizeEdit, Qt::LeftButton);
    QTest::keyClick(f.FontSizeEdit, Qt::Key_End);
    QTest::keyClicks(f.FontSizeEdit, QStringLiteral("x"));
    EXPECT_EQ(f.FontSizeEdit->text(), QStringLiteral("6"));
    TypeInto(f.FontSizeEdit, QStringLiteral("12"));
    QTest::keyClicks(f.FontSizeEdit, QStringLiteral(" "));  // a trailing blank does not convert
    EXPECT_EQ(f.FontSizeEdit->text(), QStringLiteral("12"));
    TypeInto(f.CharsPerRowEdit, QStringLiteral("a"));
    EXPECT_EQ(f.CharsPerRowEdit->text(), QStringLiteral("200"));
    EXPECT_TRUE(dialogs_.Records().empty()) << "never a message";
}

TEST_F(SettingsTest, HeightRatioFollowsTheDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    app::TDisplayForm& f = Open();
    QTest::mouseClick(f.HeightStretchEdit, Qt::LeftButton);
    QTest::keyClick(f.HeightStretchEdit, Qt::Key_A, Qt::ControlModifier);
    f.HeightStretchEdit->insert(QStringLiteral("0.5"));  // pasted
    EXPECT_EQ(f.HeightStretchEdit->text(), QStringLiteral("1")) << "a point is no decimal separator here";
    TypeInto(f.HeightStretchEdit, QStringLiteral("0,5"));
    Leave(f.HeightStretchEdit);
    EXPECT_EQ(f.HeightStretchEdit->text(), QStringLiteral("0,5"));
    EXPECT_EQ(f.LastHeightStretch, QStringLiteral("0,5"));
    ASSERT_TRUE(f.InitializeConverter());
    EXPECT_EQ(f.Converter.HeightRatio, 0.5);
}

TEST_F(SettingsTest, TextsWrittenByCodeAreNotJudged) {
    app::TDisplayForm& f = Open();
    f.CharsPerRowEdit->setText(QStringLiteral("abc"));
    f.FontSizeEdit->setText(QStringLiteral("999"));
    EXPECT_EQ(f.CharsPerRowEdit->text(), QStringLiteral("abc"));
    EXPECT_EQ(f.LastCharsPerRow, QStringLiteral("200"));
    EXPECT_EQ(f.LastFontSize, QStringLiteral("6"));
}

TEST_F(SettingsTest, ApplyFontSettings) {
    app::TDisplayForm& f = Open(false);
    platform::Font font;
    f.ApplyFontSettings(font);
    EXPECT_EQ(font.Name, QStringLiteral("Courier New"));
    EXPECT_EQ(font.Size, 6);
    EXPECT_TRUE(font.Bold);
    EXPECT_FALSE(font.Italic || font.Underline || font.StrikeOut);
    EXPECT_EQ(font.FontColor, 0u);

    const struct {
        const char* style;
        const char* style2;
        bool bold, italic, underline, strike;
    } styles[] = {
        {"Regular", "Regular", false, false, false, false}, {"Italic", "Strikeout", false, true, false, true},
        {"Bold", "Underline", true, false, true, false},    {"Bold Italic", "Both", true, true, true, true},
    };
    for (const auto& s : styles) {
        f.FontStyleBox->setCurrentText(QLatin1String(s.style));
        f.FontStyle2Box->setCurrentText(QLatin1String(s.style2));
        platform::Font styled;
        styled.Bold = styled.Italic = styled.Underline = styled.StrikeOut = true;
        f.ApplyFontSettings(styled);
        EXPECT_EQ(styled.Bold, s.bold) << s.style << "/" << s.style2;
        EXPECT_EQ(styled.Italic, s.italic) << s.style << "/" << s.style2;
        EXPECT_EQ(styled.Underline, s.underline) << s.style << "/" << s.style2;
        EXPECT_EQ(styled.StrikeOut, s.strike) << s.style << "/" << s.style2;
    }

    // "Current Font & Style" leaves name, styles and size but still sets the colour.
    f.FontNameBox->setCurrentText(QStringLiteral("Current Font & Style"));
    f.FontSizeEdit->setText(QStringLiteral("40"));
    f.RedFontEdit->setText(QStringLiteral("300"));  // low 8 bits: 44
    f.GreenFontEdit->setText(QStringLiteral("2"));
    f.BlueFontEdit->setText(QStringLiteral("3"));
    platform::Font kept;
    kept.Name = QStringLiteral("Terminal");
    kept.Size = 11;
    kept.Italic = true;
    f.ApplyFontSettings(kept);
    EXPECT_EQ(kept.Name, QStringLiteral("Terminal"));
    EXPECT_EQ(kept.Size, 11);
    EXPECT_TRUE(kept.Italic);
    EXPECT_EQ(kept.FontColor, 0x0003022Cu);

    // An empty size field cannot be applied: the platform's conversion error.
    f.FontNameBox->setCurrentText(QStringLiteral("Lucida Console"));
    f.FontSizeEdit->setText(QString());
    EXPECT_THROW(f.ApplyFontSettings(kept), platform::Error);
}

TEST_F(SettingsTest, InitializeConverterTakesTheFieldsAndThePicture) {
    app::TDisplayForm& f = Open(false);
    f.CharsPerRowEdit->setText(QStringLiteral("40"));
    f.CharSetEdit->setText(QStringLiteral("@. "));
    f.HeightStretchEdit->setText(QStringLiteral("2"));
    ASSERT_TRUE(f.InitializeConverter());
    EXPECT_EQ(f.Converter.CharsPerRow, 40u);
    EXPECT_EQ(f.Converter.HeightRatio, 2.0);
    EXPECT_EQ(f.Converter.CharSet, QStringLiteral("@. "));
    EXPECT_EQ(f.Converter.CharTable[0], u'@');
    EXPECT_EQ(f.Converter.SourceWidth, 163);

    // A field that holds no number disables Convert without a message.
    f.HeightStretchEdit->setText(QStringLiteral("x"));
    EXPECT_FALSE(f.InitializeConverter());
    EXPECT_FALSE(f.ConvertBtn->isEnabled());

    // A picture without pixels: the capture's message, then ours.
    f.HeightStretchEdit->setText(QStringLiteral("1"));
    f.SourceImage->Picture().Clear();
    dialogs_.ExpectError(QStringLiteral("Picture file invalid or zero size.\n\nCopyBitmapToBGRA"));
    dialogs_.ExpectError(QStringLiteral("Error initializing ASCII conversion class.\n\nInitializeConverter() - Error number: 1"));
    EXPECT_FALSE(f.InitializeConverter());
}

TEST_F(SettingsTest, OpeningAMenuIsNotLeavingAField) {
    app::TDisplayForm& f = Open();
    QMenuBar* bar = f.menuBar();
    const struct {
        QLineEdit* field;
        const char* typed;
        const char* afterLeaving;
    } cases[] = {{f.CharsPerRowEdit, "7", "200"}, {f.RedFontEdit, "300", "0"}};
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        TypeInto(c.field, typed);
        // Alt puts the menu bar in keyboard mode (it takes the focus); Escape gives it back.
        QTest::keyClick(c.field, Qt::Key_Alt);
        EXPECT_TRUE(bar->hasFocus());
        EXPECT_EQ(c.field->text(), typed) << "after Alt";
        QTest::keyClick(bar, Qt::Key_Escape);
        // A menu opened with the mouse, closed again.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().at(1)).center());
        QMenu* menu = bar->actions().at(1)->menu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000));
        EXPECT_EQ(c.field->text(), typed) << "after a menu";

        // Another control of the window takes the focus: that is leaving the field.
        c.field->setFocus(Qt::MouseFocusReason);
        Leave(c.field);
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.afterLeaving)) << c.typed;
    }
}

TEST_F(SettingsTest, ReadSettingsGivesWhatTheControlsShow) {
    app::TDisplayForm& f = Open();
    EXPECT_EQ(f.ReadSettings(), conversion::ConversionSettings()) << "a new window shows the defaults";

    Choose(f.OutputBox, QStringLiteral("Image"));
    f.CharsPerRowEdit->setText(QStringLiteral("$40"));  // hexadecimal, as every number field reads it
    TypeInto(f.FontSizeEdit, QStringLiteral("9"));
    f.CharSetEdit->setText(QString());
    Choose(f.FontNameBox, QStringLiteral("Terminal"));
    Choose(f.FontColorBox, colour::kMapToSource);
    Choose(f.BackColorBox, QStringLiteral("Navy"));
    const conversion::ConversionSettings s = f.ReadSettings();
    EXPECT_EQ(s.Output, conversion::OutputKind::Picture);
    EXPECT_EQ(s.LettersPerRow, 64);
    EXPECT_EQ(s.FontSize, 9);
    EXPECT_EQ(s.CharSet, QString());
    EXPECT_EQ(s.FontName, QStringLiteral("Terminal"));
    EXPECT_EQ(s.FontColour.Choice, colour::kMapToSource);
    EXPECT_EQ(s.BackColour, (conversion::ColourSetting{QStringLiteral("Navy"), 0, 0, 128}));
    EXPECT_TRUE(dialogs_.Records().empty());
}

TEST_F(SettingsTest, ReadSettingsRaisesThePlatformErrorForAFieldWithoutANumber) {
    app::TDisplayForm& f = Open(false);
    for (QLineEdit* field : {f.CharsPerRowEdit, f.HeightStretchEdit, f.FontSizeEdit, f.GreenFontEdit, f.BlueBackEdit}) {
        const QString before = field->text();
        field->setText(QString());  // a field the user is still in
        EXPECT_THROW(f.ReadSettings(), platform::Error) << field->objectName().toStdString();
        field->setText(before);
    }
    // With "Current Font & Style" the size is not used: a size still being
    // typed does not stop the conversion.
    f.FontNameBox->setCurrentText(conversion::kCurrentFontAndStyle);
    f.FontSizeEdit->setText(QString());
    EXPECT_EQ(f.ReadSettings().FontSize, 6);
}

TEST_F(SettingsTest, WrittenSettingsReadBackAndSurviveLeavingTheFields) {
    app::TDisplayForm& f = Open();
    conversion::ConversionSettings s;
    s.Output = conversion::OutputKind::Picture;
    s.LettersPerRow = 80;
    s.HeightRatio = 0.5;
    s.CharSet = QStringLiteral("@%. ");
    s.FontName = QStringLiteral("Fixedsys");
    s.Style = QStringLiteral("Italic");
    s.Style2 = QStringLiteral("Underline");
    s.FontSize = 14;
    s.FontColour = {colour::kCustom, 1, 2, 3};
    s.BackColour = {colour::kRandomBrush, 255, 255, 255};
    f.WriteSettings(s);
    EXPECT_EQ(f.ReadSettings(), s);
    // The written numbers are the fields' accepted texts now.
    for (QLineEdit* field : {f.CharsPerRowEdit, f.FontSizeEdit, f.HeightStretchEdit}) {
        field->setFocus();
        TypeInto(field, QString());
        Leave(field);
    }
    // A "Custom" colour is remembered: a picture load (which reruns the list's
    // change handling) keeps it.
    f.FontColorBoxChange();
    EXPECT_EQ(f.ReadSettings(), s);
    EXPECT_TRUE(dialogs_.Records().empty());
}

// Written settings leave a colour row as if its entry had been chosen: typed
// components of an earlier "Custom" are not taken for the written colour, and
// the written "Custom" colour is the one the list brings back.
TEST_F(SettingsTest, WrittenColoursLeaveTheRowsPreviousSelectionCurrent) {
    app::TDisplayForm& f = Open();
    const auto fontFields = [&] { return testing_support::Texts({f.RedFontEdit, f.GreenFontEdit, f.BlueFontEdit}); };
    Choose(f.FontColorBox, colour::kCustom);
    TypeInto(f.GreenFontEdit, QStringLiteral("100"));
    Leave(f.GreenFontEdit);

    conversion::ConversionSettings s;
    s.FontColour = {QStringLiteral("Red"), 255, 0, 0};
    f.WriteSettings(s);
    Choose(f.FontColorBox, QStringLiteral("Blue"));
    Choose(f.FontColorBox, colour::kCustom);
    EXPECT_EQ(fontFields(), (QStringList{"0", "0", "0"})) << "the written red is no custom colour";

    s.FontColour = {colour::kCustom, 1, 2, 3};
    f.WriteSettings(s);
    Choose(f.FontColorBox, QStringLiteral("Blue"));
    Choose(f.FontColorBox, colour::kCustom);
    EXPECT_EQ(fontFields(), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(dialogs_.Records().empty());
}
