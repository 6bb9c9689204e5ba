// SPDX-License-Identifier: GPL-2.0-or-later
// Metafiles: drawn by the helper program glyphorizer-metafile (metafile/),
// which links libemf2svg, libwmf and QtSvg so that the programs reading
// pictures never do. It runs as a child process (Isolated.h); only the
// finished pixels or an error message come back.
#include <QFileInfo>
#include <cstdint>
#include <cstring>

#include "platform/Bitmap.h"
#include "platform/BuildInfo.h"
#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Internal.h"
#include "platform/picture_io/Isolated.h"

namespace platform::picture_io {

using detail::Quoted;

namespace {

constexpr int kTimeoutMs = 30000;
const QString kHelperName = QStringLiteral("glyphorizer-metafile");

// The folder of the running program (symbolic links followed).
QString ProgramFolder() { return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path(); }

// kind names the file in messages: "metafile" or "enhanced metafile".
QImage Draw(const char* helperKind, const QString& kind, const QString& path) {
    const QString helper = detail::MetafileHelper(ProgramFolder());
    if (helper.isEmpty())
        throw Error(QStringLiteral("The %1 %2 could not be drawn: %3, the program that draws metafiles, is not "
                                   "installed (looked beside this program and in %4).")
                        .arg(kind, Quoted(path), kHelperName,
                             QFileInfo(detail::MetafileHelperPlaces(ProgramFolder()).last()).path()));
    const std::string answer = detail::RunHelper(
        helper, {QLatin1String(helperKind), path}, kTimeoutMs,
        QStringLiteral("The %1 %2 could not be drawn: the metafile library failed on it.").arg(kind, Quoted(path)));
    const QString wrong = QStringLiteral("The %1 %2 could not be drawn.").arg(kind, Quoted(path));
    std::uint32_t head[3] = {};
    if (answer.size() < sizeof head) throw Error(wrong);
    std::memcpy(head, answer.data(), sizeof head);
    const auto format = static_cast<QImage::Format>(head[2]);
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied) throw Error(wrong);
    const std::uint64_t rowBytes = std::uint64_t{head[0]} * 4;
    if (answer.size() - sizeof head != rowBytes * head[1]) throw Error(wrong);
    QImage picture = NewImage(static_cast<int>(head[0]), static_cast<int>(head[1]), format);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.scanLine(y), answer.data() + sizeof head + rowBytes * static_cast<std::uint64_t>(y),
                    rowBytes);
    return picture;
}

}  // namespace

namespace detail {

QStringList MetafileHelperPlaces(const QString& programFolder) {
    return {programFolder + QLatin1Char('/') + kHelperName,
            QFileInfo(programFolder + QLatin1Char('/') + QLatin1String(kHelperFolderFromPrograms)).absoluteFilePath() +
                QLatin1Char('/') + kHelperName};
}

QString MetafileHelper(const QString& programFolder) {
    for (const QString& place : MetafileHelperPlaces(programFolder))
        if (QFileInfo(place).isExecutable() && QFileInfo(place).isFile()) return place;
    return QString();
}

}  // namespace detail

QImage ReadEmf(const QString& path) { return Draw("emf", QStringLiteral("enhanced metafile"), path); }

QImage ReadWmf(const QString& path) { return Draw("wmf", QStringLiteral("metafile"), path); }

}  // namespace platform::picture_io
