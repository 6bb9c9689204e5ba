// SPDX-License-Identifier: GPL-2.0-or-later
// The characters that stand for themselves in rich text: printable ASCII but
// for the three that RTF escapes (\ { }). They are the bulk of a text, so the
// reader and the writer pass over them 16 at a time where the processor can
// (SSE2, every x86-64), one at a time elsewhere.
#pragma once

#include <QtGlobal>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textdoc {

template <typename C>
constexpr bool IsPlainRtf(C c) {
    const auto u = static_cast<unsigned>(static_cast<std::make_unsigned_t<C>>(c));
    return u >= 0x20 && u < 0x7F && u != '\\' && u != '{' && u != '}';
}

namespace detail {
#if defined(__SSE2__)
inline bool AllPlainRtf(__m128i bytes) {
    // Signed bytes: those from 0x80 on are negative, below the range.
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                            _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
    const __m128i escaped = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')),
                                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('{'))),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('}')));
    return _mm_movemask_epi8(_mm_andnot_si128(escaped, printable)) == 0xFFFF;
}
#endif
}  // namespace detail

// Where the stretch of plain bytes that starts at p ends (end at most).
inline const char* PlainRtfEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    while (end - p >= 16 && detail::AllPlainRtf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))) p += 16;
#endif
    while (p < end && IsPlainRtf(*p)) ++p;
    return p;
}

// Copies the stretch of plain characters that starts at s (end at most) to
// out, a byte each; returns how many there were.
inline qsizetype CopyPlainRtf(const char16_t* s, const char16_t* end, char* out) {
    const char16_t* p = s;
#if defined(__SSE2__)
    while (end - p >= 16) {
        // Narrowed with saturation: a character beyond a byte becomes a byte
        // that is not plain.
        const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
        if (!detail::AllPlainRtf(bytes)) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        out += 16;
        p += 16;
    }
#endif
    while (p < end && IsPlainRtf(*p)) *out++ = static_cast<char>(*p++);
    return p - s;
}

}  // namespace textdoc
