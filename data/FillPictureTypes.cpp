// SPDX-License-Identifier: GPL-2.0-or-later
// fill-picture-types TEMPLATE OUTPUT: copies TEMPLATE to OUTPUT with the lists
// of the picture types the program reads put in from the table of picture
// types (platform/picture_io/PictureTypes.h), so the desktop entry and the
// bash completion name the same types as the program's own dialogs:
//   %PICTURE_MIME_TYPES%   image/jpeg;image/bmp;...;
//   %PICTURE_PATTERNS%     *.jpg | *.jpeg | ...
#include <QFile>
#include <QString>
#include <cstdio>

#include "platform/picture_io/PictureTypes.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fill-picture-types TEMPLATE OUTPUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fill-picture-types: cannot read %s\n", argv[1]);
        return 1;
    }
    QString text = QString::fromUtf8(in.readAll());
    namespace io = platform::picture_io;
    text.replace(QStringLiteral("%PICTURE_MIME_TYPES%"), io::MimeTypes());
    text.replace(QStringLiteral("%PICTURE_PATTERNS%"), io::ExtensionPatterns());
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0 || !out.flush()) {
        std::fprintf(stderr, "fill-picture-types: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
