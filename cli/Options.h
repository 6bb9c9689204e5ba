// SPDX-License-Identifier: GPL-2.0-or-later
// The command line of glyphorizer-cli: its settings (the main window's fields
// and the batch converter's, with their defaults and ranges) and the parser.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "batch/BatchJob.h"
#include "conversion/ConversionSettings.h"

namespace cli {

// The batch job's formats and names (batch/BatchJob.h).
using batch::Extension;
using batch::IsText;
using batch::Naming;
using batch::OutputFormat;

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
    bool CharSetGiven = false;
    bool OrderByInk = false;

    int Jobs = 0;  // 0: the number of processors
    std::optional<std::uint32_t> Seed;
    bool Info = false;
    bool Ansi = false;
    bool Help = false;
    bool Version = false;
    bool Placeholder = false;

    QStringList Inputs;
};

struct ParseResult {
    Settings Values;
    QString Error;  // a one-line usage error, empty when the command line is good
};

// Parses the arguments after the program name.
ParseResult ParseArguments(const QStringList& arguments);

// The text of --help.
QString HelpText();

}  // namespace cli
