// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/picture_io/Internal.h"

#include <QFile>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/Error.h"

namespace platform::picture_io::detail {

namespace {

// Collects Qt's log messages per thread and reads whole files into memory. One process-wide
// handler, installed with the first QtMessages, looks at a thread-local pointer: the innermost
// live scope keeps the message, and without a scope it goes to the earlier handler. Each scope
// remembers the pointer it replaced and restores it when destroyed, so scopes must end in reverse
// order of creation, as local variables do.
constexpr qint64 kMaxFileBytes = qint64{2} << 30;

thread_local QtMessages* currentMessages = nullptr;
std::atomic<QtMessageHandler> previousHandler{nullptr};

void KeepOrPass(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Fatal messages are passed on even inside a scope: Qt aborts afterwards, and a kept text
    // would be lost.
    if (currentMessages != nullptr && type != QtFatalMsg) {
        currentMessages->Keep(message);
        return;
    }
    if (const QtMessageHandler previous = previousHandler.load()) {
        previous(type, context, message);
    } else {  // only while the handler is being installed
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

}  // namespace

QtMessages::QtMessages() : outer_(currentMessages) {
    // Installed once, in front of whatever handler the program has; Qt returns
    // its default handler when there was none.
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(KeepOrPass); });
    currentMessages = this;
}

QtMessages::~QtMessages() { currentMessages = outer_; }

void QtMessages::Keep(const QString& message) {
    constexpr int kMaxKept = 4;  // a damaged file can make a plugin complain for every row
    // Folding whitespace first makes messages that differ only in line breaks count as duplicates.
    const QString line = message.simplified();
    if (kept_.size() < kMaxKept && !kept_.contains(line)) kept_ << line;
}

QString QtMessages::Joined() const { return kept_.join(QStringLiteral("; ")); }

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
    // readAll returns whatever it got before a failure, so only this check keeps a partial file
    // from being returned as whole.
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("The file %1 could not be read: %2.").arg(Quoted(path), file.errorString()));
    return data;
}

}  // namespace platform::picture_io::detail
