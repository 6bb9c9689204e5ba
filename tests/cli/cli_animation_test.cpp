// SPDX-License-Identifier: GPL-2.0-or-later
// Animated GIF pictures through the built glyphorizer-cli: an animated GIF
// out of an animated GIF, each frame as the frame converted alone; every frame
// as its own file; a still GIF as before; a file cut short; playing in the
// terminal.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <vector>

#include "platform/Error.h"
#include "platform/picture_io/GifFrames.h"
#include "tests/support/Deadlines.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/PictureFixtures.h"

namespace io = platform::picture_io;
using fixtures::GifFrameSpec;

namespace {

struct Result {
    int code = -1;
    QByteArray out, err;
};

Result Cli(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(GLYPH_CLI), args);
    EXPECT_TRUE(p.waitForFinished(testing_support::kProcessDeadlineMs))
        << "glyphorizer-cli " << args.join(' ').toStdString() << " did not finish";
    Result r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

struct Decoded {
    std::vector<QImage> Frames;
    std::vector<int> Delays;
    int Loops = -2;
    QString Damage;
};

Decoded Decode(const QString& path) {
    Decoded d;
    io::GifFrames gif(path);
    while (gif.More()) {
        int delay = 0;
        const QImage f = gif.Next(delay);
        if (f.isNull()) break;
        d.Frames.push_back(f);
        d.Delays.push_back(delay);
    }
    d.Loops = gif.Loops();
    d.Damage = gif.Damage();
    return d;
}

const std::vector<QRgb> kPalette = {qRgb(250, 250, 250), qRgb(200, 30, 30), qRgb(30, 160, 40), qRgb(20, 20, 180),
                                    qRgb(0, 0, 0),       qRgb(240, 220, 0), qRgb(0, 200, 220), qRgb(128, 64, 32)};

// Four frames of 64 x 48: a full picture, then squares that move, with
// every disposal and transparency; delays of 0.05, 0 (shown 0.1), 0.2 and
// 0.07 seconds.
void WriteWalk(const QString& path, int loops) {
    std::vector<GifFrameSpec> frames;
    GifFrameSpec first;
    first.Width = 64, first.Height = 48;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) first.Indices.push_back(static_cast<std::uint8_t>((x / 8 + y / 8) % 8));
    first.Delay = 5;
    first.Disposal = 1;
    frames.push_back(first);
    for (int i = 1; i < 4; ++i) {
        GifFrameSpec square;
        square.Left = 10 * i, square.Top = 5 * i, square.Width = 20, square.Height = 20;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                square.Indices.push_back(static_cast<std::uint8_t>((x + y) % 3 == 0 ? 7 : 4));
        square.Transparent = 7;
        square.Disposal = i + 0;  // 1, 2, 3
        square.Delay = std::vector<int>{5, 0, 20, 7}[static_cast<std::size_t>(i)];
        square.Interlaced = i == 2;
        frames.push_back(square);
    }
    fixtures::WriteAnimatedGif(path, 64, 48, kPalette, frames, loops);
}

// frame as a still GIF of its own: its colours are the palette's, so the
// file holds them exactly.
void WriteStill(const QString& path, const QImage& frame) {
    QImage onWhite(frame.size(), QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            onWhite.setPixel(x, y, qAlpha(p) == 0 ? qRgb(255, 255, 255) : p);
        }
    fixtures::WriteGif(path, onWhite);
}

class CliAnimationTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(CliAnimationTest, AnAnimatedGifGivesAnAnimatedGifOfFramesConvertedAlike) {
    WriteWalk(Path("walk.gif"), 3);
    const Decoded source = Decode(Path("walk.gif"));
    ASSERT_EQ(source.Frames.size(), 4u);
    // Random colours drawn from one seed: each frame as the same frame
    // converted alone with that seed, so nothing flickers but the picture.
    const QStringList settings = {"-w", "12", "--font-color", "Randomize", "--back-color", "Random Brush", "--seed", "77"};
    const Result r = Cli(settings + QStringList{"-o", Path("walk-art.gif"), Path("walk.gif")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const Decoded art = Decode(Path("walk-art.gif"));
    ASSERT_EQ(art.Frames.size(), 4u);
    EXPECT_EQ(art.Delays, (std::vector<int>{50, 100, 200, 70}));
    EXPECT_EQ(art.Loops, 3);
    EXPECT_TRUE(art.Damage.isEmpty());
    // Each frame's conversion (the frames as exact pictures) is the still's;
    // the GIF, in which a frame of many colours is reduced, shows it near.
    ASSERT_EQ(Cli(settings + QStringList{"--frames", Path("exact"), "-f", "png", Path("walk.gif")}).code, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QString still = Path(QStringLiteral("frame%1.gif").arg(i));
        WriteStill(still, source.Frames[i]);
        const QString stillArt = Path(QStringLiteral("frame%1-art.png").arg(i));
        ASSERT_EQ(Cli(settings + QStringList{"-o", stillArt, still}).code, 0);
        const QImage alone(stillArt);
        ASSERT_FALSE(alone.isNull());
        EXPECT_EQ(QImage(Path(QStringLiteral("exact/walk-%1.png").arg(i + 1, 4, 10, QLatin1Char('0')))), alone);
        EXPECT_LT(testing_support::MeanComponentDifference(art.Frames[i], alone), 4.0);
    }
    // The frames differ: the squares move.
    EXPECT_NE(art.Frames[1], art.Frames[2]);

    // Without a loop count in the source, none in the result; other formats
    // take the first frame.
    WriteWalk(Path("once.gif"), -1);
    ASSERT_EQ(Cli(settings + QStringList{"-o", Path("once-art.gif"), Path("once.gif")}).code, 0);
    EXPECT_EQ(Decode(Path("once-art.gif")).Loops, -1);
    ASSERT_EQ(Cli(settings + QStringList{"-o", Path("first.png"), Path("walk.gif")}).code, 0);
    ASSERT_EQ(Cli(settings + QStringList{"-o", Path("frame0.png"), Path("frame0.gif")}).code, 0);
    EXPECT_EQ(fixtures::ReadBytes(Path("first.png")), fixtures::ReadBytes(Path("frame0.png")));
}

TEST_F(CliAnimationTest, AStillGifGivesAStillGif) {
    fixtures::WriteGif(Path("still.gif"), fixtures::Photo(40, 30));
    ASSERT_EQ(Cli({"-w", "10", "-o", Path("still-art.gif"), Path("still.gif")}).code, 0);
    const QByteArray bytes = fixtures::ReadBytes(Path("still-art.gif"));
    EXPECT_FALSE(bytes.contains("NETSCAPE2.0"));
    EXPECT_FALSE(bytes.contains("\x21\xF9"));  // no graphic control
    EXPECT_EQ(Decode(Path("still-art.gif")).Frames.size(), 1u);
}

TEST_F(CliAnimationTest, FramesGoIntoNumberedFilesOfTheirOwn) {
    WriteWalk(Path("walk.gif"), 0);
    ASSERT_EQ(Cli({"-w", "12", "-o", Path("walk-art.gif"), Path("walk.gif")}).code, 0);
    const Decoded art = Decode(Path("walk-art.gif"));
    ASSERT_EQ(art.Frames.size(), 4u);

    const Result r = Cli({"-w", "12", "--frames", Path("frames"), "-f", "png", Path("walk.gif")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(QDir(Path("frames")).entryList(QDir::Files),
              (QStringList{"walk-0001.png", "walk-0002.png", "walk-0003.png", "walk-0004.png"}));
    for (int i = 0; i < 4; ++i) {
        const QImage frame(Path(QStringLiteral("frames/walk-%1.png").arg(i + 1, 4, 10, QLatin1Char('0'))));
        EXPECT_EQ(frame.convertToFormat(QImage::Format_ARGB32), art.Frames[static_cast<std::size_t>(i)]) << i;
    }
    // Text frames, by default; a still picture gives one.
    ASSERT_EQ(Cli({"-w", "12", "--frames", Path("text"), Path("walk.gif")}).code, 0);
    EXPECT_EQ(QDir(Path("text")).entryList(QDir::Files).size(), 4);
    EXPECT_NE(fixtures::ReadBytes(Path("text/walk-0001.txt")), fixtures::ReadBytes(Path("text/walk-0003.txt")));
    fixtures::WriteGif(Path("still.gif"), fixtures::Photo(20, 20));
    ASSERT_EQ(Cli({"-w", "12", "--frames", Path("text"), Path("still.gif")}).code, 0);
    EXPECT_TRUE(QFileInfo::exists(Path("text/still-0001.txt")));
    EXPECT_FALSE(QFileInfo::exists(Path("text/still-0002.txt")));

    // Two pictures of one name: the second's frames get a name of their own.
    QDir().mkpath(Path("other"));
    fixtures::WriteGif(Path("other/still.gif"), fixtures::Photo(20, 20, 9));
    ASSERT_EQ(Cli({"-w", "12", "--frames", Path("two"), Path("still.gif"), Path("other/still.gif")}).code, 0);
    EXPECT_EQ(QDir(Path("two")).entryList(QDir::Files), (QStringList{"still-0001.txt", "still_2-0001.txt"}));
    EXPECT_EQ(fixtures::ReadBytes(Path("two/still-0001.txt")), fixtures::ReadBytes(Path("text/still-0001.txt")));
}

// A frame that cannot be written is named, not the name the frames are
// numbered after.
TEST_F(CliAnimationTest, AFrameThatCannotBeWrittenIsNamed) {
    WriteWalk(Path("walk.gif"), 0);
    QDir().mkpath(Path("frames/walk-0002.txt"));  // a folder where the second frame goes
    const Result r = Cli({"-w", "12", "--frames", Path("frames"), Path("walk.gif")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(("glyphorizer-cli: " + Path("frames/walk-0002.txt") + ": ").toUtf8()))
        << r.err.toStdString();
}

// The loop count is kept wherever the file has it, here after its last image.
TEST_F(CliAnimationTest, ALoopCountAfterTheImagesIsKept) {
    WriteWalk(Path("walk.gif"), 5);
    QByteArray bytes = fixtures::ReadBytes(Path("walk.gif"));
    const qsizetype at = bytes.indexOf(QByteArray("\x21\xFF\x0BNETSCAPE2.0", 14));
    ASSERT_GT(at, 0);
    const QByteArray loops = bytes.mid(at, 19);
    bytes.remove(at, 19);
    ASSERT_EQ(bytes.back(), '\x3B');
    bytes.insert(bytes.size() - 1, loops);
    fixtures::WriteBytes(Path("late.gif"), bytes);
    ASSERT_EQ(Decode(Path("late.gif")).Loops, 5);
    ASSERT_EQ(Cli({"-w", "12", "-o", Path("late-art.gif"), Path("late.gif")}).code, 0);
    EXPECT_EQ(Decode(Path("late-art.gif")).Loops, 5);
}

TEST_F(CliAnimationTest, ACutAnimationKeepsTheFramesThatDecodedWithANote) {
    WriteWalk(Path("walk.gif"), 0);
    const QByteArray whole = fixtures::ReadBytes(Path("walk.gif"));
    fixtures::WriteBytes(Path("cut.gif"), whole.left(whole.size() - 30));  // in the last frame
    const Result r = Cli({"-w", "12", "-o", Path("cut-art.gif"), Path("cut.gif")});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.startsWith("glyphorizer-cli: ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("note: the animation ends after frame 3")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("ends too early")) << r.err.toStdString();
    EXPECT_EQ(Decode(Path("cut-art.gif")).Frames.size(), 3u);
}

TEST_F(CliAnimationTest, NewOptionsRefuseWhatTheyCannotDo) {
    WriteWalk(Path("walk.gif"), 0);
    const std::vector<std::pair<QStringList, const char*>> cases = {
        {{"--loops", "2", Path("walk.gif")}, "--loops: it counts the plays of --play; give --play too"},
        {{"--play", "-o", Path("x.gif"), Path("walk.gif")}, "--play: it plays text on standard output"},
        {{"--play", Path("walk.gif"), Path("walk.gif")}, "--play: it plays one picture; give one PICTURE"},
        {{"--play", "--frames", Path("f"), Path("walk.gif")}, "--play: it plays on standard output; leave out --frames"},
        {{"--frames", Path("f"), "-o", Path("x.gif"), Path("walk.gif")}, "--frames: the frames go into their folder"},
        {{"--frames", Path("walk.gif"), Path("walk.gif")}, "--frames: '"},
        {{"--play", "--loops", "-1", Path("walk.gif")}, "--loops: '-1' is not accepted"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Result r = Cli(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(CliAnimationTest, PlayShowsEveryFrameAtItsTimeAndLoops) {
    WriteWalk(Path("walk.gif"), 1);  // shown twice
    QElapsedTimer timer;
    timer.start();
    const Result r = Cli({"--ansi", "--play", "-w", "12", Path("walk.gif")});
    const qint64 elapsed = timer.elapsed();
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("\x1b[?25l\x1b[2J\x1b[H"));
    EXPECT_TRUE(r.out.endsWith("\x1b[0m\x1b[?25h"));
    EXPECT_EQ(r.out.count("\x1b[H"), 8);
    EXPECT_GE(elapsed, 2 * (50 + 100 + 200 + 70));
    // Each frame is the text the tool prints for it.
    const Result text = Cli({"--ansi", "-w", "12", Path("walk.gif")});
    EXPECT_TRUE(r.out.contains("\x1b[H" + text.out)) << "the first frame is not the picture's text";

    EXPECT_EQ(Cli({"--play", "--loops", "3", "-w", "12", Path("walk.gif")}).out.count("\x1b[H"), 12);
}

TEST_F(CliAnimationTest, InterruptedPlayGivesTheCursorBack) {
    WriteWalk(Path("walk.gif"), 0);  // for ever
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(GLYPH_CLI), {"--play", "-w", "12", Path("walk.gif")});
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.count("\x1b[H") < 6 && timer.elapsed() < testing_support::kProcessDeadlineMs) {
        p.waitForReadyRead(1000);
        out += p.readAllStandardOutput();
    }
    ASSERT_GE(out.count("\x1b[H"), 6) << "the animation did not loop in time";
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(testing_support::kDialogDeadlineMs)) << "the player did not stop on SIGINT";
    out += p.readAllStandardOutput();
    EXPECT_TRUE(out.endsWith("\x1b[0m\x1b[?25h"));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);  // ended by the signal, as Ctrl-C ends programs
}

}  // namespace
