// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture_window/PictureView.h"

#include <QPaintEvent>
#include <QPainter>

namespace picture_window {

namespace {

// The rectangle of the picture as an image of its own that shares the
// picture's rows: no pixel is copied. The fourth byte of 32-bit pixels is not
// transparency, so those are shown opaque.
QImage SharedPart(const QImage& picture, const QRect& part) {
    QImage::Format format = picture.format();
    int bytesPerPixel = 0;
    switch (format) {
        case QImage::Format_Indexed8: bytesPerPixel = 1; break;
        case QImage::Format_RGB888: bytesPerPixel = 3; break;
        case QImage::Format_ARGB32: format = QImage::Format_RGB32; bytesPerPixel = 4; break;
        case QImage::Format_RGB32: bytesPerPixel = 4; break;
        default: return picture.copy(part);
    }
    const uchar* first = picture.constScanLine(part.top()) + qsizetype{part.left()} * bytesPerPixel;
    QImage shared(first, part.width(), part.height(), picture.bytesPerLine(), format);
    if (format == QImage::Format_Indexed8) shared.setColorTable(picture.colorTable());
    return shared;
}

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel of the control is the picture's
    resize(0, 0);
}

void PictureView::Changed() {
    const platform::Bitmap& bitmap = picture_.GetBitmap();
    resize(bitmap.Width(), bitmap.Height());
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    const QImage& picture = picture_.GetBitmap().Image();
    if (!picture.isNull()) {
        const QRect part = event->rect() & picture.rect();
        if (!part.isEmpty()) {
            QPainter painter(this);
            painter.drawImage(part.topLeft(), SharedPart(picture, part));
        }
    }
    emit Painted();
}

}  // namespace picture_window
