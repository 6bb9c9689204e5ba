// SPDX-License-Identifier: GPL-2.0-or-later
#include "text_window/RichEdit.h"

#include <QAction>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextDocumentFragment>

#include "platform/DroppedFiles.h"
#include "textdoc/RtfReader.h"

namespace textwin {

namespace {

// Ties the stock plain-text editor to the program's fonts, colours, clipboard and menus. Undo is
// counted apart from the document: new edits and redos raise a counter, undos lower it, and
// loading text sets it back to zero. Copy writes plain text and, outside plain-text mode, RTF made
// from the document; Paste goes the other way, through the RTF reader when the data has a rich
// format. Keys that belong to menu items are turned away in two stages, first at the shortcut
// query, then at the key press.
std::optional<QByteArray> RichTextOn(const QMimeData* data) {
    for (const char* type : kRtfMimeTypes)
        if (data->hasFormat(QLatin1String(type))) return data->data(QLatin1String(type));
    return std::nullopt;
}

}  // namespace

RichEdit::RichEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAcceptDrops(true);
    WatchDocument();
}

// A QFont carries no colour, so the font's colour goes into the palette, where it reaches only
// text without a foreground of its own.
void RichEdit::SetFontValue(const platform::Font& font) {
    font_ = font;
    setFont(textdoc::DisplayFont(font));
    QPalette p = palette();
    p.setColor(QPalette::Text, platform::ToQColor(font.FontColor));
    setPalette(p);
}

void RichEdit::SetBackColor(platform::Color color) {
    back_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Base, platform::ToQColor(color));
    setPalette(p);
}

textdoc::TextDefaults RichEdit::Defaults() const {
    textdoc::TextDefaults d;
    d.Font = textdoc::DisplayFont(font_);
    d.TextColor = platform::ToQColor(font_.FontColor);
    // Until SetBackColor is called there is no value here, and the background that TextDefaults
    // starts with stays.
    if (back_) d.Background = platform::ToQColor(*back_);
    return d;
}

void RichEdit::SetText(const QString& text) {
    setPlainText(text);
    // setPlainText drops the document's undo history, so the count has to drop with it.
    undoSteps_ = 0;
}

void RichEdit::ReplaceDocument(std::unique_ptr<QTextDocument> document) {
    // The control deletes a document of its own when it takes another; ours
    // (from an earlier load) are deleted here.
    const QPointer<QTextDocument> old = this->document();
    document->setParent(this);
    // QPlainTextEdit turns down a document that has any other kind of layout, so this must come
    // before setDocument.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setDefaultFont(font());
    // Switched on after the text is in, so that the load itself is not a step to undo.
    document->setUndoRedoEnabled(true);
    setDocument(document.release());
    if (old && old->parent() == this) delete old.data();
    WatchDocument();
}

void RichEdit::WatchDocument() {
    undoSteps_ = 0;
    // The signal belongs to one document, so this connection has to be made again whenever the
    // document is replaced.
    connect(document(), &QTextDocument::undoCommandAdded, this,
            [this] { undoSteps_ = std::min(undoSteps_ + 1, kUndoLimit); });
}

// Both tests count: after 130 separate edits the document could go back further, but the counter
// stops at 100 and so does Undo.
bool RichEdit::CanUndo() const { return undoSteps_ > 0 && document()->isUndoAvailable(); }

void RichEdit::Undo() {
    if (!CanUndo()) return;
    undo();
    --undoSteps_;
}

void RichEdit::Redo() {
    if (!document()->isRedoAvailable()) return;
    redo();
    // A redo is not announced as a new undo command, so the counter is raised by hand.
    undoSteps_ = std::min(undoSteps_ + 1, kUndoLimit);
}

void RichEdit::SetMenuShortcuts(QList<QAction*> actions, std::function<void()> beforeShortcut) {
    shortcutActions_ = std::move(actions);
    beforeShortcut_ = std::move(beforeShortcut);
}

bool RichEdit::IsMenuShortcut(const QKeyEvent* e) const {
    const QKeySequence pressed(e->keyCombination());
    for (const QAction* a : shortcutActions_)
        if (!a->shortcut().isEmpty() && a->shortcut() == pressed) return true;
    return false;
}

bool RichEdit::event(QEvent* e) {
    // Qt sends this query before the key press. Accepting it would claim the key for the editor;
    // leaving it ignored lets the shortcut fire, after the callback has brought the items'
    // enabling up to date.
    if (e->type() == QEvent::ShortcutOverride && IsMenuShortcut(static_cast<QKeyEvent*>(e))) {
        if (beforeShortcut_) beforeShortcut_();
        e->ignore();  // the menu's shortcut acts, if its item is enabled
        return true;
    }
    return QPlainTextEdit::event(e);
}

void RichEdit::keyPressEvent(QKeyEvent* e) {
    // A menu shortcut arrives here only when its item is disabled: it does
    // nothing. Undo and redo go through the menu only, which keeps their limit.
    if (IsMenuShortcut(e) || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

QMimeData* RichEdit::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(cursor.selection().toPlainText());
    if (!PlainText) {
        QByteArray rtf;
        QBuffer buffer(&rtf);
        buffer.open(QIODevice::WriteOnly);
        // The defaults go along so that text without a format of its own can be written with the
        // font and colours the control shows.
        textdoc::WriteRtf(*document(), buffer, Defaults(), cursor.selectionStart(), cursor.selectionEnd());
        data->setData(QLatin1String(kRtfMimeTypes[0]), rtf);
    }
    return data;
}

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText() || (!PlainText && RichTextOn(source));
}

void RichEdit::insertFromMimeData(const QMimeData* source) {
    QTextCursor cursor = textCursor();
    if (const auto rtf = PlainText ? std::nullopt : RichTextOn(source)) {
        // The RTF is read into a document of its own first, then copied over as a fragment, which
        // keeps its character formats.
        QTextDocument pasted;
        textdoc::ReadRtf(*rtf, pasted);
        cursor.insertFragment(QTextDocumentFragment(&pasted));
    } else if (source->hasText()) {
        // Plain text takes the format where it lands; in plain-text mode, none.
        if (PlainText) cursor.insertText(source->text(), QTextCharFormat());
        else cursor.insertText(source->text());
    }
    ensureCursorVisible();
}

void RichEdit::dragEnterEvent(QDragEnterEvent* e) {
    if (!platform::FirstLocalFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
    else QPlainTextEdit::dragEnterEvent(e);
}

void RichEdit::dragMoveEvent(QDragMoveEvent* e) {
    if (!platform::FirstLocalFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
    else QPlainTextEdit::dragMoveEvent(e);
}

void RichEdit::dropEvent(QDropEvent* e) {
    // Files are looked for before text, since a file drag often carries its address as text too,
    // which would otherwise be inserted.
    const QString file = platform::FirstLocalFile(e->mimeData());
    if (file.isEmpty()) {
        QPlainTextEdit::dropEvent(e);
        return;
    }
    e->acceptProposedAction();
    if (FileDropped) FileDropped(file);
}

}  // namespace textwin
