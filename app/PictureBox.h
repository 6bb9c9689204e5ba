// SPDX-License-Identifier: GPL-2.0-or-later
// PictureBox: a picture control. It holds one bitmap (a PictureHolder) and shows
// it stretched to its own size; an empty holder shows nothing. A click with the
// left mouse button emits Clicked().
//
// Code that changes the bitmap calls Changed() so the control is repainted.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "platform/PictureHolder.h"

namespace app {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    platform::PictureHolder& Picture() { return picture_; }
    const platform::PictureHolder& Picture() const { return picture_; }
    platform::Bitmap& GetBitmap() { return picture_.GetBitmap(); }

    void Changed() { update(); }

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    platform::PictureHolder picture_;
    // The last scaled picture, reused while neither the bitmap nor the size changes.
    QPixmap scaled_;
    qint64 scaledKey_ = 0;
    bool pressed_ = false;
};

}  // namespace app
