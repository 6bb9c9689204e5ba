// The command line of glyphorizer-cli: its settings (the main window's fields
// and the batch converter's, with their defaults and ranges) and the parser.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace cli {

enum class OutputFormat { Txt, Bmp, Jpg, Gif, Png };
enum class Naming { Original, Numbered };

// The extension of a format with its dot: ".txt", ".bmp", ...
QString Extension(OutputFormat format);

// A colour choice as the colour lists and their three fields hold it: a mode
// name ("Map To Source", "Randomize", "Random Canvas", "Random Brush"), or none
// and the components (from a named colour or R,G,B).
struct ColorChoice {
    QString Mode;
    std::uint8_t Red = 0, Green = 0, Blue = 0;
};

struct Settings {
    // Conversion (main window).
    int LettersPerRow = 200;
    double HeightRatio = 1.0;
    QString CharSet = QStringLiteral("#WKDGLftji+;:,. ");
    QString FontName = QStringLiteral("Courier New");
    QString Style = QStringLiteral("Bold");
    QString Style2 = QStringLiteral("Regular");
    int FontSize = 6;
    ColorChoice FontColor{QString(), 0, 0, 0};
    ColorChoice BackColor{QString(), 255, 255, 255};

    // Output.
    std::optional<OutputFormat> Format;  // unset: from the extension of -o, else text
    int PixelFormat = 24;                // 4, 8 or 24
    int Quality = 97;
    std::optional<QString> Output;

    // Folders (batch converter).
    Naming Name = Naming::Original;
    QString Prefix = QStringLiteral("Runeprint_");
    QString Masks = QStringLiteral("*.jpg,*.jpeg,*.bmp,*.gif,*.png,*.tif,*.tiff,*.ico,*.emf,*.wmf");
    bool Sort = true;
    bool SubFolders = true;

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
