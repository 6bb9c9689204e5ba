// SPDX-License-Identifier: GPL-2.0-or-later
// PictureView: the picture window's image control. It holds the one bitmap
// of the window and is exactly as large as it, so the scroll area around it
// scrolls over the whole picture.
//
// Pictures reach tens of megapixels, so nothing of the picture is copied for
// showing: each paint draws only the part asked for, straight from the
// bitmap's rows (no pixmap of the whole picture, no scaled copy).
//
// Code that changes the bitmap calls Changed(): the control takes the new size
// and repaints.
#pragma once

#include <QWidget>

#include "platform/PictureHolder.h"

namespace picture_window {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    platform::PictureHolder& Picture() { return picture_; }
    const platform::PictureHolder& Picture() const { return picture_; }
    platform::Bitmap& GetBitmap() { return picture_.GetBitmap(); }
    const platform::Bitmap& GetBitmap() const { return picture_.GetBitmap(); }

    void Changed();

signals:
    // After each paint; benchmarks time the first frame by it.
    void Painted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::PictureHolder picture_;
};

}  // namespace picture_window
