// The command line tool's option parser. The input is the command line, one
// argument per line (UTF-8). A command line it takes must hold only values
// within the ranges of the main window's fields.
#include <QStringList>

#include "cli/Options.h"
#include "fuzz/Harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList arguments = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    const cli::ParseResult parsed = cli::ParseArguments(arguments);
    if (!parsed.Error.isEmpty()) {
        if (parsed.Error.contains(QLatin1Char('\n'))) fuzz::Fail("a usage error of more than one line");
        return 0;
    }
    const cli::Settings& s = parsed.Values;
    if (s.LettersPerRow < 8 || s.LettersPerRow > 15000) fuzz::Fail("letters per row out of range");
    if (s.FontSize < 1 || s.FontSize > 150) fuzz::Fail("font size out of range");
    if (!(s.HeightRatio >= 0.005 && s.HeightRatio <= 250)) fuzz::Fail("height ratio out of range");
    if (s.Quality < 1 || s.Quality > 100) fuzz::Fail("JPEG quality out of range");
    if (s.PixelFormat != 4 && s.PixelFormat != 8 && s.PixelFormat != 24) fuzz::Fail("pixel format out of range");
    if (s.Jobs < 0 || s.Jobs > 256) fuzz::Fail("jobs out of range");
    return 0;
}
