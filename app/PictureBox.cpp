// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace app {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::paintEvent(QPaintEvent*) {
    const QImage& image = picture_.GetBitmap().Image();
    if (image.isNull() || width() <= 0 || height() <= 0) return;
    // QImage gets a new cacheKey when its pixels are modified, so an edit of the same bitmap is
    // noticed too. Repaints with the same key and size skip the smooth scaling, which is the
    // costly step.
    if (scaled_.isNull() || scaledKey_ != image.cacheKey() || scaled_.size() != size()) {
        scaled_ = QPixmap::fromImage(image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        scaledKey_ = image.cacheKey();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, scaled_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    // The press must have begun here with the left button; dragging off the control before letting
    // go cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) emit Clicked();
    else QWidget::mouseReleaseEvent(event);
}

}  // namespace app
