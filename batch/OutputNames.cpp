// SPDX-License-Identifier: GPL-2.0-or-later
#include "batch/OutputNames.h"

namespace batch {

// Joins the parts of an output path as plain text; nothing here creates a folder or looks for an
// existing file.
QString MakeOutputFileName(const QString& folder, const QString& prefix, Naming naming, const QString& source,
                           std::int64_t index, std::int64_t count, const QString& extension) {
    QString name;
    if (naming == Naming::Original) {
        const qsizetype separator = source.lastIndexOf(u'/');
        const qsizetype dot = source.lastIndexOf(u'.');
        // A dot in a folder's name does not count: /a.b/pic leaves name empty, while /a/x.tar.gz
        // gives x.tar.
        if (dot > separator) name = source.mid(separator + 1, dot - separator - 1);
    } else {
        // With 250 files, index 7 becomes 007.
        const int width = count >= 100000000 ? 0 : static_cast<int>(QString::number(count).size());
        name = QStringLiteral("%1").arg(index, width, 10, QLatin1Char('0'));
    }
    return folder + prefix + name + extension;
}

}  // namespace batch
