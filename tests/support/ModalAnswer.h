// SPDX-License-Identifier: GPL-2.0-or-later
// Answering the modal dialogs a call brings up, as a user would, with a
// deadline. Header-only; for test programs built with
// glyph_add_test(... WIDGETS ...).
//
//     const ModalAnswer<QMessageBox> answer([](QMessageBox* box) { ... });
//     dialogs.Message(...);  // runs the box; the answer acts inside its loop
//
// The answer acts on the first dialog of its type (or the one dialog given)
// once that dialog's own event loop runs, not before: a dialog answered
// while it is still being shown would close, and its loop would then wait
// for ever. If no such dialog comes up in time, or the dialog is still open
// some seconds after the answer (an ASSERT that returned early, an answer
// the dialog ignored), the test fails with the dialog's name and every modal
// dialog still up is put away, so the call returns and the test ends.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/Deadlines.h"

namespace testing_support {

template <typename Dialog>
class [[nodiscard]] ModalAnswer {
public:
    // Acts on the next modal dialog of type Dialog.
    [[nodiscard]] explicit ModalAnswer(std::function<void(Dialog*)> act, int deadlineMs = kDialogDeadlineMs)
        : ModalAnswer(nullptr, std::move(act), deadlineMs) {}

    // Acts on this dialog when it runs modal.
    [[nodiscard]] ModalAnswer(Dialog* only, std::function<void(Dialog*)> act, int deadlineMs = kDialogDeadlineMs)
        : only_(only), act_(std::move(act)), deadlineMs_(deadlineMs),
          armedLevel_(QThread::currentThread()->loopLevel()) {
        clock_.start();
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(10);
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { Tick(); });
        timer_->start();
    }

    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    ~ModalAnswer() {
        if (!answered_ && !failed_) ADD_FAILURE() << "no " << Name() << " came up";
    }

    bool Answered() const { return answered_; }

private:
    std::string Seconds() const { return QString::number(deadlineMs_ / 1000.0).toStdString(); }

    static std::string Name() { return Dialog::staticMetaObject.className(); }

    static std::string Describe(const QWidget* w) {
        return std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() + "\"";
    }

    // True inside an event loop started after the answer was armed: the
    // modal dialog's own.
    bool InNewLoop() const { return QThread::currentThread()->loopLevel() > armedLevel_; }

    void Tick() {
        if (answered_ && (dialog_.isNull() || !dialog_->isVisible())) {
            timer_->stop();  // answered and closed
            return;
        }
        if (clock_.elapsed() > deadlineMs_) {
            if (!failed_) {
                failed_ = true;
                QWidget* up = QApplication::activeModalWidget();
                if (answered_)
                    ADD_FAILURE() << "the " << Name() << " was still open " << Seconds()
                                  << " s after it was answered" << (up && up != dialog_ ? ", under " + Describe(up) : "");
                else
                    ADD_FAILURE() << "no " << Name() << " came up within " << Seconds() << " s"
                                  << (up ? "; " + Describe(up) + " was up instead" : "");
            }
            PutAwayInnermost();
            return;
        }
        if (answered_ || !InNewLoop()) return;
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || (only_ != nullptr && dialog != only_)) return;
        answered_ = true;
        dialog_ = dialog;
        clock_.restart();
        const bool fatalBefore = ::testing::Test::HasFatalFailure();
        act_(dialog);
        // An ASSERT in the answer returned early: the dialog would stay open.
        if (!fatalBefore && ::testing::Test::HasFatalFailure() && !dialog_.isNull() && dialog_->isVisible()) {
            failed_ = true;
            PutAway(dialog_);
        }
    }

    // Closes the innermost modal dialog started after the answer was armed;
    // once our own is gone, there is nothing left to wait for.
    void PutAwayInnermost() {
        QWidget* up = QApplication::activeModalWidget();
        if (up == nullptr || !InNewLoop()) {
            timer_->stop();
            return;
        }
        PutAway(up);
    }

    static void PutAway(QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
    }

    const Dialog* only_;  // compared, never used
    std::function<void(Dialog*)> act_;
    int deadlineMs_;
    int armedLevel_;
    QElapsedTimer clock_;
    std::unique_ptr<QTimer> timer_;
    QPointer<Dialog> dialog_;
    bool answered_ = false;
    bool failed_ = false;
};

// Types a name into a file dialog's name field and accepts it, as a user
// does: what is typed counts whether or not the dialog has listed its folder
// yet (picking from the list, or selectFile while the field has the focus,
// would do nothing until it has).
inline void TypeNameAndAccept(QFileDialog* dialog, const QString& name) {
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr) << "the file dialog's name field";
    field->setText(name);
    QMetaObject::invokeMethod(dialog, "accept");
}

}  // namespace testing_support
