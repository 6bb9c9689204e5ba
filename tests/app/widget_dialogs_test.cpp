// The real dialogs behind the windows' Dialogs service, answered by a "user"
// who acts on whatever modal dialog comes up.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/WidgetDialogs.h"

namespace {

// Runs act on the next modal dialog, once it is up.
void WhenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

}  // namespace

TEST(WidgetDialogs, MessageBoxesShowTheTextAndReturnTheButtonPressed) {
    using platform::Answer;
    using platform::Buttons;
    using platform::MessageKind;
    const struct {
        MessageKind kind;
        Buttons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        Answer answer;
    } cases[] = {
        {MessageKind::Error, Buttons::Ok, QMessageBox::Critical, QMessageBox::Ok, Answer::Ok},
        {MessageKind::Plain, Buttons::Ok, QMessageBox::NoIcon, QMessageBox::Ok, Answer::Ok},
        {MessageKind::Confirmation, Buttons::YesNo, QMessageBox::Question, QMessageBox::No, Answer::No},
        {MessageKind::Warning, Buttons::YesNo, QMessageBox::Warning, QMessageBox::Yes, Answer::Yes},
        {MessageKind::Error, Buttons::AbortRetryIgnore, QMessageBox::Critical, QMessageBox::Retry, Answer::Retry},
    };
    app::WidgetDialogs dialogs;
    for (const auto& c : cases) {
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::Information;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            box->button(c.press)->click();
        });
        EXPECT_EQ(dialogs.Message(c.kind, QStringLiteral("line 1\n\nline 2"), c.buttons), c.answer);
        EXPECT_EQ(text, QStringLiteral("line 1\n\nline 2"));
        EXPECT_EQ(title, QStringLiteral("Glyphorizer"));
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(WidgetDialogs, OpenFileStartsWhereAskedAndReturnsTheChoice) {
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("a.png"));
    QFile(picture).open(QIODevice::WriteOnly);
    platform::FileDialogRequest request;
    request.Filter = QStringLiteral("Pictures (*.png;*.jpg)|*.png;*.jpg|Bitmaps (*.bmp)|*.bmp");
    request.FilterIndex = 2;
    request.InitialDir = dir.path();
    app::WidgetDialogs dialogs;

    QStringList filters;
    QString selectedFilter, folder;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        folder = dialog->directory().absolutePath();
        dialog->selectNameFilter(filters.value(0));
        dialog->selectFile(picture);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = dialogs.OpenFile(request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->FileName, picture);
    EXPECT_EQ(chosen->FilterIndex, 1);
    EXPECT_EQ(filters, (QStringList{"Pictures (*.png *.jpg)", "Bitmaps (*.bmp)"}));
    EXPECT_EQ(selectedFilter, QStringLiteral("Bitmaps (*.bmp)"));
    EXPECT_EQ(folder, dir.path());

    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(dialogs.OpenFile(request).has_value());
}

TEST(WidgetDialogs, ColourAndFontDialogs) {
    app::WidgetDialogs dialogs;
    platform::CustomColors custom{};
    custom[3] = 0x00123456;
    QColor initial;
    bool alpha = true;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        initial = dialog->currentColor();
        alpha = dialog->testOption(QColorDialog::ShowAlphaChannel);
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    EXPECT_EQ(dialogs.ChooseColor(0x00030201, custom), std::optional<platform::Color>(0x001E140A));
    EXPECT_EQ(initial, QColor(1, 2, 3));
    EXPECT_FALSE(alpha) << "solid colours only";
    EXPECT_EQ(custom[3], 0x00123456u) << "the caller's custom colours come back";

    platform::Font start;
    start.Name = QStringLiteral("Courier New");
    start.Size = 10;
    start.FontColor = 0x00FF0000;
    WhenModal([](QWidget* w) {
        auto* dialog = qobject_cast<QFontDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        QFont f = dialog->currentFont();
        f.setPointSize(14);
        f.setStyleName(QStringLiteral("Italic"));  // as the dialog's style list sets it
        dialog->setCurrentFont(f);
        dialog->accept();
    });
    const auto font = dialogs.ChooseFont(start);
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->Size, 14);
    EXPECT_TRUE(font->Italic);
    EXPECT_EQ(font->FontColor, 0x00FF0000u) << "the colour is not the font dialog's business";
}
