// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up: the command line sorted into the windows, the windows created, the
// first paint acting on what was recorded, errors shown by the error display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QDir>
#include <QWindow>
#include <QLineEdit>
#include <QSpinBox>
#include <QCheckBox>
#include <QFile>
#include <new>
#include <stdexcept>

#include "app/Startup.h"
#include "batch/BatchConvertForm.h"
#include "picture_window/JPEGForm.h"
#include "picture_window/ViewImageForm.h"
#include "platform/Bitmap.h"
#include "platform/Error.h"
#include "platform/ScreenCursor.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/PictureFixtures.h"
#include "text_window/ViewTextForm.h"

using testing_support::FormTest;
using testing_support::WritePicture;

namespace {

// The fixture fills a test folder with small pictures, empty files of various extensions and a
// folder whose name holds a blank, and the tests start the program on them. Arguments go first
// through the sorting alone, then through the whole start-up, where they are recorded in the
// windows and acted on once the main window is painted. Later tests drive the windows together: a
// batch run, a conversion handing over its picture, and one whose copy finds too little memory.
// Dialogs are scripted, so a test states the messages it expects before the step that raises them.
class StartupTest : public FormTest {
protected:
    // The base fixture is set up first, before anything is written below its folder. The pictures
    // differ in size so that a test can tell by the width which one was loaded.
    void SetUp() override {
        FormTest::SetUp();
        WritePicture(Path(QStringLiteral("a.jpg")), 20, 10, qRgb(1, 1, 1));
        WritePicture(Path(QStringLiteral("b.PNG")), 10, 20, qRgb(2, 2, 2));
        WritePicture(Path(QStringLiteral("été photo.jpg")), 12, 12, qRgb(3, 3, 3));
        // The files stay empty, since the tests look at names and paths and not at contents.
        for (const char* name : {"notes.txt", "doc.rtf", "run.bat", "x.log", "data.csv", "own.gzr", "OWN.GZR",
                                 "noext", "dotted.dir/readme"}) {
            // Creates the parent folder, which matters for "dotted.dir/readme": opening a file for
            // writing does not create missing folders.
            QDir(dir_.path()).mkpath(QFileInfo(Path(QLatin1String(name))).path());
            QFile file(Path(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        }
        QDir(dir_.path()).mkpath(QStringLiteral("my folder"));
    }

    // Puts relative names below the test folder and passes empty and absolute ones on as they are.
    // No relative path therefore reaches SortArguments, and the starting folder "/nowhere" must
    // not show up in a result.
    app::StartArguments Sort(const QStringList& arguments) {
        QStringList absolute;
        for (const QString& a : arguments) absolute << (a.startsWith(QLatin1Char('/')) || a.isEmpty() ? a : Path(a));
        return app::SortArguments(absolute, QStringLiteral(".gzr"), QStringLiteral("/nowhere"));
    }
};

}  // namespace

TEST_F(StartupTest, EachArgumentGoesWhereItBelongs) {
    // A folder is expected with exactly one slash at its end, whether it was given with none, one
    // or two.
    const QString folder = Path(QStringLiteral("my folder/"));
    // An empty picture or textFile means that nothing may be recorded there. plain stays true
    // without a text file and turns false for the .rtf file; with "doc.rtf" followed by
    // "notes.txt" the later file decides both the path and the flag.
    const struct {
        QStringList arguments;
        const char* picture;
        const char* textFile;
        bool plain;
        bool folder;
    } cases[] = {
        {{}, "", "", true, false},
        {{"a.jpg", "b.PNG"}, "b.PNG", "", true, false},  // the last picture wins
        {{"a.jpg", "my folder"}, "a.jpg", "", true, true},
        {{"été photo.jpg"}, "été photo.jpg", "", true, false},
        {{"doc.rtf"}, "", "doc.rtf", false, false},
        {{"notes.txt"}, "", "notes.txt", true, false},
        {{"run.bat"}, "", "run.bat", true, false},
        {{"x.log"}, "", "x.log", true, false},
        {{"data.csv"}, "", "data.csv", true, false},  // any other extension: plain text
        {{"doc.rtf", "notes.txt"}, "", "notes.txt", true, false},
        {{"own.gzr", "OWN.GZR", "noext", "gone.jpg", "gone/", ""}, "", "", true, false},
        {{"dotted.dir/readme"}, "", "", true, false},  // the "." is the folder's, not the file's
        {{"my folder/"}, "", "", true, true},
        {{"my folder//"}, "", "", true, true},
        {{"my folder/../a.jpg", "./my folder/."}, "a.jpg", "", true, true},  // "." and ".." are resolved
    };
    for (const auto& c : cases) {
        const app::StartArguments got = Sort(c.arguments);
        const std::string what = c.arguments.join(QLatin1Char(' ')).toStdString();
        // The expected names are decoded as UTF-8 because of the accented one; read as Latin-1 it
        // would name another file.
        EXPECT_EQ(got.Picture, *c.picture ? Path(QString::fromUtf8(c.picture)) : QString()) << what;
        EXPECT_EQ(got.TextFile, *c.textFile ? Path(QString::fromUtf8(c.textFile)) : QString()) << what;
        EXPECT_EQ(got.PlainText, c.plain) << what;
        EXPECT_EQ(got.Folder, c.folder ? folder : QString()) << what;
    }
}

TEST_F(StartupTest, RelativePathsAreTheStartingFoldersEvenAfterTheMainWindowMovedOn) {
    // The main window makes its own folder ("bin") the current one while it is built.
    const std::unique_ptr<app::Windows> windows =
        app::StartUp(dialogs_, {QStringLiteral("a.jpg"), QStringLiteral("notes.txt"), QStringLiteral("my folder")},
                     folders_, dir_.path());
    ASSERT_EQ(QDir::currentPath(), Path(QStringLiteral("bin")));
    app::TDisplayForm& f = *windows->Main;
    EXPECT_EQ(f.SourceImagePath, Path(QStringLiteral("a.jpg")));
    EXPECT_EQ(windows->Text->CurrentTextFile, Path(QStringLiteral("notes.txt")));
    EXPECT_EQ(windows->Batch->SourceDirEdit->text(), Path(QStringLiteral("my folder/")));
    EXPECT_FALSE(f.isVisible()) << "nothing is shown or loaded before the loop runs";
    EXPECT_EQ(f.SourceEdit->text(), QStringLiteral("Click browse ------------------------->"));

    // The first paint loads the picture without a dialog.
    f.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.SourceEdit->text() == Path(QStringLiteral("a.jpg")); }, 3000));
    EXPECT_EQ(f.SourceImage->GetBitmap().Width(), 20);
    EXPECT_TRUE(dialogs_.Records().empty());

    // Help > About shows the About box, modal, owned by the main window.
    QString shown;
    const testing_support::ModalAnswer<QDialog> answer([&](QDialog* box) {
        shown = box->metaObject()->className() + QStringLiteral(" ") + box->parentWidget()->objectName();
        box->accept();
    });
    f.About1->trigger();
    EXPECT_EQ(shown, QStringLiteral("about::TAboutForm DisplayForm"));
}

// A batch run takes input from the main window only: the quality dialog it
// shows for JPEG output, and the picture and text windows, stay usable, and
// every one of them stays above the main window.
TEST_F(StartupTest, ABatchRunLeavesEveryWindowButTheMainWindowUsable) {
    QDir(dir_.path()).mkpath(QStringLiteral("batch"));
    WritePicture(Path(QStringLiteral("batch/a.png")), 8, 8, qRgb(4, 4, 4));
    const std::unique_ptr<app::Windows> windows = app::StartUp(dialogs_, {}, folders_, dir_.path());
    app::TDisplayForm& f = *windows->Main;
    batch::TBatchConvertForm& b = *windows->Batch;
    picture_window::TJPEGForm& quality = *windows->JpegQuality;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.OutputBox->setCurrentIndex(1);  // picture output: the batch window offers the picture formats
    f.OutputBoxChange();
    b.SetSourceFolder(Path(QStringLiteral("batch/")));
    b.OutputEdit->setText(Path(QStringLiteral("out/")));
    b.OutputFormatBox->setCurrentText(QStringLiteral(".jpg"));
    b.OpenFinChkBox->setChecked(false);
    b.show();
    windows->Picture->show();
    windows->Text->show();

    struct Seen {
        bool up = false, main = true, quality = false, picture = false, text = false, okClosed = false;
    } seen;
    const testing_support::ModalAnswer<picture_window::TJPEGForm> answer(&quality, [&](picture_window::TJPEGForm*) {
        seen = {.up = true,
                .main = f.isEnabled(),
                .quality = quality.isEnabled(),
                .picture = windows->Picture->isEnabled(),
                .text = windows->Text->isEnabled()};
        QTest::keyClick(quality.CompressValEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(quality.CompressValEdit, QStringLiteral("50"));
        QTest::mouseClick(quality.OkBtn, Qt::LeftButton);
        seen.okClosed = !quality.isVisible();
    });
    dialogs_.ExpectMessage(platform::MessageKind::Plain, QStringLiteral("Process complete.\n\nTotal images processed: 1"));
    QTest::mouseClick(b.StartBtn, Qt::LeftButton);

    ASSERT_TRUE(seen.up) << "the run showed the quality dialog";
    EXPECT_FALSE(seen.main);
    EXPECT_TRUE(seen.quality);
    EXPECT_TRUE(seen.picture);
    EXPECT_TRUE(seen.text);
    EXPECT_TRUE(seen.okClosed);
    EXPECT_EQ(quality.Quality(), 50);
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("out/Runeprint_a.jpg"))).isFile());
    EXPECT_TRUE(dialogs_.AllConsumed());
    EXPECT_TRUE(f.isEnabled());
    for (QWidget* window : {static_cast<QWidget*>(&b), static_cast<QWidget*>(&quality),
                            static_cast<QWidget*>(windows->Picture.get()), static_cast<QWidget*>(windows->Text.get())}) {
        ASSERT_NE(window->windowHandle(), nullptr) << window->objectName().toStdString();
        EXPECT_EQ(window->windowHandle()->transientParent(), f.windowHandle()) << window->objectName().toStdString();
    }
}

// A callable that returns normally has its result passed through; one that throws gives false
// after a single error box. The three boxes are expected in the order of the calls.
TEST(ErrorDisplay, ErrorsThatEscapeAreShownAndTheProgramGoesOn) {
    testing_support::ScriptedDialogs dialogs;
    dialogs.ExpectError(QStringLiteral("Out of system resources"));
    // Errors of other kinds show their own text; a failed allocation says so.
    dialogs.ExpectError(QStringLiteral("not the platform's"));
    dialogs.ExpectError(QStringLiteral("Out of memory."));
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // as void.
    EXPECT_FALSE(app::DeliverShowingErrors([]() -> bool { throw platform::Error(QStringLiteral("Out of system resources")); },
                                           dialogs));
    EXPECT_FALSE(app::DeliverShowingErrors([]() -> bool { throw std::runtime_error("not the platform's"); }, dialogs));
    EXPECT_FALSE(app::DeliverShowingErrors([]() -> bool { throw std::bad_alloc(); }, dialogs));
    EXPECT_TRUE(app::DeliverShowingErrors([] { return true; }, dialogs));
    EXPECT_EQ(dialogs.Records().size(), 3u);
}

TEST_F(StartupTest, ConvertHandsItsResultsToTheOtherWindows) {
    const std::unique_ptr<app::Windows> windows = app::StartUp(dialogs_, {}, folders_, dir_.path());
    app::TDisplayForm& f = *windows->Main;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

    // A picture result: the picture window shows its 24-bit copy.
    f.OutputBox->setCurrentIndex(1);
    f.OutputBoxChange();
    QTest::mouseClick(f.ConvertBtn, Qt::LeftButton);
    picture_window::TViewImageForm& picture = *windows->Picture;
    EXPECT_TRUE(picture.isVisible());
    EXPECT_EQ(picture.Picture().Format(), platform::PixelFormat::Bits24);
    // Images of different pixel formats do not compare equal, so both are brought to one format
    // and only the colours count.
    EXPECT_EQ(picture.Picture().Image().convertToFormat(QImage::Format_RGB32),
              f.Converter.Picture->Image().convertToFormat(QImage::Format_RGB32));
    picture.hide();
    f.ViewImageBtn->click();
    EXPECT_TRUE(picture.isVisible());
    EXPECT_TRUE(dialogs_.Records().empty());
}

// An animated source converted to a picture plays in the picture window; a
// still one does not.
TEST_F(StartupTest, AnAnimatedSourcePlaysInThePictureWindow) {
    std::vector<fixtures::GifFrameSpec> frames(3);
    for (int i = 0; i < 3; ++i) {
        frames[i].Width = 30, frames[i].Height = 20, frames[i].Delay = 3;
        for (int p = 0; p < 600; ++p) frames[i].Indices.push_back(p % 30 / 10 == i ? 1 : 0);
    }
    const QString gif = Path(QStringLiteral("moving.gif"));
    fixtures::WriteAnimatedGif(gif, 30, 20, {qRgb(255, 255, 255), qRgb(0, 0, 0)}, frames, 0);
    const std::unique_ptr<app::Windows> windows = app::StartUp(dialogs_, {}, folders_, dir_.path());
    app::TDisplayForm& f = *windows->Main;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    picture_window::TViewImageForm& picture = *windows->Picture;
    f.OutputBox->setCurrentIndex(1);
    f.OutputBoxChange();
    for (const QString& source : {gif, Path(QStringLiteral("a.jpg"))}) {
        SCOPED_TRACE(source.toStdString());
        dialogs_.ExpectOpenFile(platform::FileDialogResult{source, 1});
        QTest::mouseClick(f.BrowseSourceBtn, Qt::LeftButton);
        QTest::mouseClick(f.ConvertBtn, Qt::LeftButton);
        EXPECT_TRUE(picture.isVisible());
        const bool animated = source == gif;
        EXPECT_EQ(picture.HasAnimation(), animated);
        EXPECT_EQ(picture.Playing(), animated);
        // The window's picture is the main window's result, the first frame.
        EXPECT_EQ(picture.Picture().Image().convertToFormat(QImage::Format_RGB32),
                  f.Converter.Picture->Image().convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_TRUE(dialogs_.AllConsumed());
}

TEST_F(StartupTest, APictureTooBigForThePictureWindowsCopyShowsThePairOfBoxes) {
    const std::unique_ptr<app::Windows> windows = app::StartUp(dialogs_, {}, folders_, dir_.path());
    app::TDisplayForm& f = *windows->Main;
    picture_window::TViewImageForm& picture = *windows->Picture;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.OutputBox->setCurrentIndex(1);
    f.OutputBoxChange();
    // Large cells: a picture of 4000 x 1720 pixels, large enough to be checked
    // against the memory left.
    f.CharsPerRowEdit->setText(QStringLiteral("100"));
    // Every character measures 40 x 40 pixels, whatever the font: 100 letters give the width of
    // 4000, and 43 rows the height of 1720.
    f.Converter.Measure = [](const platform::Font&, QStringView) { return QSize(40, 40); };
    f.ConvertBtn->click();
    ASSERT_TRUE(picture.isVisible());
    const QSize size = picture.Picture().Image().size();
    // At four bytes a pixel this is 4000 x 1720 x 4 = 27,520,000 bytes; the 24-bit copy takes
    // three quarters, 20,640,000, which is above the 16 MB (16,777,216 bytes) asserted next.
    const qsizetype engineBytes = f.Converter.Picture->Image().sizeInBytes();
    ASSERT_GE(engineBytes * 3 / 4, qsizetype{16} << 20);
    // Hidden again, so that the window being visible at the end could only come from the second
    // conversion.
    picture.hide();

    // Memory for the engine's picture and half as much again: the 24-bit copy,
    // three quarters of it, no longer fits once the engine's picture is made.
    platform::SetAvailableMemoryProbe([&f, engineBytes]() -> std::int64_t {
        return engineBytes + engineBytes / 2 - f.Converter.Picture->Image().sizeInBytes();
    });
    dialogs_.ExpectError(QStringLiteral("Out of memory: a picture of %1 x %2 pixels needs %3 MB, but only %4 MB are "
                                        "available.")
                             .arg(size.width())
                             .arg(size.height())
                             .arg((engineBytes * 3 / 4) >> 20)
                             .arg((engineBytes / 2) >> 20));
    dialogs_.ExpectError(QStringLiteral("The resulting image is too big for a device dependent bitmap.\n\n"
                                        "Please reduce the letters per row and/or the font size."));
    f.ConvertBtn->click();
    // The probe refers to the local f and is set for the whole program, so it must be removed
    // before this test returns. No ASSERT stands between setting and clearing it, as that could
    // leave early.
    platform::SetAvailableMemoryProbe({});
    EXPECT_TRUE(dialogs_.AllConsumed());
    EXPECT_EQ(dialogs_.Records().size(), 2u);
    EXPECT_FALSE(picture.isVisible());
    EXPECT_EQ(picture.Picture().Width(), 0) << "the old picture was let go before the copy was tried";
    // The cursor must be back to normal although the conversion ended in an error.
    EXPECT_EQ(platform::CurrentScreenCursor(), platform::ScreenCursor::Normal);
}
