// SPDX-License-Identifier: GPL-2.0-or-later
#include "text_window/ViewTextForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPalette>
#include <QStandardPaths>
#include <QTextDocument>

#include "platform/DroppedFiles.h"
#include "platform/Error.h"
#include "platform/ScreenCursor.h"
#include "textdoc/FontSettings.h"
#include "text_window/RichEdit.h"
#include "textdoc/TextFiles.h"
#include "output/Formats.h"

namespace textwin {

namespace {

// Builds the text window and wires its menus, drag and drop and file dialogs to a RichEdit
// control. The constructor creates the control and the menus before connecting them, and reads the
// saved font last. Loading and saving pass through LoadText, SaveText and SavePage, which show
// errors themselves and return a bool. plainEncoding_ carries the encoding of the last loaded file
// to the next plain save, and the CurrentText fields hold what Save repeats. The Edit menu and the
// context menu have separate actions with shared handlers.
platform::Font CourierNewBold(int points) {
    platform::Font f;
    f.Name = QStringLiteral("Courier New");
    f.Size = points;
    f.Bold = true;
    return f;
}

QAction* Item(QMenu* menu, const char* name, const QString& caption, const QString& icon = QString(),
              const QKeySequence& shortcut = QKeySequence()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (!icon.isEmpty()) a->setIcon(QIcon::fromTheme(icon));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

}  // namespace

TViewTextForm::TViewTextForm(platform::Dialogs& dialogs, const QString& programDir, const QString& configDir)
    : QMainWindow(nullptr),
      windowDialogs_(dialogs.ForWindow(this)),
      dialogs_(*windowDialogs_),
      programDir_(programDir),
      configDir_(configDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                                     : configDir) {
    setObjectName(QStringLiteral("ViewTextForm"));
    setWindowTitle(QStringLiteral("View Text"));
    setWindowState(Qt::WindowMaximized);
    setAcceptDrops(true);

    RichEdit = new textwin::RichEdit(this);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    // Fonts as the window is designed: 8-pixel Courier New bold in the control
    // (6 points at 96 dpi), 11-pixel (8 points) in the font dialog.
    RichEdit->SetFontValue(CourierNewBold(6));
    FontDialog = CourierNewBold(8);
    setCentralWidget(RichEdit);
    setFocusProxy(RichEdit);

    OpenDlg.Filter = QStringLiteral(
        "Supported Files (*.rtf, *.txt)|*.rtf;*.txt|Rich Text File (*.rtf)|*.rtf|Plain Text File (*.txt)|*.txt|"
        "Plain Text All Files (*.*)|*.*");
    SaveDlg.Filter = output::SaveFilter(output::Dialog::TextSave);
    SaveDlg.FilterExtensions = output::FilterExtensions(output::Dialog::TextSave);
    SaveDlg.DefaultExt = SaveDlg.FilterExtensions.value(0);  // "rtf", the first filter's
    SaveDlg.FileName = QStringLiteral("Runeprint");

    CreateMenus();
    ConnectHandlers();
    // QTextDocument has no limit of its own (the rich edit's text limit is
    // raised to the largest there is); the undo limit is kept by RichEdit.
    ReadFontSettings();
}

TViewTextForm::~TViewTextForm() = default;

void TViewTextForm::CreateMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    Options1 = MainMenu1->addMenu(QStringLiteral("&File"));
    Options1->setObjectName(QStringLiteral("Options1"));
    MnuLoadText = Item(Options1, "MnuLoadText", QStringLiteral("&Load Text..."), QStringLiteral("document-open"),
                       QKeySequence(Qt::CTRL | Qt::Key_O));
    MnuSaveTextAs = Item(Options1, "MnuSaveTextAs", QStringLiteral("&Save Text As..."),
                         QStringLiteral("document-save-as"));
    MnuSaveText = Item(Options1, "MnuSaveText", QStringLiteral("Save"), QStringLiteral("document-save"),
                       QKeySequence(Qt::CTRL | Qt::Key_S));
    // Save repeats the last Save As, so it stays off until one has succeeded.
    MnuSaveText->setEnabled(false);
    Options1->addSeparator();
    MnuClose = Item(Options1, "MnuClose", QStringLiteral("&Close Window"), QStringLiteral("window-close"),
                    QKeySequence(Qt::ALT | Qt::Key_F4));

    MnuEdit = MainMenu1->addMenu(QStringLiteral("&Edit"));
    MnuEdit->setObjectName(QStringLiteral("MnuEdit"));
    MnuUndo = Item(MnuEdit, "MnuUndo", QStringLiteral("&Undo"), QStringLiteral("edit-undo"),
                   QKeySequence(Qt::CTRL | Qt::Key_Z));
    MnuRedo = Item(MnuEdit, "MnuRedo", QStringLiteral("&Redo"), QStringLiteral("edit-redo"),
                   QKeySequence(Qt::CTRL | Qt::Key_Y));
    MnuEdit->addSeparator();
    MnuCut = Item(MnuEdit, "MnuCut", QStringLiteral("Cu&t"), QStringLiteral("edit-cut"),
                  QKeySequence(Qt::CTRL | Qt::Key_X));
    MnuCopy = Item(MnuEdit, "MnuCopy", QStringLiteral("&Copy"), QStringLiteral("edit-copy"),
                   QKeySequence(Qt::CTRL | Qt::Key_C));
    MnuPaste = Item(MnuEdit, "MnuPaste", QStringLiteral("&Paste"), QStringLiteral("edit-paste"),
                    QKeySequence(Qt::CTRL | Qt::Key_V));
    MnuDelete = Item(MnuEdit, "MnuDelete", QStringLiteral("&Delete"), QStringLiteral("edit-delete"));
    MnuEdit->addSeparator();
    MnuSelectAll = Item(MnuEdit, "MnuSelectAll", QStringLiteral("Select &All"), QStringLiteral("edit-select-all"));

    Options2 = MainMenu1->addMenu(QStringLiteral("&Options"));
    Options2->setObjectName(QStringLiteral("Options2"));
    MnuWordWrap = Item(Options2, "MnuWordWrap", QStringLiteral("&Word Wrap"), QStringLiteral("format-justify-fill"));
    MnuWordWrap->setCheckable(true);
    Format1 = Options2->addMenu(QStringLiteral("For&mat"));
    Format1->setObjectName(QStringLiteral("Format1"));
    // The exclusive group keeps just one of the two formats checked, which lets MnuPlainTextClick
    // serve both by looking at MnuPlainText alone.
    FormatGroup = new QActionGroup(this);
    FormatGroup->setExclusive(true);
    MnuPlainText = Item(Format1, "MnuPlainText", QStringLiteral("&Plain Text"));
    MnuRichText = Item(Format1, "MnuRichText", QStringLiteral("&Rich Text"));
    for (QAction* a : {MnuPlainText, MnuRichText}) {
        a->setCheckable(true);
        FormatGroup->addAction(a);
    }
    MnuRichText->setChecked(true);
    Format1->setDefaultAction(MnuRichText);
    Options2->addSeparator();
    MnuFont = Item(Options2, "MnuFont", QStringLiteral("&Font..."), QStringLiteral("preferences-desktop-font"),
                   QKeySequence(Qt::CTRL | Qt::Key_T));
    MnuSaveFont = Item(Options2, "MnuSaveFont", QStringLiteral("S&ave Font"), QStringLiteral("document-save"));
    MnuSaveFont->setEnabled(false);

    // These actions get no shortcuts. The Edit menu's actions already hold the keys, and Qt treats
    // a key shared by two active actions as ambiguous and triggers neither.
    REPopupMenu = new QMenu(this);
    REPopupMenu->setObjectName(QStringLiteral("REPopupMenu"));
    Undo1 = Item(REPopupMenu, "Undo1", MnuUndo->text(), QStringLiteral("edit-undo"));
    Redo1 = Item(REPopupMenu, "Redo1", MnuRedo->text(), QStringLiteral("edit-redo"));
    REPopupMenu->addSeparator();
    Cut1 = Item(REPopupMenu, "Cut1", MnuCut->text(), QStringLiteral("edit-cut"));
    Copy1 = Item(REPopupMenu, "Copy1", MnuCopy->text(), QStringLiteral("edit-copy"));
    Paste1 = Item(REPopupMenu, "Paste1", MnuPaste->text(), QStringLiteral("edit-paste"));
    Delete1 = Item(REPopupMenu, "Delete1", MnuDelete->text(), QStringLiteral("edit-delete"));
    REPopupMenu->addSeparator();
    SelectAll1 = Item(REPopupMenu, "SelectAll1", MnuSelectAll->text(), QStringLiteral("edit-select-all"));
}

void TViewTextForm::ConnectHandlers() {
    auto on = [this](QAction* a, void (TViewTextForm::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on(MnuLoadText, &TViewTextForm::MnuLoadTextClick);
    on(MnuSaveTextAs, &TViewTextForm::MnuSaveTextAsClick);
    on(MnuSaveText, &TViewTextForm::MnuSaveTextClick);
    on(MnuClose, &TViewTextForm::MnuCloseClick);
    for (auto [menuItem, popupItem, handler] :
         {std::tuple{MnuUndo, Undo1, &TViewTextForm::MnuUndoClick}, {MnuRedo, Redo1, &TViewTextForm::MnuRedoClick},
          {MnuCut, Cut1, &TViewTextForm::MnuCutClick}, {MnuCopy, Copy1, &TViewTextForm::MnuCopyClick},
          {MnuPaste, Paste1, &TViewTextForm::MnuPasteClick}, {MnuDelete, Delete1, &TViewTextForm::MnuDeleteClick},
          {MnuSelectAll, SelectAll1, &TViewTextForm::MnuSelectAllClick}}) {
        on(menuItem, handler);
        on(popupItem, handler);
    }
    on(MnuWordWrap, &TViewTextForm::MnuWordWrapClick);
    on(MnuPlainText, &TViewTextForm::MnuPlainTextClick);
    on(MnuRichText, &TViewTextForm::MnuPlainTextClick);
    on(MnuFont, &TViewTextForm::MnuFontClick);
    on(MnuSaveFont, &TViewTextForm::MnuSaveFontClick);
    connect(MnuEdit, &QMenu::aboutToShow, this, [this] { MnuEditClick(); });
    // States are refreshed before the popup appears. A scroll area reports this position in its
    // viewport's coordinates, so the viewport does the mapping.
    connect(RichEdit, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        REPopupMenuPopup();
        REPopupMenu->popup(RichEdit->viewport()->mapToGlobal(at));
    });
    RichEdit->FileDropped = [this](const QString& file) { WMDropFiles(file); };
    QList<QAction*> withShortcuts;
    // These are the items that have a shortcut in CreateMenus; one added there belongs here too. A
    // disabled action ignores its key, and the menu's aboutToShow does not run for a key press,
    // hence the refresh function handed over with the list.
    for (QAction* a : {MnuLoadText, MnuSaveText, MnuClose, MnuUndo, MnuRedo, MnuCut, MnuCopy, MnuPaste, MnuFont})
        withShortcuts << a;
    RichEdit->SetMenuShortcuts(withShortcuts, [this] { MnuEditClick(); });
}

// ---- What the other windows use ----

void TViewTextForm::ShowResult(const QString& text, const platform::Font& font, platform::Color backColor,
                               bool takeFocus) {
    RichEdit->SetFontValue(font);
    RichEdit->SetBackColor(backColor);
    RichEdit->SetText(textdoc::WithLineFeeds(text));
    plainEncoding_ = {};
    ShowWindow(takeFocus);
}

void TViewTextForm::ShowWindow(bool takeFocus) {
    if (!isVisible()) setWindowState(windowState() | Qt::WindowMaximized);
    // Shown for the first time, a window would take the focus from the window
    // manager unless told not to.
    setAttribute(Qt::WA_ShowWithoutActivating, !takeFocus);
    show();
    raise();
    if (takeFocus) activateWindow();
}

// Nothing is loaded here; the path and mode are only recorded, and LoadText later reads the mode
// from RichEdit->PlainText. That is set directly because setChecked does not emit triggered and so
// does not run the menu's handler.
void TViewTextForm::OpenFromCommandLine(const QString& path, bool plainText) {
    CurrentTextFile = path;
    CurrentTextPage = false;
    RichEdit->PlainText = plainText;
    (plainText ? MnuPlainText : MnuRichText)->setChecked(true);
}

void TViewTextForm::SetDialogFolder(const QString& folder) {
    OpenDlg.InitialDir = folder;
    SaveDlg.InitialDir = folder;
}

const platform::Font& TViewTextForm::TextFont() const { return RichEdit->FontValue(); }

// Returns false only when path is not an existing file. A file that fails to load still gives
// true, after its error has been shown.
bool TViewTextForm::LoadText(const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    platform::ScopedScreenCursor wait(platform::ScreenCursor::Wait);
    try {
        textdoc::PlainEncoding encoding;
        // LoadTextFile runs before ReplaceDocument is entered, so when it throws, the old text
        // stays, and plainEncoding_ still matches it because the new encoding waits in a local
        // until both calls have returned.
        RichEdit->ReplaceDocument(textdoc::LoadTextFile(path, RichEdit->PlainText, &encoding));
        plainEncoding_ = encoding;
    } catch (const platform::Error& e) {
        // The wait cursor's scope is still open here, so the cursor is set back by hand for the
        // message.
        platform::SetScreenCursor(platform::ScreenCursor::Normal);
        dialogs_.ShowException(e);
    }
    return true;
}

// Returns whether a plain save may go ahead. It never asks for the Unicode encodings, where
// FirstUnheldCharacter finds nothing. A Yes changes plainEncoding_ itself, so later plain saves
// are in UTF-8 too, until another file is loaded.
bool TViewTextForm::AgreeOnEncoding() {
    const QString unheld = textdoc::FirstUnheldCharacter(*RichEdit->document(), plainEncoding_);
    if (unheld.isEmpty()) return true;
    const platform::Answer answer = dialogs_.Message(
        platform::MessageKind::Confirmation,
        QStringLiteral("The text holds characters that %1, the character set the file was loaded in, cannot hold, "
                       "such as \"%2\".\n\nSave it in UTF-8 instead?")
            .arg(plainEncoding_.Name(), unheld),
        platform::Buttons::YesNo);
    if (answer != platform::Answer::Yes) return false;
    plainEncoding_ = {};
    return true;
}

bool TViewTextForm::SaveText(const QString& path, bool plain) {
    if (plain && !AgreeOnEncoding()) return false;
    const bool mode = RichEdit->PlainText;
    platform::ScopedScreenCursor wait(platform::ScreenCursor::Wait);
    RichEdit->PlainText = plain;
    const bool saved = Write(path, plain ? output::Format::Txt : output::Format::Rtf);
    RichEdit->PlainText = mode;
    return saved;
}

bool TViewTextForm::SavePage(const QString& path) {
    platform::ScopedScreenCursor wait(platform::ScreenCursor::Wait);
    return Write(path, output::Format::Html);
}

bool TViewTextForm::Write(const QString& path, output::Format format) {
    output::Result text;
    text.Document = RichEdit->document();
    text.Defaults = RichEdit->Defaults();
    text.Encoding = plainEncoding_;
    // The page shows the text in the colours the window shows it in.
    const QPalette& palette = RichEdit->palette();
    text.PageText = text.Defaults.TextColor.isValid() ? text.Defaults.TextColor : palette.color(QPalette::Text);
    text.PageBackground = text.Defaults.Background && text.Defaults.Background->isValid()
                              ? *text.Defaults.Background
                              : palette.color(QPalette::Base);
    text.Title = QFileInfo(path).fileName();
    try {
        output::Write(format, path, text);
    } catch (const platform::Error& e) {
        platform::SetScreenCursor(platform::ScreenCursor::Normal);
        dialogs_.ShowException(e);
        return false;
    }
    return true;
}

// ---- Handlers ----

void TViewTextForm::WMDropFiles(const QString& firstFile) {
    raise();
    activateWindow();
    LoadText(firstFile);
}

void TViewTextForm::dragEnterEvent(QDragEnterEvent* e) {
    if (!platform::FirstLocalFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TViewTextForm::dropEvent(QDropEvent* e) {
    const QString file = platform::FirstLocalFile(e->mimeData());
    if (file.isEmpty()) return;
    e->acceptProposedAction();
    WMDropFiles(file);
}

void TViewTextForm::MnuLoadTextClick() {
    platform::UseFolderOfFileName(OpenDlg);
    const auto chosen = dialogs_.OpenFile(OpenDlg);
    if (!chosen) return;
    OpenDlg.FileName = chosen->FileName;
    OpenDlg.FilterIndex = chosen->FilterIndex;
    // The chosen filter is kept just for the next dialog; whether the file may be read as rich
    // text depends on the Format menu's setting.
    LoadText(chosen->FileName);
}

void TViewTextForm::MnuSaveTextAsClick() {
    platform::UseFolderOfFileName(SaveDlg);
    const auto chosen = dialogs_.SaveFile(SaveDlg);
    if (!chosen) return;
    SaveDlg.FileName = chosen->FileName;
    SaveDlg.FilterIndex = chosen->FilterIndex;
    CurrentTextFile = chosen->FileName;
    const output::Format format = output::FormatOfFilter(output::Dialog::TextSave, chosen->FilterIndex);
    SaveDlg.DefaultExt = output::Extension(format).mid(1);
    CurrentTextPage = format == output::Format::Html;
    if (CurrentTextPage) {
        if (SavePage(CurrentTextFile)) MnuSaveText->setEnabled(true);
        return;
    }
    CurrentTextPlain = format == output::Format::Txt;
    if (SaveText(CurrentTextFile, CurrentTextPlain)) MnuSaveText->setEnabled(true);
}

void TViewTextForm::MnuSaveTextClick() {
    // Repeats the format of the last Save As, whatever the Format menu says now. Failures have
    // been shown by the time these calls return, so their results are not needed.
    if (CurrentTextPage) SavePage(CurrentTextFile);
    else SaveText(CurrentTextFile, CurrentTextPlain);
}

void TViewTextForm::MnuCloseClick() { close(); }

void TViewTextForm::EnableEditItems(QAction* undo, QAction* redo, QAction* cut, QAction* copy, QAction* paste,
                                    QAction* del, QAction* all) {
    undo->setEnabled(RichEdit->CanUndo());
    redo->setEnabled(RichEdit->document()->isRedoAvailable());
    const bool selected = RichEdit->textCursor().hasSelection();
    cut->setEnabled(selected);
    copy->setEnabled(selected);
    del->setEnabled(selected);
    // The clipboard can have no data at all, hence the null tests. Rich text counts even when no
    // plain text comes with it.
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    bool pasteable = clip != nullptr && clip->hasText();
    for (const char* type : kRtfMimeTypes) pasteable = pasteable || (clip != nullptr && clip->hasFormat(type));
    paste->setEnabled(pasteable);
    all->setEnabled(true);
}

void TViewTextForm::MnuEditClick() {
    EnableEditItems(MnuUndo, MnuRedo, MnuCut, MnuCopy, MnuPaste, MnuDelete, MnuSelectAll);
}

void TViewTextForm::REPopupMenuPopup() { EnableEditItems(Undo1, Redo1, Cut1, Copy1, Paste1, Delete1, SelectAll1); }

void TViewTextForm::MnuUndoClick() { RichEdit->Undo(); }
void TViewTextForm::MnuRedoClick() { RichEdit->Redo(); }

void TViewTextForm::MnuCutClick() {
    // Copying has to come first: deleting takes the selection away with the text.
    MnuCopyClick();
    MnuDeleteClick();
}

void TViewTextForm::MnuCopyClick() { RichEdit->copy(); }
void TViewTextForm::MnuPasteClick() { RichEdit->paste(); }
// textCursor() returns a copy, but it edits the same document, so the text is really removed;
// without a selection nothing happens.
void TViewTextForm::MnuDeleteClick() { RichEdit->textCursor().removeSelectedText(); }
void TViewTextForm::MnuSelectAllClick() { RichEdit->selectAll(); }

void TViewTextForm::MnuWordWrapClick() {
    // triggered is emitted after the check mark has changed, so isChecked gives the new state.
    const bool wrap = MnuWordWrap->isChecked();
    RichEdit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    RichEdit->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// The text on show is not converted; the mode counts when LoadText next reads a file.
void TViewTextForm::MnuPlainTextClick() { RichEdit->PlainText = MnuPlainText->isChecked(); }

void TViewTextForm::MnuFontClick() {
    // Starts from the control's font, since ShowResult may have changed it after the last choice.
    FontDialog = RichEdit->FontValue();
    const auto chosen = dialogs_.ChooseFont(FontDialog);
    if (!chosen) return;
    FontDialog = *chosen;
    RichEdit->SetFontValue(FontDialog);
    MnuSaveFont->setEnabled(true);
}

// Saves FontDialog, the value last chosen, not the font the control shows now. The item goes off
// after a success until another font is chosen; after a failure it stays enabled for another try.
void TViewTextForm::MnuSaveFontClick() {
    if (textdoc::SaveFontSettings(textdoc::FontSettingsFileToWrite(programDir_, configDir_), FontDialog, dialogs_))
        MnuSaveFont->setEnabled(false);
}

// Only a successful read changes the control, which otherwise keeps the constructor's 6-point
// font.
void TViewTextForm::ReadFontSettings() {
    if (textdoc::ReadFontSettings(textdoc::FontSettingsFileToRead(programDir_, configDir_), FontDialog, dialogs_))
        RichEdit->SetFontValue(FontDialog);
}

}  // namespace textwin
