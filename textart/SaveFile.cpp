// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "textart/Writers.h"

namespace textart {

// Through OutputFile: a full disk or a vanished folder leaves the old file as
// it was and reports the system's reason, never a short file.
void SaveFile(const QString& path, const std::function<void(QIODevice& out)>& write) {
    platform::OutputFile file(path);
    if (file.Open()) {
        write(file);
        if (file.Commit()) return;
    }
    throw platform::FileWriteError(
        QStringLiteral("The file \"%1\" could not be written: %2.").arg(path, file.Reason()));
}

}  // namespace textart
