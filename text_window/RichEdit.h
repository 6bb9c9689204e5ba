// SPDX-License-Identifier: GPL-2.0-or-later
// RichEdit: the text window's edit control. A QPlainTextEdit, which lays out
// only the rows on screen (a text of 6,250 rows of 15,000 letters stays quick)
// and still shows the character formats of loaded rich text.
//
// What the control adds: its font and colours as the program's values (the
// font of text without a format of its own), the plain-text mode that decides
// what Copy and Paste put on and take from the clipboard (rich text travels as
// text/rtf beside text/plain), files dropped on it, and the window's menu
// shortcuts, which go to the menu (whose enabling is recomputed first) instead
// of the control's own key handling.
#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Color.h"
#include "platform/Font.h"
#include "textdoc/RtfWriter.h"

class QAction;
class QMimeData;

namespace textwin {

class RichEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget* parent = nullptr);

    // false: rich text (loading reads rich text, Copy offers it); true: plain text.
    bool PlainText = false;

    void SetFontValue(const platform::Font& font);
    const platform::Font& FontValue() const { return font_; }
    void SetBackColor(platform::Color color);
    std::optional<platform::Color> BackColor() const { return back_; }
    // The font and colours that rich text gives to text without a format.
    textdoc::TextDefaults Defaults() const;

    // Replaces the text and forgets the undo history.
    void SetText(const QString& text);
    // Takes a loaded document in place of the current one.
    void ReplaceDocument(std::unique_ptr<QTextDocument> document);

    // Undo as far as the last 100 edits.
    bool CanUndo() const;
    void Undo();
    void Redo();

    // Shortcuts of these actions act through the menu; before one acts, the
    // callback recomputes the menus' enabling. The control never acts on them
    // itself, so a disabled item's shortcut does nothing.
    void SetMenuShortcuts(QList<QAction*> actions, std::function<void()> beforeShortcut);
    std::function<void(const QString&)> FileDropped;

    static constexpr int kUndoLimit = 100;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void WatchDocument();
    bool IsMenuShortcut(const QKeyEvent* e) const;

    platform::Font font_;
    std::optional<platform::Color> back_;
    QList<QAction*> shortcutActions_;
    std::function<void()> beforeShortcut_;
    int undoSteps_ = 0;  // edits that may still be undone, at most kUndoLimit
};

// The clipboard formats of rich text: what we offer first, then what we take.
inline constexpr const char* kRtfMimeTypes[] = {"text/rtf", "text/richtext", "application/rtf"};

}  // namespace textwin
