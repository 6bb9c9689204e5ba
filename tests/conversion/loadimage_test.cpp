// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <utility>
#include <vector>

#include "conversion/LoadImage.h"
#include "platform/picture_io/Encoders.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedDialogs.h"

using platform::PixelFormat;
using testing_support::ScriptedDialogs;

namespace {

// Writes small picture files into a temporary folder, loads each with conversion::LoadImage and
// checks the result number, the messages, the pixel format and a few pixels. The results are 0 for
// loaded, 1 for a decoder that failed with two messages, 2 for a path that is no file, and 3 for a
// fallback that failed silently. Most cases sit in tables that pair a file name with a writer,
// because the extension can matter as much as the bytes. The fixture's Load prepares the expected
// message boxes, then loads into a holder that stays in use for the whole test. Pictures with huge
// declared sizes are put together byte by byte near the end.
const QRgb kRed = 0xFF0000;  // as At() gives them, without the alpha byte
const QRgb kWhite = 0xFFFFFF;

// The second of the two messages for result 1. It shows the path in lower case, unlike the message
// for a missing file.
QString DecoderFailedText(const QString& path) {
    return QStringLiteral("\nUnable to load image file \"%1\".\n\n - TQuellForm::LoadImage()\n\n").arg(path.toLower());
}

// The holder must have a bitmap. The alpha byte is cut off so that results compare directly with
// kRed and kWhite.
QRgb At(const platform::PictureHolder& holder, int x, int y) {
    return holder.GetBitmap().Image().pixel(x, y) & 0xFFFFFFu;
}

// A picture that is red on its left half and transparent on its right half.
QImage HalfTransparent(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so the right half must be cleared explicitly; the loop
    // then makes only the left half opaque.
    img.fill(Qt::transparent);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) img.setPixel(x, y, qRgba(255, 0, 0, 255));
    return img;
}

// The test framework builds a new object for each test, so the folder and the holder start empty.
// Within one test the holder carries over from load to load, which lets a failed load show that it
// clears what was there.
class LoadImageTest : public ::testing::Test {
protected:
    // Only builds the name inside the temporary folder. The file exists once a writer has been
    // called with it.
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Loads and checks the result and, for result 1, the two messages.
    std::uint32_t Load(const QString& path, std::uint32_t expected) {
        // New for each call, so the boxes expected by one load cannot be used up by the next.
        ScriptedDialogs dialogs;
        // Only result 1 expects boxes here, in this order: the decoder's own message, then the
        // general one with the path. They must be set up before the load.
        if (expected == conversion::kDecoderFailed) {
            dialogs.ExpectError(QString());  // the decoder's own message, any text
            dialogs.ExpectError(DecoderFailedText(path));
        }
        const std::uint32_t r = conversion::LoadImage(holder_, path, true, dialogs);
        EXPECT_EQ(r, expected) << path.toStdString();
        // The number of records is checked first so that a load with too few boxes does not read
        // beyond the list.
        if (r == conversion::kDecoderFailed && dialogs.Records().size() == 2) {
            EXPECT_FALSE(dialogs.Records()[0].Text.trimmed().isEmpty()) << "the decoder's message is empty";
            lastDecoderMessage_ = dialogs.Records()[0].Text;
        }
        // Goes by the actual result and not the expected one, so a load that fails unexpectedly
        // must leave the holder empty too.
        if (r != conversion::kLoaded) {
            EXPECT_TRUE(holder_.IsEmpty());
        }
        // Returned so that a test can stop, or skip its pixel checks, when the picture did not
        // load.
        return r;
    }

    // Deletes the folder and its files when the test object goes away.
    QTemporaryDir dir_;
    platform::PictureHolder holder_;
    // Changed only by a load that gives result 1 with both messages. A successful load leaves the
    // earlier text in place.
    QString lastDecoderMessage_;
};

// Each signature and each way the extension decides, with the loader table's
// pixel formats.
TEST_F(LoadImageTest, SignaturesAndExtensionsPickTheDecoderAndPixelFormat) {
    const QImage photo = fixtures::Photo(40, 30);
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        std::uint32_t result;
        // Compared only for files that load, so the Bits32 in the rows with result 1 or 3 is never
        // looked at.
        PixelFormat format;
    };
    // JFIF data loads under any of the names tried, but Exif data needs a JPEG extension: named
    // .png it gives 1, and without an extension 3. TIFF data loads as .tif or .tiff and gives 1 as
    // .jpg, .png or .txt. Without a known signature the extension still matters: damaged.jpeg
    // gives 1, while damaged.tiff gives 3.
    const std::vector<Case> cases = {
        {"photo.jpg", [&](const QString& p) { fixtures::WriteJfifJpeg(p, photo); }, 0, PixelFormat::Bits24},
        {"jfif-named.png", [&](const QString& p) { fixtures::WriteJfifJpeg(p, photo); }, 0, PixelFormat::Bits24},
        {"jfif-named.gif", [&](const QString& p) { fixtures::WriteJfifJpeg(p, photo); }, 0, PixelFormat::Bits24},
        {"exif.jpg", [&](const QString& p) { fixtures::WriteExifJpeg(p, photo); }, 0, PixelFormat::Bits24},
        {"exif.JPEG", [&](const QString& p) { fixtures::WriteExifJpeg(p, photo); }, 0, PixelFormat::Bits24},
        {"exif-named.png", [&](const QString& p) { fixtures::WriteExifJpeg(p, photo); }, 1, PixelFormat::Bits32},
        {"exif-without-extension", [&](const QString& p) { fixtures::WriteExifJpeg(p, photo); }, 3,
         PixelFormat::Bits32},
        {"picture.png", [&](const QString& p) { fixtures::WriteWithQt(p, photo, "png"); }, 0, PixelFormat::Bits24},
        {"png-named.bmp", [&](const QString& p) { fixtures::WriteWithQt(p, photo, "png"); }, 0, PixelFormat::Bits24},
        {"picture.tif", [&](const QString& p) { fixtures::WriteWithQt(p, photo, "tiff"); }, 0, PixelFormat::Bits24},
        {"picture.TIFF", [&](const QString& p) { fixtures::WriteWithQt(p, photo, "tiff"); }, 0, PixelFormat::Bits24},
        {"tiff-named.jpg", [&](const QString& p) { fixtures::WriteWithQt(p, photo, "tiff"); }, 1, PixelFormat::Bits32},
        {"tiff-named.png", [&](const QString& p) { fixtures::WriteWithQt(p, photo, "tiff"); }, 1, PixelFormat::Bits32},
        {"tiff-named.txt", [&](const QString& p) { fixtures::WriteWithQt(p, photo, "tiff"); }, 1, PixelFormat::Bits32},
        {"picture.gif", [&](const QString& p) { fixtures::WriteGif(p, photo); }, 0, PixelFormat::Bits8},
        {"gif-named.jpg", [&](const QString& p) { fixtures::WriteGif(p, photo); }, 0, PixelFormat::Bits8},
        {"icon.ico", [&](const QString& p) { fixtures::WriteIco(p, {photo}); }, 0, PixelFormat::Bits8},
        {"drawing.emf", [&](const QString& p) { fixtures::WriteEmf(p, 0x0000FF); }, 0, PixelFormat::Bits8},
        {"emf-named.png", [&](const QString& p) { fixtures::WriteEmf(p, 0x0000FF); }, 0, PixelFormat::Bits8},
        {"drawing.wmf", [&](const QString& p) { fixtures::WriteWmf(p, 0x0000FF, 0xFF0000); }, 0, PixelFormat::Bits8},
        {"bmp-named.dat", [&](const QString& p) { fixtures::WriteWithQt(p, photo, "bmp"); }, 0, PixelFormat::Bits24},
        {"notes.txt", [&](const QString& p) { fixtures::WriteBytes(p, "just some words\n"); }, 3, PixelFormat::Bits32},
        {"no-extension", [&](const QString& p) { fixtures::WriteBytes(p, "just some words\n"); }, 3,
         PixelFormat::Bits32},
        {"damaged.tiff", [&](const QString& p) { fixtures::WriteBytes(p, "not a picture at all"); }, 3,
         PixelFormat::Bits32},
        {"damaged.jpeg", [&](const QString& p) { fixtures::WriteBytes(p, "not a picture at all"); }, 1,
         PixelFormat::Bits32},
        {"empty.png", [&](const QString& p) { fixtures::WriteBytes(p, ""); }, 1, PixelFormat::Bits32},
        {"short.bmp", [&](const QString& p) { fixtures::WriteBytes(p, "B"); }, 1, PixelFormat::Bits32},
        {"bm-only.txt", [&](const QString& p) { fixtures::WriteBytes(p, "BM"); }, 1, PixelFormat::Bits32},
        {"damaged.emf", [&](const QString& p) { fixtures::WriteBytes(p, QByteArray("\x01\x00\x00\x00junk", 8)); }, 1,
         PixelFormat::Bits32},
        {"damaged.wmf", [&](const QString& p) { fixtures::WriteBytes(p, QByteArray("\xD7\xCD\xC6\x9A\x00\x00", 6)); },
         1, PixelFormat::Bits32},
    };
    for (const Case& c : cases) {
        // Adds the case's name to every failure below, including those reported inside Load.
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        c.write(path);
        // A wrong result has already been reported inside Load. The format is read only when there
        // is a bitmap to ask.
        if (Load(path, c.result) == conversion::kLoaded) {
            EXPECT_EQ(holder_.GetBitmap().Format(), c.format);
            EXPECT_FALSE(holder_.IsEmpty());
        }
    }
}

TEST_F(LoadImageTest, MissingFileOrFolderGivesResultTwoWithThePathAsPassed) {
    // The mixed-case name would reveal a path changed to lower case. The second path exists but is
    // a folder, which counts as no file.
    for (const QString& path : {Path(QStringLiteral("Missing.PNG")), dir_.path()}) {
        ScriptedDialogs dialogs;
        dialogs.ExpectError(QStringLiteral("\nUnable to load image file: \"%1\".\nThe file path is not valid."
                                           "\n\n - TDisplayForm::LoadImage()\n\n")
                                .arg(path));
        // Load is not used because it knows only the messages of result 1.
        EXPECT_EQ(conversion::LoadImage(holder_, path, true, dialogs), conversion::kNoSuchFile);
        EXPECT_TRUE(holder_.IsEmpty());
    }
}

TEST_F(LoadImageTest, MessagesStayHiddenWhenNotWanted) {
    const QString path = Path(QStringLiteral("exif.png"));
    // Exif data under a .png name gives result 1, which would normally show two boxes.
    fixtures::WriteExifJpeg(path, fixtures::Photo(8, 8));
    ScriptedDialogs dialogs;  // no box expected
    EXPECT_EQ(conversion::LoadImage(holder_, path, false, dialogs), conversion::kDecoderFailed);
    EXPECT_EQ(conversion::LoadImage(holder_, Path(QStringLiteral("none.png")), false, dialogs), conversion::kNoSuchFile);
}

TEST_F(LoadImageTest, AFailedLoadEmptiesTheHolder) {
    const QString good = Path(QStringLiteral("good.png"));
    fixtures::WriteWithQt(good, fixtures::Photo(8, 8), "png");
    Load(good, conversion::kLoaded);
    // If the first load had left the holder empty, the second could not show that it empties it.
    ASSERT_FALSE(holder_.IsEmpty());
    const QString text = Path(QStringLiteral("words.txt"));
    fixtures::WriteBytes(text, "words");
    // Load itself checks that the holder is empty after this failure.
    Load(text, conversion::kFallbackFailed);
}

TEST_F(LoadImageTest, TransparentPartsTurnWhite) {
    const QImage half = HalfTransparent(20, 10);
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        PixelFormat format;
    };
    // The GIF's palette: red at 0, a stand-in colour at 1 made transparent.
    QImage gifSource = fixtures::Stripes(20, 10, {qRgb(255, 0, 0)});
    // Recolours the right half blue, which becomes the palette's second entry. Blue at the right
    // in the loaded picture would mean that the transparency was ignored.
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x) gifSource.setPixel(x, y, qRgb(0, 0, 255));
    const std::vector<Case> cases = {
        {"half.png", [&](const QString& p) { fixtures::WriteWithQt(p, half, "png"); }, PixelFormat::Bits24},
        {"half.ico", [&](const QString& p) { fixtures::WriteIco(p, {half}); }, PixelFormat::Bits8},
        {"half.gif", [&](const QString& p) { fixtures::WriteGif(p, gifSource, 1); }, PixelFormat::Bits8},
        {"half.tif", [&](const QString& p) { fixtures::WriteWithQt(p, half, "tiff"); }, PixelFormat::Bits24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        c.write(path);
        ASSERT_EQ(Load(path, conversion::kLoaded), conversion::kLoaded);
        EXPECT_EQ(holder_.GetBitmap().Format(), c.format);
        // x = 2 lies in the red left half (0 to 9) and x = 17 in the transparent right half (10 to
        // 19).
        EXPECT_EQ(At(holder_, 2, 5), kRed);
        EXPECT_EQ(At(holder_, 17, 5), kWhite);
    }
}

TEST_F(LoadImageTest, MetafilesAreDrawnAtTheirSizeOnWhite) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        // What the right half must show: the EMF leaves it undrawn, so it stays white, while the
        // WMF fills it with its second colour.
        QRgb right;
    };
    // The writers take colours with red in the low byte, while the expected values have red in the
    // high byte. So 0x0000FF passed to a writer is red, and the WMF's 0xFF0000 is the blue
    // expected as 0x0000FF.
    const std::vector<Case> cases = {
        {"drawing.emf", [](const QString& p) { fixtures::WriteEmf(p, 0x0000FF); }, kWhite},
        {"drawing.wmf", [](const QString& p) { fixtures::WriteWmf(p, 0x0000FF, 0xFF0000); }, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        c.write(path);
        ASSERT_EQ(Load(path, conversion::kLoaded), conversion::kLoaded);
        // 2 x 1 inches at 96 dpi, the left half red.
        EXPECT_NEAR(holder_.GetBitmap().Width(), 192, 1);
        // One pixel of tolerance leaves room for rounding when the drawing's size is turned into
        // pixels.
        EXPECT_NEAR(holder_.GetBitmap().Height(), 96, 1);
        // The halves meet at x = 96, so 40 and 150 are well clear of the edge.
        EXPECT_EQ(At(holder_, 40, 48), kRed);
        EXPECT_EQ(At(holder_, 150, 48), c.right);
    }
}

TEST_F(LoadImageTest, IconsGiveTheirLargestEntry) {
    const QString path = Path(QStringLiteral("sizes.ico"));
    // The largest picture is in the middle and each size has its own colour, so taking the first
    // or the last entry would show up in both the width and the pixel.
    fixtures::WriteIco(path, {fixtures::Stripes(16, 16, {qRgb(0, 0, 255)}), fixtures::Stripes(48, 48, {qRgb(255, 0, 0)}),
                              fixtures::Stripes(32, 32, {qRgb(0, 255, 0)})});
    ASSERT_EQ(Load(path, conversion::kLoaded), conversion::kLoaded);
    EXPECT_EQ(holder_.GetBitmap().Width(), 48);
    EXPECT_EQ(At(holder_, 10, 10), kRed);
}

TEST_F(LoadImageTest, BmpKeepsTheFilesOwnPixelFormat) {
    const QImage three = fixtures::Stripes(9, 4, {qRgb(255, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 255)});
    // Uncompressed 16 and 32 bits, bottom-up, every pixel red (5-5-5 for 16 bits).
    const auto plain = [](int bits) {
        // The 40-byte header is followed directly by the pixels. Four pixels of 2 or 4 bytes make
        // rows of 8 or 16 bytes, so no padding to a multiple of 4 is needed.
        QByteArray bmp = fixtures::BmpHeaderDeclaring(4, 2, bits);
        // In 5-5-5 the red bits are 0x7C00, stored low byte first. With 32 bits the order is blue,
        // green, red and an unused byte.
        const QByteArray red = bits == 16 ? QByteArray("\x00\x7C", 2) : QByteArray("\x00\x00\xFF\x00", 4);
        for (int i = 0; i < 8; ++i) bmp += red;
        return bmp;
    };
    // 32-bit bit fields after the 56-byte header, which is the 40-byte one
    // followed by the red, green, blue and alpha masks.
    const auto bitFields56 = [&plain] {
        QByteArray bmp = plain(32);
        // Offset 14 holds the size of the info header. It grows from 40 to 56 because the four
        // masks now belong to it.
        bmp[14] = 56;
        bmp[30] = 3;  // BI_BITFIELDS
        // The pixels move back by the 16 bytes of masks, so they start at 70.
        bmp[10] = 54 + 16;
        // Inserted at 54, between the old header and the pixels. The red mask is 0x00FF0000, which
        // fits the byte order of the pixels that plain() wrote. The alpha mask is 0, so the fourth
        // byte is not read as transparency.
        bmp.insert(54, QByteArray("\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00\x00\x00\x00\x00", 16));
        return bmp;
    };
    // 8 bits with 300 palette entries declared and stored; entry 0 is red.
    const auto bigPalette = [] {
        QByteArray bmp = fixtures::BmpHeaderDeclaring(4, 2, 8);
        // The number of colours used, low byte first: 300 is 0x012C, stored as 2C 01.
        bmp[46] = static_cast<char>(300 & 0xFF);
        bmp[47] = static_cast<char>(300 >> 8);
        bmp += QByteArray("\x00\x00\xFF\x00", 4) + QByteArray(299 * 4, '\x40');
        // The pixels start after all 300 entries: 54 + 300 * 4 = 1254, or 0x04E6, which no longer
        // fits in one byte.
        const int offset = static_cast<int>(bmp.size());
        bmp[10] = static_cast<char>(offset & 0xFF);
        bmp[11] = static_cast<char>(offset >> 8);
        // Eight indexes of 0 for the 4 x 2 pixels, so each one takes the red first entry.
        return bmp + QByteArray(8, '\0');
    };
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        PixelFormat format;
        QRgb corner;
    };
    // Most depths are kept, but 1 bit loads as 4 bits and 16 bits as 24. The 1-bit case takes its
    // expected corner from the converted image, since that conversion decides the colour. Five-bit
    // red 31 becomes 31 * 8 = 248, hence 0xF80000 and not full red.
    const std::vector<Case> cases = {
        {"one.bmp", [&](const QString& p) { fixtures::WriteWithQt(p, three.convertToFormat(QImage::Format_Mono), "bmp"); },
         PixelFormat::Bits4, three.convertToFormat(QImage::Format_Mono).pixel(0, 0) & 0xFFFFFFu},
        {"four.bmp", [&](const QString& p) { platform::picture_io::SaveBmp(platform::Bitmap(three), p, 4); },
         PixelFormat::Bits4, kRed},
        {"eight.bmp", [&](const QString& p) { platform::picture_io::SaveBmp(platform::Bitmap(three), p, 8); },
         PixelFormat::Bits8, kRed},
        {"sixteen.bmp", [&](const QString& p) { fixtures::WriteBytes(p, plain(16)); }, PixelFormat::Bits24,
         0xF80000},  // five bits of red, shifted
        {"twentyfour.bmp", [&](const QString& p) { platform::picture_io::SaveBmp(platform::Bitmap(three), p, 24); },
         PixelFormat::Bits24, kRed},
        {"thirtytwo.bmp", [&](const QString& p) { fixtures::WriteBytes(p, plain(32)); }, PixelFormat::Bits32, kRed},
        {"header56.bmp", [&](const QString& p) { fixtures::WriteBytes(p, bitFields56()); }, PixelFormat::Bits32, kRed},
        {"palette300.bmp", [&](const QString& p) { fixtures::WriteBytes(p, bigPalette()); }, PixelFormat::Bits8, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        c.write(path);
        ASSERT_EQ(Load(path, conversion::kLoaded), conversion::kLoaded);
        EXPECT_EQ(holder_.GetBitmap().Format(), c.format);
        EXPECT_EQ(At(holder_, 0, 0), c.corner);
    }
}

// Headers of pictures that declare a size and hold (almost) no pixels.
void Put16(QByteArray& out, unsigned v) { out.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8 & 0xFF)); }
// Low half first, so the bytes come out in little-endian order: 0x12345678 is written as 78 56 34
// 12.
void Put32(QByteArray& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// PNG stores its numbers with the high byte first, so Put32 cannot be used for it.
void Put32BigEndian(QByteArray& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>(v >> shift & 0xFF));
}

// A PNG chunk: length, type, data, check sum.
QByteArray PngChunk(const char* type, const QByteArray& data) {
    // Type and data are joined because the check sum covers both. The length in front is not part
    // of it.
    const QByteArray body = QByteArray(type) + data;
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : body) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be extended
        // and flip the upper 24 bits as well.
        crc ^= static_cast<unsigned char>(c);
        // The CRC-32 that PNG prescribes, worked bit by bit from the low end. It starts with all
        // bits set, and the result is inverted when it is written.
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    QByteArray out;
    // Counts the data alone, without the four letters of the type, so the empty pixel chunk has
    // length 0.
    Put32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    out += body;
    Put32BigEndian(out, ~crc);
    return out;
}

// A PNG whose header declares the size, followed by an empty pixel chunk.
QByteArray PngDeclaring(std::uint32_t width, std::uint32_t height) {
    QByteArray header;
    Put32BigEndian(header, width);
    Put32BigEndian(header, height);
    // The length is passed because the zero bytes would otherwise end the string early. With the
    // two sizes the header has its required 13 bytes.
    header.append("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, no filter, not interlaced
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", QByteArray()) +
           PngChunk("IEND", QByteArray());
}

// An icon with one entry holding the PNG picture.
QByteArray IconOf(const QByteArray& png) {
    QByteArray out;
    // The icon directory: a reserved 0, type 1 for an icon, and one entry.
    for (unsigned v : {0u, 1u, 1u}) Put16(out, v);
    out.append("\x00\x00\x00\x00", 4);  // 256 x 256, no palette
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(png.size()));
    // Where the PNG starts: 6 bytes of directory and 16 bytes for the single entry. The entry
    // declares 256 x 256, so the huge size is found only inside the PNG.
    Put32(out, 22);
    return out + png;
}

// A GIF whose screen and only picture have the size, with one pixel's data.
QByteArray GifDeclaring(unsigned width, unsigned height) {
    QByteArray out("GIF89a");
    // GIF sizes have 16 bits, so 65535 is the most that can be declared; the test uses 65000.
    Put16(out, width);
    Put16(out, height);
    out.append("\x00\x00\x00\x2C\x00\x00\x00\x00", 8);
    Put16(out, width);
    Put16(out, height);
    out.append("\x00\x02\x02\x44\x01\x00\x3B", 7);
    return out;
}

// A grey TIFF of one uncompressed strip of which 16 bytes are there.
QByteArray TiffDeclaring(std::uint32_t width, std::uint32_t height) {
    // "II" marks little-endian numbers, which is what Put16 and Put32 write.
    QByteArray out("II*\x00", 4);
    Put32(out, 8);
    // Type 4 is a 32-bit and type 3 a 16-bit number. The tags stand in ascending order, as TIFF
    // requires. Rows per strip equals the height, which makes one strip, and its data starts at 8
    // + 2 + 8 * 12 + 4 = 110.
    const struct {
        unsigned tag, type;
        std::uint32_t value;
    } entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 1},
                   {262, 3, 1},     {273, 4, 8 + 2 + 8 * 12 + 4}, {278, 4, height}, {279, 4, 16}};
    Put16(out, 8);
    for (const auto& e : entries) {
        Put16(out, e.tag);
        Put16(out, e.type);
        Put32(out, 1);
        // Right for 16-bit values too, because in little-endian order they belong in the first two
        // of the four bytes.
        Put32(out, e.value);
    }
    // No further directory follows.
    Put32(out, 0);
    // Matches the byte count of 16 given for the strip, while 40000 x 30000 grey pixels would need
    // 1.2 billion bytes.
    return out + QByteArray(16, '\x40');
}

TEST_F(LoadImageTest, PicturesBeyondTheLimitFailWithTheirSize) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        // The text that the decoder's message must contain. For the metafiles it is 250 times the
        // usual drawing: 192 * 250 = 48000 by 96 * 250 = 24000.
        const char* size;
    };
    const std::vector<Case> cases = {
        {"huge.jpg", [](const QString& p) { fixtures::WriteJpegDeclaring(p, 65000, 65000); }, "65000 x 65000"},
        {"huge.bmp", [](const QString& p) { fixtures::WriteBytes(p, fixtures::BmpHeaderDeclaring(40000, 30000, 24)); },
         "40000 x 30000"},
        {"huge.png", [](const QString& p) { fixtures::WriteBytes(p, PngDeclaring(40000, 30000)); }, "40000 x 30000"},
        {"huge.ico", [](const QString& p) { fixtures::WriteBytes(p, IconOf(PngDeclaring(40000, 30000))); },
         "40000 x 30000"},
        {"huge.gif", [](const QString& p) { fixtures::WriteBytes(p, GifDeclaring(65000, 65000)); }, "65000 x 65000"},
        {"huge.tif", [](const QString& p) { fixtures::WriteBytes(p, TiffDeclaring(40000, 30000)); }, "40000 x 30000"},
        {"huge.emf", [](const QString& p) { fixtures::WriteEmf(p, 0x0000FF, 250); }, "48000 x 24000"},
        {"huge.wmf", [](const QString& p) { fixtures::WriteWmf(p, 0x0000FF, 0x00FF00, 250); }, "48000 x 24000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        c.write(path);
        ASSERT_EQ(Load(path, conversion::kDecoderFailed), conversion::kDecoderFailed);
        // The files hold hardly any pixels and could fail for that reason too. The declared size
        // in the message shows that the limit was what stopped them.
        EXPECT_TRUE(lastDecoderMessage_.contains(QLatin1String(c.size))) << lastDecoderMessage_.toStdString();
    }
}

TEST_F(LoadImageTest, JpegLoadsItsPixelsInTwentyFourBits) {
    const QString path = Path(QStringLiteral("plain.jpg"));
    // A single flat colour, so that JPEG compression shifts the values only slightly; the checks
    // allow 3 either way.
    fixtures::WriteJfifJpeg(path, fixtures::Stripes(64, 64, {qRgb(200, 40, 40)}), 100);
    ASSERT_EQ(Load(path, conversion::kLoaded), conversion::kLoaded);
    // Looks at the image's own layout of three bytes per pixel, not only at the format the bitmap
    // reports.
    EXPECT_EQ(holder_.GetBitmap().Image().format(), QImage::Format_RGB888);
    const QRgb c = At(holder_, 30, 30);
    EXPECT_NEAR(qRed(c), 200, 3);
    EXPECT_NEAR(qGreen(c), 40, 3);
    EXPECT_NEAR(qBlue(c), 40, 3);
}

// Every picture is a sequence of frames: one for a still picture, each frame
// of an animated GIF on white at 8 bits, with its delay and the loop count.
TEST_F(LoadImageTest, PicturesAreFrameSequences) {
    const std::vector<QRgb> palette = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(9, 9, 9)};
    std::vector<fixtures::GifFrameSpec> frames(3);
    for (int i = 0; i < 3; ++i) {
        frames[i].Left = i, frames[i].Width = 2, frames[i].Height = 2;
        frames[i].Indices.assign(4, static_cast<std::uint8_t>(i));
        frames[i].Delay = 5 * i;
        frames[i].Disposal = 2;
    }
    const QString gif = Path(QStringLiteral("moving.gif"));
    fixtures::WriteAnimatedGif(gif, 4, 2, palette, frames, 3);
    ScriptedDialogs dialogs;
    conversion::PictureFrames sequence;
    ASSERT_EQ(sequence.Load(holder_, gif, true, dialogs), conversion::kLoaded);
    EXPECT_EQ(holder_.GetBitmap().Format(), PixelFormat::Bits8);
    EXPECT_EQ(At(holder_, 0, 0), kRed);
    // The still picture is read as it always was: the canvas the first image
    // leaves uncovered is in the file's background colour (index 0, red).
    EXPECT_EQ(At(holder_, 2, 0), kRed);
    EXPECT_EQ(sequence.Delay(), 100);
    EXPECT_EQ(sequence.Loops(), 3);
    std::vector<std::pair<QRgb, int>> seen;
    platform::Bitmap frame;
    while (sequence.More()) {
        ASSERT_TRUE(sequence.Next(frame));
        EXPECT_EQ(frame.Format(), PixelFormat::Bits8);
        seen.emplace_back(frame.Image().pixel(sequence.Count() - 1, 1) & 0xFFFFFFu, sequence.Delay());
        EXPECT_EQ(frame.Image().pixel(0, 0) & 0xFFFFFFu, kWhite);  // the first frame was cleared
    }
    EXPECT_EQ(seen, (std::vector<std::pair<QRgb, int>>{{0x0000FF, 50}, {0x00FF00, 100}}));
    EXPECT_TRUE(sequence.Damage().isEmpty());
    EXPECT_FALSE(sequence.Next(frame));

    // A still picture, GIF or not, is one frame.
    for (const char* name : {"still.gif", "still.png"}) {
        const QString path = Path(QString::fromLatin1(name));
        if (QByteArray(name).endsWith("gif")) fixtures::WriteGif(path, fixtures::Photo(8, 6));
        else fixtures::WriteWithQt(path, fixtures::Photo(8, 6), "png");
        conversion::PictureFrames still;
        ASSERT_EQ(still.Load(holder_, path, true, dialogs), conversion::kLoaded);
        EXPECT_FALSE(still.More());
        EXPECT_EQ(still.Count(), 1);
        EXPECT_EQ(still.Loops(), -1);
    }
}

// What a file's first bytes say it is: one of ours by a fuller list than the
// loader's (for a picture without a name), or a kind of file we do not read.
TEST(ContentTypes, FirstBytesNameTheType) {
    const struct {
        QByteArray head;
        const char* ours;
        const char* foreign;
    } cases[] = {
        {QByteArray("\xFF\xD8\xFF\xE1\0\x10" "Exif\0\0", 12), ".jpg", ""},
        {QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), ".jpg", ""},
        {QByteArray("\x89PNG\r\n\x1A\n\0\0", 10), ".png", ""},
        {QByteArray("GIF89a\x01\0", 8), ".gif", ""},
        {QByteArray("MM\0*\0\0\0\x08", 8), ".tif", ""},
        {QByteArray("II*\0\x08\0\0\0", 8), ".tif", ""},
        {QByteArray("BM\x36\0\0\0", 6), ".bmp", ""},
        {QByteArray("\0\0\x01\0\x01\0", 6), ".ico", ""},
        {QByteArray("\xD7\xCD\xC6\x9A\0\0", 6), ".wmf", ""},
        {QByteArray("\x01\0\0\0", 4) + QByteArray(36, '\0') + " EMF", ".emf", ""},
        {QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), "", "WebP"},
        {QByteArray("\0\0\0\x1C" "ftypavif", 12), "", "AVIF"},
        {QByteArray("\0\0\0\x18" "ftypheic", 12), "", "HEIF"},
        {QByteArray("%PDF-1.7\n"), "", "PDF"},
        {QByteArray("8BPS\0\x01", 6), "", "Photoshop"},
        {QByteArray("\0\0\x02\0\x01\0", 6), "", "Windows cursor"},
        {QByteArray("P6\n640 480\n255\n"), "", "Netpbm"},
        {QByteArray("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">"), "", "SVG"},
        {QByteArray("width=640\nheight=480\n"), "", "text"},
        {QByteArray("\x13\x37\xC0\xDE\x01\x02", 6), "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(conversion::PictureTypeOfContent(c.head), QLatin1String(c.ours)) << c.head.toHex().toStdString();
        EXPECT_EQ(conversion::ForeignTypeOfContent(c.head), QLatin1String(c.foreign)) << c.head.toHex().toStdString();
    }
}

}  // namespace
