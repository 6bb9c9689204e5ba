// SPDX-License-Identifier: GPL-2.0-or-later
// The row reader against ReadJpeg: every row it gives must be ReadJpeg's row
// byte for byte, whatever rows are skipped, in every layout it takes; what it
// cannot decode exactly it must refuse.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/JpegRows.h"
#include "tests/support/PictureFixtures.h"

namespace io = platform::picture_io;

namespace {

// Reads the given rows (increasing) and checks each against want; then the
// rest of the file. Returns false when the reader refused somewhere.
bool ReadRows(const QString& path, const std::vector<int>& rows, const QImage& want, const std::string& name) {
    io::JpegRowReader reader;
    if (!reader.Open(QFile::encodeName(path).constData())) return false;
    EXPECT_EQ(reader.Width(), want.width()) << name;
    EXPECT_EQ(reader.Height(), want.height()) << name;
    std::vector<unsigned char> row(static_cast<std::size_t>(reader.Width()) * 4);
    for (int y : rows) {
        if (!reader.ReadRow(y, row.data())) return false;
        EXPECT_EQ(std::memcmp(row.data(), want.constScanLine(y), row.size()), 0) << name << ", row " << y;
    }
    return reader.Finish();
}

std::vector<std::vector<int>> RowSets(int height) {
    std::vector<int> all, sparse;
    for (int y = 0; y < height; ++y) all.push_back(y);
    for (int y = 0; y + 1 < height; y += 9) sparse.insert(sparse.end(), {y, y + 1});
    return {all, sparse, {0, height - 1}, {7, 8, 15, 16, 17, 31, 32, 33, 47, 48}, {height / 2}, {}};
}

}  // namespace

TEST(JpegRowReader, RowsAreReadJpegsRowsInEveryLayoutItTakes) {
    QTemporaryDir dir;
    const QImage photo = fixtures::Photo(333, 257);
    const struct {
        const char* name;
        fixtures::JpegLayout layout;
    } layouts[] = {
        {"4:4:4", {3, 1, 1}},         {"4:2:2", {3, 2, 1}},
        {"4:2:0", {3, 2, 2}},         {"4:4:0", {3, 1, 2}},
        {"4:1:1", {3, 4, 1}},         {"grey", {1, 1, 1}},
        {"4:2:0 restarts", {3, 2, 2, false, 1}}, {"4:4:4 restarts", {3, 1, 1, false, 3}},
    };
    for (const auto& l : layouts) {
        const QString path = dir.filePath(QString::fromLatin1(l.name) + QStringLiteral(".jpg"));
        fixtures::WriteJpegWithLayout(path, photo, l.layout);
        const QImage want = io::ReadJpeg(path, platform::PixelFormat::Bits32);
        ASSERT_EQ(want.format(), QImage::Format_RGB32);
        for (const std::vector<int>& rows : RowSets(photo.height()))
            EXPECT_TRUE(ReadRows(path, rows, want, l.name)) << l.name << ", " << rows.size() << " rows";
    }
}

// Pictures a few pixels wide: libjpeg upsamples their colour without its
// smoothing filter, and skipping rows once gave wrong rows there (4:2:0 up to
// 4 pixels wide). Taken or refused, no row may differ from ReadJpeg's.
TEST(JpegRowReader, NarrowPicturesGiveReadJpegsRowsOrAreRefused) {
    QTemporaryDir dir;
    for (const int width : {1, 2, 4, 5, 8})
        for (const fixtures::JpegLayout layout : {fixtures::JpegLayout{3, 2, 2}, fixtures::JpegLayout{3, 2, 1}}) {
            const std::string name = std::to_string(width) + " wide, " + std::to_string(layout.h) + " x " +
                                     std::to_string(layout.v);
            const QString path = dir.filePath(QStringLiteral("narrow.jpg"));
            fixtures::WriteJpegWithLayout(path, fixtures::Photo(width, 40), layout);
            const QImage want = io::ReadJpeg(path, platform::PixelFormat::Bits32);
            for (const std::vector<int>& rows : {std::vector<int>{1, 3}, std::vector<int>{0, 5, 6, 21, 39}})
                ReadRows(path, rows, want, name);
        }
}

TEST(JpegRowReader, RefusesWhatItCannotDecodeExactly) {
    QTemporaryDir dir;
    const QImage photo = fixtures::Photo(160, 120);
    const QString progressive = dir.filePath(QStringLiteral("progressive.jpg"));
    const QString cmyk = dir.filePath(QStringLiteral("cmyk.jpg"));
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
    fixtures::WriteJpegWithLayout(progressive, photo, {3, 2, 2, true, 0});
    fixtures::WriteJpegWithLayout(cmyk, photo, {4, 1, 1});
    fixtures::WriteWithQt(png, photo, "png");
    fixtures::WriteBytes(empty, QByteArray());
    for (const QString& path : {progressive, cmyk, png, empty, dir.filePath(QStringLiteral("missing.jpg")), dir.path()}) {
        io::JpegRowReader reader;
        EXPECT_FALSE(reader.Open(QFile::encodeName(path).constData())) << path.toStdString();
        std::vector<unsigned char> row(640);
        EXPECT_FALSE(reader.ReadRow(0, row.data()));
        EXPECT_FALSE(reader.Finish());
    }

    // Sampling factors TurboJPEG does not know: refused here exactly when
    // ReadJpeg refuses them.
    const QString odd = dir.filePath(QStringLiteral("odd.jpg"));
    fixtures::WriteJpegWithLayout(odd, photo, {3, 3, 1});
    bool readJpegTakes = true;
    QImage want;
    try {
        want = io::ReadJpeg(odd, platform::PixelFormat::Bits32);
    } catch (const platform::Error&) {
        readJpegTakes = false;
    }
    io::JpegRowReader reader;
    EXPECT_EQ(reader.Open(QFile::encodeName(odd).constData()), readJpegTakes);
    if (readJpegTakes) {
        EXPECT_TRUE(ReadRows(odd, RowSets(photo.height())[1], want, "3 x 1"));
    }

    // A damaged file decodes with warnings; whatever rows are asked for, the
    // reader gives up somewhere rather than report the file as good.
    const QString whole = dir.filePath(QStringLiteral("whole.jpg")), cut = dir.filePath(QStringLiteral("cut.jpg"));
    fixtures::WriteJpegWithLayout(whole, photo, {3, 2, 2});
    const QByteArray bytes = fixtures::ReadBytes(whole);
    fixtures::WriteBytes(cut, bytes.left(bytes.size() / 2));
    for (const std::vector<int>& rows : {std::vector<int>{0, 1}, std::vector<int>{110}, std::vector<int>{}}) {
        io::JpegRowReader r;
        bool good = r.Open(QFile::encodeName(cut).constData());
        std::vector<unsigned char> row(160 * 4);
        for (int y : rows) good = good && r.ReadRow(y, row.data());
        EXPECT_FALSE(good && r.Finish()) << rows.size() << " rows";
    }

    // Rows go top to bottom only.
    io::JpegRowReader backwards;
    ASSERT_TRUE(backwards.Open(QFile::encodeName(whole).constData()));
    std::vector<unsigned char> row(160 * 4);
    EXPECT_TRUE(backwards.ReadRow(50, row.data()));
    EXPECT_FALSE(backwards.ReadRow(10, row.data()));
}

// Another program writing over the picture while it is decoded (cp truncates
// the file first) must not kill the reader: it goes on with what it read.
TEST(JpegRowReader, AFileCutShortWhileDecodedStillGivesItsRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("replaced.jpg"));
    fixtures::WriteJpegWithLayout(path, fixtures::Photo(640, 480), {3, 2, 2});
    const QImage want = io::ReadJpeg(path, platform::PixelFormat::Bits32);
    io::JpegRowReader reader;
    ASSERT_TRUE(reader.Open(QFile::encodeName(path).constData()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    std::vector<unsigned char> row(static_cast<std::size_t>(reader.Width()) * 4);
    for (int y = 0; y < reader.Height(); ++y) {
        ASSERT_TRUE(reader.ReadRow(y, row.data())) << "row " << y;
        ASSERT_EQ(std::memcmp(row.data(), want.constScanLine(y), row.size()), 0) << "row " << y;
    }
    EXPECT_TRUE(reader.Finish());
}
