// The front program's guess at the single JPEG picture, against the real
// option parser: the guess may only ever name what the parser takes as the one input.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "cli/EarlyStart.h"
#include "cli/Options.h"

namespace {

// Builds the argument block in two passes: the encoded bytes first, then pointers into them, with
// the program name in slot 0. argv borrows from bytes, so both must live until the guess returns.
// There is no closing null pointer as a real argv has, so the callee has to go by the count.
cli::EarlyGuess GuessOf(const QStringList& arguments) {
    std::vector<QByteArray> bytes{QByteArray("glyphorizer-cli")};
    for (const QString& a : arguments) bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    return cli::GuessSingleJpeg(static_cast<int>(argv.size()), argv.data());
}

std::string Guess(const QStringList& arguments) { return GuessOf(arguments).Picture; }

// An ASSERT leaves just this helper, so a failed open is recorded and the calling test still runs
// on. The QFile destructor closes the file, which puts the bytes on disk before the guess reads
// them.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(EarlyStart, EveryOptionOfTheHelpSkipsItsValueAsTheParserDoes) {
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    Write(jpeg, QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100, 'x'));

    QStringList options;
    const QRegularExpression named(QStringLiteral("(?:^|\\s)(--[a-z0-9-]+|-[a-z])\\b"));
    // The option names come from the help text itself, so a newly documented option is tested
    // without a change here. The leading space or line start keeps hyphens inside words from
    // counting.
    for (auto it = named.globalMatch(cli::HelpText()); it.hasNext();) options << it.next().captured(1);
    options.removeDuplicates();
    // Guards against a pattern that finds next to nothing and lets the loop pass without testing.
    ASSERT_GT(options.size(), 25);
    for (const QString& option : options) {
        const cli::ParseResult parsed = cli::ParseArguments({option, jpeg});
        // An option that takes a value swallows the path, as in "-o photo.jpg", and leaves no
        // input, so the guess must be empty. After a plain switch such as "--invert" the path
        // stays an input and must be guessed.
        const bool valueTaken = !parsed.Values.Inputs.contains(jpeg);
        const std::string guess = Guess({option, jpeg});
        EXPECT_EQ(guess.empty(), valueTaken) << option.toStdString();
        if (!guess.empty()) {
            EXPECT_EQ(guess, QFile::encodeName(jpeg).toStdString());
        }
    }
}

TEST(EarlyStart, OnlyOneJpegFileIsGuessed) {
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg")), other = dir.filePath(QStringLiteral("b.jpg"));
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    Write(jpeg, QByteArray("\xFF\xD8\xFF\xE1", 4) + QByteArray(100, 'x'));  // an Exif JPEG counts too
    Write(other, QByteArray("\xFF\xD8\xFF\xE0", 4));
    Write(png, QByteArray("\x89PNG\r\n\x1A\n", 8));
    const std::string want = QFile::encodeName(jpeg).toStdString();
    EXPECT_EQ(Guess({jpeg}), want);
    EXPECT_EQ(Guess({"-w", "90", "--font=Courier", jpeg, "-o", "out.txt"}), want);
    // Covers a value glued to its option and "--", which ends the options.
    EXPECT_EQ(Guess({"-w90", "--", jpeg}), want);
    EXPECT_EQ(Guess({jpeg, other}), "");
    EXPECT_EQ(Guess({png}), "");
    EXPECT_EQ(Guess({dir.path()}), "");
    EXPECT_EQ(Guess({dir.filePath(QStringLiteral("missing.jpg"))}), "");
    const QString pipe = dir.filePath(QStringLiteral("pipe.jpg"));
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open in the
    // guess would hang the test here.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(Guess({pipe}), "");  // and does not wait for a writer
    // A JPEG is named, but as the value of -o; the real input is the PNG.
    EXPECT_EQ(Guess({"-o", jpeg, png}), "");
    EXPECT_EQ(Guess({}), "");
}

// The letters per row go with the guess (the front blends rows for them), as
// the parser reads them; anything but a plain number gives no guess.
TEST(EarlyStart, LettersPerRowComeWithTheGuess) {
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    Write(jpeg, QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100, 'x'));
    const struct {
        QStringList args;
        std::uint32_t columns;  // 0: no guess
    } cases[] = {
        {{jpeg}, 200},
        {{"-w", "90", jpeg}, 90},
        {{"-w120", jpeg}, 120},
        {{"--letters-per-row=15000", jpeg}, 15000},
        {{"--letters-per-row", "8", jpeg, "-w", "64"}, 64},  // the last one counts
        {{"-w", "7", jpeg}, 0},
        {{"-w", "15001", jpeg}, 0},
        {{"-w", "$C8", jpeg}, 0},
        {{"--letters-per-row=", jpeg}, 0},
    };
    for (const auto& c : cases) {
        const cli::EarlyGuess guess = GuessOf(c.args);
        EXPECT_EQ(guess.Columns, c.columns) << c.args.join(' ').toStdString();
        EXPECT_EQ(guess.Picture.empty(), c.columns == 0) << c.args.join(' ').toStdString();
        const cli::ParseResult parsed = cli::ParseArguments(c.args);
        // A refused width has no number to hold against the parser, so just the accepted ones are
        // compared.
        if (c.columns != 0) {
            EXPECT_EQ(static_cast<std::uint32_t>(parsed.Values.Conversion.LettersPerRow), c.columns);
        }
    }
}
