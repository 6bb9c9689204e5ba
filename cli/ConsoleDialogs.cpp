// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/ConsoleDialogs.h"

#include <cstdio>

namespace cli {

namespace {

// Per thread, so a capture collects only messages logged on the thread that created it.
thread_local QtMessageCapture* currentCapture = nullptr;
QtMessageHandler previousHandler = nullptr;

void FilterQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Fatal messages skip the capture: Qt aborts after the handler returns, so kept text would be
    // lost.
    if (type != QtFatalMsg) {
        if (message.startsWith(QLatin1String("QStandardPaths: "))) return;
        if (currentCapture != nullptr) {
            currentCapture->Keep(OneLine(message));
            return;
        }
    }
    if (previousHandler) previousHandler(type, context, message);
    else std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

}  // namespace

// Call once: a second call would store the filter as its own previous handler, and passing a
// message on would recurse.
void InstallQtMessageFilter() { previousHandler = qInstallMessageHandler(FilterQtMessage); }

// Captures nest: the innermost gets the messages, so destroy them in reverse order, on the same
// thread.
QtMessageCapture::QtMessageCapture() : outer_(currentCapture) { currentCapture = this; }

QtMessageCapture::~QtMessageCapture() { currentCapture = outer_; }

QStringList QtMessageCapture::Take() {
    QStringList out;
    out.swap(messages_);
    return out;
}

// Line breaks and runs of spaces become one space: "a\n  b" gives "a b".
QString OneLine(const QString& text) { return text.simplified(); }

// Keeps the text for Take and answers at once, choosing the reply that carries on.
platform::Answer ConsoleDialogs::Message(platform::MessageKind, const QString& text, platform::Buttons buttons) {
    messages_ << OneLine(text);
    switch (buttons) {
        case platform::Buttons::Ok: return platform::Answer::Ok;
        case platform::Buttons::YesNo: return platform::Answer::Yes;
        case platform::Buttons::AbortRetryIgnore: return platform::Answer::Ignore;
    }
    return platform::Answer::Ok;
}

QStringList ConsoleDialogs::Take() {
    QStringList out;
    out.swap(messages_);
    return out;
}

}  // namespace cli
