// SPDX-License-Identifier: GPL-2.0-or-later
#include "batch/FileList.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace batch {

namespace {

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EndsItem(QStringView list, qsizetype at) {
    return at >= list.size() || list[at] == u',' || list[at] == u' ';
}

// Whether item (lower case) ends with the pieces one after another, their
// letters A to Z folded. An item holds no comma or space, so a pattern that
// does never matches, as no occurrence may run over a separator.
bool EndsWithFolded(const QString& item, std::initializer_list<QStringView> pieces) {
    qsizetype length = 0;
    for (QStringView piece : pieces) length += piece.size();
    if (item.size() < length) return false;
    const QChar* at = item.constData() + (item.size() - length);
    for (QStringView piece : pieces)
        for (QChar c : piece)
            if (LowerAscii(c.unicode()) != (at++)->unicode()) return false;
    return true;
}

bool IsDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

struct Entry {
    QByteArray Name;
    unsigned char Type;
};

// Appends the bytes of a name as 16-bit text: ASCII directly, anything else
// through the file name decoding.
void AppendName(QString& out, const char* bytes, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            out += QFile::decodeName(QByteArray::fromRawData(bytes, length));
            return;
        }
    const qsizetype at = out.size();
    out.resize(at + length);
    QChar* p = out.data() + at;
    for (qsizetype i = 0; i < length; ++i) p[i] = QChar(static_cast<char16_t>(bytes[i]));
}

}  // namespace

ExtensionMasks::ExtensionMasks(QStringView maskList) {
    qsizetype start = 0;
    for (qsizetype at = 0; at <= maskList.size(); ++at) {
        if (!EndsItem(maskList, at)) continue;
        if (at > start) {
            QString item = maskList.mid(start, at - start).toString();
            for (QChar& c : item) c = QChar(LowerAscii(c.unicode()));
            items_.push_back(std::move(item));
        }
        start = at + 1;
    }
    everyFile_ = Holds(u"*.*");
}

bool ExtensionMasks::Holds(QStringView pattern) const {
    return !pattern.isEmpty() && std::any_of(items_.begin(), items_.end(), [&](const QString& item) {
               return EndsWithFolded(item, {pattern});
           });
}

bool ExtensionMasks::Matches(QStringView folder, QStringView name) const {
    if (everyFile_) return true;
    // The extension's text as up to two pieces of the path, without joining them.
    QStringView head, tail = name;
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) {
        tail = name.mid(dot);
    } else {
        const qsizetype folderDot = folder.lastIndexOf(u'.');
        head = folderDot < 0 ? folder : folder.mid(folderDot);
    }
    return std::any_of(items_.begin(), items_.end(),
                       [&](const QString& item) { return EndsWithFolded(item, {u"*", head, tail}); });
}

bool IsInMaskList(QStringView pattern, QStringView maskList) { return ExtensionMasks(maskList).Holds(pattern); }

bool MatchesMasks(QStringView path, QStringView maskList) { return ExtensionMasks(maskList).Matches({}, path); }

// What one pass keeps while it walks.
struct FolderWalk::Pass {
    WalkCounts& Counts;
    QStringList* List;  // null: the counting pass
    qsizetype MaxImages;
    std::set<std::pair<dev_t, ino_t>> Walked;
    int ParentFd = AT_FDCWD;
    QString Name;  // the name of the file at hand, as text
};

FolderWalk::FolderWalk(QStringView maskList, bool includeSubFolders)
    : masks_(maskList), subFolders_(includeSubFolders) {}

int FolderWalk::GetTotalFiles(const QString& folder, WalkCounts& counts) {
    Pass pass{counts, nullptr, -1, {}, AT_FDCWD, {}};
    stopped_ = false;
    return Walk(pass, QFile::encodeName(folder), folder);
}

int FolderWalk::GetFileList(const QString& folder, WalkCounts& counts, QStringList& list, qsizetype maxImages) {
    Pass pass{counts, &list, maxImages, {}, AT_FDCWD, {}};
    stopped_ = false;
    return Walk(pass, QFile::encodeName(folder), folder);
}

// folder is opened relative to the folder above it, so the length of the
// whole path never matters to the system.
int FolderWalk::Walk(Pass& pass, const QByteArray& folder, const QString& folderText) {
    const QString prefix = folderText.endsWith(u'/') ? folderText : folderText + u'/';
    if (FolderEntered) FolderEntered();

    const auto unreadable = [&](int error) {
        if (Unreadable) Unreadable(folderText, error);
    };
    const int fd = openat(pass.ParentFd, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {  // cannot be read: an empty folder
        unreadable(errno);
        return kWalkDone;
    }
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        unreadable(errno);
        close(fd);
        return kWalkDone;
    }
    struct stat self {};
    if (fstat(fd, &self) != 0 || !pass.Walked.insert({self.st_dev, self.st_ino}).second) {
        closedir(dir);
        return kWalkDone;
    }

    std::vector<Entry> entries;
    errno = 0;
    while (const dirent* e = readdir(dir)) {
        if (!IsDotEntry(e->d_name)) entries.push_back({QByteArray(e->d_name), e->d_type});
        errno = 0;
    }
    if (errno != 0) {
        unreadable(errno);
        closedir(dir);
        return kWalkFailed;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return std::strcmp(a.Name.constData(), b.Name.constData()) < 0; });

    int result = kWalkDone;
    for (const Entry& entry : entries) {
        bool isFolder = entry.Type == DT_DIR;
        if (entry.Type == DT_LNK || entry.Type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = fstatat(fd, entry.Name.constData(), &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder) {
            if (!subFolders_) continue;
            const int parent = pass.ParentFd;
            pass.ParentFd = fd;
            const int r = Walk(pass, entry.Name, prefix + QFile::decodeName(entry.Name));
            pass.ParentFd = parent;
            if (r > 0) result = kWalkFailed;
            else if (r < 0) result = r;
            if (result != kWalkDone || stopped_) break;
            continue;
        }

        ++pass.Counts.Examined;
        if (pass.Counts.Examined % 100 == 0 && KeepGoing && !KeepGoing()) {
            stopped_ = true;
            break;
        }
        // resize keeps the buffer: no allocation per file.
        pass.Name.resize(0);
        AppendName(pass.Name, entry.Name.constData(), entry.Name.size());
        if (!masks_.Matches(prefix, pass.Name)) continue;
        ++pass.Counts.Matched;
        if (pass.List != nullptr) {
            pass.List->append(prefix + pass.Name);
            if (pass.MaxImages >= 0 && pass.List->size() >= pass.MaxImages) {
                result = kListFull;
                break;
            }
        }
    }
    closedir(dir);
    return result;
}

QStringList CollectPictures(const QString& folder, const QString& maskList, bool includeSubFolders,
                            const std::function<void(const QString& folder, int error)>& unreadable) {
    QStringList list;
    WalkCounts counts;
    FolderWalk walk(maskList, includeSubFolders);
    walk.Unreadable = unreadable;
    walk.GetFileList(folder, counts, list, -1);
    return list;
}

}  // namespace batch
