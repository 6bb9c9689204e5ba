// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/ByteBuffer.h"
#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "tests/support/SmallDisk.h"

using platform::OutputFile;
using testing_support::SmallDisk;

namespace {

// Takes OutputFile through its order of calls, Open, write, Commit, and checks what is on disk
// after a success, after a file dropped halfway and after each kind of fault. WriteInPieces runs
// that order and gives back an empty string for success or else the reason, which the fault cases
// compare with the system's text for an errno. Put and Read work through plain QFile, apart from
// the class under test. A file that cannot be opened reads as a marker text, so it is not taken
// for an empty one.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE returns from this helper only, so after a failed open the calling test is marked as
// failed but runs on.
void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Writes bytes to path in pieces, as the encoders do; returns the reason of a failure.
QString WriteInPieces(const QString& path, const QByteArray& bytes) {
    // Going out of scope without a Commit drops the new content, which is what happens on the
    // early return.
    OutputFile file(path);
    if (!file.Open()) return file.Reason();
    for (qsizetype at = 0; at < bytes.size(); at += 1000) file.write(bytes.mid(at, 1000));
    return file.Commit() ? QString() : file.Reason();
}

TEST(OutputFileTest, ReplacesTheFileWholeAndKeepsItsPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    Put(path, "old");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    // 3 << 20 is 3145728 bytes, which WriteInPieces hands over in 3146 calls, the last one of 728
    // bytes.
    const QByteArray bytes(3 << 20, 'n');  // beyond the buffer
    EXPECT_EQ(WriteInPieces(path, bytes), QString());
    EXPECT_EQ(Read(path), bytes);
    EXPECT_EQ(QFile::permissions(path) & 0x0FFF,  // the user, group and other bits (we own the file)
              QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOther);
    // Hidden files are listed too, so a working file left beside the target would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.txt")});

    // A link is followed: the file it names gets the bytes, the link stays.
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(path, link));
    platform::WriteWholeFile(link, "through the link");
    EXPECT_EQ(Read(path), "through the link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // Nothing happens to a file that is opened and dropped without Commit.
    {
        OutputFile dropped(path);
        ASSERT_TRUE(dropped.Open());
        dropped.write("never");
    }
    EXPECT_EQ(Read(path), "through the link");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(OutputFileTest, ADeviceIsWrittenInPlaceAndAFullOneFails) {
    EXPECT_NO_THROW(platform::WriteWholeFile(QStringLiteral("/dev/null"), "anything"));
    try {
        // This device opens normally and refuses each write with ENOSPC, so the error can only
        // come from writing or committing.
        platform::WriteWholeFile(QStringLiteral("/dev/full"), "x");
        ADD_FAILURE() << "no error";
    } catch (const platform::FileWriteError& e) {
        EXPECT_EQ(e.Reason(), qt_error_string(ENOSPC));
        EXPECT_EQ(e.Message(), QStringLiteral("The file \"/dev/full\" could not be written: %1.").arg(qt_error_string(ENOSPC)));
    }
}

// A name of one of the program's descriptors writes where that descriptor
// points: a file opened for appending keeps what it had and gets the bytes
// after it; a pipe, which has no path to follow, takes them.
TEST(OutputFileTest, ADescriptorByNameIsWrittenWhereItStands) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    Put(path, "before\n");
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const char* folder : {"/dev/fd/", "/proc/self/fd/"})
        platform::WriteWholeFile(QLatin1String(folder) + QString::number(fd), "added\n");
    ::close(fd);
    EXPECT_EQ(Read(path), "before\nadded\nadded\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("log.txt")});

    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    platform::WriteWholeFile(QStringLiteral("/proc/self/fd/") + QString::number(pipeEnds[1]), "piped");
    ::close(pipeEnds[1]);
    char got[16] = {};
    EXPECT_EQ(::read(pipeEnds[0], got, sizeof got), 5);
    ::close(pipeEnds[0]);
    EXPECT_STREQ(got, "piped");
}

// Each fault on a small file system of its own: the old file, where there is
// one, keeps its bytes; nothing else is left in the folder; the reason is the
// system's.
TEST(OutputFileTest, EveryFaultKeepsTheOldFileAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        int error;
        std::function<QString(const SmallDisk&)> prepare;  // the path to write, with "old" in it where it exists
        qsizetype bytes = 100;
    };
    // Put has to run while the disk is still writable and has room, so each case makes the old
    // file before it brings about its fault.
    const auto withOld = [](const SmallDisk& disk, const char* name) {
        const QString path = disk.Path(QString::fromLatin1(name));
        Put(path, "old");
        return path;
    };
    const std::vector<Case> cases = {
        {"disk full before the write", ENOSPC,
         [&](const SmallDisk& disk) {
             const QString path = withOld(disk, "keep.png");
             disk.Fill();
             return path;
         }},
        {"disk full during the write", ENOSPC, [&](const SmallDisk& disk) { return withOld(disk, "keep.png"); },
         1 << 20},
        {"read-only file system", EROFS,
         [&](const SmallDisk& disk) {
             const QString path = withOld(disk, "keep.png");
             disk.SetReadOnly(true);
             return path;
         }},
        {"folder removed", ENOENT,
         [](const SmallDisk& disk) {
             // Making the folder and removing it again leaves a path whose parent does not exist.
             QDir(disk.Path()).mkdir(QStringLiteral("gone"));
             QDir(disk.Path()).rmdir(QStringLiteral("gone"));
             return disk.Path(QStringLiteral("gone/out.png"));
         }},
        {"read-only target", EACCES,
         [&](const SmallDisk& disk) {
             const QString path = withOld(disk, "keep.png");
             // Only the target loses its write permission. The folder stays writable, so the
             // refusal has to come from the mode of the file itself.
             QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
             return path;
         }},
        {"target is a folder", EISDIR,
         [](const SmallDisk& disk) {
             QDir(disk.Path()).mkdir(QStringLiteral("folder.png"));
             return disk.Path(QStringLiteral("folder.png"));
         }},
        {"name too long", ENAMETOOLONG,
         [](const SmallDisk& disk) { return disk.Path(QString(256, QLatin1Char('n'))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(256);
        // The skip returns from the whole test at the first case, not just from this round of the
        // loop.
        if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (not root?)";
        const QString path = c.prepare(disk);
        // Listed after prepare, so whatever the case itself put on the disk counts as expected and
        // only leftovers of the write make a difference.
        const QStringList before = disk.Names();
        // False for a missing path and for a folder, the cases that have no old bytes to compare.
        const bool hadOld = QFileInfo(path).isFile();
        EXPECT_EQ(WriteInPieces(path, QByteArray(c.bytes, 'n')), qt_error_string(c.error));
        if (hadOld) {
            EXPECT_EQ(Read(path), "old");
        }
        EXPECT_EQ(disk.Names(), before);
        // Done whichever case ran, so that Free and the end of the disk meet a writable file
        // system.
        disk.SetReadOnly(false);
        disk.Free();
    }
}

TEST(OutputFileTest, AFullDiskFreedAgainTakesTheFileAndANameOfTheLongestLength) {
    SmallDisk disk(256);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (not root?)";
    // 255 bytes is the longest file name the system takes, so a working file named by adding to
    // the target's name would not fit.
    const QString path = disk.Path(QString(255, QLatin1Char('n')));
    disk.Fill();
    EXPECT_EQ(WriteInPieces(path, QByteArray(5000, 'a')), qt_error_string(ENOSPC));
    // The failed attempt may not leave an empty or partial file under the final name.
    EXPECT_FALSE(QFileInfo::exists(path));
    disk.Free();
    EXPECT_EQ(WriteInPieces(path, QByteArray(5000, 'a')), QString());
    EXPECT_EQ(Read(path), QByteArray(5000, 'a'));
}

}  // namespace

// The buffer every large writer gathers its bytes in: the bytes come out
// whole and in order, in pieces of about a mebibyte, and a room larger than
// the buffer is still given.
TEST(ByteBuffer, HandsOnEveryByteInOrderInLargePieces) {
    using platform::ByteBuffer;
    QByteArray out;
    std::vector<std::size_t> pieces;
    ByteBuffer buffer([&](const char* bytes, std::size_t n) {
        out.append(bytes, static_cast<qsizetype>(n));
        pieces.push_back(n);
    });
    QByteArray expected;
    for (int i = 0; i < 300000; ++i) {  // small writes, as a writer makes them
        const QByteArray word = QByteArray::number(i) + ' ';
        buffer.Put(word.constData(), static_cast<std::size_t>(word.size()));
        expected += word;
        buffer.MaybeFlush();
    }
    const QByteArray large(3 * ByteBuffer::kPiece, 'x');  // passed on as it is
    buffer.Put(large.constData(), static_cast<std::size_t>(large.size()));
    expected += large;
    const std::size_t room = 2 * ByteBuffer::kPiece;  // more than the buffer holds
    char* at = buffer.Room(room);
    std::memset(at, 'y', room);
    buffer.SetEnd(at + room);
    expected += QByteArray(static_cast<qsizetype>(room), 'y');
    buffer.Put('z');
    expected += 'z';
    buffer.Flush();
    EXPECT_EQ(out, expected);
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_GE(pieces[0], ByteBuffer::kPiece);  // the small writes, gathered
    EXPECT_LE(pieces[0], ByteBuffer::kPiece + ByteBuffer::kSlack);

    buffer.Put("dropped", 7);
    buffer.Clear();
    buffer.Flush();
    EXPECT_EQ(out, expected);
}
