// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the built glyphorizer-cli as a process and checks what it writes, its
// files and its exit status against the engine run here with the same settings.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "conversion/ConversionSettings.h"
#include "conversion/LoadImage.h"
#include "conversion/NamedColors.h"
#include "conversion/Placeholder.h"
#include "platform/Font.h"
#include "platform/PictureHolder.h"
#include "engine/ASCIIToText.h"
#include "tests/support/Corpus.h"
#include "tests/support/Deadlines.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/ScriptedDialogs.h"
#include "textdoc/RtfReader.h"
#include "textart/Writers.h"

namespace {

// What one finished run left behind. The code starts at -1 and is -1 again after a crash, so a
// crash differs from the statuses 0, 1 and 2 that the tests expect.
struct Result {
    int code = -1;
    QByteArray out, err;
    // Splitting after a final newline leaves an empty last piece, which is dropped here: "a\n"
    // counts as one line and empty output as none. A last line without a newline still counts.
    QList<QByteArray> errLines() const {
        QList<QByteArray> lines = err.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
};

Result Cli(const QStringList& args, const QString& locale = QStringLiteral("C.UTF-8"),
           const QStringList& variables = {}, const QString& standardOutput = {},
           const std::optional<QByteArray>& standardInput = {}) {
    QProcess p;
    if (!standardOutput.isEmpty()) p.setStandardOutputFile(standardOutput);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // What the terminal running the tests says is no part of a test.
    for (const char* terminal : {"COLUMNS", "LINES", "COLORTERM", "TERM", "NO_COLOR", "COLORFGBG"})
        env.remove(QLatin1String(terminal));
    env.insert(QStringLiteral("LC_ALL"), locale);
    for (const QString& v : variables) env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(GLYPH_CLI), args);
    if (standardInput) {
        EXPECT_TRUE(p.waitForStarted(testing_support::kProcessDeadlineMs));
        p.write(*standardInput);
        p.closeWriteChannel();
    }
    EXPECT_TRUE(p.waitForFinished(testing_support::kProcessDeadlineMs))
        << "glyphorizer-cli " << args.join(QLatin1Char(' ')).toStdString() << " did not finish";
    Result r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

using fixtures::Photo;

// A user and group number no account has, and so no process but ours: a
// limit on processes counts every process of the user.
QString UnusedUser() {
    static const QString user = [] {
        uid_t uid = 61000 + static_cast<uid_t>(getpid() % 2000);
        while (getpwuid(uid) != nullptr || getgrgid(uid) != nullptr) ++uid;
        return QString::number(uid);
    }();
    return user;
}

// The tool through prlimit with the limit given (none: without prlimit), as
// an unprivileged user when asked (UnusedUser): limits on processes and file
// permissions bind such a user only. home: the run's home folder.
Result LimitedCli(const QString& limit, bool unprivileged, const QStringList& args, const QString& home) {
    QStringList command;
    if (!limit.isEmpty()) command << QStandardPaths::findExecutable(QStringLiteral("prlimit")) << limit;
    if (unprivileged)
        command << QStandardPaths::findExecutable(QStringLiteral("setpriv")) << "--reuid=" + UnusedUser()
                << "--regid=" + UnusedUser() << "--clear-groups";
    command << QStringLiteral(GLYPH_CLI) << args;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("HOME"), home);
    // The other user's own runtime folder inside home, so that Qt makes none
    // in /tmp.
    const QString runtime = home + QStringLiteral("/runtime");
    if (unprivileged && QDir().mkpath(runtime)) {
        const uid_t uid = UnusedUser().toUInt();
        EXPECT_EQ(chown(QFile::encodeName(runtime).constData(), uid, uid), 0);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }
    // A sanitizer's leak check at exit needs a thread, which a limit on
    // processes may deny.
    if (limit.startsWith(QLatin1String("--nproc"))) {
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
    }
    p.setProcessEnvironment(env);
    p.start(command.takeFirst(), command);
    EXPECT_TRUE(p.waitForFinished(testing_support::kProcessDeadlineMs))
        << limit.toStdString() << " glyphorizer-cli " << args.join(QLatin1Char(' ')).toStdString() << " did not finish";
    Result r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

bool CanRunUnprivileged() {
    return geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

// A folder anybody may enter and write in, removed afterwards.
struct SharedFolder {
    QTemporaryDir dir{QStringLiteral("/tmp/glyph-shared-XXXXXX")};
    SharedFolder() { Open(dir.path()); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    static void Open(const QString& path) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    }
};

// The engine's text for a picture with the tool's defaults, but for the
// letters per row, character set and height ratio given.
QString EngineText(const QImage& image, int perRow = 200,
                   const QString& charSet = conversion::ConversionSettings::DefaultCharSet(), double ratio = 1.0) {
    // The expected text comes from the same engine code rather than from stored samples. Its rows
    // end in CR LF, so callers pass it through Lf before comparing it with standard output.
    testing_support::ScriptedDialogs dialogs;
    engine::CQOR_ASCIIToText e(dialogs);
    conversion::ConversionSettings settings;
    // Three settings are replaced and the rest keep the values a new ConversionSettings has. A
    // tool default that differs from those values shows up as different text in the tests.
    settings.LettersPerRow = perRow;
    settings.CharSet = charSet;
    settings.HeightRatio = ratio;
    platform::Bitmap b(image);
    EXPECT_TRUE(conversion::RunConversion(e, settings, conversion::CaptureBitmap(b)).Ok());
    return e.TextString();
}

// The engine's text for a picture file as LoadImage loads it.
QString EngineTextOfFile(const QString& path, int perRow) {
    testing_support::ScriptedDialogs dialogs;
    platform::PictureHolder holder;
    // LoadImage returns 0 on success and an error number otherwise. A failure is recorded with the
    // path, and the test goes on.
    EXPECT_EQ(conversion::LoadImage(holder, path, false, dialogs), 0u) << path.toStdString();
    return EngineText(holder.GetBitmap().Image(), perRow);
}

// Turns the engine's CR LF row ends into the bare line feeds the tool writes on standard output.
// Text files keep CR LF and are compared without this step.
QByteArray Lf(const QString& crlfText) { return crlfText.toUtf8().replace("\r\n", "\n"); }

// A file that cannot be opened records a failure and gives empty bytes. Two missing files would
// therefore compare equal, but the test has already failed by then.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// GoogleTest builds a new fixture for each test, so each gets its own temporary folder, deleted
// with its contents afterwards. Tests can reuse names such as p.png without meeting each other's
// files.
class CliTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Joins the name to the temporary folder and creates nothing, so it also serves for outputs
    // and for files meant to be missing.
    QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QString Save(const QString& name, const QImage& image) {
        const QString path = Path(name);
        // Creates the parent folders first, because QImage does not; "in/sub/y.png" needs both
        // "in" and "in/sub". The extension then selects the picture format.
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }
    // Writes plain text under a picture's name, so the file is found by its extension but cannot
    // be decoded. Unlike Save it creates no folders, so a test must have saved something into "in"
    // beforehand. The file is closed on return, before the tool runs.
    QString Damaged(const QString& name) {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("This is no picture at all, whatever its name says.\n").repeated(8));
        return Path(name);
    }
};

// Compares whole outputs, first with the defaults and then with width, ratio and character set
// changed together. The set "@%*+-. " ends in a blank, which must survive the command line.
TEST_F(CliTest, TextOnStandardOutputIsTheEnginesTextWithLineFeeds) {
    const QImage photo = Photo(640, 480, 1);
    const QString path = Save("photo.png", photo);
    Result r = Cli({path});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(r.out, Lf(EngineText(photo)));

    r = Cli({"-w", "64", "-r", "0.5", "-c", "@%*+-. ", path});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, Lf(EngineText(photo, 64, "@%*+-. ", 0.5)));

    // A picture file of more than a megabyte gives the same text too.
    const QImage large = Photo(1400, 1000, 12);
    const QString largePath = Save("large.bmp", large);
    // Guards the premise of this case: 1 << 20 is 1048576 bytes, and a smaller file would not test
    // a large picture.
    ASSERT_GT(QFileInfo(largePath).size(), 1 << 20);
    r = Cli({"-w", "90", largePath});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, Lf(EngineText(large, 90)));
}

// JPEG pictures are decoded row by row straight into the engine, a single one
// from the program's start; anything that way cannot take exactly goes through
// the loader. Either way the text is the loaded picture's.
TEST_F(CliTest, JpegPicturesGiveTheTextOfTheLoadedPicture) {
    const QImage photo = Photo(1200, 900, 5);
    const struct {
        const char* name;
        fixtures::JpegLayout layout;
    } files[] = {{"baseline.jpg", {3, 2, 2}}, {"grey.jpg", {1, 1, 1}}, {"progressive.jpg", {3, 2, 2, true, 0}},
                 {"cmyk.jpg", {4, 1, 1}}};
    QStringList paths;
    for (const auto& f : files) {
        paths << Path(QString::fromLatin1(f.name));
        fixtures::WriteJpegWithLayout(paths.last(), photo, f.layout);
    }
    const QByteArray whole = fixtures::ReadBytes(paths.first());
    paths << Path(QStringLiteral("cut.jpg"));
    fixtures::WriteBytes(paths.last(), whole.left(whole.size() * 2 / 3));
    paths << Path(QStringLiteral("exif.jpg"));
    fixtures::WriteExifJpeg(paths.last(), photo);

    QByteArray all;
    for (const QString& path : paths) {
        const QByteArray want = Lf(EngineTextOfFile(path, 90));
        all += want;
        const Result r = Cli({"-w", "90", path, "--seed", "4"});
        EXPECT_EQ(r.code, 0) << path.toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, want) << path.toStdString();
    }
    // Several pictures are decoded in their workers.
    const Result r = Cli(QStringList{"-j", "2", "-w", "90"} + paths);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, all);

    // Sextants on their ramp read the JPEG as they read the same pixels from
    // another file; in two colours (area sampling, from the JPEG decoded at
    // the fraction its sub-cells need) they read it too.
    {
        testing_support::ScriptedDialogs dialogs;
        platform::PictureHolder holder;
        ASSERT_EQ(conversion::LoadImage(holder, paths.first(), false, dialogs), 0u);
        const QString png = Path(QStringLiteral("baseline.png"));
        ASSERT_TRUE(holder.GetBitmap().Image().save(png));
        for (const QStringList& options : {QStringList{"--preset", "sextants"},
                                           QStringList{"--preset", "sextants", "--font-color", "Two Colors"}}) {
            const Result fromJpeg = Cli(QStringList{"-w", "40"} + options + QStringList{paths.first()});
            const Result fromPng = Cli(QStringList{"-w", "40"} + options + QStringList{png});
            EXPECT_EQ(fromJpeg.code, 0) << options.join(' ').toStdString() << ": " << fromJpeg.err.toStdString();
            EXPECT_EQ(fromJpeg.out.count('\n'), fromPng.out.count('\n'));
            EXPECT_GT(fromJpeg.out.size(), 40 * 4);
            if (!options.contains(QStringLiteral("Two Colors"))) {
                EXPECT_EQ(fromJpeg.out, fromPng.out) << options.join(' ').toStdString();
            }
        }
    }

    // A JPEG the loader does not read as one (no JFIF mark, another extension)
    // fails as the loader fails.
    const QString misnamed = Path(QStringLiteral("exif.png"));
    fixtures::WriteExifJpeg(misnamed, photo);
    const Result bad = Cli({misnamed});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.startsWith("glyphorizer-cli: " + QFile::encodeName(misnamed) + ": ")) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains("PNG")) << bad.err.toStdString();
}

// Here --placeholder stands in for the picture argument; a run with neither is a usage error with
// status 2.
TEST_F(CliTest, PlaceholderIsTheBuiltInPicture) {
    const Result r = Cli({"--placeholder", "-w", "80"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QImage placeholder = conversion::MakePlaceholderPicture().Image();
    // The size and format are pinned because the expected text is made from the same built-in
    // picture, so a change to that picture would alter both sides and go unnoticed.
    EXPECT_EQ(placeholder.size(), QSize(163, 70));
    EXPECT_EQ(placeholder.format(), QImage::Format_RGB888);
    EXPECT_EQ(r.out, Lf(EngineText(placeholder, 80)));
    // Two blank texts would also be equal, so this makes sure that the picture leaves visible
    // characters.
    EXPECT_FALSE(r.out.trimmed().isEmpty());
}

TEST_F(CliTest, InfoPrintsOneLinePerPicture) {
    const QImage a = Photo(640, 480, 2), b = Photo(100, 300, 3);
    const QString pa = Save("a.png", a), pb = Save("b.png", b);
    const Result r = Cli({"--info", "-w", "50", pa, pb});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The cell is measured with the tool's default font, bold Courier New at size 6, instead of
    // being written as a number, because it depends on the fonts installed where the test runs.
    const QSize cell = platform::MeasureText(
        platform::Font{QStringLiteral("Courier New"), 6, true, false, false, false, 0, platform::FontPitch::Default},
        u"W");
    // Counts rows by their line ends, which relies on the engine closing the last row with CR LF
    // as well.
    const auto rows = [](const QString& text) { return text.count(QStringLiteral("\r\n")); };
    // Each arg call fills the lowest marker still left, so the order of the calls matters. The
    // cell's width and height, %3 and %4, appear in both lines and are filled by one call each.
    // The ramp ends in a blank that belongs to the character set, so a blank stands before the
    // newline.
    const QByteArray expected = QStringLiteral("%1\tcolumns=50\trows=%2\tcell=%3x%4\tramp=#WKDGLftji+;:,. \n"
                                               "%5\tcolumns=50\trows=%6\tcell=%3x%4\tramp=#WKDGLftji+;:,. \n")
                                    .arg(pa)
                                    .arg(rows(EngineText(a, 50)))
                                    .arg(cell.width())
                                    .arg(cell.height())
                                    .arg(pb)
                                    .arg(rows(EngineText(b, 50)))
                                    .toUtf8();
    EXPECT_EQ(r.out, expected);
}

TEST_F(CliTest, ToneOptionsGiveTheEnginesTextAndInfoNamesTheCharactersUsed) {
    const QImage photo = Photo(320, 240, 6);
    const QString picture = Save("p.png", photo);
    conversion::ConversionSettings settings;
    settings.LettersPerRow = 80;
    settings.CharSet = conversion::FindPreset(QStringLiteral("short"))->CharSet;
    settings.Tone = {.AutoLevels = true, .Gamma = 1.5, .Contrast = 20, .Brightness = -10, .Dither = true};
    settings.Invert = true;
    testing_support::ScriptedDialogs dialogs;
    engine::CQOR_ASCIIToText e(dialogs);
    platform::Bitmap b(photo);
    ASSERT_TRUE(conversion::RunConversion(e, settings, conversion::CaptureBitmap(b)).Ok());
    const QStringList tone{"-w", "80", "--preset", "short", "--auto-levels", "--gamma", "1.5", "--contrast", "20",
                           "--brightness", "-10", "--dither", "--invert", picture};
    const Result r = Cli(tone);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, Lf(e.TextString()));

    // The set used comes last on the --info line: preset, then ordering, then inversion.
    const Result info = Cli({"--info", "--preset", "blocks", "--order-by-ink", "--invert", picture});
    EXPECT_EQ(info.code, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.endsWith(QStringLiteral("\tramp= \u2591\u2592\u2593\u2588\n").toUtf8())) << info.out.toStdString();
    // -c wins over a preset; ordering puts the most ink first.
    const Result given = Cli({"--info", "-c", ". #", "--preset", "long", "--order-by-ink", picture});
    EXPECT_TRUE(given.out.endsWith("\tramp=#. \n")) << given.out.toStdString();

    // Area sampling and the shape choice: the engine's text, and named after the set.
    settings = {};
    settings.LettersPerRow = 80;
    settings.Sample = engine::Sampling::Area;
    settings.Choice = engine::CharacterChoice::Shape;
    settings.CharSet = conversion::FindPreset(QStringLiteral("shapes"))->CharSet;
    ASSERT_TRUE(conversion::RunConversion(e, settings, conversion::CaptureBitmap(b)).Ok());
    const Result shaped = Cli({"-w", "80", "--sample", "area", "--choose", "shape", "--preset", "shapes", picture});
    EXPECT_EQ(shaped.code, 0) << shaped.err.toStdString();
    EXPECT_EQ(shaped.out, Lf(e.TextString()));
    const Result modes = Cli({"--info", "--sample", "area", "--choose", "shape", picture});
    EXPECT_TRUE(modes.out.endsWith("\tsample=area\tchoose=shape\n")) << modes.out.toStdString();
}

// Each case must end with status 2, nothing on standard output and a single line on standard error
// that contains the given text.
TEST_F(CliTest, UsageErrorsAreOneLineAndStatusTwo) {
    const QString picture = Save("p.png", Photo(40, 30, 4));
    // An empty file that exists beforehand; one case below names it as the output for a folder of
    // pictures, which must be refused.
    QFile plain(Path("file.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Case {
        QStringList args;
        // A part of the message that must appear. It is often the long option name even where the
        // short one was typed: "-w 7" has to be answered with "--letters-per-row".
        const char* mentions;
    };
    // Several values lie just past a limit, such as 15001 against 15000, 101 against 100 and 0.09
    // against 0.1, so a limit that is off by one step is caught.
    const Case cases[] = {
        {{"-w", "7", picture}, "--letters-per-row"},          // out of range
        {{"--letters-per-row=15001", picture}, "15000"},
        {{"-w", "abc", picture}, "--letters-per-row"},        // not a number
        {{"-r", "0.004", picture}, "--height-ratio"},
        {{"-r", "x", picture}, "--height-ratio"},
        {{"--size", "0", picture}, "--size"},
        {{"-q", "101", picture}, "--quality"},
        {{"--pixel-format", "16", picture}, "--pixel-format"},
        {{"-j", "0", picture}, "--jobs"},
        {{"--seed", "-1", picture}, "--seed"},
        {{"-c", QString(256, QLatin1Char('x')), picture}, "--charset"},
        {{"--font", "Arial", picture}, "--font"},              // unknown names
        {{"--style", "Heavy", picture}, "--style"},
        {{"--style2", "Overline", picture}, "--style2"},
        {{"--font-color", "pinkish", picture}, "--font-color"},
        {{"--font-color", "Random Brush", picture}, "--font-color"},
        {{"--back-color", "Randomize", picture}, "--back-color"},
        {{"--back-color", "1,2,256", picture}, "--back-color"},
        {{"-f", "tiff", picture}, "--format"},
        {{"--name", "Random", picture}, "--name"},
        {{"--prefix", "../up", picture}, "--prefix"},
        {{"--bogus", picture}, "--bogus"},                     // unreadable options
        {{picture, "-w"}, "--letters-per-row"},
        {{"--info=yes", picture}, "--info"},
        {{"--brightness", "101", picture}, "from -100 to 100"},  // tone controls
        {{"--contrast", "-101", picture}, "from -100 to 100"},
        {{"--gamma", "0.09", picture}, "from 0.1 to 10"},
        {{"--gamma", "10.5", picture}, "--gamma"},
        {{"--preset", "huge", picture}, "\"blocks\""},
        {{"--dither=1", picture}, "--dither"},
        {{}, "PICTURE"},
        {{"-f", "png", picture}, "-o"},                         // pictures need a file
        {{"--ansi", "-o", Path("x.txt"), picture}, "--ansi"},
        {{"-o", Path("out.webp"), picture}, "-o"},
        {{"-o", Path("file.txt"), dir.path()}, "-o"},          // a folder needs a folder
        {{"--ansi", "--color-depth", "8", picture}, "--color-depth"},
        {{"--color-depth", "256", picture}, "--color-depth"},  // only for --ansi
        {{"--ansi", "-f", "svg", picture}, "--ansi"},
    };
    for (const Case& c : cases) {
        const Result r = Cli(c.args);
        // The label for failures is cut to 80 characters, because one case passes a character set
        // of 256.
        const std::string what = c.args.join(QLatin1Char(' ')).left(80).toStdString();
        EXPECT_EQ(r.code, 2) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what;
        // An assertion, so the first case with more or fewer lines ends the whole test and later
        // cases are not run.
        ASSERT_EQ(r.errLines().size(), 1) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("glyphorizer-cli: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.mentions)) << what << ": " << r.err.toStdString();
    }
    // The --ansi case names x.txt as its output. It must not exist afterwards, so a refused
    // command line leaves no empty file behind.
    EXPECT_FALSE(QFileInfo::exists(Path("x.txt")));
}

TEST_F(CliTest, ExitStatusOneNamesEachFailedPictureAndWritesTheOthers) {
    const QImage a = Photo(300, 200, 5), c = Photo(200, 300, 6);
    Save("in/a.png", a);
    Damaged("in/b.jpg");
    Save("in/c.bmp", c);
    const Result r = Cli({"-w", "40", "-o", Path("out"), Path("in")});
    EXPECT_EQ(r.code, 1);
    const QList<QByteArray> lines = r.errLines();
    ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("glyphorizer-cli: %1: not a picture Glyphorizer reads (text)")
                            .arg(Path("in/b.jpg"))
                            .toUtf8());
    EXPECT_EQ(ReadFile(Path("out/Runeprint_a.txt")), EngineText(a, 40).toUtf8());
    EXPECT_EQ(ReadFile(Path("out/Runeprint_c.txt")), EngineText(c, 40).toUtf8());
    EXPECT_FALSE(QFileInfo::exists(Path("out/Runeprint_b.txt")));
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files).size(), 2);

    // A missing file on its own, and a folder without pictures.
    QDir().mkpath(Path("empty"));
    EXPECT_EQ(Cli({Path("missing.png")}).code, 1);
    const Result none = Cli({Path("empty")});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.err.contains("No valid image files")) << none.err.toStdString();
}

// BMP files that end early or whose runs skip pixels: the pixels they leave
// out are the same every run, whatever the memory held before (glibc fills
// freed and new memory with the byte MALLOC_PERTURB_ names).
TEST_F(CliTest, BmpFilesThatLeavePixelsOutGiveTheSameTextEveryRun) {
    const QString root = corpus::Folder();
    if (root.isEmpty()) {
        if (corpus::Required()) FAIL() << corpus::Missing();
        GTEST_SKIP() << corpus::Missing();
    }
    for (const char* name : {"b/badrle.bmp", "b/badrle4ter.bmp", "b/badrleter.bmp", "b/badrlebis.bmp",
                             "b/shortfile.bmp", "q/pal8rlecut.bmp"}) {
        SCOPED_TRACE(name);
        const QString path = root + QStringLiteral("/bmp/bmpsuite/") + QLatin1String(name);
        const Result first = Cli({"-w", "127", path}, QStringLiteral("C.UTF-8"), {"MALLOC_PERTURB_=1"});
        const Result second = Cli({"-w", "127", path}, QStringLiteral("C.UTF-8"), {"MALLOC_PERTURB_=254"});
        EXPECT_EQ(first.code, 0) << first.err.toStdString();
        EXPECT_FALSE(first.out.isEmpty());
        EXPECT_EQ(first.out, second.out);
    }
}

// The tool under limits on threads and memory. A limit on processes binds
// only an unprivileged user, so those runs are an unused user's (the limit
// counts the user's threads). With fewer threads than asked for, Qt's and
// the tool's own, the results are those of a free run; with none, one line
// says why.
TEST_F(CliTest, FewerThreadsThanAskedForGiveTheSameResultsAndNoneOneLine) {
    if (!CanRunUnprivileged())
        GTEST_SKIP() << "needs root, prlimit and setpriv to run the tool as another user under a limit";
    // That user must reach the pictures and write the results.
    const SharedFolder sharedFolder;
    const QTemporaryDir& shared = sharedFolder.dir;
    ASSERT_TRUE(shared.isValid());
    const QString jpeg = shared.filePath(QStringLiteral("in/photo.jpg")),
                  png = shared.filePath(QStringLiteral("in/photo.png"));
    QDir().mkpath(shared.filePath(QStringLiteral("in")));
    fixtures::WriteJpegWithLayout(jpeg, Photo(1600, 1200, 61), {3, 2, 2});
    ASSERT_TRUE(Photo(1600, 1200, 62).save(png));
    for (const QString& out : {QStringLiteral("free"), QStringLiteral("limited")}) {
        QDir().mkpath(shared.filePath(out));
        SharedFolder::Open(shared.filePath(out));
    }
    const auto limited = [&](const QString& limit, bool unprivileged, const QStringList& args) {
        return LimitedCli(limit, unprivileged, args, shared.path());
    };
    if (limited(QStringLiteral("--nproc=64"), true, {"--version"}).code != 0)
        GTEST_SKIP() << "an unprivileged user cannot run the tool from " << GLYPH_CLI;

    const Result jpegText = Cli({"-w", "80", jpeg}), pngText = Cli({"-w", "80", png});
    ASSERT_EQ(Cli({"-w", "60", "-j", "1", "-o", shared.filePath(QStringLiteral("free/")),
                   shared.filePath(QStringLiteral("in"))})
                  .code,
              0);
    ASSERT_EQ(Cli({"-w", "300", "-o", shared.filePath(QStringLiteral("free/big.png")), png}).code, 0);
    // The process and one thread: Qt's pool has it, the tool's own threads
    // (the early JPEG decoding, the workers, the PNG bands) none.
    for (const char* limit : {"--nproc=2", "--nproc=3"}) {
        SCOPED_TRACE(limit);
        const QString l = QLatin1String(limit);
        const Result a = limited(l, true, {"-w", "80", jpeg});
        EXPECT_EQ(a.code, 0) << a.err.toStdString();
        EXPECT_EQ(a.out, jpegText.out);
        const Result b = limited(l, true, {"-w", "80", png});
        EXPECT_EQ(b.code, 0) << b.err.toStdString();
        EXPECT_EQ(b.out, pngText.out);
        const Result c = limited(l, true,
                                 {"-w", "60", "-j", "8", "-o", shared.filePath(QStringLiteral("limited/")),
                                  shared.filePath(QStringLiteral("in"))});
        EXPECT_EQ(c.code, 0) << c.err.toStdString();
        const Result d = limited(l, true, {"-w", "300", "-o", shared.filePath(QStringLiteral("limited/big.png")), png});
        EXPECT_EQ(d.code, 0) << d.err.toStdString();
        for (const QString& name : QDir(shared.filePath(QStringLiteral("free"))).entryList(QDir::Files))
            EXPECT_EQ(ReadFile(shared.filePath(QStringLiteral("limited/") + name)),
                      ReadFile(shared.filePath(QStringLiteral("free/") + name)))
                << name.toStdString();
    }
    // No thread at all: Qt could not draw a picture, and says nothing of it.
    const Result none = limited(QStringLiteral("--nproc=1"), true, {"-w", "80", jpeg});
    EXPECT_EQ(none.code, 1);
    ASSERT_EQ(none.errLines().size(), 1) << none.err.toStdString();
    EXPECT_TRUE(none.err.startsWith("glyphorizer-cli: cannot start a thread: ")) << none.err.toStdString();
    EXPECT_TRUE(none.out.isEmpty());
#if !defined(__SANITIZE_ADDRESS__)
    // Little address space: a thread's stack is most of what a thread needs.
    const Result small = limited(QStringLiteral("--as=500000000"), false, {"-w", "80", png});
    EXPECT_EQ(small.code, 0) << small.err.toStdString();
    EXPECT_EQ(small.out, pngText.out);
#endif
}

// Folders and files the user may not read: one line each with the system's
// reason and exit status 1, the readable pictures converted all the same.
TEST_F(CliTest, UnreadableFoldersAndFilesAreNamedWithTheSystemsReason) {
    if (!CanRunUnprivileged()) GTEST_SKIP() << "needs root, prlimit and setpriv to run the tool as another user";
    const SharedFolder shared;
    const QImage photo = Photo(120, 90, 71);
    for (const char* name : {"top/ok/a.png", "top/shut/b.png", "shut/c.png", "unlisted/d.png"}) {
        QDir().mkpath(QFileInfo(shared.Path(QLatin1String(name))).path());
        ASSERT_TRUE(photo.save(shared.Path(QLatin1String(name))));
    }
    for (const char* folder : {"top", "top/ok"}) SharedFolder::Open(shared.Path(QLatin1String(folder)));
    QDir().mkpath(shared.Path(QStringLiteral("out")));
    SharedFolder::Open(shared.Path(QStringLiteral("out")));
    for (const char* folder : {"top/shut", "shut"}) QFile::setPermissions(shared.Path(QLatin1String(folder)), {});
    // Listed but not entered: the names are there, the files out of reach.
    QFile::setPermissions(shared.Path(QStringLiteral("unlisted")), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    const auto unprivileged = [&](const QStringList& args) {
        return LimitedCli(QString(), true, args, shared.Path(QString()));
    };
    if (unprivileged({"--version"}).code != 0)
        GTEST_SKIP() << "an unprivileged user cannot run the tool from " << GLYPH_CLI;

    const struct {
        QStringList args;
        QByteArray line;
    } cases[] = {
        {{"-o", shared.Path(QStringLiteral("out/")), shared.Path(QStringLiteral("top"))},
         "glyphorizer-cli: " + shared.Path(QStringLiteral("top/shut")).toUtf8() + ": Permission denied"},
        {{shared.Path(QStringLiteral("shut"))},
         "glyphorizer-cli: " + shared.Path(QStringLiteral("shut")).toUtf8() + ": Permission denied"},
        {{shared.Path(QStringLiteral("unlisted/d.png"))},
         "glyphorizer-cli: " + shared.Path(QStringLiteral("unlisted/d.png")).toUtf8() + ": Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Result r = unprivileged(QStringList{"-w", "40"} + c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.errLines(), QList<QByteArray>{c.line}) << r.err.toStdString();
    }
    EXPECT_EQ(ReadFile(shared.Path(QStringLiteral("out/Runeprint_a.txt"))), EngineText(photo, 40).toUtf8());
    for (const char* folder : {"top/shut", "shut", "unlisted"}) SharedFolder::Open(shared.Path(QLatin1String(folder)));
}

TEST_F(CliTest, NumberedAndOriginalNamesFollowTheNaturalOrder) {
    // The pictures differ in size and content, so the text in an output file shows which source it
    // came from.
    const QImage x9 = Photo(60, 40, 7), x10 = Photo(40, 60, 8), x100 = Photo(50, 50, 9), deep = Photo(70, 30, 10);
    Save("in/x100.png", x100);
    Save("in/x9.png", x9);
    Save("in/x10.png", x10);
    Save("in/sub/y.png", deep);

    // Natural order compares runs of digits as numbers, so x9 comes before x10 and x100. The file
    // in "sub" comes before them because paths are compared and "s" sorts before "x".
    Result r = Cli({"-w", "20", "--name", "Numbered", "-o", Path("num"), Path("in")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(Path("num")).entryList(QDir::Files),
              (QStringList{"Runeprint_0.txt", "Runeprint_1.txt", "Runeprint_2.txt", "Runeprint_3.txt"}));
    EXPECT_EQ(ReadFile(Path("num/Runeprint_0.txt")), EngineText(deep, 20).toUtf8());  // .../in/sub/y.png first
    EXPECT_EQ(ReadFile(Path("num/Runeprint_1.txt")), EngineText(x9, 20).toUtf8());
    EXPECT_EQ(ReadFile(Path("num/Runeprint_2.txt")), EngineText(x10, 20).toUtf8());
    EXPECT_EQ(ReadFile(Path("num/Runeprint_3.txt")), EngineText(x100, 20).toUtf8());

    // The trailing slash marks "orig/" as a folder although it does not exist yet. With an empty
    // prefix the files carry just the sources' names, and --no-subfolders leaves out sub/y.png.
    r = Cli({"-w", "20", "--prefix", "", "--no-subfolders", "-o", Path("orig/"), Path("in")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // QDir lists names character by character, so x9 comes last here; this is the order of the
    // listing, not of the conversion.
    EXPECT_EQ(QDir(Path("orig")).entryList(QDir::Files), (QStringList{"x10.txt", "x100.txt", "x9.txt"}));
    EXPECT_EQ(ReadFile(Path("orig/x9.txt")), EngineText(x9, 20).toUtf8());

    // Without sorting, the walk's order by name: x10, x100, x9.
    r = Cli({"-w", "20", "--no-sort", "--no-subfolders", "--name", "numbered", "--prefix", "n", "-o", Path("walk"),
             Path("in")});
    EXPECT_EQ(r.code, 0);
    // With x10, x100, x9 as the walk's order, n0 holds x10 and n2 holds x9; sorting would have put
    // x9 into n0. The name mode is given in lower case here, so its case does not matter.
    EXPECT_EQ(ReadFile(Path("walk/n0.txt")), EngineText(x10, 20).toUtf8());
    EXPECT_EQ(ReadFile(Path("walk/n2.txt")), EngineText(x9, 20).toUtf8());

    // One picture into an existing folder is named there; to a file, it is that file.
    r = Cli({"-w", "20", "-o", Path("orig"), Path("in/x9.png")});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(QFileInfo::exists(Path("orig/Runeprint_x9.txt")));
    r = Cli({"-w", "20", "-o", Path("single.txt"), Path("in/x9.png")});
    EXPECT_EQ(ReadFile(Path("single.txt")), EngineText(x9, 20).toUtf8());
}

// A folder converted into itself with the pictures' own format and names:
// each picture that would be written over is a failed write, and stays.
TEST_F(CliTest, APictureIsNeverWrittenOverItself) {
    Save("in/a.png", Photo(60, 40, 12));
    const QByteArray before = ReadFile(Path("in/a.png"));
    const Result r = Cli({"-w", "20", "--prefix", "", "-f", "png", "-o", Path("in"), Path("in")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.errLines(), QList<QByteArray>{QStringLiteral("glyphorizer-cli: %1: is the picture being converted; "
                                                             "pictures converted into a folder are never written "
                                                             "over themselves")
                                                  .arg(Path("in/a.png"))
                                                  .toUtf8()});
    EXPECT_EQ(ReadFile(Path("in/a.png")), before);
}

// Runs one conversion under two locales. The character set contains U+00E9, which UTF-8 can write
// and ASCII cannot.
TEST_F(CliTest, TextFilesEndRowsInCrLfInTheLocalesCharacterSet) {
    const QImage img = Photo(80, 60, 11);
    const QString path = Save("p.png", img);
    const QString charSet = QStringLiteral("\u00e9#+. ");
    const QString text = EngineText(img, 30, charSet);
    // Without this character in the text the two locales would give the same bytes and the
    // comparison below would show nothing.
    ASSERT_TRUE(text.contains(QChar(0xe9)));

    Result r = Cli({"-w", "30", "-c", charSet, "-o", Path("utf8.txt"), path});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(ReadFile(Path("utf8.txt")), text.toUtf8());

    // The C locale holds ASCII only (arguments are still read as UTF-8).
    r = Cli({"-w", "30", "-c", charSet, "-o", Path("ascii.txt"), path}, QStringLiteral("C"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QByteArray expected = text.toUtf8();
    // In UTF-8 the character takes the two bytes C3 A9; in the C locale it must become one "?", so
    // a row keeps its number of characters. The rest of the set is ASCII and has the same bytes in
    // both.
    expected.replace("\xc3\xa9", "?");
    EXPECT_EQ(ReadFile(Path("ascii.txt")), expected);
}

TEST_F(CliTest, JobsTwoWritesTheSameFilesAsJobsOne) {
    // Sizes grow from 90 by 60 to 312 by 198, so the jobs take different amounts of work and two
    // workers need not finish in list order.
    for (int i = 0; i < 7; ++i) Save(QStringLiteral("in/p%1.png").arg(i), Photo(90 + 37 * i, 60 + 23 * i, 20 + i));
    Damaged("in/p7.jpg");
    // Two sources, one name: the later one in list order gets a numbered name,
    // whatever finishes first.
    Save("in/same.png", Photo(400, 300, 40));
    Save("in/same.bmp", Photo(50, 40, 41));

    const Result one = Cli({"-j", "1", "-w", "120", "-o", Path("one"), Path("in")});
    Result two = Cli({"-j", "2", "-w", "120", "-o", Path("two"), Path("in")});
    EXPECT_EQ(one.code, 1);
    EXPECT_EQ(two.code, 1);
    // The two runs write to different folders, so the second folder's path is replaced by the
    // first before comparing. The replacement changes the result in place, which is why two is not
    // const.
    EXPECT_EQ(one.err, two.err.replace(Path("two").toUtf8(), Path("one").toUtf8()));
    const QStringList files = QDir(Path("one")).entryList(QDir::Files);
    // Seven numbered pictures and the two named "same" give nine files; the damaged p7.jpg gives
    // none.
    EXPECT_EQ(files.size(), 9);
    EXPECT_EQ(QDir(Path("two")).entryList(QDir::Files), files);
    for (const QString& f : files) EXPECT_EQ(ReadFile(Path("one/") + f), ReadFile(Path("two/") + f)) << f.toStdString();
    // In list order same.bmp comes before same.png, so the small bitmap keeps the plain name and
    // the large PNG gets "_2".
    EXPECT_EQ(ReadFile(Path("one/Runeprint_same.txt")), EngineText(Photo(50, 40, 41), 120).toUtf8());
    EXPECT_EQ(ReadFile(Path("one/Runeprint_same_2.txt")), EngineText(Photo(400, 300, 40), 120).toUtf8());

    // Standard output keeps the list order too.
    const Result out1 = Cli({"-j", "1", "-w", "30", Path("in")});
    const Result out2 = Cli({"-j", "2", "-w", "30", Path("in")});
    EXPECT_EQ(out1.out, out2.out);
    // Two empty outputs would also be equal, so this makes sure that something was compared.
    EXPECT_FALSE(out1.out.isEmpty());
}

TEST_F(CliTest, AnsiColoursEachCellWithItsSourceColour) {
    // A picture of a single colour gives all its cells that colour, so the expected escape code is
    // known without working out how pixels are combined.
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    const QString path = Save("green.png", img);
    const Result r = Cli({"--ansi", "-w", "8", path});
    EXPECT_EQ(r.code, 0);
    const QList<QByteArray> rows = r.out.split('\n');
    ASSERT_GE(rows.size(), 2);
    // The code 38;2 followed by red, green and blue sets a 24-bit text colour, here the 10, 200,
    // 30 of the fill.
    EXPECT_TRUE(rows[0].startsWith("\x1b[38;2;10;200;30m")) << rows[0].toStdString();
    // The row ends with a reset, so its colour does not carry over to what the terminal prints
    // next.
    EXPECT_TRUE(rows[0].endsWith("\x1b[0m"));
    EXPECT_EQ(rows[0].count("\x1b[38;2;"), 1);  // one colour, set once per row
}

// Reads the written RTF back into a document and compares text, font and colours there, so the
// test does not depend on how the RTF itself is worded.
TEST_F(CliTest, RichTextCarriesTheFontAndColours) {
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    const QString path = Save("green.png", img);
    // Gives the format of the character at the position. A cursor reports the character before it,
    // hence the step of one. The const_cast is needed because QTextCursor takes a non-const
    // document; the document is just read here.
    auto look = [](const QTextDocument& doc, int position) {
        QTextCursor c(const_cast<QTextDocument*>(&doc));
        c.setPosition(position + 1);
        return c.charFormat();
    };

    // On standard output, in the default font, black on white.
    Result r = Cli({"-f", "rtf", "-w", "8", path});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QTextDocument doc;
    textdoc::ReadRtf(r.out, doc);
    // QTextDocument separates its lines with plain line feeds, so the engine's text needs Lf here
    // as well.
    EXPECT_EQ(doc.toPlainText().toUtf8(), Lf(EngineText(img, 8)));
    QTextCharFormat f = look(doc, 0);
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    EXPECT_EQ(f.fontPointSize(), 6);
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_EQ(f.foreground().color(), QColor(0, 0, 0));
    EXPECT_EQ(f.background().color(), QColor(255, 255, 255));

    // Into a file named .rtf, each character in its cell's colour.
    const QString out = Path("art.rtf");
    r = Cli({"-w", "8", "--font-color", "Map To Source", "--back-color", "0,0,64", "-o", out, path});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QTextDocument mapped;
    textdoc::ReadRtf(ReadFile(out), mapped);
    EXPECT_EQ(mapped.toPlainText().toUtf8(), Lf(EngineText(img, 8)));
    // Position 3 is the fourth of the eight characters in the first row, so the colour is checked
    // inside a row and not just at its start.
    f = look(mapped, 3);
    EXPECT_EQ(f.foreground().color(), QColor(10, 200, 30));
    EXPECT_EQ(f.background().color(), QColor(0, 0, 64));

    // Rich text carries its own colours, and asking for ANSI codes with it is a usage error,
    // status 2.
    EXPECT_EQ(Cli({"-f", "rtf", "--ansi", path}).code, 2);
}

// An engine that has converted image with the tool's defaults and the given
// colour choices, random colours drawn from seed.
struct EngineConversion {
    // Must stay above e, which is built from it: members are constructed in the order they are
    // declared and destroyed in reverse, so the dialogs outlast the engine.
    testing_support::ScriptedDialogs dialogs;
    engine::CQOR_ASCIIToText e{dialogs};

    // Runs the whole conversion while the object is built. Callers then read e.Picture or e.Art,
    // so the object has to live as long as they do so.
    EngineConversion(const QImage& image, int perRow, const QString& fontColour, const QString& backColour,
                     std::uint32_t seed, conversion::PictureResult result = conversion::PictureResult::Drawn) {
        conversion::ConversionSettings settings;
        settings.Output = conversion::OutputKind::Picture;
        settings.LettersPerRow = perRow;
        settings.FontColour.Choice = fontColour;
        settings.BackColour.Choice = backColour;
        platform::Bitmap b(image);
        // Seeding has to come before the conversion, which draws the random colours; afterwards it
        // would have no effect on the result.
        e.Random.Seed(seed);
        EXPECT_TRUE(conversion::RunConversion(e, settings, conversion::CaptureBitmap(b), {}, result).Ok());
    }
};

// The engine's picture for the tool's defaults with the given colour choices,
// random colours drawn from seed.
QImage EnginePicture(const QImage& image, int perRow, const QString& fontColour, const QString& backColour,
                     std::uint32_t seed) {
    EngineConversion c(image, perRow, fontColour, backColour, seed);
    // Both sides of a comparison are brought to this format, because QImage treats pictures with
    // different formats as unequal even when their colours match.
    return c.e.Picture->Image().convertToFormat(QImage::Format_RGB888);
}

TEST_F(CliTest, PicturesAreTheEnginesAndDependOnlyOnTheSeed) {
    const QImage photo = Photo(120, 90, 50);
    const QString path = Save("p.png", photo);
    // The arguments common to the runs, with the picture last; each run puts its own seed and
    // output file in front.
    const QStringList random = {"-w", "30", "--font-color", "Randomize", "--back-color", "Random Brush", path};
    Result r = Cli(QStringList{"--seed", "1234", "-o", Path("a.png")} + random);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(Path("a.png")).convertToFormat(QImage::Format_RGB888),
              EnginePicture(photo, 30, "Randomize", "Random Brush", 1234));
    // The same seed must give the same file byte for byte, and the next seed, 1235, a different
    // one.
    r = Cli(QStringList{"--seed", "1234", "-o", Path("b.png")} + random);
    EXPECT_EQ(ReadFile(Path("a.png")), ReadFile(Path("b.png")));
    r = Cli(QStringList{"--seed", "1235", "-o", Path("c.png")} + random);
    EXPECT_NE(ReadFile(Path("a.png")), ReadFile(Path("c.png")));

    r = Cli({"-w", "30", "--font-color", "Map To Source", "--back-color", "Map To Source", "-o", Path("m.png"), path});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // No random colour is asked for, so the seed of 0 has no part in the result and the tool is
    // run without one.
    EXPECT_EQ(QImage(Path("m.png")).convertToFormat(QImage::Format_RGB888),
              EnginePicture(photo, 30, "Map To Source", "Map To Source", 0));
    // From a JPEG picture, decoded only in the rows the conversion reads.
    const QString jpeg = Path(QStringLiteral("p.jpg"));
    fixtures::WriteJpegWithLayout(jpeg, Photo(400, 300, 51), {3, 2, 2});
    testing_support::ScriptedDialogs dialogs;
    platform::PictureHolder loaded;
    // The expected picture starts from the JPEG as loaded and not from Photo, because JPEG
    // compression changes the pixels.
    ASSERT_EQ(conversion::LoadImage(loaded, jpeg, false, dialogs), 0u);
    r = Cli({"-w", "30", "--font-color", "Map To Source", "--back-color", "Map To Source", "-o", Path("j.png"), jpeg});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(Path("j.png")).convertToFormat(QImage::Format_RGB888),
              EnginePicture(loaded.GetBitmap().Image(), 30, "Map To Source", "Map To Source", 0));

    // Every format, and the pixel format in a BMP's header.
    for (const char* format : {"bmp", "jpg", "gif", "png"}) {
        const QString out = Path(QStringLiteral("single.%1").arg(QLatin1String(format)));
        r = Cli({"-w", "30", "-o", out, path});
        EXPECT_EQ(r.code, 0) << format << r.err.toStdString();
        // Reading the file back shows that it is a picture Qt can decode; its pixels are not
        // compared here.
        EXPECT_FALSE(QImage(out).isNull()) << format;
    }
    for (int bits : {4, 8, 24}) {
        // Each round writes to the same path, so an existing output file has to be replaced, or
        // the next check would see the previous depth.
        r = Cli({"-w", "30", "-f", "bmp", "--pixel-format", QString::number(bits), "-o", Path("bits.bmp"), path});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // A BMP has a 14-byte file header, and the bits per pixel stand 14 bytes into the header
        // after it, so at offset 28. The field is two bytes with the low one first, and 4, 8 and
        // 24 fit into the low one.
        EXPECT_EQ(static_cast<int>(ReadFile(Path("bits.bmp")).at(28)), bits);
    }
}

// Random colours must depend on the seed and the picture, not on which worker takes it or when. If
// workers drew from one shared sequence, the two folders could differ.
TEST_F(CliTest, RandomPicturesOfAFolderAreTheSameWithOneWorkerOrTwo) {
    for (int i = 0; i < 4; ++i) Save(QStringLiteral("in/p%1.png").arg(i), Photo(120 + 30 * i, 90, 60 + i));
    const QStringList common = {"-w", "30", "-f", "png", "--font-color", "Randomize", "--back-color",
                                "Random Canvas", "--seed", "77", Path("in")};
    const Result one = Cli(QStringList{"-j", "1", "-o", Path("one")} + common);
    const Result two = Cli(QStringList{"-j", "2", "-o", Path("two")} + common);
    ASSERT_EQ(one.code, 0) << one.err.toStdString();
    ASSERT_EQ(two.code, 0) << two.err.toStdString();
    const QStringList files = QDir(Path("one")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 4);
    for (const QString& f : files) EXPECT_EQ(ReadFile(Path("one/") + f), ReadFile(Path("two/") + f));
}

}  // namespace

// ---- Web pages, drawings and the terminal ----

// The page or drawing the engine's cells give for the tool's defaults with the
// colour choices, random colours drawn from seed.
QByteArray EngineDocument(const QImage& image, int perRow, const QString& fontColour, const QString& backColour,
                          std::uint32_t seed, bool svg, const QString& title) {
    // CellsOnly is enough here, because the writers below read e.Art and not the picture.
    EngineConversion c(image, perRow, fontColour, backColour, seed, conversion::PictureResult::CellsOnly);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array is complete before the buffer is closed.
    // It is declared after bytes because it keeps a pointer to it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (svg) textart::WriteSvg(buffer, c.e.Art, title);
    else textart::WriteHtml(buffer, c.e.Art, title);
    return bytes;
}

TEST_F(CliTest, WebPagesAndDrawingsAreTheEnginesCellsByFormatOrExtension) {
    const QImage photo = Photo(120, 90, 11);
    const QString path = Save("photo.png", photo);
    // The title is the picture's file name without its folder, as the tool must put it into the
    // page. Random Brush draws colours, so the seed of 9 has to match the one on the command line.
    const QByteArray page = EngineDocument(photo, 30, QStringLiteral("Map To Source"), QStringLiteral("Random Brush"),
                                           9, false, QStringLiteral("photo.png"));
    const QByteArray drawing = EngineDocument(photo, 30, QStringLiteral("Map To Source"),
                                              QStringLiteral("Random Brush"), 9, true, QStringLiteral("photo.png"));
    const QStringList colours = {"--font-color", "Map To Source", "--back-color", "Random Brush", "--seed", "9",
                                 "-w", "30"};
    struct Case {
        QStringList args;
        QString file;  // empty: standard output
        const QByteArray* expected;
    };
    // The format comes from the extension or from -f: .html and .htm give the same page, and
    // "drawing.out" says nothing by its name, so -f svg decides.
    const Case cases[] = {
        {{"-f", "html"}, {}, &page},
        {{"-o", Path("a.html")}, Path("a.html"), &page},
        {{"-o", Path("a.htm")}, Path("a.htm"), &page},
        {{"-f", "svg", "-o", Path("drawing.out")}, Path("drawing.out"), &drawing},
        {{"-o", Path("a.svg")}, Path("a.svg"), &drawing},
    };
    for (const Case& c : cases) {
        const Result r = Cli(colours + c.args + QStringList{path});
        const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.code, 0) << what << ": " << r.err.toStdString();
        // A case without a file is read from standard output. The bytes are compared unchanged, so
        // both ways must give the same document.
        EXPECT_EQ(c.file.isEmpty() ? r.out : ReadFile(c.file), *c.expected) << what;
    }

    // A folder of pictures into pages named after them.
    Save("in/b.png", Photo(60, 60, 2));
    Save("in/c.jpg", Photo(60, 60, 3));
    EXPECT_EQ(Cli({"-f", "svg", "-o", Path("out"), Path("in")}).code, 0);
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files),
              (QStringList{QStringLiteral("Runeprint_b.svg"), QStringLiteral("Runeprint_c.svg")}));
}

// The width comes from COLUMNS or the fallback of 80, the ratio from the font's cell; -w and -r
// each replace their own value and leave the other.
TEST_F(CliTest, FitTakesTheTerminalsWidthAndCellShapeUnlessGivenOtherwise) {
    const QImage photo = Photo(400, 300, 12);
    const QString path = Save("photo.png", photo);
    // The text ends in a line feed, so the last piece of the split is empty and is dropped.
    const auto rows = [](const QByteArray& out) {
        QList<QByteArray> lines = out.split('\n');
        lines.removeLast();
        return lines;
    };
    // The default font's "W" cell decides the ratio: twice as wide as high is right.
    const QSize cell = platform::MeasureText(
        [] {
            platform::Font f;
            f.Name = QStringLiteral("Courier New");
            f.Size = 6;
            f.Bold = true;
            return f;
        }(),
        u"W");
    // A cell of 4 by 8 gives 8 / (2 * 4) = 1.0, no correction; one of 5 by 8 gives 0.8. The 2.0
    // keeps the division from being done in whole numbers.
    const double ratio = cell.height() / (2.0 * cell.width());

    Result r = Cli({"--fit", path}, QStringLiteral("C.UTF-8"), {QStringLiteral("COLUMNS=50")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, Lf(EngineText(photo, 50, conversion::ConversionSettings::DefaultCharSet(), ratio)));
    // Counts bytes, which equals columns here because the default character set is ASCII.
    EXPECT_EQ(rows(r.out).value(0).size(), 50);

    // -w wins, -r too; without COLUMNS and a terminal, 80.
    r = Cli({"--fit", "-w", "30", path}, QStringLiteral("C.UTF-8"), {QStringLiteral("COLUMNS=50")});
    EXPECT_EQ(r.out, Lf(EngineText(photo, 30, conversion::ConversionSettings::DefaultCharSet(), ratio)));
    r = Cli({"--fit", "-r", "1.5", path}, QStringLiteral("C.UTF-8"), {QStringLiteral("COLUMNS=50")});
    EXPECT_EQ(r.out, Lf(EngineText(photo, 50, conversion::ConversionSettings::DefaultCharSet(), 1.5)));
    // An empty COLUMNS counts as not set, and the output goes to a pipe that has no width to ask
    // for, so the fallback of 80 applies.
    r = Cli({"--fit", path}, QStringLiteral("C.UTF-8"), {QStringLiteral("COLUMNS=")});
    EXPECT_EQ(rows(r.out).value(0).size(), 80);
}

// Two colours in the terminal: a picture of an orange upper and a blue lower
// half in half blocks gives the upper half block, orange on blue (or the
// lower one, blue on orange), at 24 bits, the symbols' code points in UTF-8;
// --ansi keeps "Two Colors" in either colour row.
TEST_F(CliTest, AnsiTwoColoursWriteBothColoursOfEveryCell) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(250, 128, 0));
    for (int y = 8; y < 16; ++y)
        for (int x = 0; x < 16; ++x) img.setPixel(x, y, qRgb(0, 64, 255));
    const QString path = Save("halves.png", img);
    for (const char* row : {"--font-color", "--back-color"}) {
        const Result r = Cli({"--ansi", "--color-depth", "24", "-w", "8", "-r", "0.25", "--preset", "half-blocks",
                              "--sample", "area", row, "Two Colors", path},
                             QStringLiteral("C.UTF-8"));
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        ASSERT_EQ(r.out.count('\n'), 1) << "one row of cells: " << r.out.toStdString();
        const QByteArray first = r.out.split('\n').value(0);
        EXPECT_TRUE(first == "\x1b[38;2;250;128;0m\x1b[48;2;0;64;255m" + QByteArray("\u2580").repeated(8) + "\x1b[0m" ||
                    first == "\x1b[38;2;0;64;255m\x1b[48;2;250;128;0m" + QByteArray("\u2584").repeated(8) + "\x1b[0m")
            << row << ": " << first.toStdString();
    }
}

TEST_F(CliTest, AnsiColourDepthsAndCellBackgrounds) {
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(qRgb(250, 128, 0));
    const QString path = Save("orange.png", img);
    const auto firstRow = [](const Result& r) { return r.out.split('\n').value(0); };
    Result r = Cli({"--ansi", "--color-depth", "256", "-w", "8", path});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // In the 256-colour palette the colour cube starts at 16 with six levels per channel. Red 250
    // is nearest to level 5, green 128 to level 2 and blue 0 to level 0, so the index is 16 + 36 *
    // 5 + 6 * 2 + 0 = 208.
    EXPECT_TRUE(firstRow(r).startsWith("\x1b[38;5;208m")) << firstRow(r).toStdString();
    r = Cli({"--ansi", "--color-depth", "16", "-w", "8", "--back-color", "Map To Source", path});
    // In the 16-colour codes 33 sets text colour 3 and 43 sets the same colour as background, so
    // both come from one source colour. The text code is expected first.
    EXPECT_TRUE(firstRow(r).startsWith("\x1b[33m\x1b[43m")) << firstRow(r).toStdString();
    r = Cli({"--ansi", "-w", "8", "--back-color", "Map To Source", path});
    // At the default depth the values are written unrounded: 38;2 for the text and 48;2 for the
    // background, both with 250, 128, 0.
    EXPECT_TRUE(firstRow(r).startsWith("\x1b[38;2;250;128;0m\x1b[48;2;250;128;0m")) << firstRow(r).toStdString();
}

// Standard output that does not take the text (/dev/full, a full disk) is
// a failure with the system's reason, whatever was written to it.
TEST_F(CliTest, AFailedWriteToStandardOutputIsExitStatusOne) {
    const QString picture = Save("p.png", Photo(80, 60, 3));
    const QStringList cases[] = {
        {"-w", "20", picture}, {"--ansi", "-w", "20", picture}, {"--info", picture}, {"--help"}, {"--version"},
        {"-w", "20", "-f", "html", picture},
    };
    for (const QStringList& args : cases) {
        const Result r = Cli(args, QStringLiteral("C.UTF-8"), {}, QStringLiteral("/dev/full"));
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.err, "glyphorizer-cli: write error: No space left on device\n") << args.join(' ').toStdString();
    }
    // Written as a file to the device, it is a failed write of that picture.
    const Result r = Cli({"-w", "20", "-o", "/dev/full", picture});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "glyphorizer-cli: /dev/full: No space left on device\n");

    // A disk that fills up while the text goes to it: the text is cut, and
    // the run says so.
    testing_support::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs of our own (needs root)";
    const Result full = Cli({"-w", "2000", picture}, QStringLiteral("C.UTF-8"), {}, disk.Path("art.txt"));
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.err, "glyphorizer-cli: write error: No space left on device\n");
    EXPECT_LT(QFileInfo(disk.Path("art.txt")).size(), 2000 * 600);
}

// /dev/stdout names the tool's own standard output, here a pipe, which has
// no path of its own to follow.
TEST_F(CliTest, OutputToDevStdoutWritesIntoThePipe) {
    const QImage photo = Photo(80, 60, 4);
    const QString picture = Save("p.png", photo);
    const Result r = Cli({"-w", "20", "-o", "/dev/stdout", picture});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, EngineText(photo, 20).toUtf8());  // a text file: rows end in CR LF
    const Result png = Cli({"-w", "20", "-f", "png", "-o", "/dev/stdout", picture});
    EXPECT_EQ(png.code, 0) << png.err.toStdString();
    EXPECT_TRUE(png.out.startsWith("\x89PNG\r\n")) << png.out.left(16).toHex().toStdString();
}

// Every --info line is one line of tab-separated fields, whatever the set holds.
TEST_F(CliTest, InfoEscapesControlCharactersAndTheBackslash) {
    const QString picture = Save("tab\there.png", Photo(80, 60, 5));
    const Result r = Cli({"--info", "-w", "20", QStringLiteral("--charset=#\n\t\\\x1b "), picture});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QList<QByteArray> lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 2) << r.out.toStdString();  // one line, then the end
    EXPECT_TRUE(lines[0].startsWith(QFile::encodeName(Path("tab\\there.png")) + '\t')) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("\tramp=#\\n\\t\\\\\\x1b ")) << lines[0].toStdString();
}

// "-" reads a picture of every type from standard input, by its first bytes,
// JPEG pictures without JFIF and TIFF pictures too, with the same text as
// the file; nothing is left in the temporary folder.
TEST_F(CliTest, StandardInputTakesEveryPictureType) {
    const QImage photo = Photo(90, 60, 21);
    const QString tmp = Path("tmp");
    QDir().mkpath(tmp);
    const QString files[] = {
        Save("p.png", photo), Save("p.bmp", photo),
        [&] { fixtures::WriteExifJpeg(Path("exif.jpg"), photo); return Path("exif.jpg"); }(),
        [&] { fixtures::WriteTiff(Path("p.tif"), photo, {}); return Path("p.tif"); }(),
        [&] { fixtures::WriteGif(Path("p.gif"), photo); return Path("p.gif"); }(),
        [&] { fixtures::WriteIco(Path("p.ico"), {photo.scaled(48, 32)}); return Path("p.ico"); }(),
        [&] { fixtures::WriteEmf(Path("p.emf"), 0x2040C0); return Path("p.emf"); }(),
        [&] { fixtures::WriteWmf(Path("p.wmf"), 0x0000FF, 0x00FF00); return Path("p.wmf"); }(),
    };
    for (const QString& file : files) {
        const Result fromFile = Cli({"-w", "30", file});
        ASSERT_EQ(fromFile.code, 0) << file.toStdString() << ": " << fromFile.err.toStdString();
        const Result piped = Cli({"-w", "30", "-"}, QStringLiteral("C.UTF-8"), {"TMPDIR=" + tmp}, {}, ReadFile(file));
        EXPECT_EQ(piped.code, 0) << file.toStdString() << ": " << piped.err.toStdString();
        EXPECT_EQ(piped.out, fromFile.out) << file.toStdString();
        EXPECT_EQ(QDir(tmp).entryList({QStringLiteral("glyphorizer*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
    // --info names it as it was given.
    const Result info = Cli({"--info", "-w", "30", "-"}, QStringLiteral("C.UTF-8"), {}, {}, ReadFile(files[0]));
    EXPECT_TRUE(info.out.startsWith("-\tcolumns=30\t")) << info.out.toStdString();

    const Result empty = Cli({"-"}, QStringLiteral("C.UTF-8"), {}, {}, QByteArray());
    EXPECT_EQ(empty.code, 1);
    EXPECT_EQ(empty.err, "glyphorizer-cli: standard input: empty, no picture in it\n");
    const Result twice = Cli({"-", "-"}, QStringLiteral("C.UTF-8"), {}, {}, ReadFile(files[0]));
    EXPECT_EQ(twice.code, 2);
    EXPECT_EQ(twice.err, "glyphorizer-cli: -: only one picture can come through a pipe\n");
}

// "-o -" sends any format to standard output (here a pipe): a picture is the
// file -o would write, text the text without -o.
TEST_F(CliTest, OutputDashIsStandardOutputForEveryFormat) {
    const QString picture = Save("p.png", Photo(80, 60, 22));
    for (const char* format : {"png", "bmp", "gif", "jpg", "svg", "html", "rtf"}) {
        const QString file = Path(QStringLiteral("out.") + QLatin1String(format));
        const Result toFile = Cli({"-w", "20", "--seed", "1", "-o", file, picture});
        ASSERT_EQ(toFile.code, 0) << toFile.err.toStdString();
        const Result out = Cli({"-w", "20", "--seed", "1", "-f", format, "-o", "-", picture});
        EXPECT_EQ(out.code, 0) << format << ": " << out.err.toStdString();
        if (QByteArrayView(format) == "svg" || QByteArrayView(format) == "html" || QByteArrayView(format) == "rtf")
            EXPECT_EQ(out.out, Cli({"-w", "20", "--seed", "1", "-f", format, picture}).out) << format;
        else
            EXPECT_EQ(out.out, ReadFile(file)) << format;
    }
    EXPECT_EQ(Cli({"-w", "20", "-o", "-", picture}).out, Cli({"-w", "20", picture}).out);
    const Result two = Cli({"-w", "20", "-f", "png", "-o", "-", picture, picture});
    EXPECT_EQ(two.code, 2);
}

// Each refusal names the file and the system's reason, or what the file is.
TEST_F(CliTest, FailuresNameTheFileAndTheReason) {
    fixtures::WriteBytes(Path("a.webp"), QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) + QByteArray(16, '\0'));
    fixtures::WriteBytes(Path("empty.png"), QByteArray());
    const Result r = Cli({"-w", "20", Path("missing.png"), Path("a.webp"), Path("empty.png")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.errLines(), (QList<QByteArray>{
                                "glyphorizer-cli: " + QFile::encodeName(Path("missing.png")) + ": No such file or directory",
                                "glyphorizer-cli: " + QFile::encodeName(Path("a.webp")) +
                                    ": not a picture Glyphorizer reads (WebP)",
                                "glyphorizer-cli: " + QFile::encodeName(Path("empty.png")) + ": empty, no picture in it",
                            }));
    // A file that cannot be written: its name and the system's reason.
    const QString picture = Save("p.png", Photo(40, 30, 3));
    const Result w = Cli({"-w", "20", "-o", Path("gone/art.txt"), picture});
    EXPECT_EQ(w.code, 1);
    EXPECT_EQ(w.err, "glyphorizer-cli: " + QFile::encodeName(Path("gone/art.txt")) + ": No such file or directory\n");
}

// The corpus' files that the loader refuses: every line names the file and a
// reason in words, without the name of a function or an error number.
TEST_F(CliTest, EveryRefusedFileOfTheCorpusIsNamedWithAReason) {
    const QString corpus = corpus::Folder();
    if (corpus.isEmpty()) {
        if (corpus::Required()) FAIL() << corpus::Missing();
        GTEST_SKIP() << corpus::Missing();
    }
    const Result r = Cli({"--info", "-w", "20", "-j", "4", corpus});
    EXPECT_EQ(r.code, 1);
    const QList<QByteArray> lines = r.errLines();
    EXPECT_GT(lines.size(), 100);
    static const QRegularExpression line(QStringLiteral("^glyphorizer-cli: (.+?): (\\S.*)$"));
    static const QRegularExpression code(QStringLiteral("\\w+\\(\\)|::|error number|\\(error"));
    for (const QByteArray& l : lines) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(l));
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        EXPECT_TRUE(QFileInfo(m.captured(1)).isFile()) << l.toStdString();
        EXPECT_FALSE(code.match(m.captured(2)).hasMatch()) << l.toStdString();
    }
}

// A single picture's result may replace it when asked; without --force the
// tool says how.
TEST_F(CliTest, ForceLetsOnePictureBeWrittenOverItself) {
    const QString picture = Save("p.png", Photo(60, 40, 23));
    const QByteArray before = ReadFile(picture);
    Result r = Cli({"-w", "20", "-o", picture, picture});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "glyphorizer-cli: " + QFile::encodeName(picture) +
                         ": is the picture being converted; give --force to write over it\n");
    EXPECT_EQ(ReadFile(picture), before);
    r = Cli({"-w", "20", "--force", "-o", picture, picture});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QImage written(picture);
    EXPECT_FALSE(written.isNull());
    EXPECT_NE(ReadFile(picture), before);
    EXPECT_EQ(written.width(), 20 * platform::MeasureText(platform::Font{QStringLiteral("Courier New"), 6, true, false,
                                                                         false, false, 0, platform::FontPitch::Default},
                                                          u"W")
                                         .width());
}

// Fitting both ways: at most the columns, and at most one line less than
// the lines in rows; a tall picture gets fewer letters per row.
TEST_F(CliTest, FitKeepsThePictureInsideTheTerminal) {
    const QString wide = Save("wide.png", Photo(400, 200, 24)), tall = Save("tall.png", Photo(200, 600, 25));
    const auto size = [](const Result& r) {
        QList<QByteArray> rows = r.out.split('\n');
        rows.removeLast();
        qsizetype widest = 0;
        for (const QByteArray& row : rows) widest = std::max(widest, row.size());
        return QSize(static_cast<int>(widest), static_cast<int>(rows.size()));
    };
    const QStringList terminal{QStringLiteral("COLUMNS=100"), QStringLiteral("LINES=30")};
    for (const QString& picture : {wide, tall}) {
        const Result r = Cli({"--fit", picture}, QStringLiteral("C.UTF-8"), terminal);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        const QSize s = size(r);
        EXPECT_LE(s.width(), 100) << picture.toStdString();
        EXPECT_LE(s.height(), 29) << picture.toStdString();
        EXPECT_TRUE(s.width() >= 99 || s.height() >= 28) << s.width() << "x" << s.height();  // uses the space
    }
    EXPECT_LT(size(Cli({"--fit", tall}, QStringLiteral("C.UTF-8"), terminal)).width(), 50);
    // A JPEG picture, decoded row by row for the letters that fit: the text
    // of that many letters.
    fixtures::WriteJfifJpeg(Path("tall.jpg"), Photo(200, 600, 25));
    const Result jpeg = Cli({"--fit", Path("tall.jpg")}, QStringLiteral("C.UTF-8"), terminal);
    const int fitted = size(jpeg).width();
    EXPECT_EQ(jpeg.out, Cli({"--fit=width", Path("tall.jpg")}, QStringLiteral("C.UTF-8"),
                            {QStringLiteral("COLUMNS=%1").arg(fitted)})
                            .out);
    // Only the width: every letter of it, whatever the rows.
    const Result w = Cli({"--fit=width", tall}, QStringLiteral("C.UTF-8"), terminal);
    EXPECT_EQ(size(w).width(), 100);
    EXPECT_GT(size(w).height(), 29);
}

TEST_F(CliTest, AnsiFollowsTheTerminalAndNoColor) {
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(qRgb(250, 128, 0));
    const QString path = Save("orange.png", img);
    const auto firstRow = [](const Result& r) { return r.out.split('\n').value(0); };
    EXPECT_TRUE(firstRow(Cli({"--ansi", "-w", "8", path}, QStringLiteral("C.UTF-8"), {"TERM=xterm-256color"}))
                    .startsWith("\x1b[38;5;208m"));
    EXPECT_TRUE(firstRow(Cli({"--ansi", "-w", "8", path}, QStringLiteral("C.UTF-8"), {"TERM=xterm"}))
                    .startsWith("\x1b[33m"));
    EXPECT_TRUE(firstRow(Cli({"--ansi", "-w", "8", path}, QStringLiteral("C.UTF-8"),
                             {"TERM=xterm", "COLORTERM=truecolor"}))
                    .startsWith("\x1b[38;2;250;128;0m"));
    const Result plain = Cli({"--ansi", "-w", "8", path}, QStringLiteral("C.UTF-8"), {"NO_COLOR=1"});
    EXPECT_EQ(plain.out, Cli({"-w", "8", path}).out);
}

TEST_F(CliTest, ListColorsVersionAndTheBackground) {
    const Result colours = Cli({"--list-colors"});
    EXPECT_EQ(colours.code, 0);
    const QList<QByteArray> names = colours.out.split('\n');
    EXPECT_EQ(names.size(), static_cast<qsizetype>(colour::kNamedColorCount) + 1);
    EXPECT_TRUE(names.contains("Steel Blue"));
    const Result version = Cli({"-V"});
    EXPECT_TRUE(version.out.startsWith("glyphorizer-cli ")) << version.out.toStdString();
    EXPECT_TRUE(version.out.contains("\nLicense GPLv2+: GNU GPL version 2 or later")) << version.out.toStdString();
    EXPECT_TRUE(version.out.endsWith("There is NO WARRANTY, to the extent permitted by law.\n"));

    // Dark reverses the set; COLORFGBG counts only on a terminal (here a pipe).
    const QImage photo = Photo(80, 60, 26);
    const QString picture = Save("p.png", photo);
    EXPECT_EQ(Cli({"-w", "20", "--background", "dark", picture}).out, Cli({"-w", "20", "--invert", picture}).out);
    EXPECT_EQ(Cli({"-w", "20", picture}, QStringLiteral("C.UTF-8"), {"COLORFGBG=15;0"}).out,
              Cli({"-w", "20", picture}).out);
    EXPECT_NE(Cli({"-w", "20", "--invert", picture}).out, Cli({"-w", "20", picture}).out);
}
