// WidgetDialogs: the Dialogs service of the windows, with real Qt dialogs.
// Message boxes are modal to the active window and carry the application's
// title; file dialogs take the classic "Name|*.a;*.b" filters.
#pragma once

#include "platform/Dialogs.h"

namespace app {

class WidgetDialogs : public platform::Dialogs {
public:
    explicit WidgetDialogs(QString title = QStringLiteral("Glyphorizer")) : title_(std::move(title)) {}

    platform::Answer Message(platform::MessageKind kind, const QString& text, platform::Buttons buttons) override;
    std::optional<platform::FileDialogResult> OpenFile(const platform::FileDialogRequest& request) override;
    std::optional<platform::FileDialogResult> SaveFile(const platform::FileDialogRequest& request) override;
    std::optional<QString> SelectFolder(const QString& caption, const QString& startDir) override;
    std::optional<platform::Color> ChooseColor(platform::Color initial, platform::CustomColors& custom) override;
    std::optional<platform::Font> ChooseFont(const platform::Font& initial) override;

private:
    QString title_;
};

}  // namespace app
