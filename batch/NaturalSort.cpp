// SPDX-License-Identifier: GPL-2.0-or-later
#include "batch/NaturalSort.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace batch {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The digits a run of up to this many significant digits stands for fit a
// 64-bit integer, which extended precision holds exactly.
constexpr qsizetype kExactDigits = 19;

long double RunValue(QStringView run) {
    std::string digits(static_cast<size_t>(run.size()), '0');
    for (qsizetype i = 0; i < run.size(); ++i) digits[static_cast<size_t>(i)] = static_cast<char>(run[i].unicode());
    return std::strtold(digits.c_str(), nullptr);
}

// -1, 0 or 1 as the value of run a is below, equal to or above that of run b.
int CompareRuns(QStringView a, QStringView b) {
    qsizetype az = 0, bz = 0;
    while (az < a.size() && a[az] == u'0') ++az;
    while (bz < b.size() && b[bz] == u'0') ++bz;
    a = a.mid(az);
    b = b.mid(bz);
    if (a.size() <= kExactDigits && b.size() <= kExactDigits) {
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        return 0;
    }
    // Longer runs round as extended precision rounds them.
    const long double av = RunValue(a), bv = RunValue(b);
    return av < bv ? -1 : av > bv ? 1 : 0;
}

}  // namespace

QString GetSortKey(QStringView path) {
    QString key = path.toString();
    for (QChar& c : key)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(static_cast<char16_t>(c.unicode() + 32));
    return key;
}

bool CandidateFirst(QStringView candidate, QStringView best) {
    const qsizetype cl = candidate.size(), bl = best.size();
    const auto at = [](QStringView s, qsizetype k) -> char16_t { return k < s.size() ? s[k].unicode() : 0; };
    qsizetype k = 0;
    // Equal characters outside digit runs decide nothing: pass them quickly.
    const char16_t* cp = candidate.utf16();
    const char16_t* bp = best.utf16();
    const qsizetype shorter = std::min(cl, bl);
    while (k < shorter && cp[k] == bp[k] && !IsDigit(cp[k])) ++k;
    if (k == shorter) return k == cl && k < bl;
    while (k < bl && k < cl) {
        if (IsDigit(best[k].unicode()) && IsDigit(candidate[k].unicode())) {
            qsizetype be = k + 1, ce = k + 1;
            while (be < bl && IsDigit(best[be].unicode())) ++be;
            while (ce < cl && IsDigit(candidate[ce].unicode())) ++ce;
            const int order = CompareRuns(candidate.mid(k, ce - k), best.mid(k, be - k));
            if (order != 0) return order < 0;
            k = be;  // both keys go on after best's run, without a length test
        }
        const char16_t c = at(candidate, k), b = at(best, k);
        if (c != b) return c < b;
        ++k;
        if (k == cl && k < bl) return true;
    }
    return false;
}

bool SortNatural(QStringList& paths, const SortProgress& progress) {
    const qsizetype n = paths.size();
    if (n == 0) return true;

    std::vector<QString> keys;
    keys.reserve(static_cast<size_t>(n));
    for (const QString& p : paths) keys.push_back(GetSortKey(p));

    // Bottom-up merge sort of indexes: each pass merges runs of width w into
    // runs of 2w, from src into dst. A later entry goes first only when, as
    // the candidate, it sorts before the earlier one: equal keys keep their
    // order, and a pair that both claim to come first cannot upset the merge.
    std::vector<std::uint32_t> src(static_cast<size_t>(n)), dst(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) src[static_cast<size_t>(i)] = static_cast<std::uint32_t>(i);

    int passes = 0;
    for (qsizetype w = 1; w < n; w *= 2) ++passes;
    // Progress: the share of the work done, as a position in the list.
    const std::int64_t total = static_cast<std::int64_t>(n) * passes;
    std::int64_t work = 0;
    qsizetype nextPosition = 0;
    std::int64_t nextWork = 0;
    bool stopped = false;
    const auto report = [&]() {
        stopped = progress && !progress(nextPosition);
        if (nextPosition == n - 1) {
            nextWork = INT64_MAX;
            return;
        }
        nextPosition = std::min<qsizetype>(nextPosition + 15, n - 1);
        // The first amount of work that reaches nextPosition.
        nextWork = (static_cast<std::int64_t>(nextPosition) * total + n - 1) / n;
    };
    report();
    if (stopped) return false;

    for (qsizetype w = 1; w < n && !stopped; w *= 2) {
        qsizetype out = 0;
        for (qsizetype lo = 0; lo < n; lo += 2 * w) {
            const qsizetype mid = std::min(lo + w, n), hi = std::min(lo + 2 * w, n);
            qsizetype l = lo, r = mid;
            while (l < mid || r < hi) {
                const bool takeRight =
                    l == mid || (r < hi && CandidateFirst(keys[src[static_cast<size_t>(r)]], keys[src[static_cast<size_t>(l)]]));
                dst[static_cast<size_t>(out++)] = takeRight ? src[static_cast<size_t>(r++)] : src[static_cast<size_t>(l++)];
                if (++work >= nextWork) {
                    report();
                    if (stopped) {
                        // Keep every entry: the rest of this merge and of the pass as they stand.
                        while (l < mid) dst[static_cast<size_t>(out++)] = src[static_cast<size_t>(l++)];
                        while (r < hi) dst[static_cast<size_t>(out++)] = src[static_cast<size_t>(r++)];
                        for (qsizetype i = hi; i < n; ++i) dst[static_cast<size_t>(out++)] = src[static_cast<size_t>(i)];
                        break;
                    }
                }
            }
            if (stopped) break;
        }
        src.swap(dst);
    }

    QStringList sorted;
    sorted.reserve(n);
    for (const std::uint32_t i : src) sorted.append(std::move(paths[i]));
    paths = std::move(sorted);
    return !stopped;
}

}  // namespace batch
