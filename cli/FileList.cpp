/*
 * Finds the pictures of a folder tree by mask, puts them in natural order and forms the names of
 * the files written for them. The walk fills one list and carries a set of canonical paths through
 * its recursion, so a link back to a parent folder cannot make it loop. Masks and sort keys are
 * compared in lower-case copies, and the caller's paths keep their spelling. Forming a name works
 * on strings alone and does not look at the disk.
 */
#include "cli/FileList.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cstdlib>
#include <string>

namespace cli {

namespace {

// Only A to Z change, so the result is the same in every locale.
char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

QString LowerAscii(const QString& s) {
    QString out = s;
    for (QChar& c : out) c = QChar(LowerAscii(c.unicode()));
    return out;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

void Walk(const QString& folder, const QString& maskList, bool subFolders, QSet<QString>& visited,
          QStringList& out) {
    // Links are resolved here, so two ways to one folder give one entry in the set. An empty
    // result means the path could not be resolved, and it is not recorded.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty()) {
        if (visited.contains(canonical)) return;
        visited.insert(canonical);
    }
    const bool endsWithSeparator = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
    // Paths are built from the folder as it was given, not from the canonical one.
    const QString prefix = endsWithSeparator ? folder : folder + QLatin1Char('/');
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = prefix + entry.fileName();
        if (entry.isDir()) {
            if (subFolders) Walk(path, maskList, subFolders, visited, out);
            continue;
        }
        if (MatchesMasks(path, maskList)) out << path;
    }
}

// Whether the candidate key sorts before the best key found so far.
bool CandidateFirst(const QString& candidate, const QString& best) {
    const qsizetype cl = candidate.size(), bl = best.size();
    // Past its end a key reads as its terminating zero.
    const auto at = [](const QString& s, qsizetype k) -> char16_t { return k < s.size() ? s[k].unicode() : 0; };
    qsizetype k = 0;
    while (k < bl && k < cl) {
        if (IsDigit(best[k].unicode()) && IsDigit(candidate[k].unicode())) {
            qsizetype be = k, ce = k;
            while (be < bl && IsDigit(best[be].unicode())) ++be;
            while (ce < cl && IsDigit(candidate[ce].unicode())) ++ce;
            // As floating point, a run of digits too long for an integer type still compares by
            // size.
            const std::string bd = best.mid(k, be - k).toStdString(), cd = candidate.mid(k, ce - k).toStdString();
            const long double bv = std::strtold(bd.c_str(), nullptr), cv = std::strtold(cd.c_str(), nullptr);
            // With best "img10" and candidate "img9" the runs are 10 and 9, so the candidate goes
            // first.
            if (bv > cv) return true;
            if (bv < cv) return false;
            k = be;  // both keys go on after the best key's run
        }
        const char16_t b = at(best, k), c = at(candidate, k);
        if (c > b) return false;
        if (c < b) return true;
        ++k;
        // The candidate ended first and is a proper prefix of the best key.
        if (k == cl && k < bl) return true;
    }
    // Equal keys end here too, so the best key so far stays.
    return false;
}

}  // namespace

bool IsInMaskList(const QString& pattern, const QString& maskList) {
    const QString p = LowerAscii(pattern), m = LowerAscii(maskList);
    const qsizetype pl = p.size(), ml = m.size();
    if (pl == 0) return false;
    // Tries every position of the list, not just the start of each mask.
    for (qsizetype start = 0; start < ml; ++start) {
        qsizetype i = 0;
        for (; i < pl; ++i) {
            const qsizetype at = start + i;
            if (at >= ml) break;
            const QChar c = m[at];
            // A comma or blank ends a mask even when the pattern has the same character there, so
            // a pattern holding one never matches.
            if (c == QLatin1Char(',') || c == QLatin1Char(' ') || c != p[i]) break;
        }
        if (i < pl) continue;
        const qsizetype next = start + pl;
        if (next >= ml || m[next] == QLatin1Char(',') || m[next] == QLatin1Char(' ')) return true;
    }
    return false;
}

bool MatchesMasks(const QString& path, const QString& maskList) {
    if (IsInMaskList(QStringLiteral("*.*"), maskList)) return true;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? path : path.mid(dot);
    return IsInMaskList(QLatin1Char('*') + extension, maskList);
}

QStringList CollectPictures(const QString& folder, const QString& maskList, bool subFolders) {
    QStringList out;
    QSet<QString> visited;
    Walk(folder, maskList, subFolders, visited, out);
    return out;
}

void SortListForward(QStringList& paths) {
    // The lower-case keys are made once and swapped along with the paths, so that keys[i] stays
    // the key of paths[i].
    QStringList keys;
    keys.reserve(paths.size());
    for (const QString& p : paths) keys << LowerAscii(p);
    const qsizetype n = paths.size();
    for (qsizetype i = 0; i < n; ++i) {
        qsizetype best = i;
        for (qsizetype j = i + 1; j < n; ++j)
            if (CandidateFirst(keys[j], keys[best])) best = j;
        if (best != i) {
            paths.swapItemsAt(i, best);
            keys.swapItemsAt(i, best);
        }
    }
}

QString MakeOutputFileName(const QString& folder, const QString& prefix, bool numbered, const QString& source,
                           qsizetype index, qsizetype count, const QString& extension) {
    QString name;
    if (!numbered) {
        const qsizetype separator = std::max(source.lastIndexOf(QLatin1Char('/')), source.lastIndexOf(QLatin1Char('\\')));
        const qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
        // "/in/a.b.jpg" gives "a.b": only the last extension goes, and a dot in a folder's name is
        // not taken for one.
        if (dot >= 0 && dot > separator) name = source.mid(separator + 1, dot - separator - 1);
    } else {
        // As wide as the count of files found, up to eight digits.
        const int width = count >= 100000000 ? 0 : static_cast<int>(QString::number(count).size());
        // Index 7 of 120 files gives width 3 and "007".
        name = QStringLiteral("%1").arg(index, width, 10, QLatin1Char('0'));
    }
    return folder + prefix + name + extension;
}

}  // namespace cli
