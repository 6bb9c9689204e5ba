// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture_window/JPEGForm.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace picture_window {

// Runs a small modal dialog around one spin box, whose value the caller reads once the dialog has
// closed. Key presses aimed at the spin box or its inner text field go through eventFilter to
// CompressValEditKeyPress, which acts on the verdict JudgeQualityKey gives. The verdict rests on
// the character code alone: 48 to 57, 127 and the codes below 32 except 13 pass, so "5" (53) gets
// in while "-" (45) and "a" (97) do not.
QualityKey JudgeQualityKey(char16_t character) {
    if (character == 13) return QualityKey::ClickOk;
    if ((character >= 32 && character <= 47) || (character > 57 && character != 127)) return QualityKey::Drop;
    return QualityKey::Pass;
}

TJPEGForm::TJPEGForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("JPEGForm"));
    setWindowTitle(QStringLiteral("JPEG Compression Quality"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Slightly see-through where the window system composites; ignored elsewhere.
    setWindowOpacity(243.0 / 255.0);

    Label1 = new QLabel(QStringLiteral("Enter the compressionn quality:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CompressValEdit = new QSpinBox(this);
    CompressValEdit->setObjectName(QStringLiteral("CompressValEdit"));
    CompressValEdit->setRange(1, 100);
    CompressValEdit->setValue(97);
    Label1->setBuddy(CompressValEdit);
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(Label1);
    layout->addWidget(CompressValEdit);
    layout->addWidget(OkBtn, 0, Qt::AlignHCenter);

    // Keys reach the spin box or its text field, depending on who has the focus.
    CompressValEdit->installEventFilter(this);
    if (QLineEdit* field = CompressValEdit->findChild<QLineEdit*>()) field->installEventFilter(this);

    // Measured after the layout is filled, because the hint comes from its contents. The 260 is
    // only a least width; the height is left to the hint.
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

void TJPEGForm::ShowModal() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The size was fixed in the constructor, so half of it can be subtracted before the dialog
        // is first shown.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    CompressValEdit->setFocus();
    // With the old value selected, the first digit typed replaces it instead of joining it.
    CompressValEdit->selectAll();
    // The result is dropped, so callers cannot tell OK from Escape.
    exec();
}

int TJPEGForm::Quality() const { return CompressValEdit->value(); }

void TJPEGForm::SetQuality(int quality) { CompressValEdit->setValue(std::clamp(quality, 1, 100)); }

bool TJPEGForm::CompressValEditKeyPress(char16_t character) {
    switch (JudgeQualityKey(character)) {
        case QualityKey::Pass: return true;
        case QualityKey::Drop: return false;
        case QualityKey::ClickOk: OkBtn->click(); return false;
    }
    return true;
}

bool TJPEGForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter arrives without text on some platforms; treat both keys as code 13.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const QString text = key->text();
        // Keys with no text, such as the arrows, skip the check and still step the value.
        if (enter || text.size() == 1) {
            if (!CompressValEditKeyPress(enter ? char16_t{13} : text.at(0).unicode())) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace picture_window
