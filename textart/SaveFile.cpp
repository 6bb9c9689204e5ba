#include <QSaveFile>

#include "platform/Error.h"
#include "textart/Writers.h"

namespace textart {

void SaveFile(const QString& path, const std::function<void(QIODevice& out)>& write) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        write(file);
        if (file.commit()) return;
    }
    throw platform::FileWriteError(
        QStringLiteral("The file \"%1\" could not be written: %2.").arg(path, file.errorString()));
}

}  // namespace textart
