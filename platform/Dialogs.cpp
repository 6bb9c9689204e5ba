// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Dialogs.h"

#include <QFileInfo>

#include "platform/Error.h"

namespace platform {

// Supplies the default behaviour of the dialog service and prepares file requests for Qt. An error
// is shown through the virtual Message, so a service that overrides only Message also decides how
// exceptions appear. The default ForWindow hands out a forwarder that keeps a reference to the
// service it came from, so that service must outlive it. The filter functions keep no state
// between calls.
void Dialogs::ShowException(const Error& error) {
    Message(MessageKind::Error, error.Message(), Buttons::Ok);
}

namespace {

// Everything passed on to the service it was made for.
class PassedOn : public Dialogs {
public:
    explicit PassedOn(Dialogs& to) : to_(to) {}

    Answer Message(MessageKind kind, const QString& text, Buttons buttons) override {
        return to_.Message(kind, text, buttons);
    }
    // Forwarded as well, since the inherited version would go straight to Message and skip an
    // override in the wrapped service.
    void ShowException(const Error& error) override { to_.ShowException(error); }
    std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) override { return to_.OpenFile(request); }
    std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) override { return to_.SaveFile(request); }
    std::optional<QString> SelectFolder(const QString& caption, const QString& startDir) override {
        return to_.SelectFolder(caption, startDir);
    }
    std::optional<Color> ChooseColor(Color initial, CustomColors& custom) override {
        return to_.ChooseColor(initial, custom);
    }
    std::optional<Font> ChooseFont(const Font& initial) override { return to_.ChooseFont(initial); }
    // Asks the wrapped service, so the result doesn't depend on this forwarder staying alive.
    std::unique_ptr<Dialogs> ForWindow(QObject* window) override { return to_.ForWindow(window); }

private:
    Dialogs& to_;
};

}  // namespace

std::unique_ptr<Dialogs> Dialogs::ForWindow(QObject*) { return std::make_unique<PassedOn>(*this); }

void UseFolderOfFileName(FileDialogRequest& request) {
    // A bare name leaves InitialDir as the caller set it; "/a/b.jpg" becomes "/a" and "b.jpg".
    if (!request.FileName.contains(QLatin1Char('/'))) return;
    const QFileInfo file(request.FileName);
    request.InitialDir = file.path();
    request.FileName = file.fileName();
}

namespace {

QString AnyCasePattern(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        // Characters without case, such as digits, dots and stars, are copied: "*.jp2" becomes
        // "*.[jJ][pP]2".
        if (c.toLower() != c.toUpper()) out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else out += c;
    }
    return out;
}

}  // namespace

QStringList QtNameFilters(const QString& classicFilter, PatternCase patternCase) {
    QStringList out;
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    // Parts are read in pairs, so a last description without patterns is dropped: "A|*.a|B" gives
    // one filter.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // "*.*" is every file, with or without a dot in its name; as a
            // pattern Qt's save dialog would also put ".*" on a typed name.
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
            else if (patternCase == PatternCase::AnyCase) p = AnyCasePattern(p);
        }
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
    }
    return out;
}

}  // namespace platform
