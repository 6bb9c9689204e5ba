// SPDX-License-Identifier: GPL-2.0-or-later
// The natural order of a batch run's list: paths compared without regard to
// the case of A to Z, runs of decimal digits by their value, everything else
// by 16-bit character code, a path that is a proper prefix of another first.
// So img2 comes before img10, page9b before page10a, a before ab, and a10
// before a10b.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace batch {

// The key a path is compared by: the path with only A to Z lowered.
QString GetSortKey(QStringView path);

// Whether candidate sorts before best (two keys). Digit runs starting at the
// same position compare by value, in extended precision; equal values
// continue at the position after best's run in both keys (so with leading
// zeros the two keys are not aligned after their numbers, and positions past
// a key's end read as its terminating zero). Then characters compare as
// unsigned codes, and a candidate that ends while best goes on comes first.
// Where leading zeros meet, both keys may claim to come first: the order is
// then not a strict weak order, which SortNatural is safe against.
bool CandidateFirst(QStringView candidate, QStringView best);

// Called with the position the sort has reached (from 0 to the list's size
// less one): at 0 before any work, then as the sort passes every multiple of
// 15 and the last position. Returning false stops the sort.
using SortProgress = std::function<bool(qsizetype position)>;

// Sorts paths in place in the natural order, with a stable merge sort (n log n
// comparisons; equal keys keep their order). Returns false when progress
// stopped it: the paths are then all still there, in a partly sorted order.
bool SortNatural(QStringList& paths, const SortProgress& progress = {});

}  // namespace batch
