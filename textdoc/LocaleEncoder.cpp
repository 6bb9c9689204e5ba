// SPDX-License-Identifier: GPL-2.0-or-later
#include "textdoc/LocaleEncoder.h"

#include <QHash>
#include <iconv.h>
#include <langinfo.h>

namespace textdoc {

namespace {

bool IsUtf8(const QByteArray& codeSet) {
    const QByteArray c = codeSet.toUpper();
    return c == "UTF-8" || c == "UTF8";
}

void AppendUtf8(QByteArray& out, char32_t cp) {
    if (cp < 0x80) {
        out.append(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.append(static_cast<char>(0xC0 | (cp >> 6)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(static_cast<char>(0xE0 | (cp >> 12)));
        out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (cp >> 18)));
        out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Walks the code points of a 16-bit text; a lone surrogate gives kNone.
constexpr char32_t kNone = 0xFFFFFFFF;
template <typename F>
void ForEachCodePoint(QStringView text, F&& f) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            f(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            f(kNone);
        } else {
            f(static_cast<char32_t>(c));
        }
    }
}

}  // namespace

LocaleEncoder::LocaleEncoder() : LocaleEncoder(QByteArray(nl_langinfo(CODESET))) {}

LocaleEncoder::LocaleEncoder(QByteArray codeSet) : codeSet_(std::move(codeSet)), utf8_(IsUtf8(codeSet_)) {}

QByteArray LocaleEncoder::Encode(QStringView text) const {
    QByteArray out;
    out.reserve(text.size());
    if (utf8_) {
        ForEachCodePoint(text, [&](char32_t cp) {
            if (cp == kNone) out.append('?');
            else AppendUtf8(out, cp);
        });
        return out;
    }
    // Any other code set: each distinct character converted once by iconv.
    iconv_t cd = iconv_open(codeSet_.constData(), "UTF-8");
    QHash<char32_t, QByteArray> cache;
    ForEachCodePoint(text, [&](char32_t cp) {
        if (cp < 0x80 && cd == reinterpret_cast<iconv_t>(-1)) {
            out.append(static_cast<char>(cp));
            return;
        }
        auto it = cache.constFind(cp);
        if (it == cache.constEnd()) {
            QByteArray bytes("?");
            if (cp != kNone && cd != reinterpret_cast<iconv_t>(-1)) {
                QByteArray in;
                AppendUtf8(in, cp);
                char buffer[16];
                char* inPtr = in.data();
                size_t inLeft = static_cast<size_t>(in.size());
                char* outPtr = buffer;
                size_t outLeft = sizeof buffer;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
                    iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1))
                    bytes = QByteArray(buffer, static_cast<qsizetype>(outPtr - buffer));
            }
            it = cache.insert(cp, bytes);
        }
        out.append(*it);
    });
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return out;
}

}  // namespace textdoc
