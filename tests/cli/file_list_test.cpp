/*
 * Checks the steps that turn folders into a batch of converted files: masks select paths, a folder
 * walk collects them, a natural sort orders them and a naming rule forms the output paths. A last
 * test covers the conversion of text into the bytes of a named code set. The mask, sort, naming
 * and encoding tests work on strings alone, while the walk tests create real files in a temporary
 * directory. Mask and walk tests share one default mask list.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cli/FileList.h"
#include "cli/TextEncoding.h"

using namespace cli;

namespace {

const QString kDefaultMasks = QStringLiteral("*.jpg,*.jpeg,*.bmp,*.gif,*.png,*.tif,*.tiff,*.ico,*.emf,*.wmf");

// The folders are made first because QFile does not create them. The file stays empty, which is
// enough since the walk finds such files by name, not by content.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

// The text from the path's last dot onward is what gets looked up in the masks, letter case aside.
// So "/p/a.jpg" fits "photo*.jpg" because ".jpg" ends that item, although the name does not start
// with "photo". For "/pics.old/readme" the text is ".old/readme", which "*.old" does not hold.
TEST(MaskList, MatchesByExtensionAsTheBatchConverterDoes) {
    struct Case {
        const char* path;
        QString masks;
        bool matches;
    };
    const Case cases[] = {
        {"/p/photo.jpg", "*.JPG", true},
        {"/p/PHOTO.JPG", "*.jpg", true},
        {"/p/archive.tar.jpg", "*.jpg", true},
        {"/p/a.jpeg", "*.jpg", false},                 // the item must end where the pattern ends
        {"/p/a.jp", "*.jpg", false},
        {"/p/a.png", "*.png *.gif", true},              // items separated by spaces
        {"/p/a.gif", "*.png, *.gif", true},
        {"/p/a.jpg", "photo*.jpg", true},               // an occurrence inside an item counts
        {"/p/readme", "*.*", true},
        {"/p/readme", kDefaultMasks, false},
        {"/pics.old/readme", "*.old", false},           // the dot is sought in the whole path
        {"/pics.old/readme", "*.*,*.png", true},
        {"/p/a.tiff", kDefaultMasks, true},
        {"/p/a.txt", kDefaultMasks, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMasks(QString::fromUtf8(c.path), c.masks), c.matches)
            << c.path << " with " << c.masks.toStdString();
}

// Runs of digits compare as numbers, so 9 comes before 10 and 10 before 100, where plain text
// order would put "x10" first.
TEST(NaturalSort, OrdersDigitsByValueCaseAsideAndPrefixesFirst) {
    struct Case {
        QStringList input, sorted;
    };
    const Case cases[] = {
        {{"x100.png", "x9.png", "x10.png"}, {"x9.png", "x10.png", "x100.png"}},
        {{"page10a", "page9b"}, {"page9b", "page10a"}},
        {{"ab", "a"}, {"a", "ab"}},
        {{"a10b", "a10"}, {"a10", "a10b"}},
        {{"B.png", "a.png", "C.png"}, {"a.png", "B.png", "C.png"}},
        {{"img2", "IMG10", "img1"}, {"img1", "img2", "IMG10"}},
        {{"only"}, {"only"}},
    };
    for (const Case& c : cases) {
        QStringList list = c.input;
        SortListForward(list);
        EXPECT_EQ(list, c.sorted) << c.input.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(NaturalSort, LeadingZerosGoOnAfterTheBestKeysRun) {
    // Equal values with different lengths continue after the run of the key
    // that is the best so far: "img007x" at 6 meets the end of "img7x", and
    // "img7x" at 4 meets the "0" of "img007x". Either way the second wins.
    QStringList list = {"img007x", "img7x"};
    SortListForward(list);
    EXPECT_EQ(list, (QStringList{"img7x", "img007x"}));
    // The same two names in the other order give the opposite result, so the comparison depends on
    // which key is currently the best. It is not the strict ordering std::sort requires.
    list = {"img7x", "img007x"};
    SortListForward(list);
    EXPECT_EQ(list, (QStringList{"img007x", "img7x"}));
}

TEST(OutputNames, OriginalAndNumberedBehindThePrefix) {
    const QString od = QStringLiteral("/out/");
    // The number is padded to the digit count of the total: 3 of 250 gives "003", 0 of 10 gives
    // "00" and 8 of 9 gives "8". A total of 100000000 gets no padding at all.
    EXPECT_EQ(MakeOutputFileName(od, "Runeprint_", true, "/a/b.png", 3, 250, ".png"), "/out/Runeprint_003.png");
    EXPECT_EQ(MakeOutputFileName(od, "P", true, "/a/b.png", 0, 10, ".txt"), "/out/P00.txt");
    EXPECT_EQ(MakeOutputFileName(od, "P", true, "/a/b.png", 9, 10, ".txt"), "/out/P09.txt");
    EXPECT_EQ(MakeOutputFileName(od, "P", true, "/a/b.png", 8, 9, ".txt"), "/out/P8.txt");
    EXPECT_EQ(MakeOutputFileName(od, "P", true, "/a/b.png", 5, 100000000, ".txt"), "/out/P5.txt");
    EXPECT_EQ(MakeOutputFileName(od, "", false, "/pics/cat.jpg", 0, 1, ".txt"), "/out/cat.txt");
    EXPECT_EQ(MakeOutputFileName(od, "R_", false, "/pics/cat.tar.jpg", 0, 1, ".bmp"), "/out/R_cat.tar.bmp");
    // The last dot of the path sits in the folder name, before the last slash, so no base name is
    // left and the prefix stands alone.
    EXPECT_EQ(MakeOutputFileName(od, "R_", false, "/pics.d/readme", 0, 1, ".txt"), "/out/R_.txt");
    EXPECT_EQ(MakeOutputFileName(od, "", true, "/a/b.png", 7, 5, ".gif"), "/out/7.gif");
}

TEST(FolderWalk, FindsMatchingFilesHiddenOnesAndSubFoldersByName) {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* name : {"b.png", "a.JPG", ".hidden.gif", "notes.txt", "sub/c.bmp", "sub/deeper/d.png",
                             "z.d/e.png"})
        Touch(root + QLatin1Char('/') + QLatin1String(name));

    // A folder's own files come before those of its sub folders, which are walked depth first:
    // "sub/deeper" is finished before "z.d" begins.
    const QStringList all = CollectPictures(root, kDefaultMasks, true);
    const QStringList expected = {root + "/.hidden.gif", root + "/a.JPG",           root + "/b.png",
                                  root + "/sub/c.bmp",   root + "/sub/deeper/d.png", root + "/z.d/e.png"};
    EXPECT_EQ(all, expected);

    // The closing slash must not show up doubled in the results.
    const QStringList top = CollectPictures(root + QLatin1Char('/'), kDefaultMasks, false);
    EXPECT_EQ(top, (QStringList{root + "/.hidden.gif", root + "/a.JPG", root + "/b.png"}));
    EXPECT_TRUE(CollectPictures(root + "/missing", kDefaultMasks, true).isEmpty());
}

TEST(FolderWalk, ALinkBackUpTheTreeIsWalkedOnce) {
    QTemporaryDir dir;
    Touch(dir.path() + "/sub/a.png");
    // The link leads back to the root, so following it blindly would find a.png again under
    // "sub/loop/sub" and so on without end.
    ASSERT_TRUE(QFile::link(dir.path(), dir.path() + "/sub/loop"));
    EXPECT_EQ(CollectPictures(dir.path(), "*.png", true), QStringList{dir.path() + "/sub/a.png"});
}

TEST(LocaleText, CharactersTheCodeSetCannotHoldBecomeQuestionMarks) {
    // The lone high surrogate is added as a QChar because a string literal cannot spell one. It is
    // no character in itself, so even UTF-8 gives "?" for it.
    const QString text = QStringLiteral("a\u00e9\u20ac\r\n") + QChar(0xD83D) + QStringLiteral("x");
    EXPECT_EQ(LocaleEncoder("ANSI_X3.4-1968").Encode(text), QByteArray("a??\r\n?x"));
    EXPECT_EQ(LocaleEncoder("UTF-8").Encode(text), QByteArray("a\xc3\xa9\xe2\x82\xac\r\n?x"));
    // The two Latin sets differ at the euro sign: ISO-8859-15 holds it at 0xA4, ISO-8859-1 lacks
    // it.
    EXPECT_EQ(LocaleEncoder("ISO-8859-15").Encode(text), QByteArray("a\xe9\xa4\r\n?x"));
    EXPECT_EQ(LocaleEncoder("ISO-8859-1").Encode(text), QByteArray("a\xe9?\r\n?x"));
    // A complete surrogate pair is one character and becomes four UTF-8 bytes, not two question
    // marks.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    EXPECT_EQ(LocaleEncoder("UTF-8").Encode(pair), QByteArray("\xf0\x9f\x98\x80"));
}
