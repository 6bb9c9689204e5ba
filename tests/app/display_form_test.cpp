// SPDX-License-Identifier: GPL-2.0-or-later
// The main window as built: controls, captions, colours, menu, tab order,
// layout, the defaults after construction, first paint, the other windows.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>

#include "app/PictureBox.h"
#include "conversion/ConversionSettings.h"
#include "conversion/NamedColors.h"
#include "conversion/Placeholder.h"
#include "tests/support/FormDriver.h"

using testing_support::FormTest;

namespace {

// Reads the configured palette, not painted pixels, so the colour checks don't depend on how the
// style draws a control.
QColor Colour(const QWidget* w, QPalette::ColorRole role) { return w->palette().color(role); }

// Keeps the display order, so comparing the result with a settings list checks the order as well
// as the texts.
QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
}

}  // namespace

TEST_F(FormTest, WindowCaptionsListsAndColours) {
    app::TDisplayForm& f = Open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Glyphorizer - QOR Software"));
    // The size of the central widget alone, without the menu bar and the window frame.
    EXPECT_EQ(f.centralWidget()->size(), QSize(694, 381));
    EXPECT_EQ(f.minimumSize(), f.maximumSize()) << "not resizable";
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    // 243/255 is about 0.953. The tolerance of 0.01 is roughly two and a half steps of 1/255.
    EXPECT_NEAR(f.windowOpacity(), 243.0 / 255.0, 0.01);
    EXPECT_EQ(Colour(f.centralWidget(), QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(f.font().pixelSize(), 13);
    // The expected family goes through the same substitution as the window's, so the check holds
    // on systems without Tahoma.
    EXPECT_EQ(f.font().family(), platform::SubstituteFamily(QStringLiteral("Tahoma")));

    // Every label with an access key leads to the field beside it.
    int labelsWithKeys = 0;
    for (QLabel* label : f.centralWidget()->findChildren<QLabel*>()) {
        // mnemonic() turns the letter after '&' into Alt plus that letter and gives an empty
        // sequence for a text without one. Such labels are skipped.
        const QKeySequence key = QKeySequence::mnemonic(label->text());
        if (key.isEmpty()) continue;
        ++labelsWithKeys;
        const std::string name = label->objectName().toStdString();
        ASSERT_NE(label->buddy(), nullptr) << name;
        // Focus moves away before each key, so a buddy isn't found focused merely because the
        // previous label led there.
        f.SourceEdit->setFocus(Qt::OtherFocusReason);
        QTest::keySequence(&f, key);
        EXPECT_TRUE(label->buddy()->hasFocus())
            << name << " does not lead to " << label->buddy()->objectName().toStdString();
        // The field must start to the right of its caption or below it. A caption at x 10 that is
        // 20 wide has right() 29, so a field at x 30 on the same row passes.
        const QRect field = label->buddy()->geometry(), caption = label->geometry();
        EXPECT_TRUE(field.left() >= caption.right() || field.top() >= caption.bottom())
            << name << " is not before its field";
    }
    // Keeps the loop from passing without having checked anything, for instance if the labels lost
    // their '&'.
    EXPECT_GE(labelsWithKeys, 6);

    // The lists offer the settings' texts.
    EXPECT_EQ(Items(f.OutputBox), conversion::OutputKindItems());
    EXPECT_EQ(Items(f.FontNameBox), conversion::FontNameItems());
    EXPECT_EQ(Items(f.FontStyleBox), conversion::StyleItems());
    EXPECT_EQ(Items(f.FontStyle2Box), conversion::Style2Items());
    EXPECT_EQ(Items(f.FontColorBox), colour::FontColorItems());
    EXPECT_EQ(Items(f.BackColorBox), colour::BackColorItems());

    // Colours.
    EXPECT_EQ(Colour(f.SourceEdit, QPalette::Base), QColor(166, 202, 240));
    EXPECT_EQ(Colour(f.SourceEdit, QPalette::Text), QColor(Qt::white));
    EXPECT_TRUE(f.SourceEdit->isReadOnly());
    // The font row and the back row share one colour per component, so each loop checks both
    // fields.
    for (QLineEdit* e : {f.RedFontEdit, f.RedBackEdit}) EXPECT_EQ(Colour(e, QPalette::Base), QColor(255, 0, 0));
    for (QLineEdit* e : {f.GreenFontEdit, f.GreenBackEdit}) EXPECT_EQ(Colour(e, QPalette::Base), QColor(0, 128, 0));
    for (QLineEdit* e : {f.BlueFontEdit, f.BlueBackEdit}) EXPECT_EQ(Colour(e, QPalette::Base), QColor(0, 0, 255));
    EXPECT_EQ(Colour(f.ConvertBtn, QPalette::ButtonText), QColor(0, 128, 0));
    for (QPushButton* b : {f.BrowseSourceBtn, f.BatchConvertBtn, f.ViewTextBtn, f.ViewImageBtn})
        EXPECT_EQ(Colour(b, QPalette::ButtonText), QColor(0, 0, 255)) << b->objectName().toStdString();
    for (QLabel* step : {f.Label2, f.Label3, f.Label18}) {
        EXPECT_EQ(Colour(step, QPalette::WindowText), QColor(0, 187, 238));
        EXPECT_EQ(step->font().pixelSize(), 19);
    }
    EXPECT_EQ(Colour(f.LblDragPictureHere, QPalette::WindowText), QColor(0, 187, 238));
    EXPECT_TRUE(f.LblDragPictureHere->wordWrap());

    // Frames, previews, hints.
    EXPECT_EQ(f.ImageBevel->size(), QSize(108, 83));
    EXPECT_EQ(f.FontColorImage->size(), QSize(49, 23));
    EXPECT_EQ(f.BackColorImage->size(), QSize(49, 23));
    for (app::PictureBox* p : {f.FontColorImage, f.BackColorImage}) {
        EXPECT_EQ(p->toolTip(), QStringLiteral("Click to choose a custom color"));
        EXPECT_EQ(p->cursor().shape(), Qt::PointingHandCursor);
        // In milliseconds: the hint stays for 8.4 seconds.
        EXPECT_EQ(p->toolTipDuration(), 8400);
    }
    EXPECT_EQ(f.CharSetEdit->toolTip(), QStringLiteral("Start with the darkest characters first. Unicode is supported."));
    EXPECT_EQ(f.HeightStretchEdit->toolTip(), QStringLiteral("The smaller the number, the wider the image is stretched."));
    EXPECT_EQ(f.CharSetEdit->maxLength(), 255);
    EXPECT_EQ(f.CharSetEdit->font().family(), platform::SubstituteFamily(QStringLiteral("Courier New")));
    EXPECT_TRUE(f.ConvertBtn->isDefault());
    EXPECT_FALSE(f.RandImage->isVisible());
    // These are only the configured limits; ColourListsOpenWithTwentyAndSeventeenRows opens the
    // lists and counts the rows.
    EXPECT_EQ(f.FontColorBox->maxVisibleItems(), 20);
    EXPECT_EQ(f.BackColorBox->maxVisibleItems(), 17);

    // Menu.
    const QList<QAction*> menus = f.menuBar()->actions();
    // Asserted because the three entries are indexed directly below.
    ASSERT_EQ(menus.size(), 3);
    const QStringList titles{menus[0]->text(), menus[1]->text(), menus[2]->text()};
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Help"}));
    // Gives each entry as "objectName=text". A separator has neither, so it shows up as a bare "="
    // in the View list.
    auto items = [](QAction* menu) {
        QStringList out;
        for (QAction* a : menu->menu()->actions()) out << a->objectName() + QLatin1Char('=') + a->text();
        return out;
    };
    EXPECT_EQ(items(menus[0]), QStringList{"Exit1=E&xit"});
    // The window items, then after a separator the live preview, off, and the picture adjustments.
    EXPECT_EQ(items(menus[1]), (QStringList{"MnuBatchConverter=&Batch Converter", "MnuTextWindow=Te&xt Window",
                                            "MnuImageWindow=&Image Window", "=", "MnuLivePreview=&Live Preview",
                                            "MnuAdjustPicture=&Adjust Picture..."}));
    EXPECT_TRUE(menus[1]->menu()->actions()[3]->isSeparator());
    EXPECT_TRUE(f.MnuLivePreview->isCheckable());
    EXPECT_FALSE(f.MnuLivePreview->isChecked());
    EXPECT_EQ(items(menus[2]), QStringList{"About1=&About"});
}

// Open(false) returns the form before it is shown, so these are the values left by construction
// alone, without any showing or painting.
TEST_F(FormTest, DefaultsAfterConstruction) {
    app::TDisplayForm& f = Open(false);
    EXPECT_EQ(f.SourceEdit->text(), QStringLiteral("Click browse ------------------------->"));
    // One comparison covers every setting the fields hold; the texts below pin how some of them
    // are written.
    EXPECT_EQ(f.ReadSettings(), conversion::ConversionSettings{}) << "the fields show the default settings";
    // As the user reads them.
    EXPECT_EQ(f.CharsPerRowEdit->text(), QStringLiteral("200"));
    EXPECT_EQ(f.HeightStretchEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(testing_support::Texts({f.RedBackEdit, f.GreenBackEdit, f.BlueBackEdit}),
              (QStringList{"255", "255", "255"}));
    EXPECT_TRUE(f.ConvertBtn->isEnabled());

    // Private state.
    EXPECT_FALSE(f.LoadWithoutDialog);
    EXPECT_EQ(f.FileExtension, QStringLiteral(".gzr"));
    EXPECT_EQ(f.SourceImagePath, QString());
    // The three remembered texts start out equal to what their fields show.
    EXPECT_EQ(f.LastCharsPerRow, QStringLiteral("200"));
    EXPECT_EQ(f.LastFontSize, QStringLiteral("6"));
    EXPECT_EQ(f.LastHeightStretch, QStringLiteral("1"));
    EXPECT_EQ(f.CustomFontColor, platform::Rgb(0, 0, 0));
    EXPECT_EQ(f.CustomBackColor, platform::Rgb(255, 255, 255));
    // Each row starts with its default entry as the previous selection, matching the custom
    // colours above: black for the font, white for the background.
    EXPECT_EQ(f.FontRow().PreviousSelection(), QStringLiteral("Black"));
    EXPECT_EQ(f.BackRow().PreviousSelection(), QStringLiteral("White"));

    // Both previews are painted, the source holder has the placeholder, and the
    // engine holds it and has seeded the colour random source.
    EXPECT_EQ(f.FontColorImage->GetBitmap().Image().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(f.BackColorImage->GetBitmap().Image().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_FALSE(f.SourceImage->isVisible());
    EXPECT_EQ(f.SourceImage->GetBitmap().Width(), 163);
    EXPECT_EQ(f.SourceImage->GetBitmap().Height(), 70);
    // One element per pixel: 163 x 70 = 11410. The engine holds the placeholder before any file is
    // loaded, and Convert is already enabled.
    EXPECT_EQ(f.Converter.SourcePixels.Count, 163u * 70u);
    EXPECT_EQ(f.Converter.CharsPerRow, 200u);
    EXPECT_EQ(f.Converter.HeightRatio, 1.0);
    // A generator that was never seeded starts with a fixed number. If the form had not seeded its
    // own, both first draws would be equal; a seeded one matches only by a rare chance.
    engine::QOR_RANDOM_CLASS neverSeeded;
    EXPECT_NE(f.ColorRandom.Next(0xFFFFFFFFu), neverSeeded.Next(0xFFFFFFFFu)) << "the colours start from the clock";
}

TEST_F(FormTest, TabGoesThroughTheStepsInOrder) {
    app::TDisplayForm& f = Open();
    // SourceEdit stands at both ends, so the 22 Tab presses must go full circle and meet no
    // control that isn't listed.
    const QWidget* order[] = {f.SourceEdit,    f.BrowseSourceBtn, f.OutputBox,      f.CharsPerRowEdit,
                              f.FontNameBox,   f.FontStyleBox,    f.FontStyle2Box,  f.FontSizeEdit,
                              f.FontColorBox,  f.RedFontEdit,     f.GreenFontEdit,  f.BlueFontEdit,
                              f.BackColorBox,  f.RedBackEdit,     f.GreenBackEdit,  f.BlueBackEdit,
                              f.CharSetEdit,   f.HeightStretchEdit, f.ConvertBtn,   f.BatchConvertBtn,
                              f.ViewTextBtn,   f.ViewImageBtn,    f.SourceEdit};
    f.SourceEdit->setFocus(Qt::OtherFocusReason);
    for (size_t i = 1; i < std::size(order); ++i) {
        // The key goes to whatever has the focus now. The check after it is an assertion, because
        // once one step is wrong every later one would be off as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), order[i])
            << "after " << order[i - 1]->objectName().toStdString() << " came "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    }
}

TEST_F(FormTest, EveryControlHasRoomAndNoneOverlaps) {
    app::TDisplayForm& f = Open();
    const QRect client = f.centralWidget()->rect();
    QList<QWidget*> controls;
    // Only direct children count: the inner parts of a combo box lie inside it and would be
    // reported as overlaps. Hidden widgets, such as the picture holders, are left out for the same
    // reason. The form must be shown, or isVisible() is false for all of them.
    for (QWidget* w : f.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible()) controls << w;
    ASSERT_GE(controls.size(), 45);
    for (QWidget* w : controls) {
        const std::string name = w->objectName().toStdString();
        EXPECT_TRUE(client.contains(w->geometry())) << name << " leaves the window";
        // Labels and buttons are clipped when they are smaller than their size hint, which follows
        // from their text and font. Edits and lists may be narrower than their hint.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) {
            EXPECT_GE(w->width(), w->sizeHint().width()) << name << " is clipped";
            EXPECT_GE(w->height(), w->sizeHint().height()) << name << " is clipped";
        }
    }
    // Starting j at i + 1 compares each pair once and never a control with itself.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->objectName().toStdString() << " overlaps " << controls[j]->objectName().toStdString();
    // The colour fields show three digits in full.
    for (QLineEdit* e : {f.RedFontEdit, f.GreenFontEdit, f.BlueFontEdit, f.RedBackEdit, f.GreenBackEdit,
                         f.BlueBackEdit, f.FontSizeEdit})
        EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(QStringLiteral("255")) + 12);
}

// Needs no main window: the picture is made by a free function.
TEST(Placeholder, RedLettersAndAYellowSmileyOnWhite) {
    const platform::Bitmap b = conversion::MakePlaceholderPicture();
    ASSERT_EQ(b.Width(), 163);
    ASSERT_EQ(b.Height(), 70);
    EXPECT_EQ(b.Format(), platform::PixelFormat::Bits24);
    const QImage& img = b.Image();
    int red = 0, yellow = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // The comparison adds 0 or 1. Only exact matches count, so blended edge pixels are
            // left out, and the limits below are lower bounds rather than exact totals.
            red += p == qRgb(255, 0, 0);
            yellow += p == qRgb(255, 255, 0);
        }
    EXPECT_GT(red, 300) << "red letters";
    EXPECT_GT(yellow, 60) << "a yellow smiley";
    // The last valid pixel is one less than the size: 163 wide gives x 162, 70 high gives y 69.
    for (const QPoint corner : {QPoint(0, 0), QPoint(162, 0), QPoint(0, 69), QPoint(162, 69)})
        EXPECT_EQ(img.pixel(corner), qRgb(255, 255, 255));
}

TEST_F(FormTest, FolderStateAndCurrentDirectory) {
    app::TDisplayForm& f = Open(false);
    // The folders kept by the form end in a slash, while QDir::currentPath() at the end of this
    // test has none.
    EXPECT_EQ(f.ProgramDir, Path(QStringLiteral("bin/")));
    EXPECT_EQ(f.DocumentsDir, Path(QStringLiteral("docs/")));
    EXPECT_EQ(f.PicturesDir, QString()) << "a failed look-up stays empty";
    EXPECT_EQ(f.TempDir, Path(QStringLiteral("tmp/GlyphorizerTmp/")));
    // The path is only put together at this point.
    EXPECT_FALSE(QFileInfo::exists(f.TempDir)) << "no folder is created";
    EXPECT_EQ(QDir::currentPath(), Path(QStringLiteral("bin")));
}

// Many Linux homes have no documents folder; the batch run's output and the
// file dialogs then start in the home folder, not in the program's.
TEST(SystemFolders, WithoutADocumentsFolderTheHomeFolderServes) {
    // The home folder is a temporary one that is removed at the end, so the test neither reads nor
    // changes the real one.
    QTemporaryDir home;
    const QByteArray homeBefore = qgetenv("HOME"), configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // Qt looks for the user's folder names in this configuration folder. Without the redirection,
    // the settings of whoever runs the test would decide the result.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const QString without = app::SystemFolders::FromSystem().Documents;
    // The second look-up differs only in that this folder now exists, so both answers must be
    // fresh ones.
    QDir(home.path()).mkdir(QStringLiteral("Documents"));
    const QString with = app::SystemFolders::FromSystem().Documents;
    // The environment belongs to the whole process, so it is put back for the tests that follow. A
    // null value means the variable was not set, which is different from set but empty, and it is
    // removed again in that case.
    qputenv("HOME", homeBefore);
    configBefore.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", configBefore);
    EXPECT_EQ(without, home.path());
    EXPECT_EQ(with, home.filePath(QStringLiteral("Documents")));
}

TEST_F(FormTest, NetworkStartWorksInTheDocumentsFolder) {
    // Has to be set before Open, since the form takes its folders while it is constructed.
    folders_.ProgramFile = QStringLiteral("//server/share/glyphorizer");
    app::TDisplayForm& f = Open(false);
    // The program folder remains the share; only the working directory moves to the documents
    // folder. FolderStateAndCurrentDirectory shows the local case, where it is the program's own.
    EXPECT_EQ(f.ProgramDir, QStringLiteral("//server/share/"));
    EXPECT_EQ(QDir::currentPath(), Path(QStringLiteral("docs")));
}

TEST_F(FormTest, MarkerFileShowsTheFolderReport) {
    // An empty file is enough: its existence counts, not its content.
    QFile marker(folders_.MarkerFile);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    const QString bin = Path(QStringLiteral("bin/"));
    // Registered before Open, because the report appears during construction. The line under
    // "Pictures:" is blank since that look-up fails here, and the current folder is reported with
    // a slash added.
    dialogs_.ExpectMessage(platform::MessageKind::Plain,
                           QStringLiteral("App path:\n") + bin + QStringLiteral("\n\nDocuments:\n") +
                               Path(QStringLiteral("docs/")) + QStringLiteral("\n\nPictures:\n\n\nTemp:\n") +
                               Path(QStringLiteral("tmp/GlyphorizerTmp/")) + QStringLiteral("\n\nCurrent dir:\n") +
                               Path(QStringLiteral("bin")) + QStringLiteral("/"));
    Open(false);
}

TEST_F(FormTest, ShowingSetsTheDialogFoldersToTheDocumentsFolder) {
    QStringList textDialogFolders;
    app::TDisplayForm& f = Open(false);
    // Connected between construction and show(), so the folder recorded below can only have been
    // passed on by showing the form.
    f.SetCompanions({.SetTextDialogFolder = [&](const QString& d) { textDialogFolders << d; }});
    f.show();
    EXPECT_EQ(f.OpenPicDlg.InitialDir, Path(QStringLiteral("docs/")));
    EXPECT_EQ(textDialogFolders, QStringList{Path(QStringLiteral("docs/"))});
}

TEST_F(FormTest, FirstPaintLoadsTheCommandLinePictureThenTextThenFolderOnce) {
    const QString picture = testing_support::WritePicture(Path(QStringLiteral("arg.png")), 40, 20, qRgb(9, 9, 9));
    const QString text = Path(QStringLiteral("notes.txt"));
    // The temporary QFile creates an empty file and closes it again at the end of the statement.
    QFile(text).open(QIODevice::WriteOnly);
    QStringList events;
    QWidget batch;
    // Not shown yet: the companions and the picture path must be in place before the first paint
    // uses them.
    app::TDisplayForm& f = Open(false);
    f.SetCompanions({
        .ShowTextWindow = [&] { events << QStringLiteral("show text"); },
        .TextFileToOpen = [&] { return text; },
        .LoadText = [&](const QString& p) { events << QStringLiteral("load ") + p; },
        .SetPictureSaveFolder = [&](const QString&) { events << QStringLiteral("picture"); },
        .BatchWindow = [&] { events << QStringLiteral("batch"); return &batch; },
        .BatchSourceFolder = [&] { return dir_.path(); },
    });
    // Set directly, in place of a path from the command line.
    f.SourceImagePath = picture;
    f.show();
    // The loading follows the first paint, after show() has returned, so the test runs the event
    // loop until all four events are in or three seconds have passed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 4; }, 3000));
    // "picture" is recorded when the picture's save folder is passed on, so it shows that the
    // picture came first. The text window is shown before its file is loaded.
    EXPECT_EQ(events, (QStringList{"picture", "show text", "load " + text, "batch"}));
    EXPECT_EQ(f.SourceEdit->text(), picture) << "loaded without a dialog";
    // The flag applies to that one load and is down again afterwards.
    EXPECT_FALSE(f.LoadWithoutDialog);
    EXPECT_TRUE(batch.isVisible());

    // Later paints load nothing again.
    f.update();
    // update() only schedules a paint, while repaint() paints at once. The short wait gives any
    // repeated loading time to show up as a fifth event.
    f.repaint();
    QTest::qWait(50);
    EXPECT_EQ(events.size(), 4);
}

TEST_F(FormTest, FirstPaintSkipsPathsThatNameNothing) {
    app::TDisplayForm& f = Open(false);
    int calls = 0;
    // The counter would catch a text window or batch window opened for a path that doesn't exist.
    // The paths name nothing because the test never creates them.
    f.SetCompanions({.ShowTextWindow = [&] { ++calls; },
                     .TextFileToOpen = [&] { return Path(QStringLiteral("gone.txt")); },
                     .BatchWindow = [&]() -> QWidget* { ++calls; return nullptr; },
                     .BatchSourceFolder = [&] { return Path(QStringLiteral("gone/")); }});
    f.SourceImagePath = Path(QStringLiteral("gone.png"));
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Loading could still follow after the window is exposed, so the test waits a little before it
    // concludes that nothing happened.
    QTest::qWait(50);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(f.SourceEdit->text(), QStringLiteral("Click browse ------------------------->"));
}

TEST_F(FormTest, ExitAndClosingReleaseTheEngineAndQuit) {
    app::TDisplayForm& f = Open();
    ASSERT_GT(f.Converter.SourcePixels.Count, 0u);
    f.Exit1->trigger();
    // The form still exists here. The engine's pixels, picture and font must be released by the
    // command itself, not by the form's destructor.
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(f.Converter.SourcePixels.Data, nullptr);
    EXPECT_EQ(f.Converter.Picture, nullptr);
    EXPECT_EQ(f.Converter.Font, nullptr);

    // Closing from the title bar is the same command.
    form_.reset();
    // The first form was destroyed just before, so f must not be used from here on. The count
    // carries over: one quit for each form makes 2.
    app::TDisplayForm& g = Open();
    g.close();
    EXPECT_EQ(quits_, 2);
    EXPECT_EQ(g.Converter.SourcePixels.Data, nullptr);
}

namespace {

// An About box that closes itself once it is shown.
class SelfClosingBox : public QDialog {
public:
    // Counts the living boxes in the test's own variable, which must outlive every box because it
    // is held by reference.
    explicit SelfClosingBox(QWidget* owner, int& alive) : QDialog(owner), alive_(alive) { ++alive_; }
    ~SelfClosingBox() override { --alive_; }

protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        // Queued, so the box closes from the event loop once showing is finished. Accepting
        // directly would hide it in the middle of its own show event.
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }

private:
    int& alive_;
};

}  // namespace

TEST_F(FormTest, AboutOpensAFreshModalBoxEachTime) {
    app::TDisplayForm& f = Open();
    int made = 0, alive = 0;
    QList<QWidget*> owners;
    f.SetCompanions({.MakeAboutBox = [&](QWidget* owner) -> std::unique_ptr<QDialog> {
        ++made;
        owners << owner;
        // Checked at the moment the next box is made: the first must have been destroyed by then,
        // not just hidden.
        EXPECT_EQ(alive, 0) << "the previous box is gone";
        return std::make_unique<SelfClosingBox>(owner, alive);
    }});
    // Each trigger returns only after its box has closed by itself; without that the test would
    // wait for a user.
    f.About1->trigger();
    f.About1->trigger();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(alive, 0);
    // The main window is passed as the owner each time.
    EXPECT_EQ(owners, (QList<QWidget*>{&f, &f}));
}

TEST_F(FormTest, ViewButtonsAndMenuShowTheOtherWindows) {
    app::TDisplayForm& f = Open();
    QStringList shown;
    QWidget batch;
    batch.resize(400, 200);
    // The three callbacks write to one list, so the check below covers both which window was asked
    // for and the order. Each is reached twice, first by its button and then by its menu entry.
    f.SetCompanions({.ShowTextWindow = [&] { shown << QStringLiteral("text"); },
                     .ShowPictureWindow = [&] { shown << QStringLiteral("picture"); },
                     .BatchWindow = [&] { shown << QStringLiteral("batch"); return &batch; }});
    QTest::mouseClick(f.ViewTextBtn, Qt::LeftButton);
    QTest::mouseClick(f.ViewImageBtn, Qt::LeftButton);
    QTest::mouseClick(f.BatchConvertBtn, Qt::LeftButton);
    f.MnuTextWindow->trigger();
    f.MnuImageWindow->trigger();
    f.MnuBatchConverter->trigger();
    EXPECT_EQ(shown, (QStringList{"text", "picture", "batch", "text", "picture", "batch"}));
    EXPECT_TRUE(batch.isVisible());

    // With every window absent the commands do nothing.
    f.SetCompanions({});
    // There is nothing to compare afterwards: the test passes if the commands return without
    // calling a window that isn't there.
    QTest::mouseClick(f.ViewTextBtn, Qt::LeftButton);
    f.MnuBatchConverter->trigger();
    f.About1->trigger();
}

TEST_F(FormTest, EnterRunsConvertUnlessAnotherButtonHasTheFocus) {
    app::TDisplayForm& f = Open();
    // Counts the clicks on Convert, whether they come from the mouse or from Enter.
    QSignalSpy convert(f.ConvertBtn, &QPushButton::clicked);
    f.CharSetEdit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(f.CharSetEdit, Qt::Key_Return);
    EXPECT_EQ(convert.count(), 1);
    f.OutputBox->setFocus(Qt::MouseFocusReason);
    // A closed list passes Enter on as well, so Convert runs from it just as from a text field.
    QTest::keyClick(f.OutputBox, Qt::Key_Return);
    EXPECT_EQ(convert.count(), 2);

    int textShown = 0;
    f.SetCompanions({.ShowTextWindow = [&] { ++textShown; }});
    f.ViewTextBtn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.ViewTextBtn, Qt::Key_Return);
    EXPECT_EQ(textShown, 1);
    // Still 2: the focused button took the key and Convert did not run as well.
    EXPECT_EQ(convert.count(), 2);

    // A disabled Convert must ignore Enter too, so the count stays where it was.
    f.ConvertBtn->setEnabled(false);
    QTest::keyClick(f.CharSetEdit, Qt::Key_Return);
    EXPECT_EQ(convert.count(), 2);
}

TEST_F(FormTest, ColourListsOpenWithTwentyAndSeventeenRows) {
    app::TDisplayForm& f = Open();
    for (const auto& [list, rows] : {std::pair{f.FontColorBox, 20}, std::pair{f.BackColorBox, 17}}) {
        // Each list must have more entries than the limit, otherwise the count below would only
        // show the list's length.
        ASSERT_GT(list->count(), rows);
        QTest::mouseClick(list, Qt::LeftButton);
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 2000));
        // Counts the rows that lie wholly inside the popup's visible area. contains() takes the
        // full rectangle of a row, so one cut off at the bottom doesn't count.
        int shown = 0;
        for (int i = 0; i < list->count(); ++i)
            shown += view->viewport()->rect().contains(view->visualRect(view->model()->index(i, 0)));
        EXPECT_EQ(shown, rows) << list->objectName().toStdString();
        // Closed before the next round, since an open popup would take the click meant for the
        // other list.
        list->hidePopup();
    }
}
