#include "batch/FileList.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

bool IsInMaskList(QStringView pattern, QStringView maskList) {
    const qsizetype pl = pattern.size(), ml = maskList.size();
    if (pl == 0) return false;
    for (qsizetype start = 0; start + pl <= ml; ++start) {
        qsizetype i = 0;
        for (; i < pl; ++i) {
            const char16_t c = LowerAscii(maskList[start + i].unicode());
            if (c == u',' || c == u' ' || c != LowerAscii(pattern[i].unicode())) break;
        }
        if (i == pl && EndsItem(maskList, start + pl)) return true;
    }
    return false;
}

bool MatchesMasks(QStringView path, QStringView maskList) {
    if (IsInMaskList(u"*.*", maskList)) return true;
    const qsizetype dot = path.lastIndexOf(u'.');
    QString pattern = QStringLiteral("*");
    pattern += dot < 0 ? path : path.mid(dot);
    return IsInMaskList(pattern, maskList);
}

// What one pass keeps while it walks.
struct FolderWalk::Pass {
    WalkCounts& Counts;
    QStringList* List;  // null: the counting pass
    qsizetype MaxImages;
    std::set<std::pair<dev_t, ino_t>> Walked;
    int ParentFd = AT_FDCWD;
    QString Pattern;  // "*" + the extension of the file at hand
};

FolderWalk::FolderWalk(QString maskList, bool includeSubFolders)
    : masks_(std::move(maskList)), everyFile_(IsInMaskList(u"*.*", masks_)), subFolders_(includeSubFolders) {}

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

    const int fd = openat(pass.ParentFd, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return kWalkDone;  // cannot be read: an empty folder
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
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
        closedir(dir);
        return kWalkFailed;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return std::strcmp(a.Name.constData(), b.Name.constData()) < 0; });

    // The last dot of the folder's path, for the extension of a file without one.
    const qsizetype prefixDot = prefix.lastIndexOf(u'.');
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
        bool matches = everyFile_;
        if (!matches) {
            const char* name = entry.Name.constData();
            const char* dot = std::strrchr(name, '.');
            QString& pattern = pass.Pattern;
            pattern.resize(1);
            pattern[0] = u'*';
            if (dot != nullptr) {
                AppendName(pattern, dot, static_cast<qsizetype>(std::strlen(dot)));
            } else {
                pattern += prefixDot < 0 ? QStringView(prefix) : QStringView(prefix).mid(prefixDot);
                AppendName(pattern, name, entry.Name.size());
            }
            matches = IsInMaskList(pattern, masks_);
        }
        if (!matches) continue;
        ++pass.Counts.Matched;
        if (pass.List != nullptr) {
            QString path = prefix;
            AppendName(path, entry.Name.constData(), entry.Name.size());
            pass.List->append(std::move(path));
            if (pass.MaxImages >= 0 && pass.List->size() >= pass.MaxImages) {
                result = kListFull;
                break;
            }
        }
    }
    closedir(dir);
    return result;
}

QStringList CollectPictures(const QString& folder, const QString& maskList, bool includeSubFolders) {
    QStringList list;
    WalkCounts counts;
    FolderWalk(maskList, includeSubFolders).GetFileList(folder, counts, list, -1);
    return list;
}

}  // namespace batch
