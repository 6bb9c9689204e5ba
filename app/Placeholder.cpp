/*
 * Paints a fixed picture into a 24-bit image with a single QPainter, from top to bottom: two
 * centred lines of text, then a row made of a drawn face and a word. The rows are 22 pixels high
 * and start at y = 1, so the three of them cover pixel rows 1 to 66 of the 70. The last row is
 * placed by measured text width, so the font must be set on the painter before that.
 */
#include "app/Placeholder.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/Font.h"

namespace app {

platform::Bitmap MakePlaceholderPicture() {
    QImage image(kPlaceholderWidth, kPlaceholderHeight, QImage::Format_RGB888);
    image.fill(Qt::white);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A typewriter face: Courier New as the program maps it to an installed face.
    platform::Font typewriter;
    typewriter.Name = QStringLiteral("Courier New");
    typewriter.Bold = true;
    QFont font = typewriter.ToQFont();
    font.setPixelSize(17);
    p.setFont(font);
    p.setPen(QColor(255, 0, 0));

    const int line = 22;
    const QRect first(0, 1, kPlaceholderWidth, line);
    const QRect second(0, 1 + line, kPlaceholderWidth, line);
    p.drawText(first, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("YOU FORGOT TO"));
    p.drawText(second, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("LOAD A PICTURE"));

    // Third line: the smiley, a gap, then LOL!!!, centred together.
    const QString lol = QStringLiteral("LOL!!!");
    const int face = 17, gap = 6;
    const int lolWidth = p.fontMetrics().horizontalAdvance(lol);
    // With a text 60 pixels wide the block measures 17 + 6 + 60 = 83 and starts at (163 - 83) / 2
    // = 40.
    const int left = (kPlaceholderWidth - (face + gap + lolWidth)) / 2;
    const int top = 1 + 2 * line + (line - face) / 2;

    // The half-pixel offsets centre the 1-pixel outline on whole pixels, which keeps the circle
    // inside its 17 x 17 cell.
    const QRectF faceRect(left + 0.5, top + 0.5, face - 1, face - 1);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(255, 255, 0));
    p.drawEllipse(faceRect);
    p.setBrush(QColor(0, 0, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(left + face * 0.34, top + face * 0.38), 1.4, 1.8);
    p.drawEllipse(QPointF(left + face * 0.66, top + face * 0.38), 1.4, 1.8);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0), 1.3));
    QPainterPath smile;
    smile.moveTo(left + face * 0.25, top + face * 0.60);
    smile.quadTo(left + face * 0.5, top + face * 0.92, left + face * 0.75, top + face * 0.60);
    p.drawPath(smile);

    p.setPen(QColor(255, 0, 0));
    p.drawText(QRect(left + face + gap, 1 + 2 * line, lolWidth + 2, line), Qt::AlignLeft | Qt::AlignVCenter, lol);
    // Painting ends before the bitmap is made, so it is not taken from an image with an active
    // painter.
    p.end();
    return platform::Bitmap(image);
}

}  // namespace app
