// SPDX-License-Identifier: GPL-2.0-or-later
// ScriptedDialogs: the Dialogs service for tests.
//
// Every box and dialog is recorded. Each one must have been expected, in order,
// with Expect...(): an unexpected box, or one whose kind, text or buttons
// differ, fails the running test; so do expectations left over when the object
// dies.
#pragma once

#include <deque>
#include <optional>
#include <variant>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Error.h"

namespace testing_support {

struct Record {
    QString Kind;  // "Error", "Warning", "Confirmation", "Information", "Plain", "Open", "Save", ...
    QString Text;  // message text, or the dialog's title / caption
    platform::Buttons ButtonSet = platform::Buttons::Ok;
};

class ScriptedDialogs : public platform::Dialogs {
public:
    ~ScriptedDialogs() override;

    // Message boxes. Text empty in an expectation means "any text". The box
    // must offer the buttons given, by default the set the answer belongs to:
    // OK for Ok, Yes and No for Yes or No, Abort, Retry and Ignore for those
    // three. Cancel (the box closed without a choice) needs them given.
    void ExpectMessage(platform::MessageKind kind, const QString& text,
                       platform::Answer answer = platform::Answer::Ok,
                       std::optional<platform::Buttons> buttons = std::nullopt);
    void ExpectError(const QString& text) { ExpectMessage(platform::MessageKind::Error, text); }
    void ExpectOpenFile(std::optional<platform::FileDialogResult> result);
    void ExpectSaveFile(std::optional<platform::FileDialogResult> result);
    void ExpectSelectFolder(std::optional<QString> result);
    void ExpectChooseColor(std::optional<platform::Color> result);
    void ExpectChooseFont(std::optional<platform::Font> result);

    platform::Answer Message(platform::MessageKind kind, const QString& text, platform::Buttons buttons) override;
    std::optional<platform::FileDialogResult> OpenFile(const platform::FileDialogRequest& request) override;
    std::optional<platform::FileDialogResult> SaveFile(const platform::FileDialogRequest& request) override;
    std::optional<QString> SelectFolder(const QString& caption, const QString& startDir) override;
    std::optional<platform::Color> ChooseColor(platform::Color initial, platform::CustomColors& custom) override;
    std::optional<platform::Font> ChooseFont(const platform::Font& initial) override;

    const std::vector<Record>& Records() const { return records_; }
    // The last request given to a file dialog, for checking its filter and folders.
    const platform::FileDialogRequest& LastFileRequest() const { return lastRequest_; }
    platform::Color LastColorInitial() const { return lastColor_; }
    // The folder the last folder dialog was opened at.
    const QString& LastFolderStart() const { return lastFolderStart_; }
    bool AllConsumed() const { return queue_.empty(); }

private:
    struct MessageStep {
        platform::MessageKind Kind;
        QString Text;
        platform::Answer Reply;
        std::optional<platform::Buttons> ButtonSet;  // unset: an expectation that could not say
    };
    struct OpenStep { std::optional<platform::FileDialogResult> Result; };
    struct SaveStep { std::optional<platform::FileDialogResult> Result; };
    struct FolderStep { std::optional<QString> Result; };
    struct ColorStep { std::optional<platform::Color> Result; };
    struct FontStep { std::optional<platform::Font> Result; };
    using Step = std::variant<MessageStep, OpenStep, SaveStep, FolderStep, ColorStep, FontStep>;

    template <typename T>
    const T* Pop(const QString& what);

    std::deque<Step> queue_;
    std::vector<Record> records_;
    platform::FileDialogRequest lastRequest_;
    platform::Color lastColor_ = 0;
    QString lastFolderStart_;
    std::optional<Step> current_;
};

QString KindName(platform::MessageKind kind);

}  // namespace testing_support
