// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <QList>
#include <QtGlobal>
#include <algorithm>

#include "engine/ASCIIToText.h"
#include "platform/Numbers.h"

namespace cli {

namespace {

// A positive whole number of the environment, else 0.
int PositiveVariable(const char* name) {
    const QByteArray text = qgetenv(name);
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n > 0 ? n : 0;
}

}  // namespace

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

TerminalSize MeasureTerminal() {
    TerminalSize size;
    // Standard error is the same terminal when the text goes through a pager.
    winsize window{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 || ::ioctl(STDERR_FILENO, TIOCGWINSZ, &window) == 0) {
        size.Columns = window.ws_col;
        size.Lines = window.ws_row;
        if (window.ws_col > 0 && window.ws_row > 0 && window.ws_xpixel > 0 && window.ws_ypixel > 0)
            size.CellAspect = (static_cast<double>(window.ws_ypixel) / window.ws_row) /
                              (static_cast<double>(window.ws_xpixel) / window.ws_col);
    }
    if (size.Columns <= 0) size.Columns = PositiveVariable("COLUMNS");
    if (size.Lines <= 0) size.Lines = PositiveVariable("LINES");
    return size;
}

std::optional<bool> DarkBackgroundOf(const QByteArray& colorfgbg) {
    const QList<QByteArray> fields = colorfgbg.split(';');
    if (fields.size() < 2) return std::nullopt;
    bool ok = false;
    const int background = fields.last().toInt(&ok);
    if (!ok || background < 0 || background > 15) return std::nullopt;
    return background <= 6 || background == 8;
}

textart::ColorDepth ColorDepthOf(const QByteArray& colorterm, const QByteArray& term) {
    const QByteArray c = colorterm.toLower();
    if (c == "truecolor" || c == "24bit") return textart::ColorDepth::TrueColor;
    if (term.isEmpty() || term.contains("direct")) return textart::ColorDepth::TrueColor;
    if (term.contains("256col")) return textart::ColorDepth::Colors256;
    return textart::ColorDepth::Colors16;
}

bool NoColorWanted() { return !qgetenv("NO_COLOR").isEmpty(); }

Surroundings Surroundings::Read() {
    Surroundings s;
    s.OutputIsTerminal = StandardOutputIsTerminal();
    s.Size = MeasureTerminal();
    s.ColorFgBg = qgetenv("COLORFGBG");
    s.ColorTerm = qgetenv("COLORTERM");
    s.Term = qgetenv("TERM");
    s.NoColor = NoColorWanted();
    return s;
}

void AdaptToTerminal(Settings& s, const Surroundings& around) {
    const bool textToTerminal = around.OutputIsTerminal && !s.Info && !s.FramesFolder &&
                                (!s.Output || *s.Output == QLatin1String("-")) &&
                                (!s.Format || *s.Format == OutputFormat::Txt);
    if (textToTerminal && !s.Gave("letters-per-row")) s.Fit = true;
    if (s.Fit) {
        s.FitColumns = around.Size.Columns > 0 ? around.Size.Columns : 80;
        // The last line is the prompt's, once the picture has been written.
        s.FitLines = s.FitWidthOnly || s.Gave("letters-per-row") || around.Size.Lines <= 0
                         ? 0
                         : std::max(1, around.Size.Lines - 1);
        s.FitCellAspect = around.Size.CellAspect;
        FitLettersPerRow(s, s.FitColumns);
    }

    if (s.DarkBackground) {
        if (*s.DarkBackground) s.Conversion.Invert = !s.Conversion.Invert;
    } else if (textToTerminal && !s.Conversion.Invert) {
        s.Conversion.Invert = DarkBackgroundOf(around.ColorFgBg).value_or(false);
    }

    if (s.Ansi && !s.Gave("color-depth")) {
        s.ColorDepth = static_cast<int>(ColorDepthOf(around.ColorTerm, around.Term));
        s.NoColor = around.NoColor;
    }
}

std::uint32_t ColumnsThatFit(const engine::CQOR_ASCIIToText& engine, const conversion::ConversionSettings& settings,
                             int width, int height, int columns, int lines) {
    const conversion::Range<int> range = conversion::kLettersPerRowRange;
    auto high = static_cast<std::uint32_t>(std::clamp(columns, range.Low, range.High));
    auto low = static_cast<std::uint32_t>(range.Low);
    if (width <= 0 || height <= 0 || lines <= 0) return high;
    platform::Font font = *engine.Font;
    conversion::ApplyFontSettings(settings, font);
    const auto fits = [&](std::uint32_t perRow) {
        const std::int64_t rows = engine.GridRows(width, static_cast<std::uint32_t>(height), perRow, font);
        return rows >= 0 && rows <= lines;
    };
    if (fits(high)) return high;
    if (!fits(low)) return low;
    // The rows grow with the letters: the largest that fits lies between.
    while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

}  // namespace cli
