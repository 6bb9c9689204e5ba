// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/DroppedFiles.h"

#include <QMimeData>

namespace platform {

// Takes the addresses in order and stops at the first local one with a path; null data or data
// without addresses gives an empty string.
QString FirstLocalFile(const QList<QUrl>& urls) {
    for (const QUrl& url : urls)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
    return QString();
}

QString FirstLocalFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return QString();
    return FirstLocalFile(data->urls());
}

}  // namespace platform
