// SPDX-License-Identifier: GPL-2.0-or-later
// The pictures of a folder tree, without windows: which files are pictures to
// convert (the extension mask list) and the walk that finds them.
//
// A batch run walks the tree twice: a counting pass that sizes the list, then
// a listing pass that fills it. Files added between the two passes make the
// listing pass run out of room (kListFull); files removed make the list
// shorter. glyphorizer-cli lists a folder with one listing pass.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/picture_io/PictureTypes.h"

namespace batch {

// The mask list a run starts with, and the first item of the window's list:
// every extension the program reads pictures of.
inline const QString kDefaultMasks = platform::picture_io::DefaultMasks();

// A mask list split into its items once, so a walk over many files compares
// each file's extension with the items without reading the list again. Items
// are separated by commas and spaces; ASCII letters A to Z compare without
// regard to case.
class ExtensionMasks {
public:
    explicit ExtensionMasks(QStringView maskList);

    // Whether pattern ("*.jpg") occurs in the list followed by its end, a comma
    // or a space. The occurrence need not begin an item, so "photo*.jpg" holds
    // "*.jpg"; it must not run over a comma or a space.
    bool Holds(QStringView pattern) const;

    // A file matches when the list holds "*.*", or "*" followed by the file's
    // extension: the text from the last "." of the whole path to its end (the
    // whole path when it has no dot). So "/pics.old/readme" has the extension
    // ".old/readme" and matches only "*.*". The path comes in two parts that
    // count as one (a folder and a name within it), so a walk need not join
    // them for files it leaves out.
    bool Matches(QStringView folder, QStringView name) const;

private:
    std::vector<QString> items_;  // lower case, none empty
    bool everyFile_;              // the list holds "*.*"
};

// The mask rule on a whole list text, for a single question.
bool IsInMaskList(QStringView pattern, QStringView maskList);
bool MatchesMasks(QStringView path, QStringView maskList);

struct WalkCounts {
    std::int64_t Examined = 0;  // every entry that is not a folder
    std::int64_t Matched = 0;
};

// Results of a pass.
enum WalkResult : int {
    kWalkDone = 0,     // the walk completed, or was stopped
    kWalkFailed = 1,   // listing a folder failed part way (an error other than its end)
    kListFull = -100,  // the listing pass filled the list: files were added since the count
};

// One folder tree walked as a batch run walks it. Each folder's entries are
// taken in the order of their names (bytes, as the file system holds them);
// "." and ".." are skipped; sub-folders (when asked for) are walked where
// they stand in that order, links to folders included, but a folder reached a
// second time (through a link) is not walked again, so a loop of links ends.
// Every entry that is not a folder is a file, hidden ones included. A folder
// that cannot be opened counts as empty, without an error (Unreadable hears
// of it). Paths are kept whole, whatever their length.
class FolderWalk {
public:
    FolderWalk(QStringView maskList, bool includeSubFolders);

    // Called once for every folder the walk enters (the window pulses its
    // status colour).
    std::function<void()> FolderEntered;
    // Called whenever the number of files examined reaches a multiple of 100
    // (the window lets pending events run); returning false stops the walk,
    // which then returns kWalkDone with the counts reached.
    std::function<bool()> KeepGoing;
    // Called for every folder that cannot be opened or listed, with the
    // system's error number (the command line tool names each).
    std::function<void(const QString& folder, int error)> Unreadable;

    // The counting pass: counts adds the files examined and matched.
    int GetTotalFiles(const QString& folder, WalkCounts& counts);
    // The listing pass: appends every matching path to list. When list holds
    // maxImages paths, stops with kListFull (maxImages < 0: no limit).
    int GetFileList(const QString& folder, WalkCounts& counts, QStringList& list, qsizetype maxImages);

    bool Stopped() const { return stopped_; }

private:
    struct Pass;
    int Walk(Pass& pass, const QByteArray& folder, const QString& folderText);

    ExtensionMasks masks_;
    bool subFolders_;
    bool stopped_ = false;
};

// Every matching file under folder in the order of the walk (one listing pass
// without a limit); nothing for a folder that cannot be read, which
// unreadable (when given) hears of as FolderWalk::Unreadable does.
QStringList CollectPictures(const QString& folder, const QString& maskList, bool includeSubFolders,
                            const std::function<void(const QString& folder, int error)>& unreadable = {});

}  // namespace batch
