// SPDX-License-Identifier: GPL-2.0-or-later
// The settings of one conversion, and the one function that drives the engine
// from them.
//
//   main window fields --ReadSettings-->  ConversionSettings  <--parse-- glyphorizer-cli options
//                                               |
//        picture (a Capture) ------------> RunConversion(engine, settings, capture, random)
//                                               |
//              engine: Reset, CharSet, LoadCharSet, CharsPerRow, HeightRatio,
//                      capture, font (ApplyFontSettings), colour modes,
//                      ConvertToText or ConvertToImage
//
// ConversionSettings is a plain value without widgets: the main window turns its
// fields into one (TDisplayForm::ReadSettings) for the Convert command and for
// every picture of a batch run; the command line tool parses its options into
// one; tests and benchmarks build one by hand. Its default member values are the
// program's defaults, and the ranges and list texts below are the only copies
// of them: the window's lists and checks and the tool's parser and help all
// read them from here. Each setting a user chooses also has a row in the table
// of settings (conversion/SettingTable.h), from which the Adjust Picture
// dialog and the tool's options are made.
//
// The numbers hold what the fields hold. A field the user is still typing in
// may hold a value outside its range (or, for a colour component, beyond 8
// bits); the engine takes them as they are, and colours keep the low 8 bits of
// each component.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "conversion/JpegLayout.h"
#include "engine/Modes.h"
#include "engine/Tone.h"
#include "platform/Color.h"

namespace platform {
class Bitmap;
struct Font;
}  // namespace platform

namespace engine {
class CQOR_ASCIIToText;
struct InkOrdering;
}

namespace conversion {

// ---------------------------------------------------------------------------
// Ranges and list texts

template <typename T>
struct Range {
    T Low, High;
    constexpr bool Holds(T value) const { return value >= Low && value <= High; }
};

inline constexpr Range<int> kLettersPerRowRange{8, 15000};
inline constexpr Range<int> kFontSizeRange{1, 150};  // points
inline constexpr Range<double> kHeightRatioRange{0.005, 250.0};
inline constexpr Range<int> kColourComponentRange{0, 255};
inline constexpr int kMaxCharSetLength = 255;
// The ranges of the other settings are in their rows of the table of
// settings (conversion/SettingTable.h).

enum class OutputKind { Text, Picture };

// The output list: item 0 "ASCII text" (OutputKind::Text), item 1 "Image".
const QStringList& OutputKindItems();
QString OutputKindName(OutputKind kind);

// The sampling list: "Point" (one pixel a cell), "Area" (the mean of the
// cell's pixels), in the order of engine::Sampling.
const QStringList& SamplingItems();
// The character choice list: "Brightness" (the ramp), "Shape" (the character
// whose ink best matches the cell), in the order of engine::CharacterChoice.
const QStringList& CharacterChoiceItems();

// The font name entry that keeps the font's own name, styles and size.
inline const QString kCurrentFontAndStyle = QStringLiteral("Current Font & Style");

// "Current Font & Style", "Courier", "Courier New", "Fixedsys", "Lucida Console", "Terminal".
const QStringList& FontNameItems();
// "Regular", "Italic", "Bold", "Bold Italic".
const QStringList& StyleItems();
// "Regular", "Strikeout", "Underline", "Both".
const QStringList& Style2Items();

// ---------------------------------------------------------------------------
// The settings

// One colour row: the text its list shows and its three component fields.
// Choice is a named colour of the table ("Black", "Steel Blue"), "Custom", or a
// mode: "Map To Source" (both rows), "Randomize" (font row), "Random Canvas" or
// "Random Brush" (back row); see conversion/NamedColors.h.
struct ColourSetting {
    QString Choice;
    int Red = 0, Green = 0, Blue = 0;

    bool operator==(const ColourSetting&) const = default;
    // The engine's colour value 0x00BBGGRR, from the low 8 bits of each component.
    platform::Color Packed() const;
};

struct ConversionSettings {
    OutputKind Output = OutputKind::Text;
    int LettersPerRow = 200;
    double HeightRatio = 1.0;
    QString CharSet = DefaultCharSet();  // darkest character first; may be empty
    QString FontName = QStringLiteral("Courier New");
    QString Style = QStringLiteral("Bold");
    QString Style2 = QStringLiteral("Regular");
    int FontSize = 6;  // ignored with kCurrentFontAndStyle
    ColourSetting FontColour{QStringLiteral("Black"), 0, 0, 0};
    ColourSetting BackColour{QStringLiteral("White"), 255, 255, 255};
    // Tone table and dithering between grey values and characters; at their
    // defaults the conversion is the plain one.
    engine::ToneSettings Tone;
    // The character set used backwards (light first), as if typed so: for a
    // dark background. CharSet itself stays as typed.
    bool Invert = false;
    // How cells sample the picture and how they choose their characters; at
    // Point and Brightness the conversion is the plain one.
    engine::Sampling Sample = engine::Sampling::Point;
    engine::CharacterChoice Choice = engine::CharacterChoice::Brightness;

    bool operator==(const ConversionSettings&) const = default;

    static QString DefaultCharSet();  // "#WKDGLftji+;:,. "
};

// Whether either colour row shows "Two Colors": each cell in two colours of
// its own (the engine's TwoColours), whatever the other row shows.
bool TwoColours(const ConversionSettings& settings);

// The character set the engine gets: CharSet, reversed with Invert (whole
// characters, so a pair of 16-bit halves stays in its order).
QString CharSetUsed(const ConversionSettings& settings);
QString Reversed(const QString& charSet);

// Ready-made character sets, each ordered by the ink of the default font
// ("Shapes" is made for the shape choice, where the order does not matter).
// The mosaic symbols after them (engine/Mosaic.h), the most ink first, are
// for the shape choice and two colours: "Half blocks" (upper and lower half,
// full block, space), "Quadrants" (all 16), "Sextants" (all 64, the sextant
// block's 60 among them) and "Braille" (255 of the 256 patterns: the eight
// dots, a split its blank pattern makes in two colours, are left out so
// the set fits the character set's field).
struct CharSetPreset {
    QString Name;  // "default", "long", "short", "blocks", "shapes", "half-blocks", "quadrants", "sextants", "braille"
    QString Caption;  // "Default", "Long", "Short", "Blocks", "Shapes", "Half blocks", ...
    QString CharSet;
};
const std::vector<CharSetPreset>& CharSetPresets();
// The preset of that name, letter case aside; null when there is none.
const CharSetPreset* FindPreset(const QString& name);

// The font a conversion of these settings draws in: the engine's initial font
// with the font settings applied.
platform::Font ConversionFont(const ConversionSettings& settings);

// The character set of these settings ordered by ink (engine's OrderByInk) in
// the font a conversion of them draws in.
engine::InkOrdering OrderByInk(engine::CQOR_ASCIIToText& engine, const ConversionSettings& settings);

// Writes the font settings into a font: unless FontName is "Current Font &
// Style", its name, its four style flags (cleared, then set from Style and
// Style2) and its size; in every case its colour from FontColour's components.
// The Convert command applies them to the engine's font and to the text
// window's font.
void ApplyFontSettings(const ConversionSettings& settings, platform::Font& font);

// ---------------------------------------------------------------------------
// Driving the engine

// How the picture gets into the engine: called after the engine is reset and
// holds the character set, letters per row and height ratio, before the font
// is applied. Returns the engine's error number (0 when the engine holds the
// picture). CaptureBitmap is the usual one; the command line tool also hands
// a JPEG picture over row by row (AdoptBlendedCapture).
using Capture = std::function<std::uint32_t(engine::CQOR_ASCIIToText& engine)>;

// CopyBitmapToBGRA of the bitmap into the engine's SourcePixels. The bitmap
// must outlive the returned function; it is turned into 32 bits per pixel.
Capture CaptureBitmap(platform::Bitmap& bitmap);

// Where "Randomize" and "Random Canvas" take their colours from.
//
// Empty hooks (the batch run, the command line tool): the engine draws them
// from its own Random for every picture (colour modes 2), and the settings keep
// their components.
//
// With hooks (the main window's Convert command): the hook draws fresh
// components into the colour fields, runs the list's change handling and reads
// the fields back into the ColourSetting it is given; the conversion then uses
// them as a fixed colour, so they stay visible in the fields. The font hook
// runs after a successful capture, before the font is applied; the back hook
// before ConvertToImage for a picture ("Random Canvas" only: "Random Brush" is
// a colour per cell), after a successful ConvertToText for text ("Random
// Canvas" or "Random Brush"), where it gives the text window's background.
struct RandomColourHooks {
    std::function<void(ColourSetting& font)> DrawFontColour;
    std::function<void(ColourSetting& back)> DrawBackColour;
};

enum class ConversionStep { None, Capture, Convert };

struct ConversionOutcome {
    std::uint32_t Error = 0;                     // the engine's error number, 0 success
    ConversionStep FailedAt = ConversionStep::None;  // Capture or Convert when Error is not 0

    bool Ok() const { return Error == 0; }
};

// The first half of a conversion, also run alone whenever a picture is loaded:
// Reset; CharSet := CharSetUsed(settings); LoadCharSet; CharsPerRow;
// HeightRatio; Tone; Sample, Choice and LightInk (Invert); then capture. Returns the capture's error number.
std::uint32_t PrepareEngine(engine::CQOR_ASCIIToText& engine, const ConversionSettings& settings,
                            const Capture& capture);

// One whole conversion: PrepareEngine, the random font colour (hooks), the font
// (ApplyFontSettings on the engine's Font, once), then for OutputKind::Text
// ConvertToText and the random back colour (hooks); for OutputKind::Picture the
// colour modes (FontColorMode: "Map To Source" 1, "Randomize" without hook 2,
// else 0; BackColorMode: "Map To Source" 1, "Random Brush" 3, "Random Canvas"
// without hook 2, else 0), BackColor from BackColour's components, and
// ConvertToImage. The result is in the engine: Text (TextString) or Picture.
//
// settings receives what the hooks drew (and nothing else changes it). Stops at
// the first failure; platform::Error from the capture or the renderer (a
// picture too large to create) passes through.
//
// A picture result leaves its cells in the engine's Art as well. With
// PictureResult::CellsOnly the picture is not drawn (DescribeImage in place of
// ConvertToImage): the same cells and colours, for writers that need no pixels.
enum class PictureResult { Drawn, CellsOnly };
ConversionOutcome RunConversion(engine::CQOR_ASCIIToText& engine, ConversionSettings& settings,
                                const Capture& capture, const RandomColourHooks& random = {},
                                PictureResult picture = PictureResult::Drawn);

// The rows of a width x height source that the conversion of these settings
// reads (one flag per row, 1 where read), for a capture that decodes only those
// rows. Call it from inside a Capture: it measures with the engine's font as
// Reset left it, with the font settings applied to a copy.
std::vector<std::uint8_t> SourceRowsRead(const engine::CQOR_ASCIIToText& engine, const ConversionSettings& settings,
                                         std::int32_t width, std::uint32_t height);

// The rows a JPEG capture keeps for a conversion of these settings: blended
// across the grid's columns for the plain conversion; whole rows for area
// sampling and the shape choice, at a fraction of the picture's size where
// area sampling is.
JpegLayout LayoutFor(const ConversionSettings& settings);

}  // namespace conversion
