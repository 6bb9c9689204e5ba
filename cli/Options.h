// SPDX-License-Identifier: GPL-2.0-or-later
// The command line of glyphorizer-cli: its settings (the main window's fields
// and the batch converter's, with their defaults and ranges) and the parser.
//
// Its options are the rows of the table of conversion settings
// (conversion/SettingTable.h) and the tool's own rows (Options.cpp), one
// list from which the parser, --help (and from it the manual page) and the
// bash completion's values are made.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "batch/BatchJob.h"
#include "conversion/ConversionSettings.h"

namespace cli {

// The batch job's names (batch/BatchJob.h); the formats are the table's
// (output/Formats.h).
using batch::Naming;
using OutputFormat = output::Format;

struct Settings {
    // The main window's settings. Colours given as R,G,B are "Custom"; the
    // output kind follows the output format (MakePlan).
    conversion::ConversionSettings Conversion;

    // Output.
    std::optional<OutputFormat> Format;  // unset: from the extension of -o, else text
    int PixelFormat = batch::kDefaultPixelFormat;  // 4, 8 or 24
    int Quality = batch::kDefaultJpegQuality;
    std::optional<QString> Output;

    // Folders (batch converter).
    Naming Name = Naming::Original;
    QString Prefix = batch::kDefaultPrefix;
    QString Masks = batch::kDefaultMasks;
    bool Sort = true;
    bool SubFolders = true;

    // Character set: a preset unless -c gives one; ordered by ink before the run.
    const conversion::CharSetPreset* Preset = nullptr;
    bool OrderByInk = false;

    int Jobs = 0;  // 0: the number of processors
    std::optional<std::uint32_t> Seed;
    bool Info = false;
    bool Ansi = false;
    int ColorDepth = 24;  // of --ansi: 24, 256 or 16
    bool Fit = false;  // letters and height ratio for the terminal
    bool FitWidthOnly = false;  // --fit=width: the terminal's width, not its height
    // The terminal fitted (AdaptToTerminal): its columns, the lines a
    // picture may take (0: any), a cell's height over its width.
    int FitColumns = 0;
    int FitLines = 0;
    double FitCellAspect = 2.0;
    bool NoColor = false;  // --ansi under NO_COLOR: the characters without colours
    std::optional<bool> DarkBackground;  // --background; unset: what the terminal says
    bool Force = false;       // a single picture's result may replace its source
    bool ListColors = false;  // print the colour table's names
    bool Help = false;
    bool Version = false;
    bool Placeholder = false;

    // Animations.
    std::optional<QString> FramesFolder;  // --frames: every frame into a file of its own there
    bool Play = false;                    // --play: in the terminal, at the animation's timing
    std::optional<int> Loops;             // --loops: plays of --play, 0 for ever; unset: the file's

    QStringList Inputs;

    // The long names of the options the command line gave ("letters-per-row").
    QSet<QString> Given;
    bool Gave(const char* option) const { return Given.contains(QLatin1String(option)); }
};

struct ParseResult {
    Settings Values;
    QString Error;  // a one-line usage error, empty when the command line is good
};

// Parses the arguments after the program name.
ParseResult ParseArguments(const QStringList& arguments);

// The text of --help.
QString HelpText();

// The arms of the bash completion's `case $prev in`: for every option that
// takes a value, the values it offers (none for a number or a free text;
// file names for a path).
QString CompletionCases();

// Fitting a terminal, before Qt starts: the letters per row from the
// terminal's width (terminalColumns, clamped to the letters' range) unless
// -w was given.
void FitLettersPerRow(Settings& settings, int terminalColumns);
// Fitting a terminal, once fonts can be measured: unless -r was given, the
// height ratio that gives the rows of a terminal whose cells are cellAspect
// times as tall as wide, for the "W" cell of the conversion's font (its
// height over cellAspect times its width).
void FitHeightRatio(const Settings& settings, conversion::ConversionSettings& conversion, double cellAspect = 2.0);

}  // namespace cli
