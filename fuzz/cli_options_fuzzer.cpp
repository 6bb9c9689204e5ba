// SPDX-License-Identifier: GPL-2.0-or-later
// The command line tool's option parser. The input is the command line, one
// argument per line (UTF-8). A command line it takes must hold only values
// within the ranges of the table of settings and the tool's own.
#include <QStringList>

#include "cli/Options.h"
#include "conversion/SettingTable.h"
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
    conversion::ConversionSettings c = s.Conversion;
    // Every setting of the table within its range, every choice one of its list.
    for (const conversion::Setting& row : conversion::Settings()) {
        using K = conversion::SettingKind;
        if (row.Kind == K::Whole && !row.WholeRange().Holds(row.Whole(c))) fuzz::Fail(row.Name);
        if (row.Kind == K::Real && !row.RealRange().Holds(row.Real(c))) fuzz::Fail(row.Name);
        if (row.Kind == K::Text && row.Text(c).size() > row.High) fuzz::Fail(row.Name);
        if (row.Kind == K::Choice && conversion::ChoiceIndex(row, c) < 0) fuzz::Fail(row.Name);
    }
    for (const conversion::ColourSetting* colour : {&c.FontColour, &c.BackColour})
        for (const int component : {colour->Red, colour->Green, colour->Blue})
            if (!conversion::kColourComponentRange.Holds(component)) fuzz::Fail("a colour component out of range");
    if (s.Quality < 1 || s.Quality > 100) fuzz::Fail("JPEG quality out of range");
    if (s.PixelFormat != 4 && s.PixelFormat != 8 && s.PixelFormat != 24) fuzz::Fail("pixel format out of range");
    if (s.Jobs < 0 || s.Jobs > 256) fuzz::Fail("jobs out of range");
    return 0;
}
