// SPDX-License-Identifier: GPL-2.0-or-later
// The two colour rows of the main window, driven as a user would: entries picked
// from the lists, components typed, arrow keys, the preview clicked.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

#include "colour/RandomBrush.h"
#include "tests/support/FormDriver.h"

using testing_support::Choose;
using testing_support::Leave;
using testing_support::Texts;
using testing_support::TypeInto;

namespace {

// The field helpers give red, green and blue in this order, so a single list comparison checks a
// whole row. They read through form_, and the tests call Open() before using them.
class ColourTest : public testing_support::FormTest {
protected:
    QStringList FontFields() const {
        return Texts({form_->RedFontEdit, form_->GreenFontEdit, form_->BlueFontEdit});
    }
    QStringList BackFields() const {
        return Texts({form_->RedBackEdit, form_->GreenBackEdit, form_->BlueBackEdit});
    }
    // Alpha is forced to opaque because qRgb() sets it, while a bitmap without alpha may hold
    // something else there. The top left pixel stands for the whole preview, which suits a plain
    // colour.
    static QRgb PreviewPixel(app::PictureBox* preview) { return preview->GetBitmap().Image().pixel(0, 0) | 0xFF000000u; }
    // The size tells what the preview shows: 1 by 1 for a plain colour, larger for a picture.
    QSize PreviewSize(app::PictureBox* preview) const {
        return QSize(preview->GetBitmap().Width(), preview->GetBitmap().Height());
    }
};

const QString kMapRefused = QStringLiteral("'Map To Source' is not available for Output Format: ASCII Text");
const QString kBrushRefused = QStringLiteral("'Random Brush' is not available for Output Format: ASCII Text");

// For drawn colours whose values a test cannot foretell. An empty or non-numeric field fails
// through ok, and the closing size check keeps an empty list from passing.
bool AllComponents(const QStringList& fields) {
    for (const QString& t : fields) {
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok || v < 0 || v > 255) return false;
    }
    return fields.size() == 3;
}

}  // namespace

TEST_F(ColourTest, NamedColoursWriteOnlyTheFieldsThatChange) {
    app::TDisplayForm& f = Open();
    // Counting the signals shows which fields were touched. Navy and Blue differ from what stood
    // there in blue alone, so blue changes twice, 0 to 128 to 255, and the other two stay silent.
    QSignalSpy red(f.RedFontEdit, &QLineEdit::textChanged), green(f.GreenFontEdit, &QLineEdit::textChanged),
        blue(f.BlueFontEdit, &QLineEdit::textChanged);
    Choose(f.FontColorBox, QStringLiteral("Black"));
    EXPECT_EQ(red.count() + green.count() + blue.count(), 0) << "already 0, 0, 0";
    Choose(f.FontColorBox, QStringLiteral("Navy"));
    EXPECT_EQ(FontFields(), (QStringList{"0", "0", "128"}));
    Choose(f.FontColorBox, QStringLiteral("Blue"));
    EXPECT_EQ(FontFields(), (QStringList{"0", "0", "255"}));
    EXPECT_EQ(red.count() + green.count(), 0);
    EXPECT_EQ(blue.count(), 2);
    EXPECT_EQ(PreviewPixel(f.FontColorImage), qRgb(0, 0, 255));
    Choose(f.BackColorBox, QStringLiteral("Steel Blue"));
    EXPECT_EQ(BackFields(), (QStringList{"70", "130", "180"}));
    EXPECT_EQ(PreviewPixel(f.BackColorImage), qRgb(70, 130, 180));
    // The row keeps the name of the last entry it handled, the one it can go back to after a
    // refusal.
    EXPECT_EQ(f.BackRow().PreviousSelection(), QStringLiteral("Steel Blue"));
    // A separator changes no field and paints the fields' colour.
    Choose(f.BackColorBox, QStringLiteral("-------Extra Colors-----"));
    EXPECT_EQ(BackFields(), (QStringList{"70", "130", "180"}));
    EXPECT_EQ(PreviewPixel(f.BackColorImage), qRgb(70, 130, 180));
    EXPECT_EQ(f.CustomBackColor, platform::Rgb(255, 255, 255)) << "nothing remembered away from Custom";
}

TEST_F(ColourTest, ModesThatTextOutputRefuses) {
    app::TDisplayForm& f = Open();
    Choose(f.FontColorBox, QStringLiteral("Red"));
    // The expected message is announced first because the box opens inside the choice itself.
    // After the refusal the list, the fields and the preview must look as if nothing had been
    // picked.
    dialogs_.ExpectMessage(platform::MessageKind::Plain, kMapRefused);
    Choose(f.FontColorBox, QStringLiteral("Map To Source"));
    EXPECT_EQ(f.FontColorBox->currentText(), QStringLiteral("Red"));
    EXPECT_EQ(FontFields(), (QStringList{"255", "0", "0"}));
    EXPECT_EQ(f.FontRow().PreviousSelection(), QStringLiteral("Red"));
    EXPECT_EQ(PreviewSize(f.FontColorImage), QSize(1, 1));

    // The back row refuses two entries, each with its own message, and both times falls back to
    // White, its entry at the start.
    dialogs_.ExpectMessage(platform::MessageKind::Plain, kMapRefused);
    Choose(f.BackColorBox, QStringLiteral("Map To Source"));
    dialogs_.ExpectMessage(platform::MessageKind::Plain, kBrushRefused);
    Choose(f.BackColorBox, QStringLiteral("Random Brush"));
    EXPECT_EQ(f.BackColorBox->currentText(), QStringLiteral("White"));
    EXPECT_EQ(BackFields(), (QStringList{"255", "255", "255"}));
}

TEST_F(ColourTest, ImageOutputModesAndTheSwitchBackToText) {
    const QString picture = testing_support::WritePicture(Path(QStringLiteral("p.png")), 30, 10, qRgb(200, 10, 10));
    QList<bool> batchText;
    app::TDisplayForm& f = Open();
    // Collects what the form tells its companion: false on the switch to images, then true on the
    // way back to text.
    f.SetCompanions({.SetBatchOutputKind = [&](bool text) { batchText << text; }});
    Choose(f.OutputBox, QStringLiteral("Image"));
    EXPECT_EQ(batchText, QList<bool>{false});

    Choose(f.FontColorBox, QStringLiteral("Map To Source"));
    EXPECT_EQ(FontFields(), (QStringList{"0", "0", "0"})) << "fields unchanged";
    EXPECT_EQ(PreviewSize(f.FontColorImage), QSize(163, 70)) << "the placeholder picture";
    Choose(f.BackColorBox, QStringLiteral("Random Brush"));
    // The swatch is compared with a freshly made one, so it must come out the same on each call.
    EXPECT_EQ(f.BackColorImage->GetBitmap().Image(), colour::MakeRandomBrushSwatch().Image());
    EXPECT_EQ(BackFields(), (QStringList{"255", "255", "255"}));

    // A new picture shows in the "Map To Source" preview.
    dialogs_.ExpectOpenFile(platform::FileDialogResult{picture, 1});
    QTest::mouseClick(f.BrowseSourceBtn, Qt::LeftButton);
    // The preview takes the size of the loaded picture, 30 by 10, which proves that the
    // placeholder is gone.
    EXPECT_EQ(PreviewSize(f.FontColorImage), QSize(30, 10));
    EXPECT_EQ(f.FontColorImage->GetBitmap().Image().pixel(5, 5) | 0xFF000000u, qRgb(200, 10, 10));

    // Text output cannot keep either mode, so the switch replaces them without a message: the font
    // goes to Black, the background to Random Canvas. That second entry draws a colour, hence the
    // check for range instead of fixed numbers.
    Choose(f.OutputBox, QStringLiteral("ASCII text"));
    EXPECT_EQ(batchText, (QList<bool>{false, true}));
    EXPECT_EQ(f.FontColorBox->currentText(), QStringLiteral("Black"));
    EXPECT_EQ(FontFields(), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(f.BackColorBox->currentText(), QStringLiteral("Random Canvas"));
    EXPECT_TRUE(AllComponents(BackFields()));
    EXPECT_EQ(PreviewSize(f.BackColorImage), QSize(1, 1));
}

// "Two Colors", at the end of both lists, is refused with text output as
// "Map To Source" is; with a picture it shows the source in its preview, and
// the switch back to text gives both rows their plain colours.
TEST_F(ColourTest, TwoColoursAreCellsColoursLikeMapToSource) {
    app::TDisplayForm& f = Open();
    EXPECT_EQ(f.FontColorBox->itemText(f.FontColorBox->count() - 1), QStringLiteral("Two Colors"));
    EXPECT_EQ(f.BackColorBox->itemText(f.BackColorBox->count() - 1), QStringLiteral("Two Colors"));
    Choose(f.FontColorBox, QStringLiteral("Red"));
    dialogs_.ExpectMessage(platform::MessageKind::Plain,
                           QStringLiteral("'Two Colors' is not available for Output Format: ASCII Text"));
    Choose(f.FontColorBox, QStringLiteral("Two Colors"));
    EXPECT_EQ(f.FontColorBox->currentText(), QStringLiteral("Red"));

    Choose(f.OutputBox, QStringLiteral("Image"));
    Choose(f.FontColorBox, QStringLiteral("Two Colors"));
    Choose(f.BackColorBox, QStringLiteral("Two Colors"));
    EXPECT_EQ(PreviewSize(f.FontColorImage), QSize(163, 70)) << "the placeholder picture";
    EXPECT_EQ(PreviewSize(f.BackColorImage), QSize(163, 70));
    Choose(f.OutputBox, QStringLiteral("ASCII text"));
    EXPECT_EQ(f.FontColorBox->currentText(), QStringLiteral("Black"));
    EXPECT_EQ(f.BackColorBox->currentText(), QStringLiteral("White"));
}

TEST_F(ColourTest, RandomEntriesDrawNewComponents) {
    app::TDisplayForm& f = Open();
    // Seeding comes after Open(), so earlier draws cannot matter. The second generator with the
    // same seed then predicts the form's numbers.
    f.ColorRandom.Seed(7);
    engine::QOR_RANDOM_CLASS same;
    same.Seed(7);
    Choose(f.FontColorBox, QStringLiteral("Randomize"));
    // Braces evaluate their items from left to right, so the three draws belong to red, green and
    // blue in that order. Arguments of a function call would not promise this.
    const QStringList expected{QString::number(same.Next(256)), QString::number(same.Next(256)),
                               QString::number(same.Next(256))};
    EXPECT_EQ(FontFields(), expected) << "red, green, blue in this order";
    Choose(f.BackColorBox, QStringLiteral("Random Canvas"));
    // Both rows draw from one generator: the font row used the first three numbers and the back
    // row gets the next three. One extra draw in the form would shift these values.
    const QStringList back{QString::number(same.Next(256)), QString::number(same.Next(256)),
                           QString::number(same.Next(256))};
    EXPECT_EQ(BackFields(), back);
}

// A picture dropped while the user is in a field of a "Randomize" row draws
// into that field, which switches the list to "Custom": the list then counts
// "Custom" as its previous entry, so the drawn colour is remembered.
TEST_F(ColourTest, ARandomDrawIntoTheFieldTheUserIsInEndsOnCustom) {
    const QString picture = testing_support::WritePicture(Path(QStringLiteral("p.png")), 8, 8, qRgb(1, 1, 1));
    app::TDisplayForm& f = Open();
    Choose(f.FontColorBox, QStringLiteral("Randomize"));
    // The click puts the focus into the field, which the rest depends on, so the next check stops
    // the test if it failed.
    QTest::mouseClick(f.GreenFontEdit, Qt::LeftButton);
    ASSERT_TRUE(f.GreenFontEdit->hasFocus());
    testing_support::Drop(&f, {QUrl::fromLocalFile(picture)});
    ASSERT_EQ(f.SourceEdit->text(), picture);
    EXPECT_EQ(f.FontColorBox->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(f.FontRow().PreviousSelection(), QStringLiteral("Custom"));
    const QStringList drawn = FontFields();
    ASSERT_TRUE(AllComponents(drawn));

    // Blue overwrites the fields with 0, 0, 255, so the drawn colour can come back just from the
    // remembered one.
    Choose(f.FontColorBox, QStringLiteral("Blue"));
    Choose(f.FontColorBox, QStringLiteral("Custom"));
    EXPECT_EQ(FontFields(), drawn);
    EXPECT_TRUE(dialogs_.Records().empty());
}

TEST_F(ColourTest, CustomRemembersTypedColoursNotNamedOnes) {
    app::TDisplayForm& f = Open();
    // A named colour passes through the fields without being remembered, so Custom brings back the
    // initial black.
    Choose(f.FontColorBox, QStringLiteral("Red"));
    Choose(f.FontColorBox, QStringLiteral("Custom"));
    EXPECT_EQ(FontFields(), (QStringList{"0", "0", "0"})) << "the remembered colour, not red";

    // The list already stands on Custom here. Going from Custom to Blue is what stores 0, 100, 0,
    // and the second visit to Custom writes it back.
    TypeInto(f.GreenFontEdit, QStringLiteral("100"));
    Choose(f.FontColorBox, QStringLiteral("Blue"));
    EXPECT_EQ(FontFields(), (QStringList{"0", "0", "255"}));
    Choose(f.FontColorBox, QStringLiteral("Custom"));
    EXPECT_EQ(FontFields(), (QStringList{"0", "100", "0"}));
    EXPECT_EQ(f.CustomFontColor, platform::Rgb(0, 100, 0));
    EXPECT_EQ(PreviewPixel(f.FontColorImage), qRgb(0, 100, 0));
}

TEST_F(ColourTest, TypingIntoAComponentField) {
    app::TDisplayForm& f = Open();
    Choose(f.BackColorBox, QStringLiteral("Gray"));

    // A number switches the list to Custom and stays.
    TypeInto(f.RedBackEdit, QStringLiteral("12"));
    EXPECT_EQ(f.BackColorBox->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(BackFields(), (QStringList{"12", "128", "128"}));
    EXPECT_EQ(PreviewPixel(f.BackColorImage), qRgb(12, 128, 128));

    // A letter is replaced at once by the remembered component, without a message.
    QTest::keyClicks(f.RedBackEdit, QStringLiteral("q"));
    EXPECT_EQ(f.RedBackEdit->text(), QStringLiteral("255"));
    EXPECT_EQ(PreviewPixel(f.BackColorImage), qRgb(255, 128, 128));

    // Out of range or empty: the preview keeps its colour until the field is left.
    TypeInto(f.GreenBackEdit, QStringLiteral("300"));
    EXPECT_EQ(f.GreenBackEdit->text(), QStringLiteral("300"));
    EXPECT_EQ(PreviewPixel(f.BackColorImage), qRgb(255, 30, 128)) << "30 was in range while typing";
    Leave(f.GreenBackEdit);
    EXPECT_EQ(f.GreenBackEdit->text(), QStringLiteral("255"));
    EXPECT_EQ(PreviewPixel(f.BackColorImage), qRgb(255, 255, 128));
    // An empty field behaves like one out of range: nothing happens to the preview until the field
    // is left, then the component is filled in.
    TypeInto(f.BlueBackEdit, QString());
    EXPECT_EQ(PreviewPixel(f.BackColorImage), qRgb(255, 255, 128));
    Leave(f.BlueBackEdit);
    EXPECT_EQ(f.BlueBackEdit->text(), QStringLiteral("255"));
    EXPECT_TRUE(dialogs_.Records().empty());
}

TEST_F(ColourTest, ArrowKeysStepTheComponent) {
    app::TDisplayForm& f = Open();
    // Steps wrap around within 256 values: 255 up gives 0, 0 down gives 255, and 300 up is 301 -
    // 256 = 45. "$0F" is read as hexadecimal 15, and the result 16 is written in decimal.
    const struct {
        const char* before;
        Qt::Key key;
        const char* after;
    } steps[] = {
        {"255", Qt::Key_Up, "0"}, {"0", Qt::Key_Down, "255"}, {"300", Qt::Key_Up, "45"},
        {"$0F", Qt::Key_Up, "16"}, {"7", Qt::Key_Down, "6"},
    };
    for (const auto& s : steps) {
        f.RedFontEdit->setText(QLatin1String(s.before));  // written by code: not judged
        QTest::mouseClick(f.RedFontEdit, Qt::LeftButton);
        QTest::keyClick(f.RedFontEdit, s.key);
        EXPECT_EQ(f.RedFontEdit->text(), QLatin1String(s.after)) << s.before;
        EXPECT_EQ(f.FontColorBox->currentText(), QStringLiteral("Custom"));
        // Green and blue stay 0 throughout, so the expected colour needs just the red value.
        EXPECT_EQ(PreviewPixel(f.FontColorImage), qRgb(QString::fromLatin1(s.after).toInt(), 0, 0));
    }
    // A field without a number lets the key pass and changes nothing.
    f.GreenFontEdit->setText(QStringLiteral("x"));
    QTest::mouseClick(f.GreenFontEdit, Qt::LeftButton);
    QTest::keyClick(f.GreenFontEdit, Qt::Key_Up);
    EXPECT_EQ(f.GreenFontEdit->text(), QStringLiteral("x"));
}

TEST_F(ColourTest, PreviewClickOpensTheColourDialog) {
    app::TDisplayForm& f = Open();
    Choose(f.FontColorBox, QStringLiteral("Olive"));

    // An empty result plays the Cancel button.
    dialogs_.ExpectChooseColor(std::nullopt);
    QTest::mouseClick(f.FontColorImage, Qt::LeftButton);
    // Colour values keep red in the lowest byte, then green, then blue. Olive is 128, 128, 0,
    // hence 0x80 in the two lower bytes.
    EXPECT_EQ(dialogs_.LastColorInitial(), 0x00008080u) << "starts from the fields";
    EXPECT_EQ(f.FontColorBox->currentText(), QStringLiteral("Olive")) << "Cancel changes nothing";

    dialogs_.ExpectChooseColor(platform::Color{0x00332211});  // red 0x11, green 0x22, blue 0x33
    QTest::mouseClick(f.FontColorImage, Qt::LeftButton);
    EXPECT_EQ(f.FontColorBox->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(FontFields(), (QStringList{"17", "34", "51"}));
    EXPECT_EQ(PreviewPixel(f.FontColorImage), qRgb(17, 34, 51));
    EXPECT_EQ(f.FontRow().PreviousSelection(), QStringLiteral("Olive")) << "chosen without the change handling";
    EXPECT_EQ(f.CustomFontColor, platform::Rgb(0, 0, 0));

    // The dialog's colour was never remembered: a picture load brings back black.
    const QString picture = testing_support::WritePicture(Path(QStringLiteral("p.png")), 8, 8, qRgb(1, 1, 1));
    // The list shows Custom but its previous entry is still Olive, so the refresh after loading
    // does not store 17, 34, 51; it writes the remembered black into the fields.
    dialogs_.ExpectOpenFile(platform::FileDialogResult{picture, 1});
    QTest::mouseClick(f.BrowseSourceBtn, Qt::LeftButton);
    EXPECT_EQ(FontFields(), (QStringList{"0", "0", "0"}));

    // With Custom already shown, the dialog's colour is remembered like a typed one.
    dialogs_.ExpectChooseColor(platform::Color{0x00030201});
    QTest::mouseClick(f.FontColorImage, Qt::LeftButton);
    Choose(f.FontColorBox, QStringLiteral("White"));
    Choose(f.FontColorBox, QStringLiteral("Custom"));
    EXPECT_EQ(FontFields(), (QStringList{"1", "2", "3"}));
}

// The dialog needs a number from each field, and the empty one cannot be converted. The preview
// must not take the focus: leaving the field would fill in the remembered component, and the error
// would never come up.
TEST_F(ColourTest, PreviewClickWithAnEmptyFieldShowsTheConversionError) {
    app::TDisplayForm& f = Open();
    TypeInto(f.BlueBackEdit, QString());
    dialogs_.ExpectError(QStringLiteral("'' is not a valid integer value"));
    QTest::mouseClick(f.BackColorImage, Qt::LeftButton);
    EXPECT_TRUE(f.BlueBackEdit->hasFocus()) << "the preview takes no focus";
}

TEST_F(ColourTest, AnEmptyFieldIsNeverReportedWhileTheUserIsInIt) {
    const QString picture = testing_support::WritePicture(Path(QStringLiteral("p.png")), 8, 8, qRgb(1, 1, 1));
    app::TDisplayForm& f = Open();
    Choose(f.BackColorBox, QStringLiteral("Gray"));
    // Emptying a field of a named colour switches to Custom; the preview keeps its colour.
    TypeInto(f.RedBackEdit, QString());
    EXPECT_EQ(f.BackColorBox->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(f.BackRow().PreviousSelection(), QStringLiteral("Custom"));
    EXPECT_EQ(PreviewPixel(f.BackColorImage), qRgb(128, 128, 128));

    // A picture dropped meanwhile refreshes the row without touching the field.
    testing_support::Drop(&f, {QUrl::fromLocalFile(picture)});
    ASSERT_EQ(f.SourceEdit->text(), picture);
    EXPECT_TRUE(f.RedBackEdit->hasFocus());
    EXPECT_EQ(BackFields(), (QStringList{"", "128", "128"}));
    EXPECT_EQ(f.CustomBackColor, platform::Rgb(255, 128, 128)) << "the empty field keeps its remembered component";

    // On leaving, the component just stored fills the empty field, and the preview follows for the
    // first time since Gray.
    Leave(f.RedBackEdit);
    EXPECT_EQ(BackFields(), (QStringList{"255", "128", "128"}));
    EXPECT_EQ(PreviewPixel(f.BackColorImage), qRgb(255, 128, 128));
    EXPECT_TRUE(dialogs_.Records().empty());
}
