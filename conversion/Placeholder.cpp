// SPDX-License-Identifier: GPL-2.0-or-later
#include "conversion/Placeholder.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/Font.h"

namespace conversion {

// Paints the start-up picture in memory as three centred lines, each 22 pixels high and starting
// at y = 2, 24 and 46, then returns it as a 24-bit bitmap.
platform::Bitmap MakePlaceholderPicture() {
    QImage image(kPlaceholderWidth, kPlaceholderHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(platform::SubstituteFamily(QStringLiteral("Courier New")));
        // A size in pixels keeps the text within its 22-pixel lines whatever the screen's
        // resolution.
        font.setPixelSize(17);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(255, 0, 0));
        const QFontMetrics m(font);
        const int line = 22;
        const QRect first(0, 2, kPlaceholderWidth, line);
        const QRect second(0, 2 + line, kPlaceholderWidth, line);
        p.drawText(first, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("YOU FORGOT TO"));
        p.drawText(second, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("LOAD A PICTURE"));

        // Third line: the smiley, a gap, then LOL!!!, centred together.
        const QString lol = QStringLiteral("LOL!!!");
        const int face = 17, gap = 6;
        const int total = face + gap + m.horizontalAdvance(lol);
        // If the text is 50 pixels wide, total is 17 + 6 + 50 = 73 and left is (163 - 73) / 2 =
        // 45.
        const int left = (kPlaceholderWidth - total) / 2;
        const int top = 2 + 2 * line + (line - face) / 2;
        p.setPen(QPen(QColor(0, 0, 0), 1));
        p.setBrush(QColor(255, 255, 0));
        // The half-pixel offset and the size of 16 let the one-pixel outline fill exactly 17
        // pixels.
        p.drawEllipse(QRectF(left + 0.5, top + 0.5, face - 1, face - 1));
        p.setBrush(QColor(0, 0, 0));
        p.drawEllipse(QPointF(left + face * 0.33, top + face * 0.38), 1.3, 1.6);
        p.drawEllipse(QPointF(left + face * 0.67, top + face * 0.38), 1.3, 1.6);
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock: 200 to 340
        // degrees passes the bottom, giving a smile.
        p.drawArc(QRectF(left + face * 0.25, top + face * 0.3, face * 0.5, face * 0.45), 200 * 16, 140 * 16);
        p.setPen(QColor(255, 0, 0));
        p.drawText(QRect(left + face + gap, 2 + 2 * line, total, line), Qt::AlignLeft | Qt::AlignVCenter, lol);
    }
    // The painter's block has ended, so drawing is complete before the pixels are converted.
    return platform::Bitmap(image.convertToFormat(QImage::Format_RGB888));
}

}  // namespace conversion
