// SPDX-License-Identifier: GPL-2.0-or-later
// render-icon SVG OUT_DIR SIZE...: draws the application icon as OUT_DIR/SIZE.png
// for every size, the pictures the icon theme takes where a desktop cannot
// scale the SVG itself.
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: render-icon SVG OUT_DIR SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render-icon: %s is not a picture QtSvg can draw\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        const QString path = QStringLiteral("%1/%2.png").arg(folder).arg(size);
        if (size <= 0 || !image.save(path)) {
            std::fprintf(stderr, "render-icon: could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
