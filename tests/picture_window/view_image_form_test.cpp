// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <optional>

#include "picture_window/JPEGForm.h"
#include "picture_window/PictureView.h"
#include "picture_window/ViewImageForm.h"
#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/GifFrames.h"
#include "conversion/ConversionSettings.h"
#include "conversion/LoadImage.h"
#include "engine/ASCIIToText.h"
#include "platform/PictureHolder.h"
#include "tests/support/Deadlines.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "textart/Writers.h"

using picture_window::TJPEGForm;
using picture_window::TViewImageForm;
using platform::Answer;
using platform::Bitmap;
using platform::MessageKind;
using platform::PixelFormat;
using testing_support::MaxComponentDifference;

namespace {

// Drives the picture window as a user would, through menus, shortcuts, the wheel, the clipboard,
// drops and Save Image As, and checks the picture it holds, the boxes it opened and the files it
// wrote. The fixture builds a new window for each test around scripted dialogs, the JPEG quality
// dialog and the Open request. A test queues the answers it expects before it triggers the action,
// since the dialogs are asked for during that call. This shared picture has three flat colours, so
// palette formats hold it exactly and comparisons can demand a difference of 0.
const QImage kFewColours = fixtures::Stripes(37, 23, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(250, 250, 250)});

// A picture as the Convert command hands it over: 24 bits per pixel.
Bitmap Picture24(const QImage& image) {
    // The picture is built first and then brought to 24 bits, so the depth is the same whatever
    // format the source image has.
    Bitmap b(image);
    b.SetPixelFormat(PixelFormat::Bits24);
    return b;
}

// Asks for the decoded image form that Qt offers, so a clipboard holding only text gives false,
// and so does one without any data.
bool ClipboardHasImage() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasImage();
}

// Brings both sides of a comparison to one format, so that palette, 24-bit and 32-bit pictures are
// compared by colour alone.
QImage Rgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The text between the brackets and the dash must bring its own trailing space: "- Drop file "
// with 1 gives "LoadImage() - Drop file - Error #: 1", and an empty one with 2 gives "LoadImage()
// - Error #: 2".
QString LoadFailure(const char* how, int number) {
    return QStringLiteral("Error loading picture.\n\nViewImageForm::LoadImage() %1- Error #: %2")
        .arg(QString::fromLatin1(how))
        .arg(number);
}

class ViewImageFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        openPicDlg_.Filter = QStringLiteral("Pictures|*.bmp;*.png;*.jpg");
        // A new window for each test starts without a picture; the tests of disabled menu items
        // count on that.
        form_ = std::make_unique<TViewImageForm>(dialogs_, jpeg_, openPicDlg_);
        // The clipboard belongs to the application, not to the window, so a picture copied by an
        // earlier test would still be there and would enable Paste.
        QGuiApplication::clipboard()->clear();
    }

    void ShowForm() {
        form_->ShowWindow();
        // Qt delivers shortcuts to the active window only, so keys sent before the activation
        // could be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    // Opens a menu as the user does, which recomputes its enabling, and closes it.
    void OpenMenu(QMenu* menu) {
        // popup returns at once, unlike exec, and announces the menu before showing it; that
        // announcement is the moment at which enabling can be recomputed.
        menu->popup(QPoint(0, 0));
        menu->hide();
    }

    // The quality dialog, which must show before the next answer is armed or
    // the test ends, gets the keys typed and Enter.
    void AnswerQualityDialog(const QString& typed = QString()) {
        qualityAnswer_.emplace(&jpeg_, [this, typed](TJPEGForm*) {
            ++qualityDialogs_;
            if (!typed.isEmpty()) {
                QTest::keyClick(jpeg_.CompressValEdit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(jpeg_.CompressValEdit, typed);
            }
            QTest::keyClick(jpeg_.CompressValEdit, Qt::Key_Return);
        });
    }

    // The index counts from 1 in the order of the save filter: 1 BMP, 2 JPEG, 3 GIF, 4 PNG, 5 SVG,
    // 6 HTML.
    void ExpectSave(const QString& path, int filterIndex) {
        dialogs_.ExpectSaveFile(platform::FileDialogResult{path, filterIndex});
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    // What the window holds, not what is painted; the painting has a test of its own.
    QImage Shown() const { return Rgb32(form_->Picture().Image()); }

    QTemporaryDir dir_;
    testing_support::ScriptedDialogs dialogs_;  // outlives the window
    TJPEGForm jpeg_;
    platform::FileDialogRequest openPicDlg_;
    std::unique_ptr<TViewImageForm> form_;
    int qualityDialogs_ = 0;
    std::optional<testing_support::ModalAnswer<TJPEGForm>> qualityAnswer_;
};

// ---------------------------------------------------------------------------
// The window and its menus

TEST_F(ViewImageFormTest, OpensMaximised) {
    // A window of its own that is never shown, so that the state seen is the one the constructor
    // left.
    TViewImageForm form(dialogs_, jpeg_, openPicDlg_);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("View Image"));
    EXPECT_TRUE(form.isWindow());
    // The flag can be set on a hidden window and takes effect when it is shown.
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ViewImageFormTest, MenusHoldTheirItemsWithShortcuts) {
    const QList<QAction*> file = form_->MnuFile->actions();
    ASSERT_EQ(file.size(), 4);
    EXPECT_EQ(form_->MnuFile->title(), QStringLiteral("&File"));
    EXPECT_EQ(file[0], form_->OpenImageBtn);
    EXPECT_EQ(file[1], form_->SaveImageAsBtn);
    EXPECT_TRUE(file[2]->isSeparator());
    EXPECT_EQ(file[3], form_->CloseWindow1);
    EXPECT_EQ(form_->MnuEdit->title(), QStringLiteral("&Edit"));
    // Copy and Paste, then, after a separator, the animation's item.
    const QList<QAction*> edit = form_->MnuEdit->actions();
    ASSERT_EQ(edit.size(), 4);
    EXPECT_EQ(edit.mid(0, 2), (QList<QAction*>{form_->MnuCopy, form_->MnuPaste}));
    EXPECT_TRUE(edit[2]->isSeparator());
    EXPECT_EQ(edit[3], form_->MnuPlayAnimation);
    EXPECT_FALSE(form_->MnuPlayAnimation->isEnabled());
    const std::tuple<QAction*, const char*, QKeySequence> items[] = {
        {form_->OpenImageBtn, "Open Image...", QKeySequence(QStringLiteral("Ctrl+O"))},
        {form_->SaveImageAsBtn, "Save Image As...", QKeySequence(QStringLiteral("Ctrl+S"))},
        {form_->CloseWindow1, "&Close Window", QKeySequence(QStringLiteral("Alt+F4"))},
        {form_->MnuCopy, "&Copy", QKeySequence(QStringLiteral("Ctrl+C"))},
        {form_->MnuPaste, "&Paste", QKeySequence()},
    };
    for (const auto& [action, caption, keys] : items) {
        EXPECT_EQ(action->text(), QString::fromLatin1(caption));
        EXPECT_EQ(action->shortcut(), keys) << caption;
    }
}

TEST_F(ViewImageFormTest, MenusEnableWhatThePictureAndTheClipboardAllow) {
    // At this point there is neither a picture nor anything on the clipboard, so only opening and
    // closing make sense.
    OpenMenu(form_->MnuFile);
    OpenMenu(form_->MnuEdit);
    EXPECT_TRUE(form_->OpenImageBtn->isEnabled());
    EXPECT_TRUE(form_->CloseWindow1->isEnabled());
    EXPECT_FALSE(form_->SaveImageAsBtn->isEnabled());
    EXPECT_FALSE(form_->MnuCopy->isEnabled());
    EXPECT_FALSE(form_->MnuPaste->isEnabled());

    // Text alone must not enable Paste; the clipboard has to hold a picture.
    QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
    OpenMenu(form_->MnuEdit);
    EXPECT_FALSE(form_->MnuPaste->isEnabled());
    QGuiApplication::clipboard()->setImage(kFewColours);
    OpenMenu(form_->MnuEdit);
    EXPECT_TRUE(form_->MnuPaste->isEnabled());

    // Both menus are opened again after this, since their items are brought up to date on opening.
    form_->SetPicture(Picture24(kFewColours));
    OpenMenu(form_->MnuFile);
    OpenMenu(form_->MnuEdit);
    EXPECT_TRUE(form_->SaveImageAsBtn->isEnabled());
    EXPECT_TRUE(form_->MnuCopy->isEnabled());
}

// Shortcuts act on the enabling the menu would show at that moment, not on
// what it showed when it last opened.
TEST_F(ViewImageFormTest, ShortcutsDoNothingWithoutAPictureAndActOnceThereIsOne) {
    ShowForm();
    // Leaves Save disabled. No menu is opened again after the picture is set below, so the later
    // Ctrl+S can work only if the enabling is recomputed for the key itself.
    OpenMenu(form_->MnuFile);
    QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);  // no save dialog expected
    QTest::keyClick(form_.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(ClipboardHasImage());

    form_->SetPicture(Picture24(kFewColours));
    // The dialog is answered with a cancel: that it was asked for at all shows that the shortcut
    // got through, and no file is needed.
    dialogs_.ExpectSaveFile(std::nullopt);
    QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(form_.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(ClipboardHasImage());
    dialogs_.ExpectOpenFile(std::nullopt);
    QTest::keyClick(form_.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(dialogs_.AllConsumed());
    EXPECT_EQ(form_->Picture().Width(), kFewColours.width());  // a cancelled open changes nothing
}

TEST_F(ViewImageFormTest, CloseWindowOnlyHides) {
    ShowForm();
    form_->CloseWindow1->trigger();
    EXPECT_FALSE(form_->isVisible());
    // Showing it again proves that the window was only hidden. The fixture's pointer owns it, so a
    // window that deleted itself on closing would leave that pointer dangling.
    form_->ShowWindow();
    form_->close();
    EXPECT_FALSE(form_->isVisible());
}

// ---------------------------------------------------------------------------
// Showing and scrolling

TEST_F(ViewImageFormTest, ThePictureSits8PixelsInAndTheWheelScrollsOnlyVertically) {
    ShowForm();
    form_->ShowPicture(Picture24(fixtures::Photo(3000, 2000)));
    // Lets the pending layout events run, so that the scroll ranges below fit the new picture.
    QCoreApplication::processEvents();
    EXPECT_EQ(form_->FinalImage->geometry(), QRect(8, 8, 3000, 2000));
    QScrollBar* h = form_->ScrollBox1->horizontalScrollBar();
    QScrollBar* v = form_->ScrollBox1->verticalScrollBar();
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(v->isVisible());
    // The content is 2008 high, the 8 pixels above the picture plus its 2000 rows, and the range
    // is what the view cannot show at once.
    EXPECT_EQ(v->maximum(), 2008 - form_->ScrollBox1->viewport()->height());
    EXPECT_TRUE(h->hasTracking() && v->hasTracking());

    // A value other than 0, so that a sideways movement in either direction would show in the
    // check near the end.
    h->setValue(50);
    // A turn of the wheel over a control. (Qt hands a turn over the picture on
    // to the scroll area's view, where the window takes it.)
    const auto turn = [&](QWidget* over, QPoint angle) {
        // Qt gives the turn in eighths of a degree, 120 for one notch of a common wheel. The
        // values below show one pixel scrolled for each unit, with a negative turn moving down.
        QWheelEvent wheel(QPointF(10, 5), over->mapToGlobal(QPointF(10, 5)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(over, &wheel);
    };
    QWidget* view = form_->ScrollBox1->viewport();
    turn(view, QPoint(0, -120));  // towards the user
    EXPECT_EQ(v->value(), 120);
    turn(view, QPoint(0, -240));
    EXPECT_EQ(v->value(), 360);
    // From 360 one notch back gives 240. A horizontal scroll bar left to itself would take the
    // turn and move sideways.
    turn(h, QPoint(0, 120));  // over the horizontal bar too: vertical
    EXPECT_EQ(v->value(), 240);
    turn(form_->MainMenu1, QPoint(0, 120));  // and over the menu bar
    EXPECT_EQ(v->value(), 120);
    turn(view, QPoint(120, 0));  // a sideways turn moves nothing
    EXPECT_EQ(v->value(), 120);
    // 120 less 1200 would be below the range, so the bar stops at 0.
    turn(v, QPoint(0, 1200));
    EXPECT_EQ(v->value(), 0);  // kept within the range
    EXPECT_EQ(h->value(), 50);
    // Far more than the 2008 rows of content, so this checks the stop at the lower end.
    turn(view, QPoint(0, -120000));
    EXPECT_EQ(v->value(), v->maximum());
}

TEST_F(ViewImageFormTest, PaintsThePictureFromItsOwnRows) {
    for (PixelFormat format : {PixelFormat::Bits4, PixelFormat::Bits8, PixelFormat::Bits24, PixelFormat::Bits32}) {
        SCOPED_TRACE(static_cast<int>(format));
        Bitmap picture(kFewColours);
        picture.SetPixelFormat(format);
        form_->SetPicture(picture);
        // Grabs a patch away from the corner, so a painting that mixed up the offset, the row
        // order or the row length would not match the same patch of the source.
        const QImage painted = form_->FinalImage->grab(QRect(5, 3, 20, 15)).toImage();
        EXPECT_EQ(MaxComponentDifference(Rgb32(painted), Rgb32(kFewColours.copy(5, 3, 20, 15))), 0);
    }
}

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(ViewImageFormTest, CopyPutsThePictureOnTheClipboardAsPngAndQtImage) {
    form_->SetPicture(Picture24(kFewColours));
    form_->MnuCopyClick();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // ASSERT, because the two comparisons below would have nothing to decode without both forms.
    ASSERT_TRUE(data->hasFormat(QStringLiteral("image/png")));
    ASSERT_TRUE(data->hasImage());
    QImage png;
    // The format is named, so bytes of another format under the PNG type would fail here.
    ASSERT_TRUE(png.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(MaxComponentDifference(Rgb32(png), Rgb32(kFewColours)), 0);
    EXPECT_EQ(MaxComponentDifference(Rgb32(qvariant_cast<QImage>(data->imageData())), Rgb32(kFewColours)), 0);

    // An empty picture must leave the clipboard alone; the text put there next shows whether it
    // did.
    form_->SetPicture(Bitmap());
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    form_->MnuCopyClick();  // nothing to copy
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(ViewImageFormTest, PasteTakesAPictureWithItsSizeAndIgnoresText) {
    form_->SetPicture(Picture24(kFewColours));
    QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
    // There is no picture to take, so the one already shown has to stay, not be emptied.
    form_->MnuPasteClick();
    EXPECT_EQ(MaxComponentDifference(Shown(), Rgb32(kFewColours)), 0);

    // A see-through picture from another program lands on white.
    QImage glass(60, 40, QImage::Format_ARGB32);
    // Transparent pixels have all components 0, so simply dropping the alpha would turn them
    // black.
    glass.fill(Qt::transparent);
    // One opaque pixel shows that the white background does not touch what is fully covered, and
    // that the place is kept.
    glass.setPixel(3, 4, qRgba(10, 20, 30, 255));
    QGuiApplication::clipboard()->setImage(glass);
    form_->MnuPasteClick();
    ASSERT_EQ(form_->Picture().Width(), 60);
    EXPECT_EQ(form_->Picture().Height(), 40);
    EXPECT_EQ(form_->Picture().Format(), PixelFormat::Bits32);
    EXPECT_EQ(Shown().pixel(3, 4), qRgb(10, 20, 30));
    EXPECT_EQ(Shown().pixel(0, 0), qRgb(255, 255, 255));
    // The control has to follow the pasted size; before this it had the 37 by 23 of the first
    // picture.
    EXPECT_EQ(form_->FinalImage->size(), QSize(60, 40));

    // PNG bytes alone, as some programs offer them.
    auto* png = new QMimeData;
    png->setData(QStringLiteral("image/png"), [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        kFewColours.save(&buffer, "PNG");
        return bytes;
    }());
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(png);
    form_->MnuPasteClick();
    EXPECT_EQ(MaxComponentDifference(Shown(), Rgb32(kFewColours)), 0);
}

// ---------------------------------------------------------------------------
// Open Image and dropped files

TEST_F(ViewImageFormTest, OpenImageUsesTheMainWindowsDialogAndItsFolder) {
    const QString file = Path(QStringLiteral("few.png"));
    fixtures::WriteWithQt(file, kFewColours, "png");
    // A full path left by an earlier choice. The request must come out split, with the folder as
    // the starting folder and only "earlier.jpg" as the name.
    openPicDlg_.FileName = Path(QStringLiteral("earlier.jpg"));
    // Answers with index 2 so that a changed FilterIndex can be told from the first entry.
    dialogs_.ExpectOpenFile(platform::FileDialogResult{file, 2});
    form_->OpenImageBtnClick();
    EXPECT_EQ(dialogs_.LastFileRequest().Filter, openPicDlg_.Filter);
    EXPECT_EQ(dialogs_.LastFileRequest().InitialDir, dir_.path());
    EXPECT_EQ(dialogs_.LastFileRequest().FileName, QStringLiteral("earlier.jpg"));
    EXPECT_EQ(MaxComponentDifference(Shown(), Rgb32(kFewColours)), 0);
    EXPECT_EQ(form_->FinalImage->size(), kFewColours.size());
    EXPECT_EQ(openPicDlg_.FilterIndex, 2);  // shared with the main window
    EXPECT_EQ(openPicDlg_.InitialDir, dir_.path());
}

TEST_F(ViewImageFormTest, OpenImageReportsEveryFailureAndLeavesNoPicture) {
    const QString missing = Path(QStringLiteral("missing.png"));
    const QString text = Path(QStringLiteral("notes.txt"));
    fixtures::WriteBytes(text, "just words");
    const QString damaged = Path(QStringLiteral("damaged.png"));
    // The name and the eight signature bytes say PNG and only the rest is junk, so this file fails
    // in the decoder with number 1, while the text file fails with number 3 as no picture at all.
    fixtures::WriteBytes(damaged, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));

    // A picture is shown first, so that the width of 0 afterwards proves that the failed load took
    // it away.
    form_->SetPicture(Picture24(kFewColours));
    dialogs_.ExpectOpenFile(platform::FileDialogResult{missing, 1});
    // Boxes are expected in the order they open: first the one that names the file, then the
    // window's own with its number.
    dialogs_.ExpectError(QStringLiteral("\nUnable to load image file: \"%1\".\nThe file path is not valid."
                                        "\n\n - TDisplayForm::LoadImage()\n\n")
                             .arg(missing));
    dialogs_.ExpectError(LoadFailure("", 2));
    form_->OpenImageBtnClick();
    EXPECT_EQ(form_->Picture().Width(), 0);
    EXPECT_EQ(form_->FinalImage->size(), QSize(0, 0));

    dialogs_.ExpectOpenFile(platform::FileDialogResult{text, 1});
    dialogs_.ExpectError(LoadFailure("", 3));  // not a picture: shown for Open Image
    form_->OpenImageBtnClick();

    dialogs_.ExpectOpenFile(platform::FileDialogResult{damaged, 1});
    dialogs_.ExpectError(QString());  // the decoder's own message
    // This message carries the path in lower case, unlike the one for a missing file above.
    dialogs_.ExpectError(
        QStringLiteral("\nUnable to load image file \"%1\".\n\n - TQuellForm::LoadImage()\n\n").arg(damaged.toLower()));
    dialogs_.ExpectError(LoadFailure("", 1));
    form_->OpenImageBtnClick();
    EXPECT_TRUE(dialogs_.AllConsumed());
    EXPECT_EQ(form_->Picture().Width(), 0);
}

TEST_F(ViewImageFormTest, ADropLoadsTheFirstLocalFileAndPassesOverNonPicturesSilently) {
    const QString first = Path(QStringLiteral("first.png"));
    const QString second = Path(QStringLiteral("second.png"));
    fixtures::WriteWithQt(first, kFewColours, "png");
    fixtures::WriteWithQt(second, fixtures::Photo(10, 10), "png");
    // Sends the enter event before the drop, as Qt does, and requires it to be accepted. The data
    // lives on the stack, which is enough because sendEvent returns only after the window has
    // handled the event. A failed ASSERT leaves this lambda only, not the test.
    const auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form_.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form_.get(), &dropped);
    };

    // The web address is passed over, the first local file is loaded and the second is ignored;
    // its 10 by 10 photo would not match.
    drop({QUrl(QStringLiteral("https://example.org/a.png")), QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    EXPECT_EQ(MaxComponentDifference(Shown(), Rgb32(kFewColours)), 0);
    // The flag must be down again after a drop, here after a successful one and at the end of the
    // test after a failed one.
    EXPECT_FALSE(form_->DroppingFile);

    const QString text = Path(QStringLiteral("notes.txt"));
    fixtures::WriteBytes(text, "just words");
    drop({QUrl::fromLocalFile(text)});  // no box
    // Silent does not mean without effect: the earlier picture is gone although no box was shown.
    EXPECT_EQ(form_->Picture().Width(), 0);

    const QString damaged = Path(QStringLiteral("damaged.gif"));
    // A valid GIF signature over junk: recognised as a picture, so the failure is reported, unlike
    // that of the text file.
    fixtures::WriteBytes(damaged, QByteArray("GIF89a") + QByteArray(30, '\x01'));
    dialogs_.ExpectError(QString());
    dialogs_.ExpectError(
        QStringLiteral("\nUnable to load image file \"%1\".\n\n - TQuellForm::LoadImage()\n\n").arg(damaged.toLower()));
    // The same number as for Open Image, with the words that mark a drop.
    dialogs_.ExpectError(LoadFailure("- Drop file ", 1));
    drop({QUrl::fromLocalFile(damaged)});
    EXPECT_FALSE(form_->DroppingFile);
}

// ---------------------------------------------------------------------------
// Save Image As

TEST_F(ViewImageFormTest, TheSaveDialogStartsAsRuneprintInTheSourceFolderAndFollowsTheLastSave) {
    form_->SetPicture(Picture24(kFewColours));
    // Sets the folder the dialog starts in as long as nothing has been saved.
    form_->SetSaveFolder(dir_.path());
    dialogs_.ExpectSaveFile(std::nullopt);
    form_->SaveImageAsBtnClick();  // cancelled: no quality dialog, no file
    platform::FileDialogRequest asked = dialogs_.LastFileRequest();
    EXPECT_EQ(asked.Filter, QStringLiteral("Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg|GIF Image "
                                           "(*.gif)|*.gif|PNG Image (*.png)|*.png|SVG drawing (*.svg)|*.svg|"
                                           "Web page (*.html)|*.html"));
    EXPECT_EQ(asked.FileName, QStringLiteral("Runeprint"));
    EXPECT_EQ(asked.InitialDir, dir_.path());
    EXPECT_EQ(asked.DefaultExt, QStringLiteral("bmp"));
    EXPECT_EQ(asked.FilterIndex, 1);
    EXPECT_EQ(qualityDialogs_, 0);
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());

    // The folder must exist before the save; a save into a missing one is refused.
    QDir(dir_.path()).mkdir(QStringLiteral("out"));
    ExpectSave(Path(QStringLiteral("out/art.png")), 4);
    form_->SaveImageAsBtnClick();
    // Cancelled again, as only the request matters: after the save it must start in "out" with the
    // name, extension and filter of that save.
    dialogs_.ExpectSaveFile(std::nullopt);
    form_->SaveImageAsBtnClick();
    asked = dialogs_.LastFileRequest();
    EXPECT_EQ(asked.InitialDir, Path(QStringLiteral("out")));
    EXPECT_EQ(asked.FileName, QStringLiteral("art.png"));
    EXPECT_EQ(asked.DefaultExt, QStringLiteral("png"));
    EXPECT_EQ(asked.FilterIndex, 4);
}

// The filter index alone picks the format; each file reads back as the picture.
TEST_F(ViewImageFormTest, EachFormatIsWrittenByFilterIndexAndReadsBack) {
    struct Case {
        int index;
        const char* name;  // deliberately misleading extensions
        const char* signature;
        const char* reader;
        int tolerance;
    };
    const Case cases[] = {
        {1, "a.png", "BM", "bmp", 0},
        {2, "b.bmp", "\xFF\xD8\xFF", "jpeg", 60},
        {3, "c.jpg", "GIF8", "gif", 0},
        {4, "d.gif", "\x89PNG", "png", 0},
    };
    const QImage photo = fixtures::Photo(64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // JPEG gets the photo, as it is made for smooth pictures and is compared with a tolerance;
        // the others get the flat colours, which even the GIF palette keeps exactly.
        const QImage source = c.index == 2 ? photo : kFewColours;
        form_->SetPicture(Picture24(source));
        const QString path = Path(QString::fromLatin1(c.name));
        ExpectSave(path, c.index);
        if (c.index == 2) AnswerQualityDialog();
        // Only JPEG and GIF are followed by the question whether to show the saved file, because
        // those two can change the picture.
        if (c.index == 2 || c.index == 3) dialogs_.ExpectMessage(MessageKind::Confirmation, QString(), Answer::No);
        form_->SaveImageAsBtnClick();
        ASSERT_TRUE(dialogs_.AllConsumed());
        EXPECT_TRUE(fixtures::ReadBytes(path).startsWith(QByteArray(c.signature)));
        QImageReader reader(path, c.reader);
        // With detection on, Qt may try formats other than the one named, and a file in the wrong
        // format could still be read.
        reader.setAutoDetectImageFormat(false);
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
        EXPECT_LE(MaxComponentDifference(Rgb32(back), Rgb32(source)), c.tolerance);
        if (c.index == 2) {
            // A single component may be off by 60 at a hard edge, so the mean has to show that the
            // picture as a whole is close.
            EXPECT_LT(testing_support::MeanComponentDifference(Rgb32(back), Rgb32(source)), 3.0);
        }
        EXPECT_EQ(MaxComponentDifference(Shown(), Rgb32(source)), 0);  // No keeps the picture
    }
    // Only the JPEG case queued an answer, and it was used once.
    EXPECT_EQ(qualityDialogs_, 1);
}

// The cells of a conversion are written as a drawing or a web page; any other
// picture (opened, pasted, replaced by a saved GIF) is refused with no file.
TEST_F(ViewImageFormTest, OnlyAConvertedPictureIsSavedAsADrawingOrAWebPage) {
    engine::TextArt cells;
    cells.Columns = 2;
    cells.Rows = 2;
    cells.Characters = U"#. <";
    cells.FontColors = {0x0000FF, 0x00FF00, 0xFF0000, 0};
    cells.Font.Name = QStringLiteral("Courier New");
    cells.Cell = QSize(5, 9);
    const auto expected = [&cells](int index) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (index == 5) textart::WriteSvg(buffer, cells, QStringLiteral("photo.jpg"));
        else textart::WriteHtml(buffer, cells, QStringLiteral("photo.jpg"));
        return bytes;
    };

    form_->ShowConversion(Picture24(kFewColours));
    form_->SetConversionCells(cells, QStringLiteral("photo.jpg"));
    for (int index : {5, 6}) {
        const QString path = Path(QStringLiteral("art%1.png").arg(index));  // the filter decides, not the name
        ExpectSave(path, index);
        form_->SaveImageAsBtnClick();
        EXPECT_EQ(dialogs_.Records().back().Kind, QStringLiteral("Save"));  // no box after it
        EXPECT_EQ(fixtures::ReadBytes(path), expected(index));
    }
    EXPECT_EQ(form_->SavePicDlg.DefaultExt, QStringLiteral("html"));

    // A save the system refuses shows its reason.
    ExpectSave(Path(QStringLiteral("gone/art.svg")), 5);
    dialogs_.ExpectError(QString());
    form_->SaveImageAsBtnClick();
    ASSERT_EQ(dialogs_.Records().back().Kind, QStringLiteral("Error"));
    EXPECT_TRUE(dialogs_.Records().back().Text.contains(QStringLiteral("No such file or directory")));

    const QString refusal = QStringLiteral("Only a converted picture can be saved as a drawing or a web page.");
    const std::function<void()> replacements[] = {
        [this] { form_->SetPicture(Picture24(kFewColours)); },
        [this] {
            QGuiApplication::clipboard()->setImage(kFewColours);
            form_->MnuPasteClick();
        },
        [this] {
            ExpectSave(Path(QStringLiteral("kept.gif")), 3);
            dialogs_.ExpectMessage(MessageKind::Confirmation, QString(), Answer::Yes);
            form_->SaveImageAsBtnClick();
        },
    };
    for (const auto& replace : replacements) {
        form_->ShowConversion(Picture24(kFewColours));
        form_->SetConversionCells(cells, QStringLiteral("photo.jpg"));
        replace();
        for (int index : {5, 6}) {
            const QString path = Path(QStringLiteral("refused%1").arg(index));
            ExpectSave(path, index);
            dialogs_.ExpectError(refusal);
            form_->SaveImageAsBtnClick();
            ASSERT_TRUE(dialogs_.AllConsumed());
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}

TEST_F(ViewImageFormTest, The32BitPictureOfAPasteIsWrittenAs24BitBmp) {
    // The alpha format makes this a 32-bit picture inside the window, which the assertion below
    // confirms before the depth of the file is checked.
    QGuiApplication::clipboard()->setImage(kFewColours.convertToFormat(QImage::Format_ARGB32));
    form_->MnuPasteClick();
    ASSERT_EQ(form_->Picture().Format(), PixelFormat::Bits32);
    const QString path = Path(QStringLiteral("pasted.bmp"));
    ExpectSave(path, 1);
    form_->SaveImageAsBtnClick();
    // Byte 28 is the low byte of the bit count in a BMP header.
    EXPECT_EQ(static_cast<unsigned char>(fixtures::ReadBytes(path).at(28)), 24);
    EXPECT_EQ(MaxComponentDifference(Rgb32(platform::picture_io::ReadBmp(path).Image()), Rgb32(kFewColours)), 0);
}

TEST_F(ViewImageFormTest, UpdateQuestionsShowWhatTheFileHolds) {
    const QImage photo = fixtures::Photo(64, 48);
    // GIF, Yes: the palette picture the encoder made, not read back from the file.
    form_->SetPicture(Picture24(photo));
    const QString gif = Path(QStringLiteral("u.gif"));
    ExpectSave(gif, 3);
    dialogs_.ExpectMessage(MessageKind::Confirmation, QStringLiteral("Update image with saved GIF file?\n"), Answer::Yes);
    form_->SaveImageAsBtnClick();
    EXPECT_EQ(form_->Picture().Image().format(), QImage::Format_Indexed8);
    // The picture shown and the file must agree in each pixel, although the window took the
    // encoder's picture.
    EXPECT_EQ(MaxComponentDifference(Shown(), Rgb32(platform::picture_io::ReadGif(gif))), 0);

    // JPEG, Yes: the saved file loaded again, 24 bits.
    form_->SetPicture(Picture24(photo));
    const QString jpg = Path(QStringLiteral("u.jpg"));
    ExpectSave(jpg, 2);
    // A low quality makes the loss visible, so the last check of this test can tell the loaded
    // file from the photo.
    AnswerQualityDialog(QStringLiteral("30"));
    dialogs_.ExpectMessage(MessageKind::Confirmation, QStringLiteral("Update image with saved JPEG file?\n"), Answer::Yes);
    form_->SaveImageAsBtnClick();
    EXPECT_EQ(jpeg_.Quality(), 30);
    EXPECT_EQ(form_->Picture().Format(), PixelFormat::Bits24);
    // Decoding the file separately gives the exact pixels the window must show now; a picture left
    // as it was would differ.
    EXPECT_EQ(MaxComponentDifference(Shown(), Rgb32(platform::picture_io::ReadJpeg(jpg, PixelFormat::Bits24))), 0);
    EXPECT_GT(MaxComponentDifference(Shown(), Rgb32(photo)), 0);
}

// The quality dialog's value is lowered by each failed attempt and stays so.
TEST_F(ViewImageFormTest, JpegRetriesLowerTheDialogsQualityAndReport) {
    form_->SetPicture(Picture24(kFewColours));
    std::vector<int> tried;
    int failFrom = 97;  // attempts at this quality or above fail
    form_->SetJpegEncoder([&](const Bitmap& b, const QString& path, int quality) {
        tried.push_back(quality);
        if (quality >= failFrom) throw platform::Error(QStringLiteral("encoder failed"));
        output::DefaultJpegEncoder()(b, path, quality);
    });
    const QString path = Path(QStringLiteral("r.jpg"));

    // Fails at 97, saved at 96: the box names 96, then the update question.
    ExpectSave(path, 2);
    AnswerQualityDialog();
    dialogs_.ExpectError(QStringLiteral("Error saving JPEG at desired compression\nquality. File was succesfully "
                                        "saved at 96%\ncompression quality.\n\nError reason unknown.\n - "
                                        "SaveImageBtnClick()"));
    dialogs_.ExpectMessage(MessageKind::Confirmation, QStringLiteral("Update image with saved JPEG file?\n"), Answer::No);
    form_->SaveImageAsBtnClick();
    EXPECT_EQ(tried, (std::vector<int>{97, 96}));
    EXPECT_EQ(jpeg_.Quality(), 96);
    EXPECT_TRUE(QFile::exists(path));

    // Every quality fails from 5: 5, 4 and 3, nothing saved, the dialog at 2.
    QFile::remove(path);
    tried.clear();
    failFrom = 1;
    ExpectSave(path, 2);
    AnswerQualityDialog(QStringLiteral("5"));
    dialogs_.ExpectError(QStringLiteral("Error saving JPEG. File NOT saved.\nError reason unknown.\n - SaveImageBtnClick()"));
    form_->SaveImageAsBtnClick();
    EXPECT_EQ(tried, (std::vector<int>{5, 4, 3}));
    EXPECT_EQ(jpeg_.Quality(), 2);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(MaxComponentDifference(Shown(), Rgb32(kFewColours)), 0);
}

// A save the system refuses shows its reason; the picture stays and no file
// is left behind, in every format.
TEST_F(ViewImageFormTest, ASaveIntoAVanishedFolderShowsTheSystemsReason) {
    form_->SetPicture(Picture24(kFewColours));
    // The four picture formats by filter index; each one has to report the missing folder in the
    // same way.
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(index);
        const QString path = Path(QStringLiteral("gone/picture%1").arg(index));
        ExpectSave(path, index);
        dialogs_.ExpectError(QString());
        // JPEG asks for its quality before it tries to write, so the dialog still has to be
        // answered although the save will fail.
        if (index == 2) AnswerQualityDialog();
        form_->SaveImageAsBtnClick();
        ASSERT_FALSE(dialogs_.Records().empty());
        const testing_support::Record& box = dialogs_.Records().back();
        EXPECT_EQ(box.Kind, QStringLiteral("Error"));
        EXPECT_TRUE(box.Text.contains(QStringLiteral("No such file or directory"))) << box.Text.toStdString();
        // Checks the file the save was asked for, and the next line that a failed save leaves the
        // picture shown as it was.
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(MaxComponentDifference(Shown(), Rgb32(kFewColours)), 0);
    }
    EXPECT_EQ(jpeg_.Quality(), 97);  // not lowered: no quality would have helped
}

// An animated source's conversion plays in the window, pauses, and is saved
// as an animated GIF of every frame; other saves take the first frame.
TEST_F(ViewImageFormTest, AnAnimatedConversionPlaysAndSavesEveryFrame) {
    const std::vector<QRgb> palette = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(200, 0, 0), qRgb(0, 0, 200)};
    std::vector<fixtures::GifFrameSpec> frames(3);
    for (int i = 0; i < 3; ++i) {
        frames[i].Width = 40, frames[i].Height = 30, frames[i].Delay = 2;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) frames[i].Indices.push_back(x / 10 == i ? 1 : 0);
    }
    const QString source = Path(QStringLiteral("moving.gif"));
    fixtures::WriteAnimatedGif(source, 40, 30, palette, frames, 0);

    conversion::ConversionSettings settings;
    settings.Output = conversion::OutputKind::Picture;
    settings.LettersPerRow = 20;
    engine::CQOR_ASCIIToText engine(dialogs_);
    engine.Random.Seed(5);
    const engine::QOR_RANDOM_CLASS::Snapshot random = engine.Random.Save();
    platform::PictureHolder first;
    ASSERT_EQ(conversion::LoadImage(first, source, true, dialogs_), conversion::kLoaded);
    ASSERT_TRUE(conversion::RunConversion(engine, settings, conversion::CaptureBitmap(first.GetBitmap())).Ok());
    ShowForm();
    form_->ShowConversion(*engine.Picture);
    const QImage firstFrame = Shown();
    form_->SetConversionAnimation(source, settings, random);
    EXPECT_TRUE(form_->Playing());
    EXPECT_TRUE(form_->MnuPlayAnimation->isEnabled());
    EXPECT_TRUE(form_->MnuPlayAnimation->isChecked());

    // The frames follow one another; the window's picture stays the first.
    const auto onScreen = [this] { return Rgb32(form_->FinalImage->GetBitmap().Image()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen() != firstFrame; }, testing_support::kDialogDeadlineMs))
        << "no second frame in time";
    EXPECT_EQ(Shown(), firstFrame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen() == firstFrame; }, testing_support::kDialogDeadlineMs))
        << "the animation did not loop in time";

    // Paused, the frame stays.
    form_->MnuPlayAnimation->trigger();
    EXPECT_FALSE(form_->Playing());
    const QImage paused = onScreen();
    QTest::qWait(200);
    EXPECT_EQ(onScreen(), paused);

    // GIF: every frame, without the question of a still picture; PNG: the first.
    const QString gif = Path(QStringLiteral("art.gif"));
    ExpectSave(gif, 3);
    form_->SaveImageAsBtn->trigger();
    EXPECT_TRUE(dialogs_.AllConsumed());
    platform::picture_io::GifFrames saved(gif);
    int count = 0;
    while (saved.More()) {
        int delay = 0;
        const QImage f = saved.Next(delay);
        if (count == 0) {
            EXPECT_EQ(Rgb32(f), firstFrame);
        }
        EXPECT_EQ(delay, 20);
        ++count;
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(saved.Loops(), 0);
    const QString png = Path(QStringLiteral("art.png"));
    ExpectSave(png, 4);
    form_->SaveImageAsBtn->trigger();
    EXPECT_EQ(Rgb32(QImage(png)), firstFrame);

    // Another picture ends the animation.
    form_->ShowConversion(Picture24(kFewColours));
    EXPECT_FALSE(form_->HasAnimation());
    EXPECT_FALSE(form_->MnuPlayAnimation->isEnabled());
}

}  // namespace
