// SPDX-License-Identifier: GPL-2.0-or-later
// TViewTextForm: the text window. Shows the text of a conversion in RichEdit,
// where it is edited, copied, loaded and saved as rich text or plain text.
//
//   Convert (main window) --ShowResult(text, font, back colour)--> RichEdit
//   File:    Load Text / drop --LoadText--> RichEdit  (textdoc::LoadTextFile)
//            Save Text As / Save --SaveText--> rich or plain text file  (output::Write)
//                                --SavePage--> web page                  (output::Write)
//   Options: Word Wrap, Plain Text / Rich Text mode, Font, Save Font
//            (ViewFont.set, read once while the window is built)
//
// Files, rich text and the font settings file are the widget-free textdoc
// library; this window only decides when they are used. Every box and dialog
// goes through the Dialogs service. Closing the window hides it.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "platform/Dialogs.h"
#include "platform/Font.h"
#include "output/Formats.h"
#include "textdoc/TextFiles.h"

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace textwin {

class RichEdit;

class TViewTextForm : public QMainWindow {
    Q_OBJECT
public:
    // programDir is the main window's ProgramDir, where the font settings file
    // is looked for first; configDir the user's configuration folder (empty:
    // QStandardPaths::AppConfigLocation). The window has no parent: a batch run
    // disables the main window, and a child window would be disabled with it.
    TViewTextForm(platform::Dialogs& dialogs, const QString& programDir, const QString& configDir = QString());
    ~TViewTextForm() override;

    // ---- What the other windows use ----
    // The text of a conversion (rows ending in CR LF or LF): it replaces the
    // whole text, in the given font on the given background, and the window
    // is shown (takeFocus as for ShowWindow).
    void ShowResult(const QString& text, const platform::Font& font, platform::Color backColor,
                    bool takeFocus = true);
    // Shows the window (maximised) and brings it to the front; without
    // takeFocus (a live preview) the keyboard focus stays in the window that
    // has it.
    void ShowWindow(bool takeFocus = true);
    // A text file named on the command line: Save writes it; its extension
    // decides the mode (rich text only for ".rtf"). Loading is the caller's.
    void OpenFromCommandLine(const QString& path, bool plainText);
    // The starting folder of the open and save dialogs.
    void SetDialogFolder(const QString& folder);
    // The font the text is shown in, which a text conversion starts from.
    const platform::Font& TextFont() const;

    // False, and nothing else, when no file is at the path.
    bool LoadText(const QString& path);
    // True when the file was written; failures are shown. Plain text is
    // written in the encoding the text was loaded in (PlainTextEncoding).
    bool SaveText(const QString& path, bool plain);
    // The encoding of the plain text file the text came from; UTF-8 for the
    // text of a conversion and for rich text.
    const textdoc::PlainEncoding& PlainTextEncoding() const { return plainEncoding_; }

    QString CurrentTextFile;
    bool CurrentTextPlain = false;
    // Save writes a web page: the last Save As chose the web page filter.
    bool CurrentTextPage = false;
    // The window's text (edits included) as a web page in the window's font
    // and colours. True when the file was written; failures are shown.
    bool SavePage(const QString& path);

    // ---- Controls ----
    textwin::RichEdit* RichEdit;
    QMenuBar* MainMenu1;
    QMenu* Options1;
    QAction* MnuLoadText;
    QAction* MnuSaveTextAs;
    QAction* MnuSaveText;
    QAction* MnuClose;
    QMenu* MnuEdit;
    QAction* MnuUndo;
    QAction* MnuRedo;
    QAction* MnuCut;
    QAction* MnuCopy;
    QAction* MnuPaste;
    QAction* MnuDelete;
    QAction* MnuSelectAll;
    QMenu* Options2;
    QAction* MnuWordWrap;
    QMenu* Format1;
    QActionGroup* FormatGroup;
    QAction* MnuPlainText;
    QAction* MnuRichText;
    QAction* MnuFont;
    QAction* MnuSaveFont;
    QMenu* REPopupMenu;
    QAction* Undo1;
    QAction* Redo1;
    QAction* Cut1;
    QAction* Copy1;
    QAction* Paste1;
    QAction* Delete1;
    QAction* SelectAll1;
    platform::Font FontDialog;  // the font dialog's font: what Save Font writes
    platform::FileDialogRequest OpenDlg;
    platform::FileDialogRequest SaveDlg;

    // ---- Handlers ----
    void WMDropFiles(const QString& firstFile);
    void MnuLoadTextClick();
    void MnuSaveTextAsClick();
    void MnuSaveTextClick();
    void MnuCloseClick();
    void MnuEditClick();
    void REPopupMenuPopup();
    void MnuUndoClick();
    void MnuRedoClick();
    void MnuCutClick();
    void MnuCopyClick();
    void MnuPasteClick();
    void MnuDeleteClick();
    void MnuSelectAllClick();
    void MnuWordWrapClick();
    void MnuPlainTextClick();
    void MnuFontClick();
    void MnuSaveFontClick();
    void ReadFontSettings();

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void CreateMenus();
    void ConnectHandlers();
    void EnableEditItems(QAction* undo, QAction* redo, QAction* cut, QAction* copy, QAction* paste, QAction* del,
                         QAction* all);
    // False when the text holds characters its encoding cannot and the user
    // does not want it saved in UTF-8 instead.
    bool AgreeOnEncoding();
    // The window's text in format (plain text, rich text, a web page) to path;
    // false when it was not written, the failure shown.
    bool Write(const QString& path, output::Format format);

    std::unique_ptr<platform::Dialogs> windowDialogs_;  // the service, this window's boxes
    platform::Dialogs& dialogs_;
    QString programDir_;
    QString configDir_;
    textdoc::PlainEncoding plainEncoding_;
};

}  // namespace textwin
