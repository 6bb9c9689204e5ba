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

namespace {

QString AnyCasePattern(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        if (c.toLower() != c.toUpper()) out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else out += c;
    }
    return out;
}

}  // namespace

QStringList QtNameFilters(const QString& classicFilter, PatternCase patternCase) {
    QStringList out;
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (patternCase == PatternCase::AnyCase) p = AnyCasePattern(p);
        }
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
    }
    return out;
}

}  // namespace platform
