#include "platform/picture_io/Internal.h"

#include <QFile>
#include <QSaveFile>

#include "platform/Bitmap.h"
#include "platform/Error.h"

namespace platform::picture_io::detail {

namespace {
constexpr qint64 kMaxFileBytes = qint64{2} << 30;
}

QString Quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The file %1 could not be opened: %2.").arg(Quoted(path), file.errorString()));
    if (file.size() > kMaxFileBytes)
        throw Error(QStringLiteral("The file %1 is too large (%2 bytes) to be a picture this program reads.")
                        .arg(Quoted(path))
                        .arg(file.size()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("The file %1 could not be read: %2.").arg(Quoted(path), file.errorString()));
    return data;
}

void WriteWholeFile(const QString& path, const char* data, qsizetype size) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data, size) != size || !file.commit())
        throw FileWriteError(QStringLiteral("The file %1 could not be written: %2.").arg(Quoted(path), file.errorString()));
}

}  // namespace platform::picture_io::detail
