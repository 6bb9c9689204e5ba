// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace testing_support {

using platform::Answer;
using platform::MessageKind;

// Plays back a script of dialogs: the Expect... methods append typed steps to one queue, and the
// overridden dialog methods take them off its front in call order. Every dialog method first
// records its call, so even an unexpected one can be looked up afterwards, then lets Pop fetch and
// type-check the step. Mismatches are reported as non-fatal GoogleTest failures and the caller
// still gets a reply, so the code under test runs on to its end. Expectations must therefore be
// queued before the code that opens the dialogs runs.
QString KindName(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error: return QStringLiteral("Error");
        case MessageKind::Warning: return QStringLiteral("Warning");
        case MessageKind::Confirmation: return QStringLiteral("Confirmation");
        case MessageKind::Information: return QStringLiteral("Information");
        case MessageKind::Plain: return QStringLiteral("Plain");
    }
    return QStringLiteral("?");
}

// GoogleTest's ASSERT macros cannot be used in a destructor, hence EXPECT. The object must die
// while its test is still running, as a fixture member does, for the failure to count against that
// test.
ScriptedDialogs::~ScriptedDialogs() {
    EXPECT_TRUE(queue_.empty()) << queue_.size() << " expected dialog(s) never appeared";
}

namespace {

// Cancel yields nullopt because it belongs to no single button set, so ExpectMessage cannot derive
// one from it.
std::optional<platform::Buttons> ButtonsOf(Answer answer) {
    switch (answer) {
        case Answer::Ok: return platform::Buttons::Ok;
        case Answer::Yes:
        case Answer::No: return platform::Buttons::YesNo;
        case Answer::Abort:
        case Answer::Retry:
        case Answer::Ignore: return platform::Buttons::AbortRetryIgnore;
        case Answer::Cancel: break;
    }
    return std::nullopt;
}

const char* ButtonsName(platform::Buttons buttons) {
    switch (buttons) {
        case platform::Buttons::Ok: return "OK";
        case platform::Buttons::YesNo: return "Yes and No";
        case platform::Buttons::AbortRetryIgnore: return "Abort, Retry and Ignore";
    }
    return "?";
}

}  // namespace

void ScriptedDialogs::ExpectMessage(MessageKind kind, const QString& text, Answer answer,
                                    std::optional<platform::Buttons> buttons) {
    // Buttons passed by the caller win; only a missing set is derived, so Answer::No alone becomes
    // YesNo.
    if (!buttons) buttons = ButtonsOf(answer);
    // The step is queued even after this failure, with its button set empty, so later steps keep
    // their places and Message skips the button check.
    if (!buttons) ADD_FAILURE() << "the expected box's buttons must be given with this answer: " << text.toStdString();
    queue_.push_back(MessageStep{kind, text, answer, buttons});
}
// A nullopt result scripts a dialog that returns no choice.
void ScriptedDialogs::ExpectOpenFile(std::optional<platform::FileDialogResult> r) { queue_.push_back(OpenStep{r}); }
void ScriptedDialogs::ExpectSaveFile(std::optional<platform::FileDialogResult> r) { queue_.push_back(SaveStep{r}); }
void ScriptedDialogs::ExpectSelectFolder(std::optional<QString> r) { queue_.push_back(FolderStep{r}); }
void ScriptedDialogs::ExpectChooseColor(std::optional<platform::Color> r) { queue_.push_back(ColorStep{r}); }
void ScriptedDialogs::ExpectChooseFont(std::optional<platform::Font> r) { queue_.push_back(FontStep{r}); }

template <typename T>
const T* ScriptedDialogs::Pop(const QString& what) {
    if (queue_.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << what.toStdString();
        return nullptr;
    }
    // The step is copied out before pop_front destroys it. The returned pointer refers into
    // current_, so it holds only until the next Pop that finds a step.
    current_ = queue_.front();
    queue_.pop_front();
    const T* step = std::get_if<T>(&*current_);
    // A step of the wrong type is already consumed here: if a save dialog meets a queued OpenStep,
    // both are used up and the next dialog meets the step after it.
    if (step == nullptr) ADD_FAILURE() << "a different dialog was expected than: " << what.toStdString();
    return step;
}

Answer ScriptedDialogs::Message(MessageKind kind, const QString& text, platform::Buttons buttons) {
    records_.push_back(Record{KindName(kind), text, buttons});
    const QString what = KindName(kind) + QStringLiteral(" box: ") + text;
    const MessageStep* step = Pop<MessageStep>(what);
    // Without a usable step, a Yes/No box is answered No and any other box Ok.
    if (step == nullptr) return buttons == platform::Buttons::YesNo ? Answer::No : Answer::Ok;
    // Comparing names instead of enum values makes the failure print readable words.
    EXPECT_EQ(KindName(step->Kind).toStdString(), KindName(kind).toStdString()) << "for box: " << text.toStdString();
    if (!step->Text.isEmpty()) {
        EXPECT_EQ(step->Text.toStdString(), text.toStdString());
    }
    if (step->ButtonSet) {
        EXPECT_STREQ(ButtonsName(buttons), ButtonsName(*step->ButtonSet)) << "buttons of box: " << text.toStdString();
    }
    // The scripted reply is returned even if kind, text or buttons differed.
    return step->Reply;
}

std::optional<platform::FileDialogResult> ScriptedDialogs::OpenFile(const platform::FileDialogRequest& request) {
    records_.push_back(Record{QStringLiteral("Open"), request.Title, platform::Buttons::Ok});
    // Stored before Pop, so the request can be checked even when the dialog was not expected.
    lastRequest_ = request;
    const OpenStep* step = Pop<OpenStep>(QStringLiteral("open dialog ") + request.Title);
    return step ? step->Result : std::nullopt;
}

std::optional<platform::FileDialogResult> ScriptedDialogs::SaveFile(const platform::FileDialogRequest& request) {
    records_.push_back(Record{QStringLiteral("Save"), request.Title, platform::Buttons::Ok});
    lastRequest_ = request;
    const SaveStep* step = Pop<SaveStep>(QStringLiteral("save dialog ") + request.Title);
    return step ? step->Result : std::nullopt;
}

std::optional<QString> ScriptedDialogs::SelectFolder(const QString& caption, const QString& startDir) {
    records_.push_back(Record{QStringLiteral("Folder"), caption, platform::Buttons::Ok});
    lastFolderStart_ = startDir;
    const FolderStep* step = Pop<FolderStep>(QStringLiteral("folder dialog ") + caption);
    return step ? step->Result : std::nullopt;
}

// The custom colours are left unchanged; only the initial colour is kept for checking.
std::optional<platform::Color> ScriptedDialogs::ChooseColor(platform::Color initial, platform::CustomColors&) {
    records_.push_back(Record{QStringLiteral("Color"), QString(), platform::Buttons::Ok});
    lastColor_ = initial;
    const ColorStep* step = Pop<ColorStep>(QStringLiteral("colour dialog"));
    return step ? step->Result : std::nullopt;
}

std::optional<platform::Font> ScriptedDialogs::ChooseFont(const platform::Font&) {
    records_.push_back(Record{QStringLiteral("Font"), QString(), platform::Buttons::Ok});
    const FontStep* step = Pop<FontStep>(QStringLiteral("font dialog"));
    return step ? step->Result : std::nullopt;
}

}  // namespace testing_support
