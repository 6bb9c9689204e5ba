// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Isolated.h"
#include "tests/support/PictureFixtures.h"

using platform::PixelFormat;
namespace io = platform::picture_io;

namespace {

// Standard error of this process while work runs.
template <typename Work>
QByteArray StandardErrorOf(Work work) {
    // A file rather than a pipe takes the output, so work can print any amount without blocking on
    // a reader that is not there yet.
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    // Text already buffered in stderr belongs to the real stream. Without this flush it would be
    // written after the switch and counted as output of work.
    std::fflush(stderr);
    // The swap is made on the descriptor itself, not on the C stream, so it also catches libraries
    // that write to descriptor 2 directly and child processes that inherit it. The copy in saved
    // is the only way back to the original.
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    // The work has to return normally, because the lines that restore the descriptor are plain
    // statements and not a destructor. Callers therefore catch platform::Error inside the work
    // they pass.
    work();
    // The second flush pushes out what work left in the buffer while descriptor 2 still points at
    // the file. After the restore it would land on the terminal and be missing from the result.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // Duplicated descriptors share one file offset, and the writes have moved it to the end, so
    // reading starts only after going back to 0.
    file.seek(0);
    return file.readAll();
}

// Each test gets a fixture object of its own and with it a fresh temporary folder, which is
// removed with the object. Tests can therefore reuse file names without seeing each other's files.
class DecodersTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
};

// The odd width matters: 33 pixels of 3 bytes are 99 bytes, which QImage pads to 100. A decoder
// that took width times 3 as the distance between rows would shift every row after the first.
TEST_F(DecodersTest, JpegDecodesTheSamePixelsIntoTwentyFourAndThirtyTwoBitRows) {
    fixtures::WriteJfifJpeg(Path("p.jpg"), fixtures::Photo(33, 17));
    const QImage rgb = io::ReadJpeg(Path("p.jpg"), PixelFormat::Bits24);
    const QImage bgrx = io::ReadJpeg(Path("p.jpg"), PixelFormat::Bits32);
    ASSERT_EQ(rgb.format(), QImage::Format_RGB888);
    ASSERT_EQ(bgrx.format(), QImage::Format_RGB32);
    // QImage compares as unequal when the formats differ, so the 24-bit picture is converted
    // first. Equality then covers every pixel.
    EXPECT_EQ(rgb.convertToFormat(QImage::Format_RGB32), bgrx);
    // 32-bit rows hold blue, green, red, then the fourth byte.
    const std::uint8_t* row = bgrx.constScanLine(5);
    // The 24-bit picture serves as the reference for the byte order, read at the same place: first
    // pixel of row 5.
    const QRgb c = rgb.pixel(0, 5);
    EXPECT_EQ(row[0], qBlue(c));
    EXPECT_EQ(row[2], qRed(c));
}

TEST_F(DecodersTest, CmykJpegGivesItsColours) {
    // Adobe's inverted CMYK: 255 means no ink. No cyan, full magenta, no yellow: magenta.
    const int w = 16, h = 16;
    // Four bytes for each pixel: 16 x 16 x 4 = 1024.
    std::vector<unsigned char> cmyk(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < cmyk.size(); i += 4) cmyk[i] = 255, cmyk[i + 1] = 0, cmyk[i + 2] = 255, cmyk[i + 3] = 255;
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A null buffer with size 0 makes TurboJPEG allocate the output itself. Quality 100 without
    // chroma subsampling keeps the flat colour within the small tolerance checked at the end.
    ASSERT_EQ(tjCompress2(tj, cmyk.data(), w, w * 4, h, TJPF_CMYK, &jpeg, &size, TJSAMP_444, 100, 0), 0);
    fixtures::WriteBytes(Path("cmyk.jpg"), QByteArray(reinterpret_cast<const char*>(jpeg), static_cast<qsizetype>(size)));
    // The buffer came from TurboJPEG's allocator, so it has to go back through tjFree, and only
    // after its bytes have been written to the file.
    tjFree(jpeg);
    tjDestroy(tj);
    // Pixel (8, 8) is in the middle of a picture of one colour. The tolerance of 4 leaves room for
    // rounding in the JPEG transform and in the step from CMYK to RGB.
    const QRgb c = io::ReadJpeg(Path("cmyk.jpg"), PixelFormat::Bits24).pixel(8, 8);
    EXPECT_NEAR(qRed(c), 255, 4);
    EXPECT_NEAR(qGreen(c), 0, 4);
    EXPECT_NEAR(qBlue(c), 255, 4);
}

TEST_F(DecodersTest, TruncatedJpegDecodesAsFarAsItGoes) {
    fixtures::WriteJfifJpeg(Path("whole.jpg"), fixtures::Photo(64, 64));
    const QByteArray whole = fixtures::ReadBytes(Path("whole.jpg"));
    // Cutting a third off the end leaves the headers and the start of the picture data whole, so
    // the decoder knows the full size but runs out of data on the way.
    fixtures::WriteBytes(Path("cut.jpg"), whole.left(whole.size() * 2 / 3));
    const QImage cut = io::ReadJpeg(Path("cut.jpg"), PixelFormat::Bits24);
    EXPECT_EQ(cut.size(), QSize(64, 64));
    // Pixel (3, 3) is in the top left 8 x 8 block, which comes well before the cut, so it must
    // match the whole file exactly. Nothing is asked of the pixels after the cut, only that the
    // picture keeps its full size.
    EXPECT_EQ(cut.pixel(3, 3), io::ReadJpeg(Path("whole.jpg"), PixelFormat::Bits24).pixel(3, 3));
}

// Layouts that scanners, ImageMagick and GIS tools write, in known colours.
TEST_F(DecodersTest, TiffGivesItsColoursInEveryLayout) {
    // Pure colours show swapped or inverted channels. The mixed one, 40, 120, 200, also shows
    // wrong scaling from 16-bit or floating point samples, which 0 and 255 alone could hide.
    const std::vector<QRgb> colours = {qRgb(255, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 255), qRgb(40, 120, 200),
                                       qRgb(0, 0, 0)};
    // The checks below count on column x holding colour x % 5.
    const QImage picture = fixtures::Stripes(40, 21, colours);  // 21 rows: a short last strip
    struct Case {
        const char* name;
        // The first value is TIFF's photometric interpretation: 5 for CMYK, 2 for RGB, 1 for grey
        // with black at zero. The bits of a sample follow, then whether the channels are in
        // separate planes and whether the picture is in tiles.
        fixtures::TiffLayout layout;
    };
    const std::vector<Case> cases = {
        {"cmyk16.tif", {5, 16, false, false}},   {"cmyk16-planes.tif", {5, 16, true, false}},
        {"cmyk16-tiles.tif", {5, 16, false, true}}, {"cmyk8.tif", {5, 8, false, false}},
        {"rgb16.tif", {2, 16, false, false}},    {"rgb-float.tif", {2, 32, true, true}},
        {"grey16.tif", {1, 16, false, false}},   {"grey-float.tif", {1, 32, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::WriteTiff(Path(c.name), picture, c.layout);
        const QImage image = io::ReadTiff(Path(c.name));
        // An assertion and not an expectation: with a wrong size the pixel reads below would fall
        // outside the picture.
        ASSERT_EQ(image.size(), picture.size());
        for (int i = 0; i < static_cast<int>(colours.size()); ++i) {
            // Two places for each colour: near the top left, and in the last row within the last
            // five columns, 35 to 39. As 35 is a multiple of 5, both have colour i. The second one
            // is in the short last strip, or at the edge of the last tile.
            for (const QPoint at : {QPoint(i, 2), QPoint(i + 35, 20)}) {
                const QRgb want = colours[static_cast<std::size_t>(i)];
                // Grey files are expected to hold the plain mean of the three channels, not a
                // weighted brightness: 40, 120, 200 gives 120, and pure red gives 85.
                const int grey = (qRed(want) + qGreen(want) + qBlue(want)) / 3;
                const QRgb got = image.pixel(at);
                const bool isGrey = c.layout.photometric == 1;
                EXPECT_NEAR(qRed(got), isGrey ? grey : qRed(want), 2) << at.x() << "," << at.y();
                EXPECT_NEAR(qGreen(got), isGrey ? grey : qGreen(want), 2) << at.x() << "," << at.y();
                EXPECT_NEAR(qBlue(got), isGrey ? grey : qBlue(want), 2) << at.x() << "," << at.y();
                EXPECT_EQ(qAlpha(got), 255);
            }
        }
    }
}

// The Orientation tag mirrors or turns the stored pixels, through libtiff's
// interface (8-bit RGB) and through our own reader (16-bit RGB).
TEST_F(DecodersTest, TiffIsTurnedAsItsOrientationSays) {
    // Stored 3 x 2: A B C over D E F, each letter its own colour.
    const QString letters = QStringLiteral("ABCDEF");
    // The three low bits of the index switch red, green and blue, so the six colours all differ: A
    // is 0, 0, 80 and F is 255, 0, 255. The 80 keeps A from being black, which a pixel that was
    // never written might also be.
    const auto colour = [](QChar letter) {
        const int i = letter.unicode() - 'A';
        return qRgb(i & 1 ? 255 : 0, i & 2 ? 255 : 0, i & 4 ? 255 : 80);
    };
    QImage stored(3, 2, QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i) stored.setPixel(i % 3, i / 3, colour(letters[i]));
    // Each string is the picture as it should be seen, rows separated by a slash. Orientations 5
    // to 8 swap width and height: 6 turns the stored ABC over DEF clockwise, so D comes to the top
    // left and the rows read DA, EB, FC.
    const std::vector<std::pair<int, const char*>> cases = {
        {1, "ABC/DEF"}, {2, "CBA/FED"}, {3, "FED/CBA"}, {4, "DEF/ABC"},
        {5, "AD/BE/CF"}, {6, "DA/EB/FC"}, {7, "FC/EB/DA"}, {8, "CF/BE/AD"},
    };
    for (const int bits : {8, 16}) {
        for (const auto& [orientation, seen] : cases) {
            SCOPED_TRACE(testing::Message() << bits << " bits, orientation " << orientation);
            fixtures::WriteTiff(Path("turned.tif"), stored, {2, bits, false, false, orientation});
            const QImage image = io::ReadTiff(Path("turned.tif"));
            const QStringList rows = QString::fromLatin1(seen).split(QLatin1Char('/'));
            // The expected size comes from the string, so DA/EB/FC asks for 2 x 3 from a stored 3
            // x 2. Checking it first also keeps the indexes into rows within range below.
            ASSERT_EQ(image.size(), QSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size())));
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    EXPECT_EQ(image.pixel(x, y) & 0xFFFFFFu, colour(rows[y][x]) & 0xFFFFFFu) << x << "," << y;
        }
    }
}

// OS/2 version 2 headers (64 bytes, or cut to as few as 16) and RLE24.
TEST_F(DecodersTest, Os2BmpsGiveTheirColours) {
    // 8 bits, 3 x 2, palette red, green, blue: rows bottom-up, padded to 4 bytes.
    const QByteArray palette("\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00", 12);
    // The explicit length is needed because the bytes contain zeros. Built from the literal alone,
    // the array would stop after two bytes.
    const QByteArray rows("\x02\x01\x00\x00\x00\x01\x02\x00", 8);  // bottom: blue green red; top: red green blue
    // The three real entries take 12 bytes and 253 black ones follow, which makes 256 entries or
    // 1024 bytes, the palette size given to BmpFile below.
    QByteArray fullPalette = palette + QByteArray(253 * 4, '\0');
    // RLE24, 6 x 3, from the bottom row: three red, then blue, green, white
    // literally (nine bytes and a pad byte), end of row; two blue, a move 2
    // right and 1 up, two green, end of picture. What the move skips is black.
    const QByteArray rle(
        "\x03\x00\x00\xFF"
        "\x00\x03\xFF\x00\x00\x00\xFF\x00\xFF\xFF\xFF\x00"
        "\x00\x00"
        "\x02\xFF\x00\x00"
        "\x00\x02\x02\x01"
        "\x02\x00\xFF\x00"
        "\x00\x01",
        32);
    // The move in the RLE data starts after two pixels of the middle row, at column 2, and lands
    // at column 4 of the top row. So the last four pixels of the middle row and the first four of
    // the top row stay K.
    const QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255), W = qRgb(255, 255, 255), K = qRgb(0, 0, 0);
    struct Case {
        const char* name;
        QByteArray file;
        std::vector<std::vector<QRgb>> top_down;
        PixelFormat format;
    };
    // The expected rows are listed from the top while the files store them from the bottom: the
    // indexes 0 1 2, stored second, are the R G B listed first.
    const std::vector<Case> cases = {
        {"v2-64.bmp", fixtures::BmpFile(3, 2, 8, 0, 64, fullPalette + rows, 1024), {{R, G, B}, {B, G, R}}, PixelFormat::Bits8},
        {"v2-16.bmp", fixtures::BmpFile(3, 2, 8, 0, 16, fullPalette + rows, 1024, 14 + 16), {{R, G, B}, {B, G, R}},
         PixelFormat::Bits8},
        {"rle24.bmp", fixtures::BmpFile(6, 3, 24, 4, 64, rle, 0, 14 + 64),
         {{K, K, K, K, G, G}, {B, B, K, K, K, K}, {R, R, R, B, G, W}}, PixelFormat::Bits24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::WriteBytes(Path(c.name), c.file);
        const platform::Bitmap bitmap = io::ReadBmp(Path(c.name));
        EXPECT_EQ(bitmap.Format(), c.format);
        // This also guards the index into top_down, which has one entry for each expected row.
        ASSERT_EQ(bitmap.Height(), static_cast<int>(c.top_down.size()));
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                EXPECT_EQ(bitmap.Image().pixel(x, y) & 0xFFFFFFu, c.top_down[y][x] & 0xFFFFFFu) << x << "," << y;
    }
    // Compression 3 depends on the header: with a 64-byte OS/2 header it means Huffman coding,
    // while Windows headers use the same number for bit fields. The reader has to refuse it and
    // name the reason.
    fixtures::WriteBytes(Path("huffman.bmp"), fixtures::BmpFile(8, 1, 1, 3, 64, QByteArray(16, '\0'), 8));
    try {
        io::ReadBmp(Path("huffman.bmp"));
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("Huffman"))) << e.Message().toStdString();
    }
}

// Damaged files make the libraries complain; the complaint goes into the
// error (the window's box, the tool's one line), never onto the terminal.
TEST_F(DecodersTest, LibrariesPrintNothingAndTheirWordsReachTheError) {
    fixtures::WriteTiff(Path("whole.tif"), fixtures::Photo(64, 64), {5, 16, false, false});
    // Only the first 300 bytes are kept, and the reader must fail with an error that mentions the
    // directory.
    fixtures::WriteBytes(Path("cut.tif"), fixtures::ReadBytes(Path("whole.tif")).left(300));
    fixtures::WriteWithQt(Path("good.png"), fixtures::Photo(64, 64), "png");
    QByteArray png = fixtures::ReadBytes(Path("good.png"));
    // The index points at the four letters of the chunk type, so 20 bytes on is byte 16 of the
    // compressed data. Flipping bits with a value other than zero is sure to change the byte, so
    // the stored checksum no longer fits.
    png[png.indexOf("IDAT") + 20] = static_cast<char>(png[png.indexOf("IDAT") + 20] ^ 0x55);  // a CRC error
    fixtures::WriteBytes(Path("bad-crc.png"), png);
    // The length 6 keeps the two zero bytes, which a plain literal would lose.
    fixtures::WriteBytes(Path("damaged.wmf"), QByteArray("\xD7\xCD\xC6\x9A\x00\x00", 6) + QByteArray(200, '\x7F'));
    struct Case {
        const char* name;
        std::function<void(const QString&)> read;
        const char* words;  // what the library says, in the error
    };
    const std::vector<Case> cases = {
        {"cut.tif", [](const QString& p) { io::ReadTiff(p); }, "directory"},
        {"bad-crc.png", [](const QString& p) { io::ReadPng(p); }, "IDAT"},
        {"damaged.wmf", [](const QString& p) { io::ReadWmf(p); }, "metafile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message stays empty if the reader does not throw, and then the search for the words
        // fails. A missing error is caught without a check of its own.
        QString message;
        const QByteArray printed = StandardErrorOf([&] {
            try {
                c.read(Path(c.name));
            } catch (const platform::Error& e) {
                message = e.Message();
            }
        });
        // Compared as a std::string so that a failure shows the printed text in readable form.
        EXPECT_EQ(printed.toStdString(), "");
        EXPECT_TRUE(message.contains(QLatin1String(c.words))) << message.toStdString();
    }
}

TEST_F(DecodersTest, UnknownExtensionsAreNamed) {
    // The content is no picture either, but the error has to be about the extension, given with
    // its dot.
    fixtures::WriteBytes(Path("picture.xyz"), "data");
    try {
        io::ReadByExtension(Path("picture.xyz"));
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String(".xyz"))) << e.Message().toStdString();
    }
}

// The helper program's answer, through programs that behave as a helper
// might: answer, answer with an error, answer too little, crash, hang.
TEST(RunHelper, ResultsErrorsCrashesAndHangs) {
    using io::detail::RunHelper;
    QTemporaryDir dir;
    const QString result = dir.filePath(QStringLiteral("result")), error = dir.filePath(QStringLiteral("error")),
                  cut = dir.filePath(QStringLiteral("cut"));
    // Stores a helper's reply in a file by handing the sending function a real descriptor. Further
    // down, cat plays the file back on its standard output and so stands in for a helper.
    const auto answer = [](const QString& path, const auto& send) {
        const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_TRUE(send(fd));
        close(fd);
    };
    // Larger than a pipe usually holds (64 KiB on Linux), so RunHelper has to read while the
    // program is still writing. If it waited for the exit first, both sides would block until the
    // timeout.
    const std::string big(300000, 'x');
    answer(result, [&](int fd) { return io::detail::SendResult(fd, {"head", big}); });
    // The accented letter checks that the text survives the trip through bytes.
    answer(error, [](int fd) { return io::detail::SendError(fd, QStringLiteral("own words \u00E9")); });
    // One missing byte is the hardest case of a short reply: nearly everything is there, and it
    // must still count as a failure.
    fixtures::WriteBytes(cut, fixtures::ReadBytes(result).chopped(1));

    // The caller's fallback text, expected wherever the helper gives no complete error of its own.
    const QString failed = QStringLiteral("the library failed");
    const QString sh = QStringLiteral("/bin/sh");
    EXPECT_EQ(RunHelper(QStringLiteral("/bin/cat"), {result}, 5000, failed), "head" + big);
    // Turns the outcome into a string to compare. If nothing is thrown it returns a text that none
    // of the expectations below accept.
    const auto message = [&](const QString& program, const QStringList& arguments, int timeoutMs) {
        try {
            RunHelper(program, arguments, timeoutMs, failed);
        } catch (const platform::Error& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(message(QStringLiteral("/bin/cat"), {error}, 5000), QStringLiteral("own words \u00E9"));
    EXPECT_EQ(message(QStringLiteral("/bin/cat"), {cut}, 5000), failed);
    // With sh -c the argument after the script becomes $0, so the path needs no quoting inside the
    // script. A complete, valid result arrives here, and exit status 3 alone must turn it into a
    // failure.
    EXPECT_EQ(message(sh, {QStringLiteral("-c"), QStringLiteral("cat \"$0\"; exit 3"), result}, 5000), failed);
    // Here $$ is the shell's own process number, so the program ends by a signal and not with an
    // exit status.
    EXPECT_EQ(message(sh, {QStringLiteral("-c"), QStringLiteral("kill -SEGV $$")}, 5000), failed);
    // A program that cannot be started must end in the same fallback text as one that crashes.
    EXPECT_EQ(message(dir.filePath(QStringLiteral("no-such-program")), {}, 5000), failed);
    // What the helper prints on its standard error never reaches ours.
    const QByteArray printed = StandardErrorOf([&] {
        // Noise on standard error must neither spoil the reply read from standard output nor pass
        // through to descriptor 2 of the test, which is being captured.
        EXPECT_EQ(message(sh, {QStringLiteral("-c"), QStringLiteral("echo noise >&2; cat \"$0\""), error}, 5000),
                  QStringLiteral("own words \u00E9"));
    });
    EXPECT_EQ(printed.toStdString(), "");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(message(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, 300), failed);
    // The limit is far above the 300 ms timeout, to allow for a slow machine, and far below the 60
    // seconds of the sleep. Waiting for the program to end by itself would fail here.
    EXPECT_LT(timer.elapsed(), 5000);
}

// The build folder links the helper beside each program; an installed
// program finds it in libexec/glyphorizer of its prefix.
TEST(MetafileHelper, BesideTheProgramThenInItsPrefix) {
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString libexec = prefix.filePath(QStringLiteral("libexec/glyphorizer"));
    QDir().mkpath(bin);
    QDir().mkpath(libexec);
    // Both folders exist but are empty, and the answer is an empty string, not a guessed path.
    EXPECT_EQ(io::detail::MetafileHelper(bin), QString());
    const auto install = [](const QString& folder) {
        const QString path = folder + QStringLiteral("/glyphorizer-metafile");
        fixtures::WriteBytes(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    // The copy in the prefix has to be installed first. With one beside the program already there,
    // the search would stop at it and the prefix would go untested.
    const QString installed = install(libexec);
    EXPECT_EQ(io::detail::MetafileHelper(bin), installed);
    EXPECT_EQ(io::detail::MetafileHelperPlaces(bin).last(), installed);
    const QString beside = install(bin);
    // Both copies exist now, and the one beside the program wins.
    EXPECT_EQ(io::detail::MetafileHelper(bin), beside);
}

}  // namespace
