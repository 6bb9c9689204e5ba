// SPDX-License-Identifier: GPL-2.0-or-later
// platform::Dialogs: the one service through which every message box and dialog
// of the program goes.
//
// Windows get a widget implementation (real Qt dialogs), the command line tool
// one that writes messages to standard error, and tests a scripted one that
// records every box and answers from a queue. Nothing else shows a box.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

#include "platform/Color.h"
#include "platform/Font.h"

class QObject;

namespace platform {

class Error;

enum class MessageKind { Error, Warning, Confirmation, Information, Plain };
enum class Buttons { Ok, YesNo, AbortRetryIgnore };
enum class Answer { Ok, Yes, No, Abort, Retry, Ignore, Cancel };

// A file dialog as the program describes it. The filter is in the classic
// "Description|*.a;*.b|Other|*.c" form; FilterIndex counts from 1.
struct FileDialogRequest {
    QString Title;
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString FileName;
    QString DefaultExt;
    // A save dialog: the extension (without the dot) a name typed without one
    // gets under each filter, in the filter's order, so the file gets the
    // extension of the filter picked; a filter without one here gets DefaultExt.
    QStringList FilterExtensions;
};

// Before a file dialog is shown: when its file name has a folder part, that
// folder becomes the starting folder and the file name its bare name, so the
// dialog opens where the last file was chosen.
void UseFolderOfFileName(FileDialogRequest& request);

struct FileDialogResult {
    QString FileName;
    int FilterIndex = 1;
};

using CustomColors = std::array<Color, 16>;

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual Answer Message(MessageKind kind, const QString& text, Buttons buttons) = 0;
    // The application's standard error box for a caught platform error.
    virtual void ShowException(const Error& error);

    virtual std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> SelectFolder(const QString& caption, const QString& startDir) = 0;
    // The colour dialog; the user's custom colours live in the caller and are updated.
    virtual std::optional<Color> ChooseColor(Color initial, CustomColors& custom) = 0;
    virtual std::optional<Font> ChooseFont(const Font& initial) = 0;

    // Shorthand for an error box with one OK button.
    void ShowError(const QString& text) { Message(MessageKind::Error, text, Buttons::Ok); }

    // The service as one window uses it: its boxes and dialogs belong to that
    // window (a window a batch run disabled may be the active one meanwhile).
    // Each window makes its own while it is built. Services that show no
    // windows pass everything on to themselves.
    virtual std::unique_ptr<Dialogs> ForWindow(QObject* window);
};

// A Dialogs that shows nothing: every box is answered OK and every dialog
// cancelled. For benchmarks and for tests that only look at what was asked.
class SilentDialogs : public Dialogs {
public:
    Answer Message(MessageKind, const QString&, Buttons) override { return Answer::Ok; }
    std::optional<FileDialogResult> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<FileDialogResult> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> SelectFolder(const QString&, const QString&) override { return std::nullopt; }
    std::optional<Color> ChooseColor(Color, CustomColors&) override { return std::nullopt; }
    std::optional<Font> ChooseFont(const Font&) override { return std::nullopt; }
};

// How the patterns of a name filter treat letter case. The desktop's own file
// dialogs (GTK, the portal) match patterns with case, so "*.jpg" would hide
// IMG_0001.JPG; AnyCase writes each letter as a set ("*.[jJ][pP][gG]"). Open
// dialogs want that; save dialogs keep the patterns as written, since Qt's
// dialog takes the suffix it adds to a typed name from the first pattern.
enum class PatternCase { AsWritten, AnyCase };

// The classic "Description|*.a;*.b|..." filter as Qt's name filters: the
// description as written, then the patterns in the last parentheses, where Qt
// and the desktop dialogs take them from ("Description (*.a;*.b) (*.a *.b)").
// Dialogs hide that last group (QFileDialog::HideNameFilterDetails). The
// pattern "*.*" (every file) is passed as "*".
QStringList QtNameFilters(const QString& classicFilter, PatternCase patternCase = PatternCase::AsWritten);

}  // namespace platform
