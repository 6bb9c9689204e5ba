// SPDX-License-Identifier: GPL-2.0-or-later
// The names of the files a batch run writes.
#pragma once

#include <QString>
#include <cstdint>

namespace batch {

enum class Naming { Original, Numbered };

// The file written for source path number index (from 0) of a run that found
// count files, into folder (which ends with "/"), with extension (".txt",
// ".png", ...):
//   Original: folder + prefix + the source's file name without its extension
//             (empty when the name has no dot) + extension;
//   Numbered: folder + prefix + index padded with zeros to the number of
//             digits of count (no padding from 100,000,000 files) + extension.
QString MakeOutputFileName(const QString& folder, const QString& prefix, Naming naming, const QString& source,
                           std::int64_t index, std::int64_t count, const QString& extension);

}  // namespace batch
