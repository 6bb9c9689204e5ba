// SPDX-License-Identifier: GPL-2.0-or-later
// The text window driven as a user would: its menus and their enabling, the
// shortcuts, plain-text and rich-text modes, the clipboard, files dropped on it,
// and its dialogs through the scripted Dialogs service.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

#include "platform/ScreenCursor.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ScriptedDialogs.h"
#include "text_window/RichEdit.h"
#include "text_window/ViewTextForm.h"

namespace {

using platform::FileDialogResult;
using platform::MessageKind;
using textwin::TViewTextForm;

// A file that can't be opened reads as empty, the same as an empty file. The comparisons below
// expect content, so a file that was not written fails them. The bytes come back untranslated, so
// line ends are compared as they stand on disk.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so a test may write the same path twice. The destructor of f
// closes and flushes the file, so a load right after the call sees all the bytes. A failed
// ASSERT_TRUE records a failure and leaves this helper only; the test that called it runs on.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets a fixture of its own, with a fresh folder, dialog script and window. A test opens
// the window with Open(), queues the answers of the dialogs it is about to raise, triggers an
// action, and then looks at the text, the files or the recorded dialog requests. The answer has to
// be queued before the trigger, since the action runs to its end inside it.
class TextWindowTest : public ::testing::Test {
protected:
    // The bin folder has to exist before the window is made, because the font file is written into
    // it. The clipboard belongs to the whole process, so it is emptied here; text left by an
    // earlier test would otherwise enable Paste.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("bin"));
        QGuiApplication::clipboard()->clear();
    }

    // Shortcuts and keyboard focus need an active window, so the wait comes before setFocus(). It
    // is an EXPECT because the ASSERT macros can't be used in a function that returns a value. The
    // reference stays valid until form_ is replaced or the fixture goes.
    TViewTextForm& Open() {
        form_ = std::make_unique<TViewTextForm>(dialogs_, Path(QStringLiteral("bin/")),
                                                Path(QStringLiteral("config")));
        form_->ShowWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        form_->RichEdit->setFocus();
        return *form_;
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Paragraphs are joined with \n here, whatever line ends the loaded file or the converted text
    // had.
    QString Text() const { return form_->RichEdit->toPlainText(); }
    // Goes through the control's own SetText, which leaves nothing to undo: the edit-menu test
    // finds Undo disabled right after it.
    void SetText(const QString& text) { form_->RichEdit->SetText(text); }
    // The anchor is set at from and the caret at to. With equal values nothing is selected and the
    // call just moves the caret, as Select(10, 10) does below. textCursor() hands out a copy, so
    // the change takes effect only once it is set back.
    void Select(int from, int to) {
        QTextCursor c = form_->RichEdit->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        form_->RichEdit->setTextCursor(c);
    }
    // The key goes to the text control, not to a menu action, so a shortcut has to find its way
    // from there. Control is the default modifier: Key(Qt::Key_C) presses Ctrl+C.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(form_->RichEdit, static_cast<Qt::Key>(key), modifiers);
    }
    QStringList ClipboardFormats() const { return QGuiApplication::clipboard()->mimeData()->formats(); }

    // Members are destroyed in reverse order, so the window goes first, while the dialogs it was
    // given and its folder still exist. Keep form_ last.
    QTemporaryDir dir_;
    testing_support::ScriptedDialogs dialogs_;
    std::unique_ptr<TViewTextForm> form_;
};

// Checks the window before any menu has been opened. Undo, Cut and the others are therefore
// expected enabled although the text is empty; the next test shows them switched off once the menu
// handlers have run.
TEST_F(TextWindowTest, MenusAsTheUserSeesThemAtStart) {
    TViewTextForm& f = Open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("View Text"));
    EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
    // The control must be reachable by its object name and be the same object as the public
    // member.
    EXPECT_EQ(f.findChild<textwin::RichEdit*>(QStringLiteral("RichEdit")), f.RichEdit);
    EXPECT_EQ(f.RichEdit->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(f.RichEdit->tabChangesFocus());
    EXPECT_EQ(f.SaveDlg.FileName, QStringLiteral("Runeprint"));
    EXPECT_EQ(f.SaveDlg.DefaultExt, QStringLiteral("rtf"));

    // One expected menu item. Name is the object name used for the lookup, and an empty Shortcut
    // means that the item must have none.
    struct Row {
        const char* Name;
        const char* Caption;
        QKeySequence Shortcut;
        bool Enabled;
    };
    const Row rows[] = {
        {"MnuLoadText", "&Load Text...", QKeySequence(Qt::CTRL | Qt::Key_O), true},
        {"MnuSaveTextAs", "&Save Text As...", {}, true},
        {"MnuSaveText", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), false},
        {"MnuClose", "&Close Window", QKeySequence(Qt::ALT | Qt::Key_F4), true},
        {"MnuUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), true},
        {"MnuRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), true},
        {"MnuCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), true},
        {"MnuCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), true},
        {"MnuPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), true},
        {"MnuDelete", "&Delete", {}, true},
        {"MnuSelectAll", "Select &All", {}, true},
        {"MnuWordWrap", "&Word Wrap", {}, true},
        {"MnuPlainText", "&Plain Text", {}, true},
        {"MnuRichText", "&Rich Text", {}, true},
        {"MnuFont", "&Font...", QKeySequence(Qt::CTRL | Qt::Key_T), true},
        {"MnuSaveFont", "S&ave Font", {}, false},
    };
    // The lookup is an ASSERT because the lines after it dereference the pointer. The name is
    // added to each message, since all rows share the same source lines.
    for (const Row& r : rows) {
        const auto* a = f.findChild<QAction*>(QLatin1String(r.Name));
        ASSERT_NE(a, nullptr) << r.Name;
        EXPECT_EQ(a->text(), QLatin1String(r.Caption)) << r.Name;
        EXPECT_EQ(a->shortcut(), r.Shortcut) << r.Name;
        EXPECT_EQ(a->isEnabled(), r.Enabled) << r.Name;
    }
    EXPECT_TRUE(f.MnuWordWrap->isCheckable() && !f.MnuWordWrap->isChecked());
    EXPECT_TRUE(f.MnuRichText->isChecked());
    EXPECT_FALSE(f.MnuPlainText->isChecked());
    // Sharing one action group is what makes the two modes exclude each other: checking one
    // unchecks the other.
    EXPECT_EQ(f.MnuRichText->actionGroup(), f.MnuPlainText->actionGroup());
    EXPECT_EQ(f.Format1->defaultAction(), f.MnuRichText);

    // Menus in order, "-" for a separator.
    auto layout = [](const QMenu* menu) {
        // A submenu shows up by its title like a plain item, which is how "For&mat" gets into the
        // Options list.
        QStringList out;
        for (const QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    QStringList bar;
    for (const QAction* a : f.MainMenu1->actions()) bar << a->text();
    EXPECT_EQ(bar, QStringList({"&File", "&Edit", "&Options"}));
    // The member names differ from the captions: Options1 is the File menu and Options2 the
    // Options menu.
    EXPECT_EQ(layout(f.Options1), QStringList({"&Load Text...", "&Save Text As...", "Save", "-", "&Close Window"}));
    EXPECT_EQ(layout(f.MnuEdit),
              QStringList({"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"}));
    EXPECT_EQ(layout(f.Options2), QStringList({"&Word Wrap", "For&mat", "-", "&Font...", "S&ave Font"}));
    EXPECT_EQ(layout(f.REPopupMenu),
              QStringList({"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"}));
    // The popup repeats the commands of the Edit menu. If its items had the same shortcuts too, Qt
    // would find the keys ambiguous and trigger neither action.
    for (const QAction* a : f.REPopupMenu->actions()) EXPECT_TRUE(a->shortcut().isEmpty());

    f.MnuClose->trigger();  // closing only hides
    EXPECT_TRUE(f.isHidden());
    // The same window object is shown again after the close, so closing must not destroy it.
    f.ShowWindow();
    EXPECT_TRUE(f.isVisible());
}

// Both menus offer the same seven commands through separate actions, so their states could drift
// apart. Each step changes the text, selection or clipboard, refreshes both menus and compares
// them.
TEST_F(TextWindowTest, EditItemsFollowTheSelectionUndoAndClipboardInBothMenus) {
    TViewTextForm& f = Open();
    SetText(QStringLiteral("abc"));
    // The two lists must keep the same order. It is also the order of the digits below: undo,
    // redo, cut, copy, paste, delete, select all.
    const QList<QAction*> menu{f.MnuUndo, f.MnuRedo, f.MnuCut, f.MnuCopy, f.MnuPaste, f.MnuDelete, f.MnuSelectAll};
    const QList<QAction*> popup{f.Undo1, f.Redo1, f.Cut1, f.Copy1, f.Paste1, f.Delete1, f.SelectAll1};
    auto states = [&](const QList<QAction*>& items) {
        QString s;
        for (const QAction* a : items) s += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    // Calls the handlers that run when the menus open, since no menu is really opened here.
    // Without them the states would still be those of the step before.
    auto both = [&]() {
        f.MnuEditClick();
        f.REPopupMenuPopup();
        EXPECT_EQ(states(menu), states(popup));
        return states(menu);
    };
    EXPECT_EQ(both(), QStringLiteral("0000001"));  // nothing to undo, no selection, empty clipboard
    Select(0, 2);
    // With "ab" selected, Cut, Copy, Delete and Select All are on. Paste stays off because nothing
    // has been copied yet.
    EXPECT_EQ(both(), QStringLiteral("0011011"));
    f.MnuCut->trigger();
    EXPECT_EQ(Text(), QStringLiteral("c"));
    // Undo is on for the cut, Paste for the "ab" it put on the clipboard. Cut, Copy and Delete are
    // off again because the cut removed the selection.
    EXPECT_EQ(both(), QStringLiteral("1000101"));  // the cut went to the clipboard
    // Undo is taken from the popup and Redo from the main menu, which shows that both work on the
    // same history.
    f.Undo1->trigger();
    EXPECT_EQ(Text(), QStringLiteral("abc"));
    // Only the undo and redo digits are compared, so what undo leaves selected makes no difference
    // here.
    EXPECT_EQ(both().left(2), QStringLiteral("01"));
    f.MnuRedo->trigger();
    EXPECT_EQ(Text(), QStringLiteral("c"));

    // Rich text alone on the clipboard can be pasted too.
    auto* rtfOnly = new QMimeData;
    rtfOnly->setData(QStringLiteral("text/rtf"), "{\\rtf1 x}");
    // The clipboard takes ownership of the data object, so it must not be deleted or used after
    // this.
    QGuiApplication::clipboard()->setMimeData(rtfOnly);
    EXPECT_EQ(both().mid(4, 1), QStringLiteral("1"));
}

// Drives the commands by keys alone and never calls the menu handlers, so the enabled state has to
// be right at the moment a key is pressed.
TEST_F(TextWindowTest, ShortcutsActOnlyWhenTheirItemIsEnabled) {
    TViewTextForm& f = Open();
    SetText(QStringLiteral("hello"));
    // A known text on the clipboard shows whether a disabled Copy or Cut wrote to it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    Key(Qt::Key_C);  // no selection: Copy is disabled
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    Key(Qt::Key_X);
    EXPECT_EQ(Text(), QStringLiteral("hello"));
    Select(0, 4);
    Key(Qt::Key_X);
    EXPECT_EQ(Text(), QStringLiteral("o"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hell"));
    // After the cut the caret stands before the "o". The first paste gives "hello", the second
    // "hellhello".
    Key(Qt::Key_V);
    Key(Qt::Key_V);
    EXPECT_EQ(Text(), QStringLiteral("hellhello"));
    // One undo takes back one paste, not both.
    Key(Qt::Key_Z);
    EXPECT_EQ(Text(), QStringLiteral("hello"));
    Key(Qt::Key_Y);
    EXPECT_EQ(Text(), QStringLiteral("hellhello"));
    // The control's own undo key has no way around the menu.
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(), QStringLiteral("hellhello"));
    // Tab is typed as text.
    QTest::keyClick(f.RichEdit, Qt::Key_Tab);
    EXPECT_TRUE(Text().contains(u'\t'));
    EXPECT_TRUE(f.RichEdit->hasFocus());
}

// Of 101 insertions 100 can be undone, so one "x" remains. The last press finds nothing to undo
// and must change nothing.
TEST_F(TextWindowTest, UndoReachesBackOneHundredEdits) {
    TViewTextForm& f = Open();
    for (int i = 0; i < 101; ++i) {
        // A new cursor starts at position 0, so no insertion continues the one before. Typing in
        // sequence would let the document merge the letters into one undo step.
        QTextCursor c(f.RichEdit->document());
        c.insertText(QStringLiteral("x"));  // each at the start: separate edits
    }
    for (int i = 0; i < 101; ++i) Key(Qt::Key_Z);
    EXPECT_EQ(Text(), QStringLiteral("x"));
    f.MnuEditClick();
    // Text is left but its insertion is beyond the limit, so Undo is off, while Redo is on for the
    // 100 steps taken back.
    EXPECT_FALSE(f.MnuUndo->isEnabled());
    EXPECT_TRUE(f.MnuRedo->isEnabled());
}

// Follows one bold word out to the clipboard and back, first in rich-text mode and then in
// plain-text mode. The text is "bold plain", with positions 0 to 4 bold and 4 to 10 plain.
TEST_F(TextWindowTest, ClipboardInRichAndPlainTextModes) {
    TViewTextForm& f = Open();
    QTextCursor c(f.RichEdit->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("bold"), bold);
    c.insertText(QStringLiteral(" plain"), QTextCharFormat());

    Select(0, 4);
    f.MnuCopy->trigger();
    EXPECT_TRUE(ClipboardFormats().contains(QStringLiteral("text/rtf")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bold"));
    // Pasted in rich-text mode, the rich text keeps its format.
    Select(10, 10);
    f.MnuPaste->trigger();
    EXPECT_EQ(Text(), QStringLiteral("bold plainbold"));
    EXPECT_EQ(f.RichEdit->document()->findBlock(0).begin().fragment().charFormat().fontWeight(), QFont::Bold);
    QTextCursor at(f.RichEdit->document());
    // charFormat() describes the character before the cursor. The pasted word fills positions 10
    // to 14, so 12 lies inside it.
    at.setPosition(12);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);

    // Plain-text mode: the display does not change; only plain text goes out and comes in.
    f.MnuPlainText->trigger();
    EXPECT_TRUE(f.RichEdit->PlainText);
    EXPECT_TRUE(f.MnuPlainText->isChecked() && !f.MnuRichText->isChecked());
    EXPECT_EQ(Text(), QStringLiteral("bold plainbold"));
    Select(0, 4);
    f.MnuCopy->trigger();
    // The whole list is compared, so no rich format of any kind may be offered beside the plain
    // text.
    EXPECT_EQ(ClipboardFormats(), QStringList({"text/plain"}));

    // The two formats carry different letters, so the result tells which one was taken: "P" for
    // plain text, "R" for rich text.
    auto* both = new QMimeData;
    both->setText(QStringLiteral("P"));
    both->setData(QStringLiteral("text/rtf"), "{\\rtf1 {\\b R}}");
    QGuiApplication::clipboard()->setMimeData(both);
    Select(0, 0);
    f.MnuPaste->trigger();
    EXPECT_EQ(Text(), QStringLiteral("Pbold plainbold"));
    // Position 1 is just after the pasted "P". It went in right before a bold word and must not
    // take over its weight.
    at.setPosition(1);
    EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
}

// The filter number picks the format and the file name has no say in it. Save then repeats the
// path and format of the last Save As, even when another file has been loaded since.
TEST_F(TextWindowTest, SaveTextAsChoosesTheFormatByFilterAndSaveRepeatsIt) {
    TViewTextForm& f = Open();
    SetText(QStringLiteral("row 1\nrow 2\n"));
    const QString a = Path(QStringLiteral("out/a.rtf"));
    // The folder must exist beforehand, as saving into a missing folder fails (see the last case
    // of the web page test).
    QDir().mkpath(Path(QStringLiteral("out")));

    dialogs_.ExpectSaveFile(std::nullopt);  // cancelled: nothing happens
    f.MnuSaveTextAs->trigger();
    EXPECT_EQ(dialogs_.LastFileRequest().FileName, QStringLiteral("Runeprint"));
    // The order of the pairs fixes the numbers the tests pass as the chosen filter: 1 is rich
    // text, 2 and 3 are plain text, 4 is a web page.
    EXPECT_EQ(dialogs_.LastFileRequest().Filter,
              QStringLiteral("Rich Text File (*.rtf)|*.rtf|Plain Text File (*.txt)|*.txt|Plain Text All Files (*.*)|*.*|"
                             "Web page (*.html)|*.html"));
    EXPECT_FALSE(f.MnuSaveText->isEnabled());

    dialogs_.ExpectSaveFile(FileDialogResult{a, 1});
    f.MnuSaveTextAs->trigger();
    EXPECT_TRUE(Read(a).startsWith("{\\rtf1"));
    EXPECT_TRUE(f.MnuSaveText->isEnabled());
    EXPECT_EQ(f.CurrentTextFile, a);
    EXPECT_EQ(f.SaveDlg.DefaultExt, QStringLiteral("rtf"));

    // The dialog reopens in the folder chosen last; filter 3 writes plain text.
    const QString c = Path(QStringLiteral("out/c.any"));
    dialogs_.ExpectSaveFile(FileDialogResult{c, 3});
    f.MnuSaveTextAs->trigger();
    EXPECT_EQ(dialogs_.LastFileRequest().InitialDir, Path(QStringLiteral("out")));
    EXPECT_EQ(dialogs_.LastFileRequest().FileName, QStringLiteral("a.rtf"));
    EXPECT_EQ(Read(c), QByteArray("row 1\nrow 2\n"));
    EXPECT_EQ(f.SaveDlg.DefaultExt, QStringLiteral("txt"));
    EXPECT_TRUE(f.CurrentTextPlain);

    // Back to a.rtf as rich text; then load b.txt and Save: a.rtf gets the loaded text.
    dialogs_.ExpectSaveFile(FileDialogResult{a, 1});
    f.MnuSaveTextAs->trigger();
    const QString b = Path(QStringLiteral("b.txt"));
    Write(b, "loaded\n");
    dialogs_.ExpectOpenFile(FileDialogResult{b, 1});
    f.MnuLoadText->trigger();
    // The window is still in rich-text mode, yet a file without RTF content loads as the text it
    // holds.
    EXPECT_EQ(Text(), QStringLiteral("loaded\n"));
    f.MnuSaveText->trigger();
    // The loaded file keeps its bytes: Save did not go to the file that was opened last.
    EXPECT_EQ(Read(b), QByteArray("loaded\n"));
    EXPECT_TRUE(Read(a).startsWith("{\\rtf1"));
    EXPECT_TRUE(Read(a).contains("loaded\\par"));
    // The screen cursor must be back to normal after all these loads and saves, or the user would
    // be left with a busy pointer.
    EXPECT_EQ(platform::CurrentScreenCursor(), platform::ScreenCursor::Normal);
}

// The web page holds the window's own text, edits included, in its font and
// colours; Save writes a page again until Save As chooses another filter.
TEST_F(TextWindowTest, SaveAsWebPageWritesTheEditedTextInTheWindowsFontAndColours) {
    TViewTextForm& f = Open();
    platform::Font font;
    font.Name = QStringLiteral("Courier New");
    font.Size = 9;
    font.Italic = true;
    font.FontColor = 0x0000FF00;
    // Colours keep red in the lowest byte, so 0x00400000 is a dark blue and becomes #000040 in the
    // page. The font's 9 points are 12 pixels at 96 dots per inch.
    f.ShowResult(QStringLiteral("#W\r\n<&\r\n"), font, 0x00400000);
    // This cursor stays behind the text it inserts, so the later " again" follows "edited"
    // directly.
    QTextCursor end(f.RichEdit->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("edited"));

    const QString page = Path(QStringLiteral("art.txt"));  // the filter decides, not the name
    dialogs_.ExpectSaveFile(FileDialogResult{page, 4});
    f.MnuSaveTextAs->trigger();
    const QByteArray html = Read(page);
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<title>art.txt</title>"));
    EXPECT_TRUE(html.contains("background:#000040}"));
    EXPECT_TRUE(html.contains(";font-size:12px;color:#00ff00;font-style:italic}"));
    // The CRLF pairs have become single line feeds, the markup characters are escaped, and the
    // edit stands on the last row, which was empty.
    EXPECT_TRUE(html.contains("<pre>\n#W\n&lt;&amp;\nedited</pre>"));
    EXPECT_EQ(f.SaveDlg.DefaultExt, QStringLiteral("html"));
    EXPECT_TRUE(f.MnuSaveText->isEnabled());

    end.insertText(QStringLiteral(" again"));
    // No dialog answer is queued: Save must write to the known path without asking.
    f.MnuSaveText->trigger();
    EXPECT_TRUE(Read(page).contains("\nedited again</pre>"));

    const QString rtf = Path(QStringLiteral("art.rtf"));
    dialogs_.ExpectSaveFile(FileDialogResult{rtf, 1});
    f.MnuSaveTextAs->trigger();
    f.MnuSaveText->trigger();
    EXPECT_TRUE(Read(rtf).startsWith("{\\rtf1"));

    // A folder that is gone: the system's reason, no file.
    dialogs_.ExpectSaveFile(FileDialogResult{Path(QStringLiteral("gone/a.html")), 4});
    // Two dialogs come up during the one trigger, so both are queued first. The wording of the
    // error is then read from the record.
    dialogs_.ExpectError(QString());
    f.MnuSaveTextAs->trigger();
    EXPECT_TRUE(dialogs_.Records().back().Text.contains(QStringLiteral("No such file or directory")));
    EXPECT_EQ(platform::CurrentScreenCursor(), platform::ScreenCursor::Normal);
}

// The mode decides how the same file is read: as formatted text in rich-text mode, as its literal
// source in plain-text mode.
TEST_F(TextWindowTest, LoadingFollowsTheModeAndFailuresKeepTheText) {
    TViewTextForm& f = Open();
    const QString rtf = Path(QStringLiteral("t.rtf"));
    Write(rtf, "{\\rtf1 {\\b Bold}\\par next}");
    EXPECT_FALSE(f.LoadText(Path(QStringLiteral("missing.rtf"))));
    EXPECT_TRUE(f.LoadText(rtf));
    // The \par becomes a line break, and the control words are gone from the text.
    EXPECT_EQ(Text(), QStringLiteral("Bold\nnext"));
    EXPECT_EQ(f.RichEdit->document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    f.RichEdit->insertPlainText(QStringLiteral("!"));  // the loaded text can be edited and undone
    f.MnuEditClick();
    EXPECT_TRUE(f.MnuUndo->isEnabled());

    f.MnuPlainText->trigger();
    EXPECT_TRUE(f.LoadText(rtf));
    EXPECT_EQ(Text(), QStringLiteral("{\\rtf1 {\\b Bold}\\par next}"));

    // A file that cannot be written: the system's reason, and nothing lost.
    dialogs_.ExpectError(QString());
    // The second argument asks for plain text. The call reports failure by its result as well as
    // by the dialog.
    EXPECT_FALSE(f.SaveText(Path(QStringLiteral("no/such/folder/x.txt")), true));
    EXPECT_TRUE(dialogs_.Records().back().Text.contains(QStringLiteral("No such file or directory")));
    EXPECT_EQ(Text(), QStringLiteral("{\\rtf1 {\\b Bold}\\par next}"));
    EXPECT_TRUE(f.RichEdit->PlainText);
    EXPECT_EQ(platform::CurrentScreenCursor(), platform::ScreenCursor::Normal);
}

// A plain file in an 8-bit set is saved in that set; a character the set cannot
// hold is asked about: No saves nothing, Yes saves the text in UTF-8, which it
// then stays in.
TEST_F(TextWindowTest, APlainFileIsSavedInItsOwnCharacterSet) {
    TViewTextForm& f = Open();
    f.MnuPlainText->trigger();
    const QString path = Path(QStringLiteral("latin.txt"));
    // In Windows-1252 the byte E9 is é. Followed by a line feed it is not valid UTF-8, so the file
    // can't be taken for that.
    Write(path, "caf\xE9\n");
    ASSERT_TRUE(f.LoadText(path));
    f.RichEdit->moveCursor(QTextCursor::End);
    // The euro sign is outside Latin-1 but has a place in Windows-1252, byte 80, so it is saved
    // without a question.
    f.RichEdit->insertPlainText(QStringLiteral("\u20ac"));
    ASSERT_TRUE(f.SaveText(path, true));
    EXPECT_EQ(Read(path), QByteArray("caf\xE9\n\x80"));

    // This character has no byte in Windows-1252, which forces the choice. The question must name
    // both the set and the character.
    f.RichEdit->insertPlainText(QStringLiteral("\u65e5"));
    const QString question = QStringLiteral(
        "The text holds characters that Windows-1252, the character set the file was loaded in, cannot hold, "
        "such as \"\u65e5\".\n\nSave it in UTF-8 instead?");
    dialogs_.ExpectMessage(MessageKind::Confirmation, question, platform::Answer::No);
    EXPECT_FALSE(f.SaveText(path, true));
    // The euro sign saved before is still there: the refused save did not touch the file.
    EXPECT_EQ(Read(path), QByteArray("caf\xE9\n\x80"));
    dialogs_.ExpectMessage(MessageKind::Confirmation, question, platform::Answer::Yes);
    ASSERT_TRUE(f.SaveText(path, true));
    EXPECT_EQ(Read(path), QStringLiteral("caf\u00e9\n\u20ac\u65e5").toUtf8());
    ASSERT_TRUE(f.SaveText(path, true));  // no second question

    // The text of a conversion is UTF-8 whatever was loaded before.
    Write(path, "caf\xE9\n");
    // Loading 8-bit bytes again brings the old set back, so the next save shows that ShowResult
    // leaves it.
    ASSERT_TRUE(f.LoadText(path));
    f.ShowResult(QStringLiteral("\u65e5\r\n"), platform::Font{}, 0xFFFFFF);
    ASSERT_TRUE(f.SaveText(path, true));
    EXPECT_EQ(Read(path), QStringLiteral("\u65e5\n").toUtf8());
}

// The web address comes first in the list but is passed over. The extension doesn't matter either:
// first.dat is loaded.
TEST_F(TextWindowTest, ADroppedFileLoadsTheFirstLocalOne) {
    TViewTextForm& f = Open();
    const QString first = Path(QStringLiteral("first.dat")), second = Path(QStringLiteral("second.txt"));
    Write(first, "first");
    Write(second, "second");
    // Drops over a scrolling control arrive at its viewport. The second drop goes to the window
    // itself, so both ways in are covered.
    testing_support::Drop(f.RichEdit->viewport(),
                          {QUrl(QStringLiteral("https://example.org/x.txt")), QUrl::fromLocalFile(first),
                           QUrl::fromLocalFile(second)});
    EXPECT_EQ(Text(), QStringLiteral("first"));
    testing_support::Drop(&f, {QUrl::fromLocalFile(second), QUrl::fromLocalFile(first)});
    EXPECT_EQ(Text(), QStringLiteral("second"));
    // A drop loads the text without making the file the current one.
    EXPECT_TRUE(f.CurrentTextFile.isEmpty());
}

TEST_F(TextWindowTest, FontIsChosenSavedAndReadAtTheNextStart) {
    TViewTextForm& f = Open();
    // At 96 dots per inch 6 points are 8 pixels, and 8 points are 10.67, rounded to 11. The text
    // and the font dialog start with different sizes.
    EXPECT_EQ(f.RichEdit->FontValue().Size, 6);  // 8 pixels
    EXPECT_EQ(f.FontDialog.Size, 8);             // 11 pixels
    // Starting from the dialog's own font keeps the fields that are not set here equal in the
    // comparisons below.
    platform::Font chosen = f.FontDialog;
    chosen.Name = QStringLiteral("DejaVu Sans Mono");
    chosen.Size = 12;
    chosen.Italic = true;
    chosen.FontColor = 0x000000FF;
    dialogs_.ExpectChooseFont(chosen);
    Key(Qt::Key_T);
    EXPECT_EQ(f.RichEdit->FontValue(), chosen);
    EXPECT_EQ(f.RichEdit->font().pointSize(), 12);
    EXPECT_TRUE(f.MnuSaveFont->isEnabled());

    dialogs_.ExpectMessage(MessageKind::Information, QStringLiteral("Font settings saved."));
    f.MnuSaveFont->trigger();
    EXPECT_FALSE(f.MnuSaveFont->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("bin/ViewFont.set"))));

    // The second window gets the same folders while the first still exists. It is never shown, so
    // the saved font must be read in the constructor.
    TViewTextForm again(dialogs_, Path(QStringLiteral("bin/")), Path(QStringLiteral("config")));
    EXPECT_EQ(again.RichEdit->FontValue(), chosen);
    EXPECT_EQ(again.FontDialog, chosen);
}

// Loads red bold text first, so that anything ShowResult fails to clear would show in the new
// text.
TEST_F(TextWindowTest, ConvertedTextFontAndBackgroundReplaceEverything) {
    TViewTextForm& f = Open();
    const QString rtf = Path(QStringLiteral("t.rtf"));
    Write(rtf, "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\b red}");
    ASSERT_TRUE(f.LoadText(rtf));
    // Hidden so that ShowResult has to bring the window up itself.
    f.hide();
    platform::Font font;
    font.Name = QStringLiteral("Courier New");
    font.Size = 9;
    font.FontColor = 0x0000FF00;
    f.ShowResult(QStringLiteral("#W\r\n. \r\n"), font, 0x00000000);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Text(), QStringLiteral("#W\n. \n"));
    // The text ends with a line break, which opens an empty third block.
    EXPECT_EQ(f.RichEdit->document()->blockCount(), 3);
    EXPECT_EQ(f.RichEdit->FontValue(), font);
    EXPECT_EQ(f.RichEdit->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(f.RichEdit->palette().color(QPalette::Text), QColor(0, 255, 0));
    const QTextCharFormat format = f.RichEdit->document()->begin().begin().fragment().charFormat();
    // Asks whether the property is set at all, not what its value is: a weight explicitly set to
    // normal would also be a leftover.
    EXPECT_FALSE(format.hasProperty(QTextFormat::FontWeight));  // nothing of the loaded text's formats is left
    EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush));
    f.MnuEditClick();
    // Undo must not lead back to the text that was replaced.
    EXPECT_FALSE(f.MnuUndo->isEnabled());
}

// Wrapped lines fit the width, so the horizontal bar is switched off with them. The second trigger
// must bring back both settings, not only the wrap mode.
TEST_F(TextWindowTest, WordWrapTradesTheHorizontalScrollBar) {
    TViewTextForm& f = Open();
    f.MnuWordWrap->trigger();
    EXPECT_TRUE(f.MnuWordWrap->isChecked());
    EXPECT_EQ(f.RichEdit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(f.RichEdit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    f.MnuWordWrap->trigger();
    EXPECT_EQ(f.RichEdit->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(f.RichEdit->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// The paths don't exist: the call is expected to set the current file and the mode without needing
// the file itself.
TEST_F(TextWindowTest, TheCommandLineChoosesTheFileAndItsMode) {
    TViewTextForm& f = Open();
    f.OpenFromCommandLine(QStringLiteral("/some/where/notes.txt"), true);
    EXPECT_EQ(f.CurrentTextFile, QStringLiteral("/some/where/notes.txt"));
    EXPECT_TRUE(f.RichEdit->PlainText);
    EXPECT_TRUE(f.MnuPlainText->isChecked());
    f.OpenFromCommandLine(QStringLiteral("/some/where/ART.RTF"), false);
    EXPECT_FALSE(f.RichEdit->PlainText);
    EXPECT_TRUE(f.MnuRichText->isChecked());
    // Having a current file is not enough for Save, which stays off here since no Save As has been
    // done.
    EXPECT_FALSE(f.MnuSaveText->isEnabled());

    f.SetDialogFolder(Path(QStringLiteral("docs")));
    // The dialog is cancelled, because only the request it was opened with is of interest.
    dialogs_.ExpectOpenFile(std::nullopt);
    f.MnuLoadText->trigger();
    EXPECT_EQ(dialogs_.LastFileRequest().InitialDir, Path(QStringLiteral("docs")));
    EXPECT_TRUE(dialogs_.LastFileRequest().Filter.startsWith(QStringLiteral("Supported Files (*.rtf, *.txt)|")));
}

}  // namespace
