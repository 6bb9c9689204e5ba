// SPDX-License-Identifier: GPL-2.0-or-later
// The live preview of the main window: off it changes nothing; on, changes
// reach the text and picture windows without Convert, equal to Convert's
// results, only the last of a burst, never while a field is being typed in,
// and with the same random colours from one update to the next.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>

#include "app/AdjustPictureForm.h"
#include "app/Startup.h"
#include "conversion/NamedColors.h"
#include "picture_window/ViewImageForm.h"
#include "text_window/RichEdit.h"
#include "text_window/ViewTextForm.h"
#include "tests/support/Deadlines.h"
#include "tests/support/FormDriver.h"
#include "tests/support/PictureFixtures.h"

using testing_support::FormTest;
using testing_support::TypeInto;

namespace {

// One delivery to the text window's callback, kept by value so that a later delivery can't alter
// an earlier one.
struct TextResult {
    platform::Font Font;
    platform::Color Background = 0;
    QString Text;
};

class LivePreviewTest : public FormTest {
protected:
    // The window with a photo loaded and both result windows recorded.
    app::TDisplayForm& OpenWithPicture() {
        app::TDisplayForm& f = Open();
        f.FormPaint();  // its first paint has come and gone: it loads nothing later
        f.SetCompanions({
            .TextFont = [] { return platform::Font(); },
            .ShowTextResult = [this](const platform::Font& font, platform::Color back, const QString& text,
                                     bool) { texts_.push_back({font, back, text}); },
            .ShowPictureResult = [this](const platform::Bitmap& picture,
                                        bool) { pictures_.push_back(picture.Image().copy()); },
        });
        const QString photo = Path(QStringLiteral("photo.png"));
        EXPECT_TRUE(fixtures::Photo(400, 300).save(photo));
        testing_support::Drop(&f, {QUrl::fromLocalFile(photo)});
        EXPECT_EQ(f.SourceEdit->text(), photo);
        return f;
    }

    // Everything the preview would still deliver has arrived.
    void Settle(app::TDisplayForm& f) {
        QTest::qWait(3 * app::TDisplayForm::kLivePreviewPauseMs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.LivePreviewLabel->text().endsWith(QLatin1String("...")); },
                                    testing_support::kWorkerDeadlineMs));
        QTest::qWait(50);
    }

    bool WaitForTexts(std::size_t n) {
        return QTest::qWaitFor([&] { return texts_.size() >= n; }, testing_support::kWorkerDeadlineMs);
    }
    bool WaitForPictures(std::size_t n) {
        return QTest::qWaitFor([&] { return pictures_.size() >= n; }, testing_support::kWorkerDeadlineMs);
    }

    // A missing text gives index -1, which the assertion reports. That assertion leaves only this
    // helper, not the calling test. Tests that depend on the form's reaction to the choice call
    // its Change method themselves afterwards.
    void Select(QComboBox* list, const QString& text) {
        list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        ASSERT_GE(list->currentIndex(), 0) << text.toStdString();
    }

    // In order of arrival. Tests clear it before a step whose results they count from zero.
    std::vector<TextResult> texts_;
    std::vector<QImage> pictures_;
};

}  // namespace

TEST_F(LivePreviewTest, OffChangesNothing) {
    app::TDisplayForm& f = OpenWithPicture();
    EXPECT_FALSE(f.MnuLivePreview->isChecked());
    EXPECT_FALSE(f.LivePreviewLabel->isVisible());
    TypeInto(f.CharsPerRowEdit, QStringLiteral("90"));
    Select(f.FontColorBox, QStringLiteral("Red"));
    // Nothing is expected to arrive, so there is no condition to wait for; the time must just
    // exceed the pause after which a preview would start.
    QTest::qWait(4 * app::TDisplayForm::kLivePreviewPauseMs);
    EXPECT_TRUE(texts_.empty());
    EXPECT_TRUE(pictures_.empty());
    EXPECT_TRUE(dialogs_.Records().empty());
}

TEST_F(LivePreviewTest, ALetterCountTypedUpdatesTheTextWindowWithConvertsResult) {
    app::TDisplayForm& f = OpenWithPicture();
    f.MnuLivePreview->trigger();
    // The first preview has to arrive before the typing starts. Otherwise both could fall into one
    // pause and give one result instead of the two counted below.
    ASSERT_TRUE(WaitForTexts(1)) << "turning it on previews the settings as they are";
    EXPECT_TRUE(f.LivePreviewLabel->isVisible());

    TypeInto(f.CharsPerRowEdit, QStringLiteral("120"));
    Settle(f);
    ASSERT_EQ(texts_.size(), 2u);
    // A copy, since clearing the vector below would leave a reference dangling.
    const TextResult previewed = texts_.back();
    // A row of 120 letters takes indexes 0 to 119, so the first row break is at 120.
    EXPECT_EQ(previewed.Text.indexOf(QLatin1Char('\r')), 120) << "rows of 120 letters";

    texts_.clear();
    f.ConvertBtn->click();
    // Checked without waiting: Convert delivers its result before click returns.
    ASSERT_EQ(texts_.size(), 1u);
    EXPECT_EQ(texts_[0].Text, previewed.Text);
    EXPECT_EQ(texts_[0].Font, previewed.Font);
    EXPECT_EQ(texts_[0].Background, previewed.Background);
    Settle(f);
    EXPECT_EQ(texts_.size(), 1u) << "Convert's result stays; no preview follows it";
}

TEST_F(LivePreviewTest, ThePictureWindowGetsConvertsPicture) {
    app::TDisplayForm& f = OpenWithPicture();
    Select(f.OutputBox, QStringLiteral("Image"));
    f.OutputBoxChange();
    Select(f.FontColorBox, colour::kMapToSource);
    f.FontColorBoxChange();
    f.CharsPerRowEdit->setText(QStringLiteral("50"));
    f.MnuLivePreview->trigger();
    Settle(f);
    // All settings were changed before the preview was turned on, so there is one picture, made
    // with the final settings.
    ASSERT_EQ(pictures_.size(), 1u);
    EXPECT_TRUE(texts_.empty());
    const QImage previewed = pictures_[0];

    f.ConvertBtn->click();
    ASSERT_EQ(pictures_.size(), 2u);
    // Compares the pixels, not whether both share the same data.
    EXPECT_TRUE(pictures_[1] == previewed);
}

TEST_F(LivePreviewTest, TheAdjustPictureDialogPreviewsAsConvertWould) {
    app::TDisplayForm& f = OpenWithPicture();
    f.MnuLivePreview->trigger();
    Settle(f);
    texts_.clear();
    f.AdjustPicture->findChild<QCheckBox*>(QStringLiteral("InvertCheck"))->setChecked(true);
    f.AdjustPicture->findChild<QSpinBox*>(QStringLiteral("ContrastSpin"))->setValue(40);
    // Area sampling and the shape choice too.
    f.AdjustPicture->findChild<QComboBox*>(QStringLiteral("SamplingBox"))->setCurrentIndex(1);
    f.AdjustPicture->findChild<QComboBox*>(QStringLiteral("CharacterChoiceBox"))->setCurrentIndex(1);
    Settle(f);
    ASSERT_EQ(texts_.size(), 1u);
    const QString previewed = texts_[0].Text;

    f.ConvertBtn->click();
    ASSERT_EQ(texts_.size(), 2u);
    EXPECT_EQ(texts_[1].Text, previewed);
    f.AdjustPicture->findChild<QCheckBox*>(QStringLiteral("InvertCheck"))->setChecked(false);
    f.AdjustPicture->findChild<QSpinBox*>(QStringLiteral("ContrastSpin"))->setValue(0);
    f.AdjustPicture->findChild<QComboBox*>(QStringLiteral("SamplingBox"))->setCurrentIndex(0);
    f.AdjustPicture->findChild<QComboBox*>(QStringLiteral("CharacterChoiceBox"))->setCurrentIndex(0);
    f.ConvertBtn->click();
    ASSERT_GE(texts_.size(), 3u);
    EXPECT_NE(texts_[2].Text, previewed) << "the tone values changed the result";
}

TEST_F(LivePreviewTest, ABurstOfChangesShowsOnlyTheLast) {
    app::TDisplayForm& f = OpenWithPicture();
    f.MnuLivePreview->trigger();
    Settle(f);
    texts_.clear();
    // The loop never returns to the event loop, so no timer can fire between the 20 changes from
    // 61 to 80.
    for (int perRow = 61; perRow <= 80; ++perRow) f.CharsPerRowEdit->setText(QString::number(perRow));
    Settle(f);
    ASSERT_EQ(texts_.size(), 1u);
    EXPECT_EQ(texts_[0].Text.indexOf(QLatin1Char('\r')), 80);
}

TEST_F(LivePreviewTest, AFieldWithoutAValidNumberWaitsWithoutABox) {
    app::TDisplayForm& f = OpenWithPicture();
    f.MnuLivePreview->trigger();
    Settle(f);
    texts_.clear();
    // Each row goes from a refused text to an accepted one. The two rows for the same field end in
    // different numbers, 90 and 95, so each accepted text is a real change.
    const struct {
        QLineEdit* field;
        const char* invalid;
        const char* valid;
    } cases[] = {{f.CharsPerRowEdit, "", "90"}, {f.CharsPerRowEdit, "7", "95"}, {f.FontSizeEdit, "", "9"},
                 {f.HeightStretchEdit, "300", "2"}, {f.GreenFontEdit, "256", "40"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString() + " " + c.invalid);
        TypeInto(c.field, QString::fromLatin1(c.invalid));
        Settle(f);
        // Relies on the vector having been emptied before the loop and at the end of each round.
        EXPECT_TRUE(texts_.empty());
        EXPECT_TRUE(f.LivePreviewLabel->text().contains(QLatin1String("waiting")));
        TypeInto(c.field, QString::fromLatin1(c.valid));
        Settle(f);
        ASSERT_EQ(texts_.size(), 1u);
        texts_.clear();
    }
    EXPECT_EQ(f.GreenFontEdit->text(), QStringLiteral("40"));
    EXPECT_TRUE(dialogs_.Records().empty());
}

TEST_F(LivePreviewTest, ALongConversionIsDroppedWhenThePreviewGoesOff) {
    app::TDisplayForm& f = OpenWithPicture();
    Select(f.OutputBox, QStringLiteral("Image"));
    f.OutputBoxChange();
    f.CharsPerRowEdit->setText(QStringLiteral("1500"));
    f.MnuLivePreview->trigger();
    // Read straight after the trigger, with no events handled in between, so the label must change
    // at once.
    EXPECT_EQ(f.LivePreviewLabel->text(), QStringLiteral("Preview: converting..."));
    // The action toggles, so this second trigger turns the preview off while the long conversion
    // is pending.
    f.MnuLivePreview->trigger();
    EXPECT_FALSE(f.LivePreviewLabel->isVisible());
    QTest::qWait(4 * app::TDisplayForm::kLivePreviewPauseMs);
    f.CharsPerRowEdit->setText(QStringLiteral("60"));  // the window is free again
    f.MnuLivePreview->trigger();
    Settle(f);
    // A late delivery from the 1500-letter conversion would make this two.
    ASSERT_EQ(pictures_.size(), 1u) << "only the preview after the long one";
    EXPECT_TRUE(dialogs_.Records().empty());
}

TEST_F(LivePreviewTest, RandomColoursStayAcrossUpdatesAndTheFieldsAreLeftAlone) {
    app::TDisplayForm& f = OpenWithPicture();
    Select(f.FontColorBox, colour::kRandomize);
    f.FontColorBoxChange();
    Select(f.BackColorBox, colour::kRandomCanvas);
    f.BackColorBoxChange();
    // Taken before the preview starts, to show at the end that the random colours it used were not
    // written into the fields.
    const QStringList fields = testing_support::Texts(
        {f.RedFontEdit, f.GreenFontEdit, f.BlueFontEdit, f.RedBackEdit, f.GreenBackEdit, f.BlueBackEdit});
    f.MnuLivePreview->trigger();
    Settle(f);
    f.FontSizeEdit->setText(QStringLiteral("9"));
    Settle(f);
    f.CharsPerRowEdit->setText(QStringLiteral("70"));
    Settle(f);
    // One result each for turning the preview on, the font size and the letter count.
    ASSERT_EQ(texts_.size(), 3u);
    for (const TextResult& r : texts_) {
        EXPECT_EQ(r.Font.FontColor, texts_[0].Font.FontColor);
        EXPECT_EQ(r.Background, texts_[0].Background);
    }
    EXPECT_NE(texts_[0].Font.FontColor, texts_[0].Background);
    EXPECT_EQ(testing_support::Texts({f.RedFontEdit, f.GreenFontEdit, f.BlueFontEdit, f.RedBackEdit,
                                      f.GreenBackEdit, f.BlueBackEdit}),
              fields);
}

TEST_F(LivePreviewTest, TheResultWindowsHoldThePreviewAsTheyHoldConvertsResultAndTheUserTypesOn) {
    const std::unique_ptr<app::Windows> windows = app::StartUp(dialogs_, {}, folders_, dir_.path());
    app::TDisplayForm& f = *windows->Main;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.FormPaint();
    const QString photo = Path(QStringLiteral("photo.png"));
    ASSERT_TRUE(fixtures::Photo(300, 200).save(photo));
    testing_support::Drop(&f, {QUrl::fromLocalFile(photo)});
    f.MnuLivePreview->trigger();

    // Text: the text window shows it, and the field being typed in keeps the keys.
    textwin::TViewTextForm& text = *windows->Text;
    TypeInto(f.CharsPerRowEdit, QStringLiteral("64"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.isVisible() && f.LivePreviewLabel->text() == "Preview"; },
                                testing_support::kWorkerDeadlineMs));
    Settle(f);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.CharsPerRowEdit->hasFocus(); }, 5000));
    const QString previewed = text.RichEdit->toPlainText();
    EXPECT_EQ(previewed.indexOf(QLatin1Char('\n')), 64);
    f.ConvertBtn->click();
    EXPECT_EQ(text.RichEdit->toPlainText(), previewed);

    // Picture: the picture window's 24-bit copy.
    picture_window::TViewImageForm& picture = *windows->Picture;
    f.OutputBox->setCurrentIndex(1);
    f.OutputBoxChange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture.isVisible(); }, testing_support::kWorkerDeadlineMs));
    Settle(f);
    const QImage shown = picture.Picture().Image();
    EXPECT_EQ(picture.Picture().Format(), platform::PixelFormat::Bits24);
    f.ConvertBtn->click();
    EXPECT_TRUE(picture.Picture().Image() == shown);
    EXPECT_TRUE(dialogs_.Records().empty());
}

// A preview brings its result window to the front but never takes the focus:
// the user goes on in the Adjust Picture dialog, which stays in front of it,
// for text and for pictures, the first time the window shows and after.
TEST_F(LivePreviewTest, APreviewNeverTakesTheFocusFromTheAdjustPictureDialog) {
    const std::unique_ptr<app::Windows> windows = app::StartUp(dialogs_, {}, folders_, dir_.path());
    app::TDisplayForm& f = *windows->Main;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.FormPaint();
    const QString photo = Path(QStringLiteral("photo.png"));
    ASSERT_TRUE(fixtures::Photo(300, 200).save(photo));
    testing_support::Drop(&f, {QUrl::fromLocalFile(photo)});
    f.MnuLivePreview->trigger();
    Settle(f);
    windows->Text->hide();

    f.MnuAdjustPicture->trigger();
    app::TAdjustPictureForm& adjust = *f.AdjustPicture;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&adjust));
    auto* contrast = adjust.findChild<QSpinBox*>(QStringLiteral("ContrastSpin"));
    ASSERT_NE(contrast, nullptr);
    contrast->setFocus();
    const struct {
        int outputIndex;
        QWidget* result;
    } cases[] = {{0, windows->Text.get()}, {1, windows->Picture.get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputIndex);
        f.OutputBox->setCurrentIndex(c.outputIndex);
        f.OutputBoxChange();
        for (int round = 0; round < 2; ++round) {
            QTest::keyClick(contrast, Qt::Key_Up);
            ASSERT_TRUE(QTest::qWaitFor([&] { return c.result->isVisible(); }, testing_support::kWorkerDeadlineMs));
            Settle(f);
            EXPECT_EQ(QApplication::activeWindow(), &adjust) << "round " << round;
            EXPECT_EQ(QApplication::focusWidget(), contrast) << "round " << round;
        }
    }
}

// The preview's state in the menu bar is shown whole, whatever it says.
TEST_F(LivePreviewTest, TheStateInTheMenuBarIsShownWhole) {
    app::TDisplayForm& f = OpenWithPicture();
    QLabel* const label = f.LivePreviewLabel;
    const auto whole = [&] {
        return QTest::qWaitFor(
            [&] {
                return label->isVisible() && label->width() >= label->sizeHint().width() &&
                       label->geometry().right() < f.menuBar()->width();
            },
            1000);
    };
    f.MnuLivePreview->trigger();
    EXPECT_TRUE(whole()) << label->text().toStdString() << ": " << label->width() << " pixels wide";
    Settle(f);
    EXPECT_EQ(label->text(), QStringLiteral("Preview"));
    EXPECT_TRUE(whole()) << label->width() << " pixels wide";
    TypeInto(f.CharsPerRowEdit, QString());
    Settle(f);
    EXPECT_EQ(label->text(), QStringLiteral("Preview: waiting for valid numbers"));
    EXPECT_TRUE(whole()) << label->width() << " pixels wide";
}
