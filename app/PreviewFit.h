// SPDX-License-Identifier: GPL-2.0-or-later
// Where the source preview goes inside its frame: as large as the frame's inside
// (one pixel in from each side), with the picture's shape kept by shrinking the
// other side and centring it. Sizes are truncated toward zero.
#pragma once

#include <QRect>
#include <QSize>

namespace app {

inline QRect FitPreview(const QRect& frame, const QSize& picture) {
    QRect r(frame.left() + 1, frame.top() + 1, frame.width() - 2, frame.height() - 2);
    const double e = static_cast<double>(picture.width()) / r.width();
    const double f = static_cast<double>(picture.height()) / r.height();
    if (e > f) {
        const int h = static_cast<int>(picture.height() / e);
        r = QRect(frame.left() + 1, static_cast<int>(frame.top() + 1 + (frame.height() - 2 - h) * 0.5),
                  frame.width() - 3, h);
    } else if (e < f) {
        const int w = static_cast<int>(picture.width() / f);
        r = QRect(static_cast<int>(frame.left() + 1 + (frame.width() - 2 - w) * 0.5), frame.top() + 1, w,
                  frame.height() - 3);
    }
    return r;
}

}  // namespace app
