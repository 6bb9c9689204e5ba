// SPDX-License-Identifier: GPL-2.0-or-later
// GIF frames composed on the canvas: each case is a small animation made
// with giflib, compared pixel for pixel with ImageMagick's -coalesce where
// ImageMagick is installed, and with what a browser shows, written out, for
// the cases where the two are plain to state.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <vector>

#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Encoders.h"
#include "platform/picture_io/GifFrames.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/Corpus.h"
#include "tests/support/Deadlines.h"
#include "tests/support/PictureFixtures.h"

namespace io = platform::picture_io;
using fixtures::GifFrameSpec;

namespace {

const std::vector<QRgb> kPalette = {qRgb(255, 255, 255), qRgb(255, 0, 0),   qRgb(0, 255, 0),  qRgb(0, 0, 255),
                                    qRgb(0, 0, 0),       qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(128, 64, 32)};

// A frame of width x height filled by index(x, y).
GifFrameSpec Frame(int left, int top, int width, int height, const std::function<int(int, int)>& index) {
    GifFrameSpec f;
    f.Left = left, f.Top = top, f.Width = width, f.Height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) f.Indices.push_back(static_cast<std::uint8_t>(index(x, y)));
    return f;
}
GifFrameSpec Filled(int left, int top, int width, int height, int index) {
    return Frame(left, top, width, height, [index](int, int) { return index; });
}
GifFrameSpec With(GifFrameSpec f, int disposal, int transparent = -1) {
    f.Disposal = disposal;
    f.Transparent = transparent;
    return f;
}

struct Animation {
    const char* Name;
    int Width, Height;
    std::vector<GifFrameSpec> Frames;
};

std::vector<Animation> Cases() {
    const auto checker = [](int x, int y) { return (x + y) % 2 == 0 ? 7 : 3; };
    GifFrameSpec interlaced = Frame(0, 0, 12, 13, [](int x, int y) { return (x / 3 + y) % 8; });
    interlaced.Interlaced = true;
    GifFrameSpec interlacedPart = Frame(2, 1, 7, 11, [](int x, int y) { return (x + 2 * y) % 5 + 1; });
    interlacedPart.Interlaced = true;
    GifFrameSpec local = Frame(3, 2, 5, 5, [](int x, int y) { return (x * y) % 4; });
    local.LocalPalette = {qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(90, 90, 90), qRgb(1, 2, 250)};
    return {
        {"keep (disposal 0 and 1)",
         12,
         10,
         {With(Filled(0, 0, 12, 10, 1), 1), With(Filled(2, 2, 4, 3, 2), 0), With(Filled(5, 4, 6, 5, 3), 1),
          Filled(0, 8, 12, 2, 5)}},
        {"restore to background (disposal 2)",
         12,
         10,
         {With(Filled(0, 0, 12, 10, 1), 0), With(Filled(2, 2, 6, 5, 2), 2), With(Filled(6, 5, 5, 4, 3), 2),
          Filled(0, 0, 3, 3, 5)}},
        {"restore to previous (disposal 3)",
         12,
         10,
         {With(Filled(0, 0, 12, 10, 1), 1), With(Filled(2, 2, 6, 5, 2), 3), With(Filled(4, 3, 6, 5, 3), 1),
          With(Filled(0, 0, 5, 5, 5), 3), Filled(8, 6, 4, 4, 6)}},
        {"previous on the first frame",
         10,
         8,
         {With(Filled(1, 1, 6, 5, 2), 3), Filled(4, 3, 6, 5, 3)}},
        {"transparent pixels",
         12,
         10,
         {With(Filled(0, 0, 12, 10, 1), 1), With(Frame(1, 1, 10, 8, checker), 1, 7),
          With(Frame(0, 0, 12, 10, [](int x, int) { return x < 6 ? 0 : 4; }), 2, 0), Filled(3, 3, 3, 3, 6)}},
        {"a first frame smaller than the canvas", 14, 9, {Filled(3, 2, 5, 4, 2), Filled(0, 0, 4, 4, 3)}},
        {"interlaced", 12, 13, {interlaced, With(interlacedPart, 2), Filled(0, 0, 12, 2, 6)}},
        {"local palette", 10, 9, {With(Filled(0, 0, 10, 9, 5), 1), local, Filled(0, 0, 2, 2, 1)}},
        {"frames beyond the canvas", 8, 6, {Filled(0, 0, 8, 6, 1), Filled(5, 3, 6, 6, 2), Filled(7, 0, 3, 2, 3)}},
    };
}

std::vector<QImage> Decode(const QString& path, std::vector<int>* delays = nullptr) {
    io::GifFrames frames(path);
    std::vector<QImage> out;
    while (frames.More()) {
        int delay = 0;
        const QImage f = frames.Next(delay);
        if (f.isNull()) break;
        out.push_back(f);
        if (delays != nullptr) delays->push_back(delay);
    }
    return out;
}

QString ImageMagick() {
    for (const char* name : {"convert-im6.q16", "convert-im6", "convert"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return QString();
}

// Two canvases are equal when every pixel is transparent in both, or opaque
// in both with the same colour.
::testing::AssertionResult SameCanvas(const QImage& ours, const QImage& theirs) {
    if (ours.size() != theirs.size())
        return ::testing::AssertionFailure() << "size " << ours.width() << "x" << ours.height() << " against "
                                             << theirs.width() << "x" << theirs.height();
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
            if (qAlpha(a) == 0 && qAlpha(b) == 0) continue;
            if (a != b)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << "): " << std::hex << a << " against " << b;
        }
    return ::testing::AssertionSuccess();
}

}  // namespace

class GifFramesTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(GifFramesTest, FramesComposeAsImageMagickCoalescesThem) {
    const QString convert = ImageMagick();
    if (convert.isEmpty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    int n = 0;
    for (const Animation& a : Cases()) {
        SCOPED_TRACE(a.Name);
        const QString gif = Path(QStringLiteral("a%1.gif").arg(n));
        fixtures::WriteAnimatedGif(gif, a.Width, a.Height, kPalette, a.Frames);
        const QString pattern = Path(QStringLiteral("a%1-%d.png").arg(n++));
        QProcess magick;
        magick.start(convert, {gif, QStringLiteral("-coalesce"), QStringLiteral("PNG32:") + pattern});
        ASSERT_TRUE(magick.waitForFinished(testing_support::kProcessDeadlineMs)) << "ImageMagick did not finish";
        ASSERT_EQ(magick.exitCode(), 0) << magick.readAllStandardError().toStdString();
        const std::vector<QImage> ours = Decode(gif);
        ASSERT_EQ(ours.size(), a.Frames.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE(i);
            QString theirs = pattern;
            theirs.replace(QStringLiteral("%d"), QString::number(i));
            const QImage expected(theirs);
            ASSERT_FALSE(expected.isNull()) << theirs.toStdString();
            EXPECT_TRUE(SameCanvas(ours[i], expected.convertToFormat(QImage::Format_ARGB32)));
        }
    }
}

TEST_F(GifFramesTest, DisposalsAsABrowserShowsThem) {
    // Red canvas; a green square cleared after it is shown; a blue square
    // put back after it is shown; a last frame of one yellow pixel.
    fixtures::WriteAnimatedGif(Path("d.gif"), 6, 4, kPalette,
                               {With(Filled(0, 0, 6, 4, 1), 1), With(Filled(0, 0, 2, 2, 2), 2),
                                With(Filled(3, 1, 2, 2, 3), 3), Filled(5, 3, 1, 1, 5)});
    const std::vector<QImage> f = Decode(Path("d.gif"));
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[1].pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(f[2].pixel(1, 1), 0u);  // cleared to transparent, not to the background colour
    EXPECT_EQ(f[2].pixel(3, 1), qRgb(0, 0, 255));
    EXPECT_EQ(f[3].pixel(3, 1), qRgb(255, 0, 0));
    EXPECT_EQ(f[3].pixel(5, 3), qRgb(255, 255, 0));
    EXPECT_EQ(f[3].pixel(0, 0), 0u);
}

TEST_F(GifFramesTest, DelaysAndLoopCount) {
    std::vector<GifFrameSpec> frames;
    for (const int delay : {0, 1, 2, 7, 100}) {
        frames.push_back(Filled(0, 0, 3, 3, delay % 5));
        frames.back().Delay = delay;
    }
    for (const int loops : {-1, 0, 3}) {
        SCOPED_TRACE(loops);
        fixtures::WriteAnimatedGif(Path("t.gif"), 3, 3, kPalette, frames, loops);
        io::GifFrames gif(Path("t.gif"));
        std::vector<int> delays;
        while (gif.More()) {
            int delay = 0;
            gif.Next(delay);
            delays.push_back(delay);
        }
        // 0 and 1 hundredths are shown as 10.
        EXPECT_EQ(delays, (std::vector<int>{100, 100, 20, 70, 1000}));
        EXPECT_EQ(gif.Loops(), loops);
        EXPECT_EQ(gif.Count(), 5);
        EXPECT_TRUE(gif.Damage().isEmpty()) << gif.Damage().toStdString();
    }
}

TEST_F(GifFramesTest, TruncatedAnimationKeepsTheFramesThatDecoded) {
    std::vector<GifFrameSpec> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(Frame(0, 0, 40, 30, [i](int x, int y) { return (x * y + i) % 8; }));
    fixtures::WriteAnimatedGif(Path("whole.gif"), 40, 30, kPalette, frames);
    const QByteArray whole = fixtures::ReadBytes(Path("whole.gif"));
    const std::vector<QImage> all = Decode(Path("whole.gif"));
    ASSERT_EQ(all.size(), 3u);

    // Cut in the third frame's data: two frames and the reason.
    fixtures::WriteBytes(Path("cut.gif"), whole.left(whole.size() - 40));
    io::GifFrames cut(Path("cut.gif"));
    std::vector<QImage> kept;
    while (cut.More()) {
        int delay = 0;
        const QImage f = cut.Next(delay);
        if (!f.isNull()) kept.push_back(f);
    }
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], all[0]);
    EXPECT_EQ(kept[1], all[1]);
    EXPECT_FALSE(cut.Damage().isEmpty());
    EXPECT_TRUE(cut.Damage().contains(QStringLiteral("cut.gif"))) << cut.Damage().toStdString();

    // Cut in the first frame: an error naming the file.
    fixtures::WriteBytes(Path("first.gif"), whole.left(60));
    try {
        Decode(Path("first.gif"));
        ADD_FAILURE() << "a GIF cut in its first frame decoded";
    } catch (const platform::Error& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("first.gif"))) << e.Message().toStdString();
    }
}

TEST_F(GifFramesTest, ThousandsOfFramesAreRefusedAtThePictureLimit) {
    // 2,000 frames of one pixel on a 2000 x 2000 canvas: 8 gigapixels shown.
    std::vector<GifFrameSpec> frames(2000, Filled(0, 0, 1, 1, 2));
    fixtures::WriteAnimatedGif(Path("many.gif"), 2000, 2000, kPalette, frames);
    EXPECT_LT(fixtures::ReadBytes(Path("many.gif")).size(), 100000);
    try {
        Decode(Path("many.gif"));
        ADD_FAILURE() << "2,000 frames of 4 megapixels decoded";
    } catch (const platform::Error& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("too many frames"))) << e.Message().toStdString();
    }
    // Its first frame alone is an ordinary picture.
    EXPECT_EQ(io::ReadGif(Path("many.gif")).size(), QSize(2000, 2000));

    // 20,000 frames of 4 x 4 pixels: each counts as 256 x 256.
    std::vector<GifFrameSpec> tiny(20000, Filled(0, 0, 4, 4, 3));
    fixtures::WriteAnimatedGif(Path("tiny.gif"), 4, 4, kPalette, tiny);
    try {
        Decode(Path("tiny.gif"));
        ADD_FAILURE() << "20,000 frames decoded";
    } catch (const platform::Error& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("at most 16384 frames of 4 x 4 pixels, and it has 20000")))
            << e.Message().toStdString();
    }
}

// The GIF test suite of the corpus describes, for each file, the frames a
// decoder should give (8-bit RGBA), their delays and the loop count.
TEST_F(GifFramesTest, TheCorpusTestSuiteDecodesToItsExpectedFrames) {
    const QString root = corpus::Folder();
    if (root.isEmpty()) {
        if (corpus::Required()) FAIL() << corpus::Missing();
        GTEST_SKIP() << corpus::Missing();
    }
    const QDir suite(root + QStringLiteral("/gif/gif-test-suite"));
    const QStringList tests =
        QString::fromLatin1(fixtures::ReadBytes(suite.filePath(QStringLiteral("TESTS")))).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(tests.size(), 50);
    for (const QString& name : tests) {
        SCOPED_TRACE(name.toStdString());
        // Where this decoder departs from the suite: a file of no image, or
        // an image of no pixels without even its data's first byte, is
        // refused, as it always was, not shown as an empty canvas; giflib
        // refuses a code table filled up without a clear code; images
        // without a delay between frames are frames of their own (as
        // ImageMagick gives them), where the suite draws them into the next
        // one; a plain text extension is not drawn, so its image is shown.
        static const QStringList departures = {"no-data",         "image-zero-width", "image-zero-height",
                                               "image-zero-size", "max-codes",        "animation-multi-image",
                                               "plain-text"};
        if (departures.contains(name)) continue;
        // [section] key = value
        std::map<QString, std::map<QString, QString>> conf;
        QString section;
        for (const QString& raw : QString::fromUtf8(fixtures::ReadBytes(suite.filePath(name + ".conf"))).split('\n')) {
            const QString line = raw.trimmed();
            if (line.startsWith('#') || line.isEmpty()) continue;
            if (line.startsWith('[')) {
                section = line.mid(1, line.size() - 2);
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            if (eq > 0) conf[section][line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
        }
        const QStringList expected = conf["config"]["frames"].split(',', Qt::SkipEmptyParts);
        const QString gif = suite.filePath(conf["config"]["input"]);
        std::vector<QImage> frames;
        std::vector<int> delays;
        int loops = -2;
        try {
            io::GifFrames decoder(gif);
            while (decoder.More()) {
                int delay = 0;
                const QImage f = decoder.Next(delay);
                if (f.isNull()) break;
                frames.push_back(f);
                delays.push_back(delay);
            }
            loops = decoder.Loops();
        } catch (const platform::Error& e) {
            EXPECT_TRUE(expected.isEmpty()) << e.Message().toStdString();
            continue;
        }
        // Images without a delay are drawn into the next frame by the
        // suite; here they are each a frame, as ImageMagick gives them, so
        // the suite's frames are the last ones.
        if (frames.size() > static_cast<std::size_t>(expected.size()) && !expected.isEmpty()) {
            frames.erase(frames.begin(), frames.end() - expected.size());
            delays.erase(delays.begin(), delays.end() - expected.size());
        }
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(expected.size()));
        const QString loopCount = conf["config"]["loop-count"];
        if (loopCount == QLatin1String("infinite")) {
            EXPECT_EQ(loops, 0);
        }
        for (qsizetype i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].toStdString());
            const std::map<QString, QString>& frame = conf[expected[i]];
            const QImage& ours = frames[static_cast<std::size_t>(i)];
            ASSERT_EQ(ours.width(), conf["config"]["width"].toInt());
            ASSERT_EQ(ours.height(), conf["config"]["height"].toInt());
            const QByteArray rgba = fixtures::ReadBytes(suite.filePath(frame.at("pixels")));
            ASSERT_EQ(rgba.size(), qsizetype{4} * ours.width() * ours.height());
            QImage theirs(reinterpret_cast<const uchar*>(rgba.constData()), ours.width(), ours.height(),
                          QImage::Format_RGBA8888);
            EXPECT_TRUE(SameCanvas(ours, theirs.convertToFormat(QImage::Format_ARGB32)));
            if (frame.count("delay") != 0) {
                const int hundredths = frame.at("delay").toInt();
                EXPECT_EQ(delays[static_cast<std::size_t>(i)], (hundredths <= 1 ? 10 : hundredths) * 10);
            }
        }
    }
}

// A still GIF reads as Qt's reader read it before: opaque, and with a
// transparent colour (white once on the loader's white bitmap).
TEST_F(GifFramesTest, StillPicturesReadAsBefore) {
    fixtures::WriteGif(Path("photo.gif"), fixtures::Photo(37, 21));
    QImage half = fixtures::Stripes(20, 10, {qRgb(255, 0, 0), qRgb(0, 9, 200)});
    fixtures::WriteGif(Path("half.gif"), half, 1);
    for (const char* name : {"photo.gif", "half.gif"}) {
        SCOPED_TRACE(name);
        QImageReader qt(Path(QString::fromLatin1(name)), "gif");
        const QImage before = qt.read();
        ASSERT_FALSE(before.isNull());
        EXPECT_TRUE(SameCanvas(io::ReadGif(Path(QString::fromLatin1(name))), before.convertToFormat(QImage::Format_ARGB32)));
    }
}

// The animation writer: frames of at most 256 colours come back exactly, each
// written as the rectangle that changed; a richer frame comes back near.
TEST_F(GifFramesTest, AnimationsWriteWhatChangedAndReadBackAsTheyWere) {
    QImage a = fixtures::Stripes(120, 80, {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(200, 30, 30)});
    QImage b = a.copy();
    for (int y = 30; y < 40; ++y)
        for (int x = 50; x < 64; ++x) b.setPixel(x, y, qRgb(0, 90, 200));
    const QImage photo = fixtures::Photo(120, 80);  // thousands of colours
    QImage afterPhoto = photo.copy();
    afterPhoto.setPixel(3, 3, qRgb(1, 2, 3));
    const std::vector<QImage> frames = {a, b, b, a, photo, afterPhoto, a};
    {
        io::GifAnimationWriter writer(Path("w.gif"), 2);
        for (std::size_t i = 0; i < frames.size(); ++i)
            writer.Add(platform::Bitmap(frames[i]), 10 * static_cast<int>(i + 2));
        writer.Commit();
    }
    io::GifFrames gif(Path("w.gif"));
    std::vector<QImage> back;
    std::vector<int> delays;
    while (gif.More()) {
        int delay = 0;
        back.push_back(gif.Next(delay).convertToFormat(QImage::Format_RGB32));
        delays.push_back(delay);
    }
    ASSERT_EQ(back.size(), frames.size());
    EXPECT_EQ(delays, (std::vector<int>{20, 30, 40, 50, 60, 70, 80}));
    EXPECT_EQ(gif.Loops(), 2);
    for (const std::size_t i : {0u, 1u, 2u, 3u, 6u}) EXPECT_EQ(back[i], frames[i].convertToFormat(QImage::Format_RGB32)) << i;
    for (const std::size_t i : {4u, 5u}) EXPECT_LT(testing_support::MeanComponentDifference(back[i], frames[i]), 8.0) << i;

    // The small changes cost little: against frames that differ in opposite
    // corners too, so that each is written whole.
    const auto write = [&](const QString& path, bool corners) {
        io::GifAnimationWriter writer(path, 0);
        int i = 0;
        for (const QImage& f : {a, b, b, a}) {
            QImage frame = f.copy();
            if (corners) {
                frame.setPixel(0, 0, qRgb(9, 9, i));
                frame.setPixel(119, 79, qRgb(9, 9, i));
            }
            writer.Add(platform::Bitmap(frame), 100);
            ++i;
        }
        writer.Commit();
        return fixtures::ReadBytes(path).size();
    };
    EXPECT_LT(write(Path("changed.gif"), false) * 2, write(Path("whole.gif"), true));
}

// Rich frames (a picture in the source's colours) are written as the
// rectangle that changed too, in the palette of the last reduction while it
// holds the changed colours as near as the colours it was made for, else in
// a palette of their own; either way they read back near.
TEST_F(GifFramesTest, RichFramesWriteWhatChangedAndKeepAPaletteThatStillFits) {
    const QImage photo = fixtures::Photo(120, 80).convertToFormat(QImage::Format_RGB32);
    QImage moved = photo.copy();  // a part of the picture moved: its own colours
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) moved.setPixel(10 + x, 10 + y, photo.pixel(70 + x, 55 + y));
    QImage strange = moved.copy();  // colours the picture never had
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) strange.setPixel(60 + x, 50 + y, qRgb(255, 255 - 8 * x, 12 * y));
    const std::vector<QImage> frames = {photo, moved, strange};
    {
        io::GifAnimationWriter writer(Path("rich.gif"), 0);
        for (const QImage& f : frames) writer.Add(platform::Bitmap(f), 100);
        writer.Commit();
    }
    int error = 0;
    GifFileType* gif = DGifOpenFileName(qPrintable(Path("rich.gif")), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 3);
    const auto rect = [&](int i) {
        const GifImageDesc& d = gif->SavedImages[i].ImageDesc;
        return QRect(d.Left, d.Top, d.Width, d.Height);
    };
    const auto table = [&](int i) {
        const ColorMapObject* map = gif->SavedImages[i].ImageDesc.ColorMap;
        return map == nullptr ? std::vector<std::uint8_t>()
                              : std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(map->Colors),
                                                          reinterpret_cast<const std::uint8_t*>(map->Colors + map->ColorCount));
    };
    EXPECT_EQ(rect(0), photo.rect());
    EXPECT_EQ(rect(1), QRect(10, 10, 40, 20));
    EXPECT_EQ(rect(2), QRect(60, 50, 30, 20));
    EXPECT_EQ(table(1), table(0));
    EXPECT_NE(table(2), table(0));
    DGifCloseFile(gif, &error);

    io::GifFrames back(Path("rich.gif"));
    for (const QImage& f : frames) {
        int delay = 0;
        ASSERT_TRUE(back.More());
        EXPECT_LT(testing_support::MeanComponentDifference(back.Next(delay), f), 8.0);
    }
}
