// SPDX-License-Identifier: GPL-2.0-or-later
// The real dialogs behind the windows' Dialogs service, answered by a "user"
// who acts on each dialog once it runs.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include <fnmatch.h>

#include "app/WidgetDialogs.h"
#include "picture_window/JPEGForm.h"
#include "picture_window/ViewImageForm.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/PictureFixtures.h"
#include "text_window/ViewTextForm.h"

using testing_support::ModalAnswer;
using testing_support::TypeNameAndAccept;

TEST(WidgetDialogs, MessageBoxesShowTheTextAndReturnTheButtonPressed) {
    using platform::Answer;
    using platform::Buttons;
    using platform::MessageKind;
    const struct {
        MessageKind kind;
        Buttons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        Answer answer;
    } cases[] = {
        {MessageKind::Error, Buttons::Ok, QMessageBox::Critical, QMessageBox::Ok, Answer::Ok},
        {MessageKind::Plain, Buttons::Ok, QMessageBox::NoIcon, QMessageBox::Ok, Answer::Ok},
        {MessageKind::Confirmation, Buttons::YesNo, QMessageBox::Question, QMessageBox::No, Answer::No},
        {MessageKind::Warning, Buttons::YesNo, QMessageBox::Warning, QMessageBox::Yes, Answer::Yes},
        {MessageKind::Error, Buttons::AbortRetryIgnore, QMessageBox::Critical, QMessageBox::Retry, Answer::Retry},
    };
    app::WidgetDialogs dialogs;
    for (const auto& c : cases) {
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::Information;
        const ModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            box->button(c.press)->click();
        });
        EXPECT_EQ(dialogs.Message(c.kind, QStringLiteral("line 1\n\nline 2"), c.buttons), c.answer);
        EXPECT_EQ(text, QStringLiteral("line 1\n\nline 2"));
        EXPECT_EQ(title, QStringLiteral("Glyphorizer"));
        EXPECT_EQ(icon, c.icon);
    }
}

// A prompt put away without a choice (Esc, or the title bar's close) skips the
// file: it must not end a whole batch run as Abort would.
TEST(WidgetDialogs, APromptClosedWithoutAChoiceCountsAsIgnore) {
    app::WidgetDialogs dialogs;
    const std::function<void(QMessageBox*)> ways[] = {
        [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
        [](QMessageBox* box) { box->close(); },
    };
    for (const auto& putAway : ways) {
        const ModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
            putAway(box);
        });
        EXPECT_EQ(dialogs.Message(platform::MessageKind::Error, QStringLiteral("Error saving JPEG image"),
                                  platform::Buttons::AbortRetryIgnore),
                  platform::Answer::Ignore);
    }
}

TEST(WidgetDialogs, OpenFileStartsWhereAskedAndReturnsTheChoice) {
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("a.png"));
    QFile(picture).open(QIODevice::WriteOnly);
    platform::FileDialogRequest request;
    request.Filter = QStringLiteral("Pictures (*.png;*.jpg)|*.png;*.jpg|Bitmaps (*.bmp)|*.bmp");
    request.FilterIndex = 2;
    request.InitialDir = dir.path();
    app::WidgetDialogs dialogs;

    QStringList filters;
    QString selectedFilter, folder;
    const ModalAnswer<QFileDialog> answer([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        folder = dialog->directory().absolutePath();
        dialog->selectNameFilter(filters.value(0));
        TypeNameAndAccept(dialog, QStringLiteral("a.png"));
    });
    const auto chosen = dialogs.OpenFile(request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->FileName, picture);
    EXPECT_EQ(chosen->FilterIndex, 1);
    EXPECT_EQ(filters, (QStringList{"Pictures (*.png;*.jpg) (*.[pP][nN][gG] *.[jJ][pP][gG])",
                                  "Bitmaps (*.bmp) (*.[bB][mM][pP])"}));
    EXPECT_EQ(selectedFilter, QStringLiteral("Bitmaps (*.bmp)")) << "the filter's label as written";
    EXPECT_EQ(folder, dir.path());

    const ModalAnswer<QFileDialog> rejected([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(dialogs.OpenFile(request).has_value());
}

TEST(WidgetDialogs, ColourAndFontDialogs) {
    app::WidgetDialogs dialogs;
    platform::CustomColors custom{};
    custom[3] = 0x00123456;
    QColor initial;
    bool alpha = true;
    const ModalAnswer<QColorDialog> answer([&](QColorDialog* dialog) {
        initial = dialog->currentColor();
        alpha = dialog->testOption(QColorDialog::ShowAlphaChannel);
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    EXPECT_EQ(dialogs.ChooseColor(0x00030201, custom), std::optional<platform::Color>(0x001E140A));
    EXPECT_EQ(initial, QColor(1, 2, 3));
    EXPECT_FALSE(alpha) << "solid colours only";
    EXPECT_EQ(custom[3], 0x00123456u) << "the caller's custom colours come back";

    platform::Font start;
    start.Name = QStringLiteral("Courier New");
    start.Size = 10;
    start.FontColor = 0x00FF0000;
    const ModalAnswer<QFontDialog> fontAnswer([](QFontDialog* dialog) {
        QFont f = dialog->currentFont();
        f.setPointSize(14);
        f.setStyleName(QStringLiteral("Italic"));  // as the dialog's style list sets it
        dialog->setCurrentFont(f);
        dialog->accept();
    });
    const auto font = dialogs.ChooseFont(start);
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->Size, 14);
    EXPECT_TRUE(font->Italic);
    EXPECT_EQ(font->FontColor, 0x00FF0000u) << "the colour is not the font dialog's business";
}

TEST(WidgetDialogs, OpenDialogsShowUpperCaseExtensionsWithEveryKindOfDialog) {
    const QString classic = QStringLiteral("JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp;*.dib");
    const QStringList open = platform::QtNameFilters(classic, platform::PatternCase::AnyCase);
    EXPECT_EQ(open, (QStringList{"JPEG Image File (*.jpg) (*.[jJ][pP][gG])",
                                 "Bitmaps (*.bmp) (*.[bB][mM][pP] *.[dD][iI][bB])"}));
    // Save dialogs keep the patterns as written (Qt adds the first one's suffix to a typed name).
    EXPECT_EQ(platform::QtNameFilters(classic),
              (QStringList{"JPEG Image File (*.jpg) (*.jpg)", "Bitmaps (*.bmp) (*.bmp *.dib)"}));

    // The desktop's dialogs match the patterns as globs, with case.
    const QString pattern = open[0].mid(open[0].lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
    for (const char* name : {"IMG_0001.JPG", "photo.jpg", "Mixed.Jpg"})
        EXPECT_EQ(fnmatch(pattern.toUtf8().constData(), name, 0), 0) << name;
    EXPECT_NE(fnmatch(pattern.toUtf8().constData(), "IMG_0001.PNG", 0), 0);

    // Qt's own dialog lists the file under the filter's label as written.
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("IMG_0001.JPG"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    platform::FileDialogRequest request;
    request.Filter = classic;
    request.InitialDir = dir.path();
    request.FileName = QStringLiteral("IMG_0001.JPG");
    app::WidgetDialogs dialogs;
    QString shownFilter;
    const ModalAnswer<QFileDialog> answer([&](QFileDialog* dialog) {
        auto* filterBox = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(filterBox, nullptr);
        shownFilter = filterBox->currentText();
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = dialogs.OpenFile(request);
    EXPECT_EQ(shownFilter, QStringLiteral("JPEG Image File (*.jpg)"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->FileName, dir.filePath(QStringLiteral("IMG_0001.JPG")));
}

// "*.*" means every file: passed to Qt as "*", or Qt's own dialog would make
// a typed "a.rtf" into "a.*" when that filter is chosen.
TEST(WidgetDialogs, TheEveryFileFilterKeepsTheNameTyped) {
    const QString classic = QStringLiteral("Rich Text File (*.rtf)|*.rtf|Plain Text All Files (*.*)|*.*");
    EXPECT_EQ(platform::QtNameFilters(classic),
              (QStringList{"Rich Text File (*.rtf) (*.rtf)", "Plain Text All Files (*.*) (*)"}));
    EXPECT_EQ(platform::QtNameFilters(classic, platform::PatternCase::AnyCase)[1],
              QStringLiteral("Plain Text All Files (*.*) (*)"));

    QTemporaryDir dir;
    platform::FileDialogRequest request;
    request.Filter = classic;
    request.FilterIndex = 2;
    request.InitialDir = dir.path();
    request.FileName = QStringLiteral("a.rtf");
    app::WidgetDialogs dialogs;
    const ModalAnswer<QFileDialog> answer([&](QFileDialog* dialog) {
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = dialogs.SaveFile(request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->FileName, dir.filePath(QStringLiteral("a.rtf")));
    EXPECT_EQ(chosen->FilterIndex, 2);
}

// A box belongs to the window that asks, whichever window is active: a batch
// run disables the main window, which may be the active one meanwhile, and a
// box of a disabled window could not be answered.
TEST(WidgetDialogs, BoxesBelongToTheWindowThatAsks) {
    QWidget asking, active;
    asking.show();
    active.setEnabled(false);
    active.show();
    active.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
    app::WidgetDialogs service;
    const std::unique_ptr<platform::Dialogs> dialogs = service.ForWindow(&asking);
    QWidget* parent = nullptr;
    bool enabled = false;
    const ModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
        parent = box->parentWidget();
        enabled = box->isEnabled();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(dialogs->Message(platform::MessageKind::Error, QStringLiteral("x"), platform::Buttons::Ok),
              platform::Answer::Ok);
    EXPECT_EQ(parent, &asking);
    EXPECT_TRUE(enabled);
}

// An answer that does not close its dialog, or a dialog that never comes,
// fails the test within the deadline, and the call it waited on returns.
TEST(ModalAnswer, AStuckDialogFailsTheTestInsteadOfWaiting) {
    app::WidgetDialogs dialogs;
    const auto message = [&] {
        return dialogs.Message(platform::MessageKind::Error, QStringLiteral("x"), platform::Buttons::Ok);
    };
    EXPECT_NONFATAL_FAILURE(
        {
            const ModalAnswer<QMessageBox> ignored([](QMessageBox*) {}, 300);
            message();
        },
        "QMessageBox was still open 0.3 s after it was answered");
    EXPECT_NONFATAL_FAILURE(
        {
            const ModalAnswer<QFileDialog> wrong([](QFileDialog* dialog) { dialog->reject(); }, 300);
            message();
        },
        "no QFileDialog came up within 0.3 s; QMessageBox \"Glyphorizer\" was up instead");
    EXPECT_NONFATAL_FAILURE({ const ModalAnswer<QMessageBox> never([](QMessageBox*) {}, 300); },
                            "no QMessageBox came up");
}

namespace {

// In a save dialog that is up: picks the filter at index in its list as a user
// does (the keyboard on the list), then types name over the file name and
// confirms.
void PickFilterTypeAndAccept(QFileDialog* dialog, int index, const QString& name) {
    auto* filterBox = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(filterBox, nullptr);
    filterBox->setFocus();
    QTest::keyClick(filterBox, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(filterBox, Qt::Key_Down);
    ASSERT_EQ(filterBox->currentIndex(), index);
    testing_support::TypeNameAndAccept(dialog, name);
}

}  // namespace

// A name typed without an extension gets the extension of the filter the user
// picked in the dialog, not the one the dialog opened with.
TEST(WidgetDialogs, SaveDialogsAddTheExtensionOfTheFilterPicked) {
    QTemporaryDir dir;
    app::WidgetDialogs dialogs;

    textwin::TViewTextForm text(dialogs, dir.path() + QLatin1Char('/'), dir.path());
    text.ShowResult(QStringLiteral("#W\r\n. \r\n"), platform::Font{}, 0x00FFFFFF);
    text.SaveDlg.InitialDir = dir.path();
    {
        const ModalAnswer<QFileDialog> answer([](QFileDialog* dialog) {
            PickFilterTypeAndAccept(dialog, 3, QStringLiteral("t_web"));  // "Web page (*.html)"
        });
        text.MnuSaveTextAsClick();
    }
    EXPECT_EQ(text.CurrentTextFile, dir.filePath(QStringLiteral("t_web.html")));
    EXPECT_TRUE(fixtures::ReadBytes(dir.filePath(QStringLiteral("t_web.html"))).startsWith("<!DOCTYPE html>"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("t_web.rtf"))));

    picture_window::TJPEGForm jpeg;
    platform::FileDialogRequest openPicture;
    picture_window::TViewImageForm picture(dialogs, jpeg, openPicture);
    picture.ShowPicture(platform::Bitmap(fixtures::Photo(16, 12)));
    picture.SetSaveFolder(dir.path());
    {
        const ModalAnswer<QFileDialog> answer([](QFileDialog* dialog) {
            PickFilterTypeAndAccept(dialog, 3, QStringLiteral("exp_png"));  // "PNG Image (*.png)"
        });
        picture.SaveImageAsBtnClick();
    }
    EXPECT_TRUE(fixtures::ReadBytes(dir.filePath(QStringLiteral("exp_png.png"))).startsWith("\x89PNG"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("exp_png.bmp"))));

    // A name typed with an extension keeps it: the filter alone picks the format.
    {
        const ModalAnswer<QFileDialog> answer([](QFileDialog* dialog) {
            PickFilterTypeAndAccept(dialog, 0, QStringLiteral("typed.png"));  // "Bitmaps (*.bmp)"
        });
        picture.SaveImageAsBtnClick();
    }
    EXPECT_TRUE(fixtures::ReadBytes(dir.filePath(QStringLiteral("typed.png"))).startsWith("BM"));
}

// Once a dialog has closed (chosen or put away), the window that asked is
// the active one again, even where the window manager activated another of
// the program's windows as the dialog went.
TEST(WidgetDialogs, TheWindowThatAskedIsActiveAgainWhenTheDialogCloses) {
    QWidget asking, other;
    other.show();
    asking.show();
    asking.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&asking));
    app::WidgetDialogs service;
    const std::unique_ptr<platform::Dialogs> dialogs = service.ForWindow(&asking);
    QTemporaryDir dir;
    const struct {
        const char* way;
        std::function<void(QFileDialog*)> close;
    } ways[] = {
        {"Choose", [&](QFileDialog* d) { TypeNameAndAccept(d, dir.path()); }},
        {"Escape", [](QFileDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        const ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
            w.close(d);
            ASSERT_FALSE(d->isVisible());
            other.activateWindow();  // as a window manager may do once the dialog is gone
        });
        dialogs->SelectFolder(QStringLiteral("Select a folder:"), dir.path());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &asking; }, 2000));
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeWindow(), &asking);
    }
    const ModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
        box->button(QMessageBox::Ok)->click();
        other.activateWindow();
    });
    dialogs->Message(platform::MessageKind::Plain, QStringLiteral("x"), platform::Buttons::Ok);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &asking; }, 2000));
}
