// SPDX-License-Identifier: GPL-2.0-or-later
// The Dialogs service of the command line tool: no windows. Every message box
// is kept as one line of text and answered as a batch run goes on: OK, Yes,
// Ignore. The tool words a picture's failure itself; the boxes that came
// with a success are written as notes beside the file they concern.
// File, folder, colour and font dialogs are cancelled.
#pragma once

#include <QStringList>

#include "platform/Dialogs.h"

namespace cli {

// A message on one line: line breaks and runs of blanks become one blank.
QString OneLine(const QString& text);

class ConsoleDialogs : public platform::Dialogs {
public:
    platform::Answer Message(platform::MessageKind kind, const QString& text, platform::Buttons buttons) override;
    std::optional<platform::FileDialogResult> OpenFile(const platform::FileDialogRequest&) override { return {}; }
    std::optional<platform::FileDialogResult> SaveFile(const platform::FileDialogRequest&) override { return {}; }
    std::optional<QString> SelectFolder(const QString&, const QString&) override { return {}; }
    std::optional<platform::Color> ChooseColor(platform::Color, platform::CustomColors&) override { return {}; }
    std::optional<platform::Font> ChooseFont(const platform::Font&) override { return {}; }

    // The messages since the last call.
    QStringList Take();

private:
    QStringList messages_;
};

// Qt's own warnings (a decoder's complaints about a damaged file) said while
// a capture is alive on the thread are kept by it instead of going to
// standard error on their own, so they can join the report of the picture
// they concern. Notices about the session (no runtime folder on a server)
// are dropped everywhere.
void InstallQtMessageFilter();

class QtMessageCapture {
public:
    QtMessageCapture();
    ~QtMessageCapture();
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;
    QStringList Take();
    void Keep(const QString& message) { messages_ << message; }

private:
    QStringList messages_;
    QtMessageCapture* outer_;
};

}  // namespace cli
