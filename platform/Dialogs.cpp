#include "platform/Dialogs.h"

#include <QFileInfo>

#include "platform/Error.h"

namespace platform {

void Dialogs::ShowException(const Error& error) {
    Message(MessageKind::Error, error.Message(), Buttons::Ok);
}

void UseFolderOfFileName(FileDialogRequest& request) {
    if (!request.FileName.contains(QLatin1Char('/'))) return;
    const QFileInfo file(request.FileName);
    request.InitialDir = file.path();
    request.FileName = file.fileName();
}

QStringList QtNameFilters(const QString& classicFilter) {
    QStringList out;
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts[i];
        // Qt takes the patterns from the last parentheses; give it ours.
        const int paren = static_cast<int>(name.lastIndexOf(QLatin1Char('(')));
        if (paren >= 0) name = name.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, patterns.simplified());
    }
    return out;
}

}  // namespace platform
