// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/WidgetDialogs.h"

#include <QApplication>
#include <algorithm>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

namespace app {

namespace {

// The place of a filter Qt reports among filters, or -1. With the details
// hidden, Qt may report a filter by its description alone.
int IndexOfFilter(const QStringList& filters, const QString& reported) {
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i] == reported || filters[i].startsWith(reported + QStringLiteral(" ("))) return i;
    return -1;
}

// Runs the dialog; once it has closed, the window the user was in is the
// active one again. Left to itself, the window manager may activate another
// of the program's windows (the main window, the picture window).
int Run(QDialog& dialog) {
    const QPointer<QWidget> before = QApplication::activeWindow();
    const int result = dialog.exec();
    if (before != nullptr && before != &dialog && before->isVisible()) before->activateWindow();
    return result;
}

std::optional<platform::FileDialogResult> RunFileDialog(QWidget* parent, const platform::FileDialogRequest& request,
                                                        QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.Title.isEmpty()
                                           ? (mode == QFileDialog::AcceptOpen ? QStringLiteral("Open")
                                                                              : QStringLiteral("Save As"))
                                           : request.Title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = platform::QtNameFilters(
        request.Filter, mode == QFileDialog::AcceptOpen ? platform::PatternCase::AnyCase : platform::PatternCase::AsWritten);
    // The descriptions carry their own pattern list; Qt's dialog shows only them.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    const int initial =
        filters.isEmpty() ? -1 : std::clamp(request.FilterIndex, 1, static_cast<int>(filters.size())) - 1;
    if (initial >= 0) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters[initial]);
    }
    if (!request.InitialDir.isEmpty()) dialog.setDirectory(request.InitialDir);
    // A name typed without an extension gets the one of the filter picked,
    // also when the user picks another filter while the dialog is open.
    const auto useSuffixOf = [&](int filter) {
        QString ext = filter >= 0 && filter < request.FilterExtensions.size() ? request.FilterExtensions[filter]
                                                                               : request.DefaultExt;
        if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
        dialog.setDefaultSuffix(ext);
    };
    useSuffixOf(initial);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& chosen) { useSuffixOf(IndexOfFilter(filters, chosen)); });
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    if (Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    platform::FileDialogResult result;
    result.FileName = dialog.selectedFiles().constFirst();
    const int chosen = IndexOfFilter(filters, dialog.selectedNameFilter());
    result.FilterIndex = chosen >= 0 ? chosen + 1 : request.FilterIndex;
    return result;
}

}  // namespace

// A destroyed owner reads as null through the QPointer, and the active window then takes its
// place. If no window is active either, the dialog simply has no parent. window() climbs from a
// child widget to its top-level window.
QWidget* WidgetDialogs::DialogParent() const {
    if (owner_ != nullptr) return owner_->window();
    return QApplication::activeWindow();
}

// The new service keeps this one's title. An object that is not a widget casts to null, so its
// dialogs use the active window.
std::unique_ptr<platform::Dialogs> WidgetDialogs::ForWindow(QObject* window) {
    return std::make_unique<WidgetDialogs>(title_, qobject_cast<QWidget*>(window));
}

platform::Answer WidgetDialogs::Message(platform::MessageKind kind, const QString& text,
                                        platform::Buttons buttons) {
    using platform::Answer;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
        case platform::MessageKind::Error: icon = QMessageBox::Critical; break;
        case platform::MessageKind::Warning: icon = QMessageBox::Warning; break;
        case platform::MessageKind::Confirmation: icon = QMessageBox::Question; break;
        case platform::MessageKind::Information: icon = QMessageBox::Information; break;
        case platform::MessageKind::Plain: break;
    }
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == platform::Buttons::YesNo) set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == platform::Buttons::AbortRetryIgnore) set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    QMessageBox box(icon, title_, text, set, DialogParent());
    // Qt would make Abort the answer to Esc and to the title bar's close; a
    // prompt put away without a choice skips the file instead of ending the
    // whole run.
    if (buttons == platform::Buttons::AbortRetryIgnore) box.setEscapeButton(QMessageBox::Ignore);
    switch (Run(box)) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Abort: return Answer::Abort;
        case QMessageBox::Retry: return Answer::Retry;
        case QMessageBox::Ignore: return Answer::Ignore;
        case QMessageBox::Ok: return Answer::Ok;
        default: break;
    }
    // Closed from its title bar: a question counts as No, a prompt as Ignore,
    // anything else as its only button.
    if (buttons == platform::Buttons::YesNo) return Answer::No;
    if (buttons == platform::Buttons::AbortRetryIgnore) return Answer::Ignore;
    return Answer::Ok;
}

std::optional<platform::FileDialogResult> WidgetDialogs::OpenFile(const platform::FileDialogRequest& request) {
    return RunFileDialog(DialogParent(), request, QFileDialog::AcceptOpen);
}

std::optional<platform::FileDialogResult> WidgetDialogs::SaveFile(const platform::FileDialogRequest& request) {
    return RunFileDialog(DialogParent(), request, QFileDialog::AcceptSave);
}

std::optional<QString> WidgetDialogs::SelectFolder(const QString& caption, const QString& startDir) {
    QFileDialog dialog(DialogParent(), caption, startDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<platform::Color> WidgetDialogs::ChooseColor(platform::Color initial, platform::CustomColors& custom) {
    // Qt keeps one set of custom colours for every colour dialog; ours are the caller's.
    for (int i = 0; i < static_cast<int>(custom.size()); ++i)
        QColorDialog::setCustomColor(i, platform::ToQColor(custom[static_cast<size_t>(i)]));
    QColorDialog dialog(platform::ToQColor(initial), DialogParent());
    dialog.setOption(QColorDialog::ShowAlphaChannel, false);  // solid colours only
    const bool accepted = Run(dialog) == QDialog::Accepted;
    for (int i = 0; i < static_cast<int>(custom.size()); ++i)
        custom[static_cast<size_t>(i)] = platform::FromQColor(QColorDialog::customColor(i));
    if (!accepted) return std::nullopt;
    return platform::FromQColor(dialog.selectedColor());
}

std::optional<platform::Font> WidgetDialogs::ChooseFont(const platform::Font& initial) {
    QFont start(platform::SubstituteFamily(initial.Name));
    start.setPointSize(initial.Size > 0 ? initial.Size : 8);
    start.setBold(initial.Bold);
    start.setItalic(initial.Italic);
    start.setUnderline(initial.Underline);
    start.setStrikeOut(initial.StrikeOut);
    QFontDialog dialog(start, DialogParent());
    if (Run(dialog) != QDialog::Accepted) return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    platform::Font result = initial;
    result.Name = chosen.family();
    if (chosen.pointSize() > 0) result.Size = chosen.pointSize();
    result.Bold = chosen.bold();
    result.Italic = chosen.italic();
    result.Underline = chosen.underline();
    result.StrikeOut = chosen.strikeOut();
    return result;
}

}  // namespace app
