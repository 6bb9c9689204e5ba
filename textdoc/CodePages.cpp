// SPDX-License-Identifier: GPL-2.0-or-later
#include "textdoc/CodePages.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

namespace textdoc {

namespace {

// Windows-1252 from 0x80 to 0x9F; the rest of the code page is Latin-1. The
// five bytes the code page leaves out stand for the control characters of the
// same number, as Windows decodes them, so that any bytes decode and encode
// back to themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void DecodeCp1252(QByteArrayView bytes, QString& out) {
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out.append(QChar(u >= 0x80 && u < 0xA0 ? kCp1252High[u - 0x80] : char16_t(u)));
    }
}

QByteArray IconvName(int codePage) {
    switch (codePage) {
        case 10000: return "MACINTOSH";
        case 10001: return "SHIFT_JIS";
        case 10029: return "MAC-CENTRALEUROPE";
        default: return "CP" + QByteArray::number(codePage);
    }
}

void* const kNoIconv = reinterpret_cast<void*>(-1);

void* OpenDecoder(const QByteArray& name) {
    return reinterpret_cast<void*>(iconv_open("UTF-16LE", name.constData()));
}

// Decodes through iconv; undecodable bytes become U+FFFD, one for each byte.
void DecodeWith(void* handle, QByteArrayView bytes, QString& out) {
    auto cd = reinterpret_cast<iconv_t>(handle);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char16_t buffer[512];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out.append(reinterpret_cast<const QChar*>(buffer),
                   static_cast<qsizetype>((reinterpret_cast<char16_t*>(outPtr) - buffer)));
        if (r != static_cast<size_t>(-1)) break;
        if (error == E2BIG) continue;
        // An invalid or incomplete sequence: one replacement per byte skipped.
        out.append(QChar(0xFFFD));
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}

}  // namespace

int CodePageOfCharset(int charset) {
    switch (charset) {
        case 0: return 1252;  // ANSI is Windows-1252 whatever the document's code page
        case 77: return 10000;
        case 78: return 10001;
        case 79: return 10003;
        case 80: return 10008;
        case 81: return 10002;
        case 83: return 10005;
        case 84: return 10004;
        case 85: return 10006;
        case 86: return 10081;
        case 87: return 10021;
        case 88: return 10029;
        case 89: return 10007;
        case 128: return 932;
        case 129: return 949;
        case 130: return 1361;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 163: return 1258;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        case 254: return 437;
        case 255: return 850;
        default: return 0;  // default, symbol and unknown sets
    }
}

CodePageDecoder::CodePageDecoder(int codePage)
    : codePage_(codePage), iconv_(codePage == 1252 ? kNoIconv : OpenDecoder(IconvName(codePage))) {}

CodePageDecoder::~CodePageDecoder() {
    if (iconv_ != kNoIconv) iconv_close(reinterpret_cast<iconv_t>(iconv_));
}

void CodePageDecoder::Decode(QByteArrayView bytes, QString& out) {
    if (iconv_ == kNoIconv) DecodeCp1252(bytes, out);
    else DecodeWith(iconv_, bytes, out);
}

bool EncodeCharset(const QByteArray& charset, QStringView text, QByteArray& out, QString* unheld) {
    const auto refuse = [&](qsizetype at) {
        if (unheld != nullptr && at < text.size()) {
            const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
            *unheld = text.mid(at, length).toString();
        }
        return false;
    };
    const auto cd = charset.isEmpty() ? reinterpret_cast<iconv_t>(kNoIconv) : iconv_open(charset.constData(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(kNoIconv)) {
        out.reserve(out.size() + text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const char b = Cp1252ByteOf(c);
            if (b == 0 && c != 0) return refuse(i);
            out.append(b);
        }
        return true;
    }
    // Room for the longest sequence of any set, a shift between sets included,
    // for every character; callers pass a paragraph at a time.
    QByteArray bytes(text.size() * 8 + 16, Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.utf16()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    char* o = bytes.data();
    size_t outLeft = static_cast<size_t>(bytes.size());
    // The second call ends a stateful set's last sequence.
    const bool held = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1) &&
                      iconv(cd, nullptr, nullptr, &o, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    out.append(bytes.constData(), o - bytes.constData());
    return held || refuse(text.size() - static_cast<qsizetype>(inLeft / 2));
}

char Cp1252ByteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return static_cast<char>(0x80 + i);
    return 0;
}

QByteArray LocaleEightBitCharset() {
    // UTF-8 has no 8-bit set, and the C locale's ASCII would lose every byte
    // above 127: both leave it to Windows-1252.
    const QByteArray name = QByteArray(nl_langinfo(CODESET)).toUpper();
    if (name == "UTF-8" || name == "UTF8" || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII")
        return {};
    return name;
}

QString DecodeCharset(const QByteArray& charset, QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    void* handle = charset.isEmpty() ? kNoIconv : OpenDecoder(charset);
    if (handle == kNoIconv) {
        DecodeCp1252(bytes, out);
    } else {
        DecodeWith(handle, bytes, out);
        iconv_close(reinterpret_cast<iconv_t>(handle));
    }
    return out;
}

}  // namespace textdoc
