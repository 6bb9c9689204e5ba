// SPDX-License-Identifier: GPL-2.0-or-later
// Loading the source picture: Browse with its dialog, a file dropped on the
// window, a failed load, the preview in its frame; and the folder helpers.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

#include "app/Folders.h"
#include "app/PreviewFit.h"
#include "tests/support/FormDriver.h"

using testing_support::Drop;
using testing_support::FormTest;
using testing_support::WritePicture;

namespace {

const QString kInitialSourceText = QStringLiteral("Click browse ------------------------->");

platform::FileDialogResult Chosen(const QString& path) { return platform::FileDialogResult{path, 1}; }

}  // namespace

TEST_F(FormTest, BrowseLoadsThePictureAndPreparesEverything) {
    const QString wide = WritePicture(Path(QStringLiteral("wide.png")), 300, 120, qRgb(10, 200, 30));
    QStringList saveFolders;
    app::TDisplayForm& f = Open();
    f.SetCompanions({.SetPictureSaveFolder = [&](const QString& d) { saveFolders << d; }});

    dialogs_.ExpectOpenFile(Chosen(wide));
    QTest::mouseClick(f.BrowseSourceBtn, Qt::LeftButton);
    const platform::FileDialogRequest& asked = dialogs_.LastFileRequest();
    EXPECT_EQ(asked.InitialDir, Path(QStringLiteral("docs/"))) << "the documents folder at first";
    EXPECT_TRUE(asked.Filter.startsWith(
        QStringLiteral("All (*.jpg;*.jpeg;*.bmp;*.gif;*.png;*.tif;*.tiff;*.ico;*.emf;*.wmf)|*.jpg;")));
    EXPECT_TRUE(asked.Filter.endsWith(QStringLiteral("|Metafiles (*.wmf)|*.wmf")));

    EXPECT_EQ(f.SourceEdit->text(), wide);
    EXPECT_EQ(f.SourceImagePath, wide);
    EXPECT_TRUE(f.ConvertBtn->isEnabled());
    EXPECT_TRUE(f.SourceImage->isVisible());
    EXPECT_FALSE(f.LblDragPictureHere->isVisible());
    EXPECT_EQ(f.SourceImage->GetBitmap().Width(), 300);
    EXPECT_EQ(f.Converter.SourcePixels.Count, 300u * 120u) << "the engine holds the new picture";
    EXPECT_EQ(saveFolders, QStringList{dir_.path()});
    // A wide picture fills the frame's width and is centred vertically.
    const QRect frame = f.ImageBevel->geometry();
    EXPECT_EQ(f.SourceImage->geometry(), QRect(frame.left() + 1, frame.top() + 1 + (81 - 42) / 2, 105, 42));

    // The next Browse starts in the picture's folder with its name; Cancel changes nothing.
    dialogs_.ExpectOpenFile(std::nullopt);
    QTest::mouseClick(f.BrowseSourceBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs_.LastFileRequest().InitialDir, dir_.path());
    EXPECT_EQ(dialogs_.LastFileRequest().FileName, QStringLiteral("wide.png"));
    EXPECT_EQ(f.SourceEdit->text(), wide);
    EXPECT_TRUE(f.ConvertBtn->isEnabled());
}

TEST_F(FormTest, AFailedLoadKeepsThePreviousPath) {
    const QString good = WritePicture(Path(QStringLiteral("good.png")), 50, 50, qRgb(1, 2, 3));
    const QString text = Path(QStringLiteral("notes.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all\n");
    }
    app::TDisplayForm& f = Open();

    // Before any picture loaded, the field's own text stays.
    Drop(&f, {QUrl::fromLocalFile(text)});
    EXPECT_EQ(f.SourceEdit->text(), kInitialSourceText);
    EXPECT_EQ(f.SourceImagePath, kInitialSourceText);
    EXPECT_FALSE(f.ConvertBtn->isEnabled());
    EXPECT_TRUE(f.LblDragPictureHere->isVisible());

    dialogs_.ExpectOpenFile(Chosen(good));
    QTest::mouseClick(f.BrowseSourceBtn, Qt::LeftButton);
    ASSERT_EQ(f.SourceEdit->text(), good);

    // A file that no decoder reads: no message, the holder empty, Convert disabled.
    Drop(&f, {QUrl::fromLocalFile(text)});
    EXPECT_EQ(f.SourceEdit->text(), good);
    EXPECT_EQ(f.SourceImagePath, good);
    EXPECT_FALSE(f.ConvertBtn->isEnabled());
    EXPECT_TRUE(f.SourceImage->Picture().IsEmpty());

    // A chosen file that is gone: the loader's message, and again the previous path.
    dialogs_.ExpectOpenFile(Chosen(Path(QStringLiteral("gone.png"))));
    dialogs_.ExpectError(QString());
    QTest::mouseClick(f.BrowseSourceBtn, Qt::LeftButton);
    EXPECT_EQ(f.SourceEdit->text(), good);
    EXPECT_FALSE(f.ConvertBtn->isEnabled());

    // Loading the good picture again brings everything back.
    Drop(&f, {QUrl::fromLocalFile(good)});
    EXPECT_TRUE(f.ConvertBtn->isEnabled());
    EXPECT_EQ(f.SourceImage->GetBitmap().Width(), 50);
}

TEST_F(FormTest, DropTakesTheFirstFileOnly) {
    const QString first = WritePicture(Path(QStringLiteral("first.png")), 20, 60, qRgb(0, 0, 0));
    const QString second = WritePicture(Path(QStringLiteral("second.png")), 60, 20, qRgb(0, 0, 0));
    app::TDisplayForm& f = Open();
    Drop(&f, {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    EXPECT_EQ(f.SourceEdit->text(), first);
    EXPECT_FALSE(f.LoadWithoutDialog);
    EXPECT_TRUE(dialogs_.Records().empty()) << "no dialog for a drop";
    // A tall picture fills the frame's height and is centred horizontally.
    const QRect frame = f.ImageBevel->geometry();
    EXPECT_EQ(f.SourceImage->geometry(), QRect(frame.left() + 1 + (106 - 27) / 2, frame.top() + 1, 27, 80));

    // A folder is no file: nothing loads, but the path is remembered.
    Drop(&f, {QUrl::fromLocalFile(dir_.path())});
    EXPECT_EQ(f.SourceEdit->text(), first);
    EXPECT_EQ(f.SourceImagePath, dir_.path());
    EXPECT_TRUE(f.ConvertBtn->isEnabled());

    // Fields do not take dropped files for themselves: the drop reaches the window.
    for (QLineEdit* e : f.centralWidget()->findChildren<QLineEdit*>()) EXPECT_FALSE(e->acceptDrops());
    EXPECT_TRUE(f.acceptDrops());
}

TEST(PreviewFit, ShapesOfPictures) {
    const QRect frame(10, 20, 108, 83);
    EXPECT_EQ(app::FitPreview(frame, QSize(106, 81)), QRect(11, 21, 106, 81)) << "same shape: the whole inside";
    EXPECT_EQ(app::FitPreview(frame, QSize(163, 70)), QRect(11, 21 + (81 - 45) / 2, 105, 45));
    EXPECT_EQ(app::FitPreview(frame, QSize(1, 1000)), QRect(11 + 53, 21, 0, 80));
    EXPECT_EQ(app::FitPreview(frame, QSize(0, 0)), QRect(11, 21, 106, 81)) << "an empty holder";
}

TEST(Folders, TextsOfTheFolders) {
    EXPECT_EQ(app::ProgramFolder(QStringLiteral("/opt/glyph/bin/glyphorizer")), QStringLiteral("/opt/glyph/bin/"));
    EXPECT_EQ(app::ProgramFolder(QStringLiteral("c:\\Glyph\\glyphorizer.exe")), QStringLiteral("c:\\Glyph\\"));
    EXPECT_EQ(app::ProgramFolder(QStringLiteral("glyphorizer")), QStringLiteral("glyphorizer"));
    EXPECT_EQ(app::WithSeparator(QStringLiteral("/home/u/Documents")), QStringLiteral("/home/u/Documents/"));
    EXPECT_EQ(app::WithSeparator(QStringLiteral("/home/u/Documents/")), QStringLiteral("/home/u/Documents/"));
    EXPECT_EQ(app::WithSeparator(QString()), QString());
    EXPECT_EQ(app::TempFolder(QStringLiteral("/tmp")), QStringLiteral("/tmp/GlyphorizerTmp/"));
    EXPECT_EQ(app::TempFolder(QString()), QString());
    EXPECT_TRUE(app::IsNetworkPath(QStringLiteral("\\\\server\\share\\")));
    EXPECT_TRUE(app::IsNetworkPath(QStringLiteral("//server/share/")));
    EXPECT_FALSE(app::IsNetworkPath(QStringLiteral("/usr/bin/")));
    EXPECT_FALSE(app::IsNetworkPath(QStringLiteral("c:\\Glyph\\")));
}

TEST_F(FormTest, ADragWithoutALocalFileIsRefused) {
    const QString picture = WritePicture(Path(QStringLiteral("local.png")), 30, 30, qRgb(5, 5, 5));
    app::TDisplayForm& f = Open();
    const QUrl web(QStringLiteral("https://example.com/photo.jpg"));
    QMimeData data;
    data.setUrls({web});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &enter);
    EXPECT_FALSE(enter.isAccepted()) << "a picture from a web page";

    // The first local file among the addresses is the one dropped.
    Drop(&f, {web, QUrl::fromLocalFile(picture)});
    EXPECT_EQ(f.SourceEdit->text(), picture);
}

TEST_F(FormTest, ADropWhileTheWindowIsInactiveKeepsTheFieldBeingTyped) {
    const QString picture = WritePicture(Path(QStringLiteral("p.png")), 30, 30, qRgb(5, 5, 5));
    app::TDisplayForm& f = Open();
    testing_support::TypeInto(f.RedFontEdit, QStringLiteral("12"));
    ASSERT_EQ(f.FontColorBox->currentText(), QStringLiteral("Custom"));
    testing_support::TypeInto(f.RedFontEdit, QString());  // half-typed: empty for now

    // The user turns to the file manager and drags a picture over.
    QWidget fileManager;
    fileManager.show();
    fileManager.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fileManager));
    ASSERT_FALSE(f.isActiveWindow());
    Drop(&f, {QUrl::fromLocalFile(picture)});
    ASSERT_EQ(f.SourceEdit->text(), picture);
    EXPECT_EQ(f.RedFontEdit->text(), QString()) << "the field the user is in keeps its text";
}
