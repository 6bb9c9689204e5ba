// SPDX-License-Identifier: GPL-2.0-or-later
// WidgetDialogs: the Dialogs service of the windows, with real Qt dialogs.
// Message boxes carry the application's title and are modal to the window
// that asks (ForWindow), or to the active window when none is known; file
// dialogs take the classic "Name|*.a;*.b" filters.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/Dialogs.h"

namespace app {

class WidgetDialogs : public platform::Dialogs {
public:
    explicit WidgetDialogs(QString title = QStringLiteral("Glyphorizer"), QWidget* owner = nullptr)
        : title_(std::move(title)), owner_(owner) {}

    platform::Answer Message(platform::MessageKind kind, const QString& text, platform::Buttons buttons) override;
    std::optional<platform::FileDialogResult> OpenFile(const platform::FileDialogRequest& request) override;
    std::optional<platform::FileDialogResult> SaveFile(const platform::FileDialogRequest& request) override;
    std::optional<QString> SelectFolder(const QString& caption, const QString& startDir) override;
    std::optional<platform::Color> ChooseColor(platform::Color initial, platform::CustomColors& custom) override;
    std::optional<platform::Font> ChooseFont(const platform::Font& initial) override;
    std::unique_ptr<platform::Dialogs> ForWindow(QObject* window) override;

private:
    QWidget* DialogParent() const;

    QString title_;
    QPointer<QWidget> owner_;
};

}  // namespace app
