// SPDX-License-Identifier: GPL-2.0-or-later
// The Convert command: the text and picture results handed to their windows,
// every colour mode, the random colours written into the fields, the messages
// in order, the busy cursor; the batch window's first placement.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QScreen>

#include "conversion/NamedColors.h"
#include "engine/QorRandom.h"
#include "platform/ScreenCursor.h"
#include "tests/support/FormDriver.h"

using platform::ScreenCursor;
using testing_support::FormTest;

namespace {

struct TextResult {
    platform::Font Font;
    platform::Color Background = 0;
    QString Text;
};

// Three components of a colour field row as one 0x00BBGGRR value.
platform::Color Fields(const QLineEdit* red, const QLineEdit* green, const QLineEdit* blue) {
    return engine::PackColor(static_cast<std::uint8_t>(red->text().toInt()),
                             static_cast<std::uint8_t>(green->text().toInt()),
                             static_cast<std::uint8_t>(blue->text().toInt()), 0);
}

platform::Color Draw3(engine::QOR_RANDOM_CLASS& random) {
    const auto r = static_cast<std::uint8_t>(random.Next(256));
    const auto g = static_cast<std::uint8_t>(random.Next(256));
    const auto b = static_cast<std::uint8_t>(random.Next(256));
    return engine::PackColor(r, g, b, 0);
}

class ConvertTest : public FormTest {
protected:
    app::TDisplayForm& OpenWithWindows() {
        app::TDisplayForm& f = Open();
        textWindowFont_.Name = QStringLiteral("DejaVu Sans");
        textWindowFont_.Size = 9;
        textWindowFont_.Italic = true;
        f.SetCompanions({
            .TextFont = [this] { return textWindowFont_; },
            .ShowTextResult =
                [this](const platform::Font& font, platform::Color back, const QString& text, bool takeFocus) {
                    EXPECT_TRUE(takeFocus) << "Convert shows its result in front, active";
                    cursorDuring_ = platform::CurrentScreenCursor();
                    texts_.push_back({font, back, text});
                },
            .ShowPictureResult =
                [this](const platform::Bitmap& picture, bool takeFocus) {
                    EXPECT_TRUE(takeFocus) << "Convert shows its result in front, active";
                    cursorDuring_ = platform::CurrentScreenCursor();
                    pictures_.push_back(&picture);
                },
        });
        return f;
    }

    void Select(QComboBox* list, const QString& text) {
        list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        ASSERT_GE(list->currentIndex(), 0) << text.toStdString();
    }

    platform::Font textWindowFont_;
    std::vector<TextResult> texts_;
    std::vector<const platform::Bitmap*> pictures_;
    ScreenCursor cursorDuring_ = ScreenCursor::Normal;
};

}  // namespace

TEST_F(ConvertTest, TextGoesToTheTextWindowRowByRow) {
    app::TDisplayForm& f = OpenWithWindows();
    QTest::mouseClick(f.ConvertBtn, Qt::LeftButton);  // the placeholder picture: nothing was loaded
    ASSERT_EQ(texts_.size(), 1u);
    EXPECT_TRUE(pictures_.empty());
    EXPECT_TRUE(dialogs_.Records().empty());
    EXPECT_EQ(cursorDuring_, ScreenCursor::Busy);
    EXPECT_EQ(platform::CurrentScreenCursor(), ScreenCursor::Normal);

    const TextResult& r = texts_[0];
    EXPECT_EQ(r.Background, 0x00FFFFFFu);
    EXPECT_EQ(r.Font.Name, QStringLiteral("Courier New"));
    EXPECT_EQ(r.Font.Size, 6);
    EXPECT_TRUE(r.Font.Bold);
    EXPECT_FALSE(r.Font.Italic) << "the window's own styles are replaced";
    EXPECT_EQ(r.Font.FontColor, 0u);
    EXPECT_EQ(f.Converter.SourceWidth, 163);
    const QStringList rows = r.Text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(f.Converter.Rows) + 1);
    EXPECT_EQ(rows.last(), QString()) << "a line break after the last row too";
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) ASSERT_EQ(rows[i].size(), 200) << "row " << i;
    EXPECT_TRUE(r.Text.contains(QLatin1Char('#'))) << "the red letters are dark";

    // "Current Font & Style" keeps the text window's font but takes the font colour.
    Select(f.FontNameBox, conversion::kCurrentFontAndStyle);
    Select(f.FontColorBox, QStringLiteral("Red"));
    f.FontColorBoxChange();
    f.ConvertBtn->click();
    ASSERT_EQ(texts_.size(), 2u);
    platform::Font expected = textWindowFont_;
    expected.FontColor = 0x000000FF;
    EXPECT_EQ(texts_[1].Font, expected);
}

TEST_F(ConvertTest, RandomColoursAreDrawnIntoTheFieldsForText) {
    app::TDisplayForm& f = OpenWithWindows();
    const struct {
        const char* font;
        const char* back;
        bool fontRandom, backRandom;
    } cases[] = {
        {"Black", "White", false, false},
        {"Randomize", "White", true, false},
        {"Black", "Random Canvas", false, true},
        {"Randomize", "Random Canvas", true, true},
    };
    for (const auto& c : cases) {
        Select(f.FontColorBox, QLatin1String(c.font));
        f.FontColorBoxChange();
        Select(f.BackColorBox, QLatin1String(c.back));
        f.BackColorBoxChange();
        const platform::Color fontBefore = Fields(f.RedFontEdit, f.GreenFontEdit, f.BlueFontEdit);
        const platform::Color backBefore = Fields(f.RedBackEdit, f.GreenBackEdit, f.BlueBackEdit);
        f.ColorRandom.Seed(1234);
        engine::QOR_RANDOM_CLASS random;
        random.Seed(1234);
        // Three draws written into the fields, then the list's change handling,
        // which draws three more: the font colour first, then the back colour.
        platform::Color font = fontBefore, back = backBefore;
        if (c.fontRandom) {
            Draw3(random);
            font = Draw3(random);
        }
        if (c.backRandom) {
            Draw3(random);
            back = Draw3(random);
        }
        texts_.clear();
        f.ConvertBtn->click();
        ASSERT_EQ(texts_.size(), 1u) << c.font << " " << c.back;
        EXPECT_EQ(texts_[0].Font.FontColor, font) << c.font;
        EXPECT_EQ(texts_[0].Background, back) << c.back;
        EXPECT_EQ(Fields(f.RedFontEdit, f.GreenFontEdit, f.BlueFontEdit), font) << "shown in the fields";
        EXPECT_EQ(Fields(f.RedBackEdit, f.GreenBackEdit, f.BlueBackEdit), back);
        EXPECT_EQ(f.FontColorBox->currentText(), QLatin1String(c.font));
        EXPECT_EQ(f.BackColorBox->currentText(), QLatin1String(c.back));
        EXPECT_EQ(f.FontColorImage->GetBitmap().Image().pixel(0, 0),
                  platform::ToQColor(font).rgb()) << "the preview follows";
    }
}

// A row showing a random entry gets its colour from the draw, which fills its
// fields before they are read: a field without a number does not stop Convert.
TEST_F(ConvertTest, ARandomRowNeedsNoNumbersInItsFieldsBeforeTheDraw) {
    app::TDisplayForm& f = OpenWithWindows();
    const struct {
        const char* output;
        bool font;  // else the back row
        const char* entry;
        bool drawn;  // the conversion draws into the fields
    } cases[] = {
        {"ASCII text", true, "Randomize", true},
        {"Image", true, "Randomize", true},
        {"ASCII text", false, "Random Canvas", true},
        {"Image", false, "Random Canvas", true},
        {"Image", false, "Random Brush", false},  // a brush per cell: the fields are not used
    };
    for (const auto& c : cases) {
        Select(f.OutputBox, QLatin1String(c.output));
        f.OutputBoxChange();
        // Selected from code, without the change handling: the row shows the
        // entry however its fields came to hold what they hold.
        Select(c.font ? f.FontColorBox : f.BackColorBox, QLatin1String(c.entry));
        QLineEdit* green = c.font ? f.GreenFontEdit : f.GreenBackEdit;
        green->setText(QString());
        texts_.clear();
        pictures_.clear();
        f.ConvertBtn->click();
        EXPECT_EQ(texts_.size() + pictures_.size(), 1u) << c.output << " " << c.entry;
        EXPECT_TRUE(dialogs_.Records().empty()) << c.output << " " << c.entry;
        if (c.drawn) {
            EXPECT_FALSE(green->text().isEmpty()) << c.output << " " << c.entry;
        }
        green->setText(QStringLiteral("0"));
        Select(c.font ? f.FontColorBox : f.BackColorBox, QLatin1String(c.font ? "Black" : "White"));
    }
}

TEST_F(ConvertTest, PictureModesAndThePictureForThePictureWindow) {
    app::TDisplayForm& f = OpenWithWindows();
    Select(f.OutputBox, QStringLiteral("Image"));
    f.OutputBoxChange();
    f.CharsPerRowEdit->setText(QStringLiteral("40"));
    const struct {
        const char* font;
        const char* back;
        std::uint32_t fontMode, backMode;
    } cases[] = {
        {"Black", "White", 0, 0},          {"Map To Source", "White", 1, 0},
        {"Randomize", "White", 0, 0},      {"Black", "Map To Source", 0, 1},
        {"Black", "Random Canvas", 0, 0},  {"Black", "Random Brush", 0, 3},
        {"Map To Source", "Map To Source", 1, 1},
    };
    for (const auto& c : cases) {
        Select(f.FontColorBox, QLatin1String(c.font));
        f.FontColorBoxChange();
        Select(f.BackColorBox, QLatin1String(c.back));
        f.BackColorBoxChange();
        f.ColorRandom.Seed(99);
        engine::QOR_RANDOM_CLASS random;
        random.Seed(99);
        if (QLatin1String(c.font) == colour::kRandomize) Draw3(random);
        pictures_.clear();
        f.ConvertBtn->click();
        ASSERT_EQ(pictures_.size(), 1u) << c.font << " " << c.back;
        EXPECT_EQ(f.Converter.FontColorMode, c.fontMode) << c.font;
        EXPECT_EQ(f.Converter.BackColorMode, c.backMode) << c.back;
        EXPECT_EQ(f.Converter.BackColor, Fields(f.RedBackEdit, f.GreenBackEdit, f.BlueBackEdit));
        if (QLatin1String(c.font) == colour::kRandomize) {
            EXPECT_EQ(f.Converter.Font->FontColor, Draw3(random)) << "the colour the fields show";
            EXPECT_EQ(Fields(f.RedFontEdit, f.GreenFontEdit, f.BlueFontEdit), f.Converter.Font->FontColor);
        }
        EXPECT_EQ(pictures_[0], f.Converter.Picture.get()) << "the window copies the engine's picture";
    }
    EXPECT_TRUE(texts_.empty());
    EXPECT_TRUE(dialogs_.Records().empty());
    EXPECT_EQ(platform::CurrentScreenCursor(), ScreenCursor::Normal);
}

TEST_F(ConvertTest, EachFailureShowsItsMessageAndNothingElse) {
    app::TDisplayForm& f = OpenWithWindows();
    const QString number = QStringLiteral("\n\nConvertBtn->Click() - Error number: ");

    // A holder without a picture: the capture's own message first.
    platform::Bitmap kept = f.SourceImage->GetBitmap();
    f.SourceImage->Picture().Clear();
    dialogs_.ExpectError(QStringLiteral("Picture file invalid or zero size.\n\nCopyBitmapToBGRA"));
    dialogs_.ExpectError(QStringLiteral("Error initializing ASCII conversion class.") + number + QStringLiteral("1"));
    f.ConvertBtn->click();
    EXPECT_EQ(platform::CurrentScreenCursor(), ScreenCursor::Normal);
    f.SourceImage->GetBitmap() = kept;

    // More rows than any text could hold.
    f.SourceImage->GetBitmap() = platform::Bitmap(QImage(8, 60000, QImage::Format_RGB32));
    f.CharsPerRowEdit->setText(QStringLiteral("15000"));
    f.HeightStretchEdit->setText(QStringLiteral("250"));
    dialogs_.ExpectError(QStringLiteral("Error converting image to text.") + number + QStringLiteral("1"));
    f.ConvertBtn->click();
    f.SourceImage->GetBitmap() = kept;
    f.CharsPerRowEdit->setText(QStringLiteral("200"));
    f.HeightStretchEdit->setText(QStringLiteral("1"));

    // A font whose cells have no width: a picture of zero size.
    Select(f.OutputBox, QStringLiteral("Image"));
    f.Converter.Measure = [](const platform::Font&, QStringView) { return QSize(0, 8); };
    dialogs_.ExpectError(QStringLiteral("Error converting image to bitmap.") + number + QStringLiteral("2"));
    f.ConvertBtn->click();
    f.Converter.Measure = platform::MeasureText;

    // A size field left empty (still being typed in): the platform's conversion message.
    f.FontSizeEdit->setText(QString());
    dialogs_.ExpectError(QString());
    f.ConvertBtn->click();
    EXPECT_TRUE(dialogs_.AllConsumed());

    EXPECT_TRUE(texts_.empty());
    EXPECT_TRUE(pictures_.empty());
    EXPECT_EQ(platform::CurrentScreenCursor(), ScreenCursor::Normal);
}

// Letters per row and font size at their largest on large pictures. A result
// picture beyond what the program allows is refused with the platform's
// message before its pixels are taken; a text with more cells than the engine
// may hold gives the conversion message. No window is shown either way.
TEST_F(ConvertTest, LargestSettingsOnLargePicturesEndInAMessage) {
    app::TDisplayForm& f = OpenWithWindows();
    f.CharsPerRowEdit->setText(QStringLiteral("15000"));
    f.FontSizeEdit->setText(QStringLiteral("150"));
    const QString number = QStringLiteral("\n\nConvertBtn->Click() - Error number: ");
    struct Case {
        QSize picture;
        const char* output;
        QString message;  // empty: the platform's own
    };
    const std::vector<Case> cases = {
        {QSize(1500, 100), "Image", QString()},  // a picture of 15000 x 500 cells of 120 x 230 pixels
        {QSize(500, 6000), "Image", QStringLiteral("Error converting image to bitmap.") + number + QStringLiteral("1")},
        {QSize(500, 6000), "ASCII text", QStringLiteral("Error converting image to text.") + number + QStringLiteral("1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " " << c.output);
        QImage source(c.picture, QImage::Format_RGB32);
        source.fill(qRgb(90, 140, 200));
        f.SourceImage->GetBitmap() = platform::Bitmap(source);
        Select(f.OutputBox, QString::fromLatin1(c.output));
        dialogs_.ExpectError(c.message);
        f.ConvertBtn->click();
        ASSERT_TRUE(dialogs_.AllConsumed());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs_.Records().back().Text.contains(QLatin1String("is too large")))
                << dialogs_.Records().back().Text.toStdString();
        }
        EXPECT_EQ(platform::CurrentScreenCursor(), ScreenCursor::Normal);
    }
    EXPECT_TRUE(texts_.empty());
    EXPECT_TRUE(pictures_.empty());
}

TEST_F(ConvertTest, AFieldWithoutANumberDisablesConvertQuietlyWhenThePictureIsPrepared) {
    app::TDisplayForm& f = OpenWithWindows();
    f.CharsPerRowEdit->setText(QStringLiteral("many"));
    EXPECT_FALSE(f.InitializeConverter());
    EXPECT_FALSE(f.ConvertBtn->isEnabled());
    EXPECT_TRUE(dialogs_.Records().empty());
}

TEST_F(ConvertTest, TheBatchWindowGoesBelowTheMainWindowTheFirstTime) {
    const struct {
        int batchHeight;
        int spaceBelow;   // between the main window's bottom and the screen's
        int expectedTop;  // of the main window; -1: where it was
    } cases[] = {
        {100, 150, -1},  // room for both: only the batch window moves
        {100, 50, -2},   // too low: the main window moves up by the batch window's height
        {400, 50, 5},    // and never above 5; the two do not fit, so the batch window stays
    };
    for (const auto& c : cases) {
        form_.reset();
        app::TDisplayForm& f = Open();
        QWidget batch;
        batch.resize(500, c.batchHeight);
        batch.move(200, 3);
        f.SetCompanions({.BatchWindow = [&] { return &batch; }});
        const int screenHeight = f.screen()->geometry().height();
        const int height = f.frameGeometry().height();
        const int top = screenHeight - c.spaceBelow - height;
        f.move(40, top);
        f.BatchConvertBtn->click();
        EXPECT_TRUE(batch.isVisible());
        const int batchHeight = batch.frameGeometry().height();  // with its frame, as the main window's
        const int expectedTop = c.expectedTop == -1 ? top : c.expectedTop == -2 ? top - batchHeight : c.expectedTop;
        EXPECT_EQ(f.frameGeometry().top(), expectedTop) << c.batchHeight << " " << c.spaceBelow;
        const bool fits = height + batchHeight < screenHeight - 30;
        EXPECT_EQ(batch.frameGeometry().topLeft(), fits ? QPoint(40, expectedTop + height) : QPoint(200, 3));

        // Later showings leave both where the user put them.
        batch.move(300, 7);
        f.BatchConvertBtn->click();
        EXPECT_EQ(batch.frameGeometry().topLeft(), QPoint(300, 7));
    }
}
