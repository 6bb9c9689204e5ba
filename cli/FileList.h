// The folder side of a batch conversion, without windows: which files of a
// folder tree are pictures to convert (extension masks), their order (the
// natural sort), and the names of the files written for them.
#pragma once

#include <QString>
#include <QStringList>

namespace cli {

// Whether pattern ("*.jpg") occurs in maskList followed by its end, a comma or
// a space; ASCII letters compare without regard to case. The occurrence need
// not begin an item, so "photo*.jpg" holds "*.jpg".
bool IsInMaskList(const QString& pattern, const QString& maskList);

// A file matches when the list holds "*.*", or "*" and the file's extension:
// the text from the last "." of the whole path to its end.
bool MatchesMasks(const QString& path, const QString& maskList);

// The matching files under folder, in the order of the walk: each folder's
// entries by name, sub-folders walked where they stand in that order (when
// subFolders is set). Hidden files count; folders that cannot be listed are
// empty; a folder reached twice through links is walked once.
QStringList CollectPictures(const QString& folder, const QString& maskList, bool subFolders);

// Sorts the paths in place in the natural order of the batch converter: the
// lower-case (A to Z only) paths compared character by character, runs of
// digits by their value, a proper prefix first. It is the converter's
// selection sort, so equal keys and leading zeros come out in its order.
void SortListForward(QStringList& paths);

// The name of the file written for source path number index (from 0) into
// folder (which ends with a separator): prefix + the source's name without
// extension (Original), or prefix + index padded with zeros to the digits of
// count (Numbered), then extension (with its dot).
QString MakeOutputFileName(const QString& folder, const QString& prefix, bool numbered, const QString& source,
                           qsizetype index, qsizetype count, const QString& extension);

}  // namespace cli
