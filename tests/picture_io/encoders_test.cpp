// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>
#include <sched.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <cerrno>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/picture_io/DeflateJoin.h"
#include "platform/picture_io/Encoders.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/SmallDisk.h"

using testing_support::MaxComponentDifference;
using testing_support::MeanComponentDifference;

using platform::Bitmap;
using platform::PixelFormat;
namespace io = platform::picture_io;

namespace {

// The format is named and detection switched off, so a file written in another format fails here
// and is not quietly read by a different plugin. The result is always RGB32, which lets palette
// and true colour files be compared in the same way. An unreadable file is reported and gives a
// null picture.
QImage ReadBack(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
    return image.convertToFormat(QImage::Format_RGB32);
}

// The file decoded by libpng itself, as 24-bit RGB.
QImage ReadWithLibpng(const QString& path) {
    // libpng reads from this memory until the picture is finished, so the array has to live as
    // long as png is in use.
    const QByteArray bytes = fixtures::ReadBytes(path);
    png_image png{};
    // libpng checks the version before anything else and rejects the structure if it is not set.
    // The remaining fields must be zero, which the empty braces see to.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        ADD_FAILURE() << path.toStdString() << ": " << png.message;
        return QImage();
    }
    // Asking for RGB makes libpng expand palette pictures too, so one function serves both kinds
    // of PNG. It has to be set between the two calls, once the header has been read.
    png.format = PNG_FORMAT_RGB;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_RGB888);
    // The row distance is passed because QImage pads rows to 4 bytes: a picture 97 wide has 291
    // bytes of pixels in rows of 292. With a packed distance the rows would slide.
    if (!png_image_finish_read(&png, nullptr, image.bits(), static_cast<png_int_32>(image.bytesPerLine()), nullptr)) {
        ADD_FAILURE() << path.toStdString() << ": " << png.message;
        return QImage();
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// A picture of exactly n colours, each in a run of its own.
QImage Colours(int n, int width, int height) {
    // The picture needs at least n pixels to show all n colours; a 1 x 1 picture asked for five
    // holds just the first.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixels are numbered row by row and take colour number i modulo n. As 37 is odd, red
            // alone tells the numbers 0 to 255 apart. Number 256 has red and green 0 again like
            // number 0, but blue 85 in place of 0, so 257 colours are still all different.
            const int i = (y * width + x) % n;
            image.setPixel(x, y, qRgb(i * 37 % 256, i * 91 % 256, i / 3));
        }
    return image;
}

// The fourth byte is masked off, so one colour with two different fourth bytes counts once.
int ColourCount(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFFu);
    return static_cast<int>(colours.size());
}

// Going to 4 or 8 bits leaves the bitmap with a palette. The tests pass those formats only with
// pictures of at most five colours, so the original picture can still serve as the exact
// reference.
Bitmap InFormat(const QImage& image, PixelFormat format) {
    Bitmap b(image);
    b.SetPixelFormat(format);
    return b;
}

// The folder is new for each test and the pictures are constant. Within a test the same file name
// is often written again, so the encoders must also replace an existing file correctly.
class EncodersTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
    // Five colours and an odd width: exact in every format, nibbles padded.
    const QImage few_ = fixtures::Stripes(7, 5, {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255),
                                                 qRgb(255, 255, 255), qRgb(10, 20, 30)});
    const QImage photo_ = fixtures::Photo(64, 48);
};

// Every lossless encoder keeps a picture of few colours exactly, from every
// pixel format of the bitmap.
TEST_F(EncodersTest, LosslessEncodersKeepFewColoursExactlyFromEveryPixelFormat) {
    // The format of the bitmap and the depth of the file vary independently, so a 4-bit bitmap is
    // also written with 24 bits and a 32-bit one with 4.
    for (PixelFormat format : {PixelFormat::Bits4, PixelFormat::Bits8, PixelFormat::Bits24, PixelFormat::Bits32}) {
        const Bitmap bitmap = InFormat(few_, format);
        SCOPED_TRACE(static_cast<int>(format));
        for (int bits : {4, 8, 24}) {
            io::SaveBmp(bitmap, Path("few.bmp"), bits);
            EXPECT_EQ(MaxComponentDifference(ReadBack(Path("few.bmp"), "bmp"), few_), 0) << bits << " bits";
            // The depth is at byte 28: 14 bytes of file header, then 14 bytes into the information
            // header. The file must have the depth that was asked for, whatever the bitmap's own
            // format is.
            EXPECT_EQ(static_cast<unsigned char>(fixtures::ReadBytes(Path("few.bmp"))[28]), bits);
        }
        io::SaveGif(bitmap, Path("few.gif"));
        EXPECT_EQ(MaxComponentDifference(ReadBack(Path("few.gif"), "gif"), few_), 0);
        io::SavePng(bitmap, Path("few.png"));
        EXPECT_EQ(MaxComponentDifference(ReadBack(Path("few.png"), "png"), few_), 0);
    }
}

TEST_F(EncodersTest, TwentyFourBitBmpAndPngKeepEveryColour) {
    // The fourth byte of a 32-bit bitmap is not transparency: colours stay.
    QImage fourthByte = photo_.convertToFormat(QImage::Format_ARGB32);
    // On a little-endian machine a 32-bit pixel is stored as blue, green, red, fourth byte, hence
    // the offset of 3. With 0x40 read as transparency, the colours would be blended or the PNG
    // would get an alpha channel.
    for (int y = 0; y < fourthByte.height(); ++y)
        for (int x = 0; x < fourthByte.width(); ++x) fourthByte.scanLine(y)[x * 4 + 3] = 0x40;
    for (const Bitmap& bitmap : {InFormat(photo_, PixelFormat::Bits24), InFormat(photo_, PixelFormat::Bits32),
                                 Bitmap(fourthByte)}) {
        io::SaveBmp(bitmap, Path("photo.bmp"), 24);
        EXPECT_EQ(MaxComponentDifference(ReadBack(Path("photo.bmp"), "bmp"), photo_), 0);
        io::SavePng(bitmap, Path("photo.png"));
        EXPECT_EQ(MaxComponentDifference(ReadBack(Path("photo.png"), "png"), photo_), 0);
        // Loaded directly by QImage, because ReadBack converts to RGB32 and would hide an alpha
        // channel.
        EXPECT_FALSE(QImage(Path("photo.png")).hasAlphaChannel());
    }
}

TEST_F(EncodersTest, PaletteFormatsReduceRichPicturesCloseToTheOriginal) {
    const Bitmap bitmap(photo_);
    struct Case {
        const char* name;
        std::function<void()> save;
        const char* format;
        // Upper limit for the colours in the file. More than half of them must really be used: at
        // least 9 of 16, or 129 of 256.
        int maxColours;
        // Upper limit for the average difference of a colour component. It is wider for 16 colours
        // than for 256, since fewer colours cannot follow a photo as closely.
        double meanError;
    };
    const std::vector<Case> cases = {
        {"p4.bmp", [&] { io::SaveBmp(bitmap, Path("p4.bmp"), 4); }, "bmp", 16, 16.0},
        {"p8.bmp", [&] { io::SaveBmp(bitmap, Path("p8.bmp"), 8); }, "bmp", 256, 5.0},
        {"p.gif", [&] { io::SaveGif(bitmap, Path("p.gif")); }, "gif", 256, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.save();
        const QImage back = ReadBack(Path(c.name), c.format);
        EXPECT_LE(ColourCount(back), c.maxColours);
        EXPECT_GT(ColourCount(back), c.maxColours / 2) << "the palette is used";
        // Together with the colour count this rules out a full palette of badly chosen colours.
        EXPECT_LT(MeanComponentDifference(back, photo_), c.meanError);
    }
}

TEST_F(EncodersTest, JpegFollowsTheQualityAndWritesJfif) {
    // The qualities rise in the loop, so each file must be larger than the one before. An encoder
    // that ignored the quality would write equal sizes and fail.
    qint64 previousSize = 0;
    for (int quality : {1, 50, 97, 100}) {
        SCOPED_TRACE(quality);
        io::SaveJpeg(Bitmap(photo_), Path("q.jpg"), quality);
        const QByteArray bytes = fixtures::ReadBytes(Path("q.jpg"));
        // The start marker, the APP0 marker and the segment length take two bytes each, so the
        // identifier begins at byte 6.
        EXPECT_EQ(bytes.mid(6, 4), QByteArray("JFIF"));
        EXPECT_GT(bytes.size(), previousSize);
        previousSize = bytes.size();
        // Closeness is asked only of the high qualities. At 1 and 50 visible loss is normal, and
        // only the header and the size are checked.
        if (quality >= 97) {
            EXPECT_LT(MeanComponentDifference(ReadBack(Path("q.jpg"), "jpeg"), photo_), 3.0);
        }
    }
    // Palette bitmaps too; colour blocks of 16 pixels survive 4:2:0 subsampling.
    const QImage blocks = few_.scaled(few_.width() * 16, few_.height() * 16);
    // The enlarged picture is 112 x 80. QImage scales without smoothing by default, so no new
    // colours appear and the 4-bit and 8-bit bitmaps still hold it exactly.
    for (PixelFormat format : {PixelFormat::Bits4, PixelFormat::Bits8, PixelFormat::Bits24}) {
        io::SaveJpeg(InFormat(blocks, format), Path("f.jpg"), 100);
        EXPECT_LT(MeanComponentDifference(ReadBack(Path("f.jpg"), "jpeg"), blocks), 3.0) << static_cast<int>(format);
    }
}

// Odd sizes, every pixel format: the PNG decodes with libpng to the very
// pixels, the GIF of a few colours too.
TEST_F(EncodersTest, PngAndGifRoundTripOddSizes) {
    for (const QSize size : {QSize(1, 1), QSize(1, 5000), QSize(5000, 1), QSize(3, 2)}) {
        const QImage picture = Colours(5, size.width(), size.height());
        for (PixelFormat format : {PixelFormat::Bits4, PixelFormat::Bits8, PixelFormat::Bits24, PixelFormat::Bits32}) {
            SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height() << ", format "
                                            << static_cast<int>(format));
            io::SavePng(InFormat(picture, format), Path("odd.png"));
            EXPECT_EQ(MaxComponentDifference(ReadWithLibpng(Path("odd.png")), picture), 0);
            io::SaveGif(InFormat(picture, format), Path("odd.gif"));
            EXPECT_EQ(MaxComponentDifference(ReadBack(Path("odd.gif"), "gif"), picture), 0);
        }
    }
    // GIF's codes from 2 bits up, in several bands joined at every bit width.
    for (const int colours : {2, 3, 17, 256}) {
        SCOPED_TRACE(testing::Message() << colours << " colours");
        const QImage picture = Colours(colours, 1201, 1900);
        io::SaveGif(Bitmap(picture), Path("bands.gif"));
        EXPECT_EQ(MaxComponentDifference(ReadBack(Path("bands.gif"), "gif"), picture), 0);
    }
    // A rich picture through the adaptive row filters.
    io::SavePng(Bitmap(fixtures::Photo(301, 203)), Path("photo.png"));
    EXPECT_EQ(MaxComponentDifference(ReadWithLibpng(Path("photo.png")), fixtures::Photo(301, 203)), 0);
}

// Pictures of several bands of rows (compressed apart, joined into one
// stream): 24-bit and palette rows decode with libpng to the very pixels.
TEST_F(EncodersTest, PngOfSeveralBandsDecodesToTheSamePixels) {
    // The raw rows come to 1600 x 1900 x 3 bytes, about 9 million. The size has to stay well above
    // one band, or the joining would no longer be tested.
    const QImage photo = fixtures::Photo(1600, 1900);
    io::SavePng(Bitmap(photo), Path("bands.png"));
    EXPECT_EQ(MaxComponentDifference(ReadWithLibpng(Path("bands.png")), photo), 0);
    // About 9 million pixels again, as the palette rows are much shorter in bytes. The odd width
    // leaves them without a round length.
    const QImage few = Colours(5, 3001, 3000);
    io::SavePng(InFormat(few, PixelFormat::Bits8), Path("bands8.png"));
    EXPECT_EQ(MaxComponentDifference(ReadWithLibpng(Path("bands8.png")), few), 0);
}

// A 24-bit picture of up to 256 colours is written as a palette PNG (colour
// type 3 in the header), one of more as RGB (type 2); both decode with libpng
// to the very pixels.
TEST_F(EncodersTest, PngOfAtMost256ColoursIsAPalettePng) {
    // The first pair is spelled out so that the compiler can deduce the type of the list. The
    // values stand on both sides of the limit, and 97 x 61 = 5917 pixels are enough for all 257
    // colours to appear.
    for (const auto& [colours, type] : {std::pair{2, 3}, {256, 3}, {257, 2}}) {
        SCOPED_TRACE(colours);
        const QImage picture = Colours(colours, 97, 61);
        io::SavePng(InFormat(picture, PixelFormat::Bits24), Path("colours.png"));
        // Byte 25 is the colour type: 8 bytes of signature, 8 of chunk length and name, 8 of width
        // and height, 1 of bit depth.
        EXPECT_EQ(static_cast<int>(fixtures::ReadBytes(Path("colours.png"))[25]), type);
        EXPECT_EQ(MaxComponentDifference(ReadWithLibpng(Path("colours.png")), picture), 0);
    }
}

// 256 colours are written as they are; from 257 on, the quantiser makes the palette.
TEST_F(EncodersTest, GifKeepsUpTo256ColoursExactlyAndQuantisesBeyond) {
    // Both pictures have 4096 pixels, so each of the 256 or 257 colours occurs at least 15 times.
    const QImage exact = Colours(256, 64, 64), beyond = Colours(257, 64, 64);
    io::SaveGif(Bitmap(exact), Path("256.gif"));
    const QImage exactBack = ReadBack(Path("256.gif"), "gif");
    EXPECT_EQ(MaxComponentDifference(exactBack, exact), 0);
    // Confirms that the picture really had 256 colours, so that the exact match above tested a
    // full palette.
    EXPECT_EQ(ColourCount(exactBack), 256);
    // SaveGif returns the picture as it was written, after any reduction of colours.
    const QImage written = io::SaveGif(Bitmap(beyond), Path("257.gif"));
    const QImage beyondBack = ReadBack(Path("257.gif"), "gif");
    EXPECT_LE(ColourCount(beyondBack), 256);
    // With 257 colours in and at most 256 out, at least one pixel has to differ. The next check
    // keeps the average change small.
    EXPECT_GT(MaxComponentDifference(beyondBack, beyond), 0);
    EXPECT_LT(MeanComponentDifference(beyondBack, beyond), 2.0);
    EXPECT_EQ(MaxComponentDifference(written.convertToFormat(QImage::Format_RGB32), beyondBack), 0)
        << "the returned picture is what the file holds";
}

// A disk that fills up: the old file stays, the message has the system's reason.
TEST_F(EncodersTest, AFullDiskKeepsTheOldFileAndSaysWhy) {
    testing_support::SmallDisk disk(256);
    // Mounting needs rights that an ordinary user lacks, so the test is skipped there and not
    // failed.
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (not root?)";
    const Bitmap photo(fixtures::Photo(400, 300));  // larger than the disk as BMP, and beyond what is left as the others
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> encoders = {
        {"keep.bmp", [&](const QString& p) { io::SaveBmp(photo, p, 24); }},
        {"keep.jpg", [&](const QString& p) { io::SaveJpeg(photo, p, 100); }},
        {"keep.gif", [&](const QString& p) { io::SaveGif(photo, p); }},
        {"keep.png", [&](const QString& p) { io::SavePng(photo, p); }},
    };
    for (const auto& [name, save] : encoders) {
        SCOPED_TRACE(name);
        const QString path = disk.Path(QString::fromLatin1(name));
        // The old file must be written before the disk is filled, while there is still room for
        // it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        disk.Fill();
        try {
            save(path);
            ADD_FAILURE() << "no error";
        } catch (const platform::FileWriteError& e) {
            EXPECT_EQ(e.Reason(), qt_error_string(ENOSPC));
            EXPECT_TRUE(e.Message().contains(qt_error_string(ENOSPC))) << e.Message().toStdString();
        }
        // Read while the disk is still full. An encoder that opened the target for writing
        // directly would have emptied it by now.
        EXPECT_EQ(fixtures::ReadBytes(path), QByteArray("old"));
        // Once the filling and the old file are gone the disk must be empty. Anything still listed
        // is a leftover of the failed save, and would also take room from the next encoder.
        disk.Free();
        QFile::remove(path);
        EXPECT_TRUE(disk.Names().isEmpty()) << disk.Names().join(u' ').toStdString();
    }
}

// The file's zlib stream: the IDAT chunks' data joined.
QByteArray ZlibStream(const QByteArray& png) {
    QByteArray stream;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + at));
        if (png.mid(at + 4, 4) == "IDAT") stream += png.mid(at + 8, length);
        at += 12 + length;
    }
    return stream;
}

// The deflate level is the fastest whose files are no larger than zlib's
// strongest level makes of the same filtered rows (a character picture of two
// bands in its source's colours). Palette and RGB files alike say 96 dpi, as
// the BMP files do.
TEST_F(EncodersTest, PngIsNoLargerThanZlibsStrongestLevelOfTheSameRowsAndSays96Dpi) {
    const QImage picture =
        fixtures::CharacterPicture(300, 150, fixtures::PhotoColours(300, 150), [](int, int) { return qRgb(255, 255, 255); });
    io::SavePng(Bitmap(picture), Path("level.png"));
    const QByteArray bytes = fixtures::ReadBytes(Path("level.png"));
    ASSERT_EQ(static_cast<int>(bytes[25]), 2) << "RGB rows";
    const QByteArray stream = ZlibStream(bytes);
    std::vector<unsigned char> rows(static_cast<std::size_t>(picture.height()) *
                                    (1 + static_cast<std::size_t>(picture.width()) * 3));
    uLongf rowsSize = static_cast<uLongf>(rows.size());
    ASSERT_EQ(uncompress(rows.data(), &rowsSize, reinterpret_cast<const Bytef*>(stream.constData()),
                         static_cast<uLong>(stream.size())),
              Z_OK);
    ASSERT_EQ(rowsSize, rows.size());
    std::vector<unsigned char> zlib9(compressBound(rowsSize));
    uLongf zlib9Size = static_cast<uLongf>(zlib9.size());
    ASSERT_EQ(compress2(zlib9.data(), &zlib9Size, rows.data(), rowsSize, 9), Z_OK);
    EXPECT_LE(static_cast<uLongf>(stream.size()), zlib9Size);

    io::SavePng(Bitmap(few_), Path("few.png"));
    for (const QByteArray& file : {bytes, fixtures::ReadBytes(Path("few.png"))}) {
        const qsizetype phys = file.indexOf("pHYs");
        ASSERT_GT(phys, 0);
        EXPECT_LT(phys, file.indexOf("IDAT"));
        EXPECT_EQ(file.mid(phys - 4, 17), QByteArray::fromHex("00000009 70485973 00000ec4 00000ec4 01"));
    }
}

// The processors this thread (and the threads it starts) may run on, for a
// while: the savers then use that many cores.
class OnlyProcessors {
public:
    explicit OnlyProcessors(int count) {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        sched_setaffinity(0, sizeof some, &some);
    }
    ~OnlyProcessors() { sched_setaffinity(0, sizeof before_, &before_); }
    OnlyProcessors(const OnlyProcessors&) = delete;
    OnlyProcessors& operator=(const OnlyProcessors&) = delete;

private:
    cpu_set_t before_;
};

// PNG (RGB and palette rows) and GIF (exact colours, and the quantiser for
// more) write the same bytes on one, two, three or every core, for pictures
// of several bands whose later bands bring colours of their own.
TEST_F(EncodersTest, PngAndGifAreTheSameOnAnyNumberOfCores) {
    const auto photo = fixtures::PhotoColours(300, 250);
    const QImage rich = fixtures::CharacterPicture(300, 250, photo, [](int, int) { return qRgb(255, 255, 255); });
    // 200 greys and blues in bands of rows: each band of the palette search meets new ones.
    QImage few(1500, 2000, QImage::Format_RGB32);
    for (int y = 0; y < few.height(); ++y)
        for (int x = 0; x < few.width(); ++x)
            few.setPixel(x, y, (x / 7 + y) % 3 == 0 ? qRgb(y / 20, y / 20, 255) : qRgb(255 - y / 20, 200, y / 20));
    ASSERT_LE(ColourCount(few), 256);
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> saves = {
        {"rich.png", [&](const QString& p) { io::SavePng(Bitmap(rich), p); }},
        {"few.png", [&](const QString& p) { io::SavePng(Bitmap(few), p); }},
        {"rich.gif", [&](const QString& p) { io::SaveGif(Bitmap(rich), p); }},
        {"few.gif", [&](const QString& p) { io::SaveGif(Bitmap(few), p); }},
    };
    for (const auto& [name, save] : saves) {
        SCOPED_TRACE(name);
        save(Path(name));
        const QByteArray all = fixtures::ReadBytes(Path(name));
        for (const int cores : {1, 2, 3}) {
            const OnlyProcessors only(cores);
            save(Path(name));
            EXPECT_EQ(fixtures::ReadBytes(Path(name)), all) << cores << " cores";
        }
    }
    EXPECT_EQ(MaxComponentDifference(ReadWithLibpng(Path("few.png")), few), 0);
    EXPECT_EQ(MaxComponentDifference(ReadBack(Path("few.gif"), "gif"), few), 0);
}

TEST_F(EncodersTest, FailuresThrowAndLeaveNoFile) {
    const QString missingFolder = dir_.filePath(QStringLiteral("no/such/folder/x"));
    const Bitmap photo(photo_);
    // A valid bitmap, only too wide for GIF, whose sizes are 16-bit numbers.
    Bitmap wide;
    wide.SetSize(70000, 1);
    // The cases cover settings out of range, empty bitmaps, a size the format cannot hold and a
    // target that cannot be created. All of them must end in platform::Error with a text.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"bmp at 16 bits", [&] { io::SaveBmp(photo, Path("bad.bmp"), 16); }},
        {"jpeg at 0", [&] { io::SaveJpeg(photo, Path("bad.jpg"), 0); }},
        {"jpeg at 101", [&] { io::SaveJpeg(photo, Path("bad.jpg"), 101); }},
        {"empty bmp", [&] { io::SaveBmp(Bitmap(), Path("bad.bmp"), 24); }},
        {"empty png", [&] { io::SavePng(Bitmap(), Path("bad.png")); }},
        {"gif wider than 65535", [&] { io::SaveGif(wide, Path("bad.gif")); }},
        {"bmp into a missing folder", [&] { io::SaveBmp(photo, missingFolder + QStringLiteral(".bmp"), 8); }},
        {"jpeg into a missing folder", [&] { io::SaveJpeg(photo, missingFolder + QStringLiteral(".jpg"), 90); }},
        {"gif into a missing folder", [&] { io::SaveGif(photo, missingFolder + QStringLiteral(".gif")); }},
        {"png into a missing folder", [&] { io::SavePng(photo, missingFolder + QStringLiteral(".png")); }},
    };
    for (const auto& [name, save] : cases) {
        SCOPED_TRACE(name);
        try {
            save();
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
    // One check after all the cases, because they share the folder: a file left by any failed save
    // shows up here.
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace

// Pieces compressed on their own, joined into one stream: it inflates to the
// whole, wherever in its last byte each piece ends (the piece sizes walk
// through every ending), for stored, fixed and dynamic blocks alike.
TEST(DeflateJoinTest, JoinedPiecesInflateToTheWhole) {
    std::vector<std::uint8_t> data(200000);
    // The start value is fixed, so every run tests the same bytes and a failure can be repeated.
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The multiplication wraps at 32 bits by design. The bytes are taken from the top of the
        // state because the low bits of such a generator repeat quickly.
        state = state * 1103515245u + 12345u;
        const std::size_t part = i / 50000;  // noise, runs, text-like, a mix
        // The second part changes its value every 700 bytes, the third picks from 16 characters,
        // and in the last every third byte is 0. The different kinds of data lead the compressor
        // to different kinds of blocks.
        data[i] = part == 0   ? static_cast<std::uint8_t>(state >> 24)
                  : part == 1 ? static_cast<std::uint8_t>(i / 700)
                  : part == 2 ? static_cast<std::uint8_t>("#WKDGLftji+;:,. "[(i * 7 + i / 97) % 16])
                              : static_cast<std::uint8_t>((state >> 28) * (i % 3));
    }
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(9), libdeflate_free_compressor);
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    std::set<unsigned> endings;
    // Sizes grow by about a quarter plus 13: 997, 1259, 1586 and so on. All stay below 60000, so
    // the data always splits into at least four pieces.
    for (std::size_t piece = 997; piece < 60000; piece = piece * 5 / 4 + 13) {
        SCOPED_TRACE(piece);
        std::vector<std::uint8_t> joined;
        for (std::size_t at = 0; at < data.size(); at += piece) {
            const std::size_t size = std::min(piece, data.size() - at);
            // Opening the end can make a piece longer in place, so the buffer needs this room
            // beyond the compressor's own bound.
            std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(compressor.get(), size) +
                                          io::kDeflateJoinRoom);
            std::size_t n =
                libdeflate_deflate_compress(compressor.get(), data.data() + at, size, out.data(), out.size());
            // libdeflate returns 0 when the output does not fit.
            ASSERT_GT(n, 0u);
            // The last piece stays as it is, because its final block has to end the joined stream.
            // All earlier ones must be opened, or the decompressor would stop at the end of the
            // first.
            if (at + size < data.size()) {
                const std::size_t opened = io::OpenDeflateEnd(out.data(), n);
                ASSERT_GT(opened, 0u);
                // Records how many bytes the opening added. An empty stored block has 3 header
                // bits and 4 bytes of lengths: it adds 4 bytes if the bits still fit into the last
                // byte, for example after 5 used bits, and 5 if they do not, for example after 6.
                endings.insert(static_cast<unsigned>(opened - n));
                n = opened;
            }
            joined.insert(joined.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
        }
        // The spare byte lets a stream that is one byte too long decompress, so that it shows up
        // as a wrong size below.
        std::vector<std::uint8_t> back(data.size() + 1);
        std::size_t backSize = 0;
        ASSERT_EQ(libdeflate_deflate_decompress(decompressor.get(), joined.data(), joined.size(), back.data(),
                                                back.size(), &backSize),
                  LIBDEFLATE_SUCCESS);
        back.resize(backSize);
        // A plain truth check, because comparing with EXPECT_EQ would print the contents of both
        // arrays on failure.
        EXPECT_TRUE(back == data);
    }
    // If the data or the piece sizes change and one of the endings no longer occurs, this fails,
    // so the coverage cannot be lost unnoticed.
    EXPECT_EQ(endings, (std::set<unsigned>{0, 4, 5})) << "byte-aligned ends and both stored-block cases were met";
    // Bytes that are not one whole stream are refused.
    std::uint8_t junk[8 + io::kDeflateJoinRoom] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // The lowest three bits of the first byte announce a final block of type 3, which deflate
    // reserves. The answer is 0, a length no opened piece can have.
    EXPECT_EQ(io::OpenDeflateEnd(junk, 8), 0u);
}
