// SPDX-License-Identifier: GPL-2.0-or-later
// Text files as a batch run writes them: the engine's text (every row ending
// in CR LF, the last one too) in the locale's character set (the LC_CTYPE code
// set), every character it cannot hold written as "?", with no byte-order
// mark and nothing after the last row.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace batch {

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

// Writes bytes to path whole or not at all (platform::OutputFile). Returns
// false, with the system's reason in error, when that could not be done.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The engine's text encoded by encoder and written whole to path.
bool WriteTextFile(const QString& path, QStringView text, const LocaleEncoder& encoder, QString* error = nullptr);

}  // namespace batch
