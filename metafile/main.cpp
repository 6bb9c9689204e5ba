// SPDX-License-Identifier: GPL-2.0-or-later
// glyphorizer-metafile KIND FILE: draws one metafile for the main programs,
// which never link the metafile libraries themselves (their licences cannot
// be combined with the others', and a damaged file that crashes or hangs them
// costs this program only). KIND is "emf" or "wmf".
//
// The answer goes to standard output (platform/picture_io/Isolated.h): the
// picture's width, height and QImage::Format as three 32-bit numbers in the
// machine's order, then its rows of 32-bit pixels; or the error message for
// the user. What the libraries print goes nowhere. The programs that start it
// stop it when it takes too long or answers too much.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "metafile/Draw.h"
#include "platform/Error.h"
#include "platform/PictureThreads.h"
#include "platform/picture_io/Internal.h"
#include "platform/picture_io/Isolated.h"

namespace {

bool SendPicture(int fd, const QImage& picture) {
    const std::uint32_t head[3] = {static_cast<std::uint32_t>(picture.width()),
                                   static_cast<std::uint32_t>(picture.height()),
                                   static_cast<std::uint32_t>(picture.format())};
    // 32-bit rows have no padding: the pixels are one block.
    return platform::picture_io::detail::SendResult(
        fd, {std::string_view(reinterpret_cast<const char*>(head), sizeof head),
             std::string_view(reinterpret_cast<const char*>(picture.constBits()),
                              static_cast<std::size_t>(picture.sizeInBytes()))});
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view kind = argc == 3 ? argv[1] : "";
    if (kind != "emf" && kind != "wmf") {
        std::fprintf(stderr, "Usage: glyphorizer-metafile emf|wmf FILE\n"
                             "Draws a metafile for Glyphorizer and answers on standard output.\n");
        return 2;
    }
    const int answer = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (answer < 0 || devNull < 0) return 1;
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    close(devNull);

    const QString path = QFile::decodeName(argv[2]);
    // QPainter draws large pictures on Qt's threads.
    QString reason;
    if (platform::StartPictureThreads(reason) == 0) {
        const QString message = QStringLiteral("The metafile %1 could not be drawn: a thread could not be started (%2).")
                                    .arg(platform::picture_io::detail::Quoted(path), reason);
        return platform::picture_io::detail::SendError(answer, message) ? 0 : 1;
    }
    bool sent = false;
    try {
        QImage picture;
        if (kind == "emf") {
            // QtSvg draws the text of a metafile: fonts need a QGuiApplication,
            // and this program never shows a window.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication app(argc, argv);
            picture = metafile::DrawEmf(path);
        } else {
            picture = metafile::DrawWmf(path);
        }
        sent = SendPicture(answer, picture);
    } catch (const platform::Error& e) {
        sent = platform::picture_io::detail::SendError(answer, e.Message());
    }
    return sent ? 0 : 1;
}
