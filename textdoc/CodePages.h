// SPDX-License-Identifier: GPL-2.0-or-later
// Windows code pages as rich text files name them (\ansicpgN, \fcharsetN), and
// the locale's 8-bit character set, decoded and encoded through iconv.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>

namespace textdoc {

// The code page a font's character set (\fcharsetN) stands for; 0 when the
// character set says nothing of its own (the document's code page applies).
int CodePageOfCharset(int charset);

// Decodes bytes of one code page. Unknown code pages decode as Windows-1252,
// the code page rich text defaults to, in which every byte decodes (its five
// unassigned bytes to the control characters of the same number). Bytes that
// do not decode in another code page become U+FFFD.
class CodePageDecoder {
public:
    explicit CodePageDecoder(int codePage);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    int CodePage() const { return codePage_; }
    void Decode(QByteArrayView bytes, QString& out);

private:
    int codePage_;
    void* iconv_;  // iconv_t, or (void*)-1 when iconv does not know the code page
};

// The byte that stands for a character in Windows-1252, or 0 when it has none.
char Cp1252ByteOf(char16_t c);

// The locale's 8-bit character set (LC_CTYPE), or an empty name when it has
// none (UTF-8, or the C locale's ASCII).
QByteArray LocaleEightBitCharset();

// Decodes 8-bit text in a character set named as iconv names it; characters
// that do not decode become U+FFFD. An unknown name decodes as Windows-1252.
QString DecodeCharset(const QByteArray& charset, QByteArrayView bytes);

// Encodes text in a character set as DecodeCharset reads it (an empty or
// unknown name: Windows-1252), so decoded text encodes back to its bytes.
// Returns false, with the first character the set cannot hold in unheld,
// when there is one; out then holds the bytes before it.
bool EncodeCharset(const QByteArray& charset, QStringView text, QByteArray& out, QString* unheld = nullptr);

}  // namespace textdoc
