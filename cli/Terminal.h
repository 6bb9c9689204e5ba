// SPDX-License-Identifier: GPL-2.0-or-later
// What the tool learns about the terminal it writes to, as terminal programs
// do: its size (from the terminal, then COLUMNS and LINES), whether its
// background is dark (COLORFGBG), the colours it shows (COLORTERM, TERM) and
// whether the user wants none (NO_COLOR); and the letters per row that fit
// a picture into it.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "cli/Options.h"
#include "conversion/ConversionSettings.h"
#include "textart/Writers.h"

namespace engine {
class CQOR_ASCIIToText;
}

namespace cli {

bool StandardOutputIsTerminal();
bool StandardInputIsTerminal();

struct TerminalSize {
    int Columns = 0;          // 0: not known
    int Lines = 0;            // 0: not known
    double CellAspect = 2.0;  // a cell's height over its width: from its pixels where told, else 2
};

// The terminal on standard output, else on standard error (its window size),
// then COLUMNS and LINES for what it did not give: each a positive whole
// number, else not known.
TerminalSize MeasureTerminal();

// Whether COLORFGBG ("15;0": white text on black; "0;15" the other way;
// "default;0" and three fields as rxvt writes them) names a dark background:
// the last field is the background, 0 to 6 and 8 dark, 7 and 9 to 15 light.
// Nothing when it names none.
std::optional<bool> DarkBackgroundOf(const QByteArray& colorfgbg);

// The colour escapes a terminal shows, for --ansi without --color-depth:
// 24-bit where COLORTERM says "truecolor" or "24bit", 256 where TERM names
// 256 colours, 16 for any other TERM; 24-bit where neither is set.
textart::ColorDepth ColorDepthOf(const QByteArray& colorterm, const QByteArray& term);

// NO_COLOR set to anything but an empty text.
bool NoColorWanted();

// The most letters per row, at most columns and at least the settings' lowest,
// whose rows of a width x height picture are at most lines, in the
// conversion's font and height ratio (the engine's, set for the conversion).
std::uint32_t ColumnsThatFit(const engine::CQOR_ASCIIToText& engine, const conversion::ConversionSettings& settings,
                             int width, int height, int columns, int lines);

// What the run's surroundings say: where standard output goes and the
// variables terminals set.
struct Surroundings {
    bool OutputIsTerminal = false;
    TerminalSize Size;
    QByteArray ColorFgBg, ColorTerm, Term;
    bool NoColor = false;

    static Surroundings Read();  // of this process
};

// What the terminal decides where the command line left it open:
// - the fit: with --fit, or when the text goes to a terminal and -w is not
//   given, the letters per row from the terminal's columns (80 where none is
//   known) and, but for --fit=width, at most one line less than its lines;
// - the background: with --background, dark reverses the set (--invert
//   reverses it once more); without either, a dark COLORFGBG does for text
//   that goes to a terminal;
// - --ansi's colours without --color-depth: from COLORTERM and TERM, none
//   at all where NO_COLOR is set.
void AdaptToTerminal(Settings& settings, const Surroundings& around);

}  // namespace cli
