// SPDX-License-Identifier: GPL-2.0-or-later
// Files dropped on a window from the file manager: every window takes the
// first local file of a drop and passes over the rest.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QMimeData;

namespace platform {

// The first local file among dropped or dragged addresses; empty when there is
// none (a picture dragged out of a web browser brings only its web address).
QString FirstLocalFile(const QList<QUrl>& urls);
QString FirstLocalFile(const QMimeData* data);

}  // namespace platform
