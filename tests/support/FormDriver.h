// SPDX-License-Identifier: GPL-2.0-or-later
// Driving the main window in tests as a user would: clicks, typed keys, focus
// changes, entries picked from a list's pop-up. Header-only; for test programs
// built with glyph_add_test(... WIDGETS ...).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/DisplayForm.h"
#include "app/PictureBox.h"
#include "tests/support/ScriptedDialogs.h"

namespace testing_support {

// Clicks into a field (the field that had the focus is left), selects its text
// and types over it key by key; an empty text deletes it.
inline void TypeInto(QLineEdit* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus()) << field->objectName().toStdString();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
    else QTest::keyClicks(field, text);
}

// Leaves a field the way a user does, with Tab.
inline void Leave(QWidget* field) {
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_FALSE(field->hasFocus()) << field->objectName().toStdString();
}

// Opens the list's pop-up with a click, moves to the entry and takes it with Enter.
inline void Choose(QComboBox* list, const QString& text) {
    const int index = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << text.toStdString();
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 2000)) << "pop-up for " << text.toStdString();
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_FALSE(view->isVisible());
}

// Files dragged from a file manager and dropped on a window.
inline void Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

inline QStringList Texts(std::initializer_list<const QLineEdit*> fields) {
    QStringList out;
    for (const QLineEdit* f : fields) out << f->text();
    return out;
}

inline QString WritePicture(const QString& path, int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

// A main window with its own folders under a temporary folder, shown and active.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("bin"));
        QDir(dir_.path()).mkpath(QStringLiteral("docs"));
        QDir(dir_.path()).mkpath(QStringLiteral("tmp"));
        folders_.ProgramFile = Path(QStringLiteral("bin/glyphorizer"));
        folders_.Documents = Path(QStringLiteral("docs"));
        folders_.Pictures = QString();
        folders_.Temp = Path(QStringLiteral("tmp"));
        folders_.MarkerFile = Path(QStringLiteral("marker.txt"));
    }

    // Creates the window; with show, shows and activates it so fields can take the focus.
    app::TDisplayForm& Open(bool show = true) {
        form_ = std::make_unique<app::TDisplayForm>(dialogs_, folders_);
        form_->SetQuitAction([this] { ++quits_; });
        if (show) {
            form_->show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        }
        return *form_;
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    app::SystemFolders folders_;
    ScriptedDialogs dialogs_;  // outlives the window, which shows its boxes through it
    std::unique_ptr<app::TDisplayForm> form_;
    int quits_ = 0;
};

}  // namespace testing_support
