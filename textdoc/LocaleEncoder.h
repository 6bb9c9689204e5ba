// SPDX-License-Identifier: GPL-2.0-or-later
// The locale's character set (the LC_CTYPE code set), in which the batch run
// and the tool write the engine's text: every character it cannot hold is
// written as "?", with no byte-order mark.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace textdoc {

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

}  // namespace textdoc
