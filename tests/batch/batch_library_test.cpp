// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>

#include "batch/FileList.h"
#include "batch/NaturalSort.h"
#include "batch/OutputNames.h"

using namespace batch;

namespace {

void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList Relative(const QString& root, const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) out << (p.startsWith(root) ? p.mid(root.size()) : p);
    return out;
}

// Both passes over folder, as a run makes them: the count, then the list.
struct TwoPasses {
    int CountResult, ListResult;
    WalkCounts Count, List;
    QStringList Paths;
};

// The list may take one entry more than the count found: with 8 matches the limit is 9, so an
// unchanged folder does not fill it and kListFull means that files came in between the passes. One
// FolderWalk serves both passes.
TwoPasses Walk(const QString& folder, const QString& masks, bool subFolders) {
    TwoPasses r{};
    FolderWalk walk(masks, subFolders);
    r.CountResult = walk.GetTotalFiles(folder, r.Count);
    r.ListResult = walk.GetFileList(folder, r.List, r.Paths, r.Count.Matched + 1);
    return r;
}

}  // namespace

struct MaskCase {
    const char* path;
    QString masks;
    bool matches;
};

// What is compared is * plus everything from the path's last dot on: /p/archive.tar.jpg gives
// *.jpg, while /pics.old/readme gives *.old/readme and so misses *.old. That text must be found in
// the list and be followed there by a separator or the list's end. *.* stands apart and takes a
// path without a dot as well.
const MaskCase kMaskCases[] = {
    {"/p/photo.jpg", "*.JPG", true},
    {"/p/PHOTO.JPG", "*.jpg", true},
    {"/p/archive.tar.jpg", "*.jpg", true},
    {"/p/a.jpeg", "*.jpg", false},  // the item must end where the pattern ends
    {"/p/a.jp", "*.jpg", false},
    {"/p/a.png", "*.png *.gif", true},  // items separated by spaces
    {"/p/a.gif", "*.png, *.gif", true},
    {"/p/a.jpg", "photo*.jpg", true},  // an occurrence inside an item counts
    {"/p/a.jpg", "*.jpgx", false},
    {"/p/a.jpg", "", false},
    {"/p/readme", "*.*", true},
    {"/p/readme", kDefaultMasks, false},
    {"/pics.old/readme", "*.old", false},  // the dot is sought in the whole path
    {"/pics.old/readme", "*.old/readme", true},
    {"/pics.old/readme", "*.bmp *.*", true},
    {"/p/a.tiff", kDefaultMasks, true},
    {"/p/a.wmf", kDefaultMasks, true},
    {"/p/a.txt", kDefaultMasks, false},
    {"/p/\u00c9T\u00c9.PNG", "*.png", true},
    {"/p/a.\u00c9", "*.\u00e9", false},  // only A to Z are folded
};

TEST(MaskList, MatchesByExtension) {
    for (const MaskCase& c : kMaskCases)
        EXPECT_EQ(MatchesMasks(QString::fromUtf8(c.path), c.masks), c.matches)
            << c.path << " with " << c.masks.toStdString();
}

// The walk a run makes takes a file exactly when the rule above does.
TEST(MaskList, TheWalkTakesWhatTheRuleTakes) {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const MaskCase& c : kMaskCases) {
        const QString path = root + QString::fromUtf8(c.path);
        Touch(path);
        // The folder fills up as the cases go, so only this case's own path is looked for. The
        // expectation is worked out anew from the full path, because root is now in front of it.
        const QStringList found = CollectPictures(QFileInfo(path).path(), c.masks, false);
        EXPECT_EQ(found.contains(path), MatchesMasks(path, c.masks)) << c.path << " with " << c.masks.toStdString();
    }
}

// The first argument is one pattern, the second the list. Even a list compared with itself fails,
// since the comparison stops at the first comma or space, and an empty pattern is not found
// either.
TEST(MaskList, APatternNeverRunsOverASeparator) {
    EXPECT_TRUE(IsInMaskList(u"*.a", u"x*.a,*.b"));
    EXPECT_FALSE(IsInMaskList(u"*.a,*.b", u"*.a,*.b"));  // the list's comma ends the comparison
    EXPECT_FALSE(IsInMaskList(u"*.a *.b", u"*.a *.b"));
    EXPECT_FALSE(IsInMaskList(u"", u"*.a"));
}

TEST(NaturalSort, OrdersDigitsByValueCaseAsideAndPrefixesFirst) {
    struct Case {
        QStringList input, sorted;
    };
    // Digit runs count as numbers, so x9 comes before x10, where plain text order would put the 1
    // first. In v2.10 against v2.9 the 2s are equal and 10 against 9 decides; v10.1 goes last
    // because 10 is above 2. An empty list has to return true as well.
    const Case cases[] = {
        {{"x100.png", "x9.png", "x10.png"}, {"x9.png", "x10.png", "x100.png"}},
        {{"page10a", "page9b"}, {"page9b", "page10a"}},
        {{"ab", "a"}, {"a", "ab"}},
        {{"a10b", "a10"}, {"a10", "a10b"}},
        {{"B.png", "a.png", "C.png"}, {"a.png", "B.png", "C.png"}},
        {{"img2", "IMG10", "img1"}, {"img1", "img2", "IMG10"}},
        {{"a_", "aZ", "a["}, {"a[", "a_", "aZ"}},  // "z" (lowered) is above "_", which is above "["
        {{"/p/b/1.png", "/p/a/2.png", "/p/a/10.png"}, {"/p/a/2.png", "/p/a/10.png", "/p/b/1.png"}},
        {{"v2.10", "v2.9", "v10.1"}, {"v2.9", "v2.10", "v10.1"}},
        // Runs beyond 64 bits still compare by value as long as extended
        // precision tells them apart.
        {{"x100000000000000000000", "x30000000000000000000"}, {"x30000000000000000000", "x100000000000000000000"}},
        {{"only"}, {"only"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        QStringList list = c.input;
        EXPECT_TRUE(SortNatural(list));
        EXPECT_EQ(list, c.sorted) << c.input.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(NaturalSort, EqualKeysKeepTheirOrder) {
    // Case only, leading zeros that end together, and values extended
    // precision cannot tell apart are equal keys.
    const QStringList groups[] = {
        {"A.png", "a.png"},
        {"a.png", "A.png"},
        {"img1", "img01"},
        {"img01", "img1"},
        {"n123456789012345678901234", "n123456789012345678901235"},
        {"n123456789012345678901235", "n123456789012345678901234"},
    };
    // Each pair stands in both orders, so a sort that broke ties by a rule of its own, or was not
    // stable, would change one of the two.
    for (const QStringList& g : groups) {
        QStringList list = g;
        SortNatural(list);
        EXPECT_EQ(list, g);
    }
}

TEST(NaturalSort, LeadingZerosGoOnAfterTheBestKeysRun) {
    // Equal values with different lengths continue after the run of the key
    // that is the best so far: "img007x" at 6 meets the end of "img7x", and
    // "img7x" at 4 meets the "0" of "img007x". Each claims to come first, so
    // the later one goes first, as a candidate does against the best so far.
    EXPECT_TRUE(CandidateFirst(u"img007x", u"img7x"));
    // Both calls being true makes CandidateFirst no strict weak ordering, which std::sort
    // requires, so it must not be handed to std::sort as it is.
    EXPECT_TRUE(CandidateFirst(u"img7x", u"img007x"));
    // img007x is the best so far; the candidate img7x claims to come first and takes its place.
    // The reversed list below ends reversed for the same reason.
    QStringList list = {"img007x", "img7x"};
    SortNatural(list);
    EXPECT_EQ(list, (QStringList{"img7x", "img007x"}));
    list = {"img7x", "img007x"};
    SortNatural(list);
    EXPECT_EQ(list, (QStringList{"img007x", "img7x"}));
}

TEST(NaturalSort, AgreesWithASelectionSortWhereTheOrderIsConsistent) {
    // The converter's original sort picks, position by position, the entry
    // that sorts first among the rest. With no equal keys and no leading
    // zeros both sorts must give the same order.
    QRandomGenerator random(7);
    // Keeps sort keys, not paths: ab and AB share a key, and with equal keys the two sorts could
    // rightly differ.
    QSet<QString> seen;
    QStringList paths;
    const QString letters = QStringLiteral("abAB._/-");
    while (paths.size() < 400) {
        QString p;
        const int parts = 1 + random.bounded(5);
        for (int i = 0; i < parts; ++i) {
            // Numbers run from 1 to 20000. Two in a row join into one longer run, which still
            // starts with a digit other than 0, so no leading zeros arise.
            if (random.bounded(2) == 0) p += QString::number(1 + random.bounded(20000));
            else p += letters[random.bounded(letters.size())];
        }
        if (!seen.contains(GetSortKey(p))) {
            seen.insert(GetSortKey(p));
            paths << p;
        }
    }
    QStringList expected = paths;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        qsizetype best = i;
        for (qsizetype j = i + 1; j < expected.size(); ++j)
            if (CandidateFirst(GetSortKey(expected[j]), GetSortKey(expected[best]))) best = j;
        expected.swapItemsAt(i, best);
    }
    SortNatural(paths);
    EXPECT_EQ(paths, expected);
}

TEST(NaturalSort, ReportsEveryFifteenPositionsAndTheLast) {
    struct Case {
        int size;
        QList<qsizetype> positions;
    };
    // Positions count from 0. The last one is added when it is no multiple of 15, as 49 in a list
    // of 50; in a list of 46 the last is 45 and is reported once.
    const Case cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {16, {0, 15}},
        {46, {0, 15, 30, 45}},
        {50, {0, 15, 30, 45, 49}},
    };
    for (const Case& c : cases) {
        QStringList list;
        for (int i = c.size; i > 0; --i) list << QStringLiteral("f%1").arg(i);
        QList<qsizetype> seen;
        EXPECT_TRUE(SortNatural(list, [&](qsizetype p) {
            seen << p;
            return true;
        }));
        EXPECT_EQ(seen, c.positions) << c.size;
        EXPECT_EQ(list.first(), QStringLiteral("f1"));
    }
}

TEST(NaturalSort, AStopKeepsEveryEntry) {
    QStringList list;
    for (int i = 1000; i > 0; --i) list << QStringLiteral("f%1").arg(i);
    // Every value here is a position that is reported: 0, 15 and 600 are multiples of 15, and 999
    // is the last of the 1000. With 601, say, the callback would first refuse at 615. A refusal at
    // the last position still makes SortNatural return false.
    for (const qsizetype stopAt : {qsizetype(0), qsizetype(15), qsizetype(600), qsizetype(999)}) {
        QStringList sorted = list;
        QList<qsizetype> seen;
        EXPECT_FALSE(SortNatural(sorted, [&](qsizetype p) {
            seen << p;
            return p < stopAt;
        }));
        EXPECT_EQ(seen.last(), stopAt);
        QStringList a = sorted, b = list;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << "stopped at " << stopAt;
    }
}

TEST(OutputNames, OriginalAndNumberedBehindThePrefix) {
    const QString od = QStringLiteral("/out/");
    struct Case {
        QString prefix;
        Naming naming;
        QString source;
        int index, count;
        QString extension, expected;
    };
    // The number is the index as given, padded with zeros to the number of digits in count: 250
    // has three, so 3 becomes 003, and 10 has two although the highest index is 9. Padding goes up
    // to eight digits; at 100000000 it is dropped and 5 stays 5. The index is not checked against
    // count, as 7 of 5 shows.
    const Case cases[] = {
        {"Runeprint_", Naming::Numbered, "/a/b.png", 3, 250, ".png", "/out/Runeprint_003.png"},
        {"P", Naming::Numbered, "/a/b.png", 0, 10, ".txt", "/out/P00.txt"},
        {"P", Naming::Numbered, "/a/b.png", 9, 10, ".txt", "/out/P09.txt"},
        {"P", Naming::Numbered, "/a/b.png", 8, 9, ".txt", "/out/P8.txt"},
        {"P", Naming::Numbered, "/a/b.png", 5, 99999999, ".txt", "/out/P00000005.txt"},
        {"P", Naming::Numbered, "/a/b.png", 5, 100000000, ".txt", "/out/P5.txt"},
        {"", Naming::Numbered, "/a/b.png", 7, 5, ".gif", "/out/7.gif"},
        {"", Naming::Original, "/pics/cat.jpg", 0, 1, ".txt", "/out/cat.txt"},
        {"R_", Naming::Original, "/pics/cat.tar.jpg", 0, 1, ".bmp", "/out/R_cat.tar.bmp"},
        {"R_", Naming::Original, "/pics.d/readme", 0, 1, ".txt", "/out/R_.txt"},
        {"R_", Naming::Original, "/pics/a\\b.jpg", 0, 1, ".txt", "/out/R_a\\b.txt"},  // "\" is no separator here
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeOutputFileName(od, c.prefix, c.naming, c.source, c.index, c.count, c.extension), c.expected);
}

TEST(FolderWalk, FindsHiddenFilesAndSubFoldersInNameOrder) {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* name : {"b.png", "a.JPG", ".hidden.gif", "notes.txt", "sub/c.bmp", "sub/deeper/d.png",
                             "z.d/e.png", ".secret/f.ico", "pics.old/readme", "B.png"})
        Touch(root + QLatin1Char('/') + QLatin1String(name));

    // Files and folders are taken together in one order by character code, so .secret is entered
    // between .hidden.gif and B.png, and B comes before a. Examined counts every file, 10 here;
    // notes.txt and pics.old/readme match no mask, which leaves 8.
    const TwoPasses all = Walk(root, kDefaultMasks, true);
    EXPECT_EQ(all.CountResult, kWalkDone);
    EXPECT_EQ(all.ListResult, kWalkDone);
    EXPECT_EQ(Relative(root, all.Paths), (QStringList{"/.hidden.gif", "/.secret/f.ico", "/B.png", "/a.JPG", "/b.png",
                                                      "/sub/c.bmp", "/sub/deeper/d.png", "/z.d/e.png"}));
    EXPECT_EQ(all.Count.Examined, 10);
    EXPECT_EQ(all.Count.Matched, 8);
    EXPECT_EQ(all.List.Matched, 8);

    const TwoPasses top = Walk(root + QLatin1Char('/'), kDefaultMasks, false);
    EXPECT_EQ(Relative(root, top.Paths), (QStringList{"/.hidden.gif", "/B.png", "/a.JPG", "/b.png"}));
    EXPECT_EQ(top.Count.Examined, 5);

    EXPECT_EQ(Relative(root, CollectPictures(root, "*.*", true)).size(), 10);
}

TEST(FolderWalk, MissingAndUnreadableFoldersAreEmpty) {
    QTemporaryDir dir;
    const QString root = dir.path();
    Touch(root + "/a/1.png");
    Touch(root + "/locked/2.png");
    Touch(root + "/z/3.png");
    const TwoPasses missing = Walk(root + "/missing", kDefaultMasks, true);
    EXPECT_EQ(missing.CountResult, kWalkDone);
    EXPECT_EQ(missing.Count.Examined, 0);
    EXPECT_TRUE(missing.Paths.isEmpty());

    if (geteuid() == 0) GTEST_SKIP() << "every folder is readable to root";
    ASSERT_TRUE(QFile::setPermissions(root + "/locked", QFileDevice::WriteOwner));
    const TwoPasses walked = Walk(root, kDefaultMasks, true);
    // Given back before the checks, so that the temporary folder can be removed whatever they
    // find.
    QFile::setPermissions(root + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(walked.CountResult, kWalkDone);
    EXPECT_EQ(Relative(root, walked.Paths), (QStringList{"/a/1.png", "/z/3.png"}));
}

TEST(FolderWalk, AFolderReachedTwiceThroughLinksIsWalkedOnce) {
    QTemporaryDir dir;
    const QString root = dir.path();
    Touch(root + "/sub/a.png");
    Touch(root + "/other/b.png");
    ASSERT_TRUE(QFile::link(root, root + "/sub/loop"));            // back up the tree
    // a-link sorts before other, so the folder is entered through the link: b.png is listed as
    // /a-link/b.png and other itself is passed over. Files get no such check, and a.png appears
    // both as /sub/a.png and through c.png.
    ASSERT_TRUE(QFile::link(root + "/other", root + "/a-link"));  // a second way to a folder
    ASSERT_TRUE(QFile::link(root + "/sub/a.png", root + "/c.png"));
    ASSERT_TRUE(QFile::link(root + "/gone.png", root + "/dangling.png"));
    const TwoPasses r = Walk(root, "*.png", true);
    EXPECT_EQ(r.CountResult, kWalkDone);
    // A link to a file, and one that leads nowhere, are files.
    EXPECT_EQ(Relative(root, r.Paths), (QStringList{"/a-link/b.png", "/c.png", "/dangling.png", "/sub/a.png"}));
}

TEST(FolderWalk, FilesAddedBetweenThePassesFillTheList) {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* name : {"1.png", "2.png", "s/3.png"}) Touch(root + '/' + name);
    FolderWalk walk(kDefaultMasks, true);
    WalkCounts count;
    ASSERT_EQ(walk.GetTotalFiles(root, count), kWalkDone);
    ASSERT_EQ(count.Matched, 3);

    Touch(root + "/0.png");
    WalkCounts listed;
    QStringList list;
    // Three were counted, so the limit is 4, and the fourth file reaches it: kListFull comes back
    // even though all four files are in the list.
    EXPECT_EQ(walk.GetFileList(root, listed, list, count.Matched + 1), kListFull);
    EXPECT_EQ(list.size(), 4);

    QFile::remove(root + "/0.png");
    QFile::remove(root + "/2.png");
    listed = {};
    list.clear();
    EXPECT_EQ(walk.GetFileList(root, listed, list, count.Matched + 1), kWalkDone);
    EXPECT_EQ(Relative(root, list), (QStringList{"/1.png", "/s/3.png"}));
}

TEST(FolderWalk, AsksToGoOnEveryHundredFilesAndStopsWhenTold) {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (int i = 0; i < 150; ++i) Touch(root + QStringLiteral("/a/%1.png").arg(i, 3, 10, QLatin1Char('0')));
    for (int i = 0; i < 150; ++i) Touch(root + QStringLiteral("/b/%1.txt").arg(i, 3, 10, QLatin1Char('0')));
    FolderWalk walk(kDefaultMasks, true);
    int folders = 0, asked = 0;
    walk.FolderEntered = [&] { ++folders; };
    walk.KeepGoing = [&] { return ++asked < 2; };
    WalkCounts counts;
    QStringList list;
    // A limit of -1 is no limit. The first question comes at file 100, in a, and is answered yes;
    // the second at file 200, after the 150 of a and 50 of b, and is answered no. b holds no
    // pictures, so Matched stays at 150. A stopped walk still returns kWalkDone; Stopped tells the
    // difference.
    EXPECT_EQ(walk.GetFileList(root, counts, list, -1), kWalkDone);
    EXPECT_TRUE(walk.Stopped());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(counts.Examined, 200);  // the stop ends the whole walk, not only the folder
    EXPECT_EQ(counts.Matched, 150);
    EXPECT_EQ(list.size(), 150);
    EXPECT_EQ(folders, 3);
}

TEST(FolderWalk, KeepsPathsOfAnyLength) {
    QTemporaryDir dir;
    QString folder = dir.path();
    // Six levels of 61 characters each, slash included, make 366 before the file name, while each
    // single name stays short enough for the file system.
    for (int i = 0; i < 6; ++i) folder += QLatin1Char('/') + QString(60, QChar(u'a' + i));
    Touch(folder + "/picture.png");
    const TwoPasses r = Walk(dir.path(), kDefaultMasks, true);
    ASSERT_EQ(r.Paths.size(), 1);
    EXPECT_GT(r.Paths[0].size(), 261);
    EXPECT_TRUE(QFileInfo::exists(r.Paths[0]));
}

