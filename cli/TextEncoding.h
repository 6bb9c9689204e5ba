// Text as the batch run writes it: in the locale's character set (the
// LC_CTYPE code set), every character it cannot hold written as "?".
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace cli {

class LocaleEncoder {
public:
    // The code set of the current LC_CTYPE locale (setlocale must have run).
    LocaleEncoder();
    explicit LocaleEncoder(QByteArray codeSet);

    const QByteArray& CodeSet() const { return codeSet_; }
    // Thread-safe: each call keeps its own conversion state. Lone surrogates
    // (half of a character beyond the basic plane) are written as "?" too.
    QByteArray Encode(QStringView text) const;

private:
    QByteArray codeSet_;
    bool utf8_ = false;
};

// The engine's text (rows ending in CR LF) with LF row ends, for a terminal.
QString WithLineFeeds(const QString& text);

}  // namespace cli
