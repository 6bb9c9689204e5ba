// SPDX-License-Identifier: GPL-2.0-or-later
// CQOR_ASCIIToText: the conversion engine.
//
//   picture (any pixel format)
//     -- CopyBitmapToBGRA -->  SourcePixels   SourceWidth x SourceHeight, 32-bit BGRA
//     -- ResampleBilinear -->  ScaledPixels   Columns x Rows, one pixel per cell
//     -- ConvertToGrey    -->  GreyPixels     BT.709 luma of each cell
//     -- MapGreyToText    -->  Text           rows of CharSet characters, CR LF after each, NUL
//     -- Render*FontColor -->  Art            every cell's character and colours (TextArt.h)
//                         -->  Picture        every character drawn in its "W"-sized cell
//
// The number of rows comes from the size of "W" in Font: Columns cells across
// the picture's aspect, each a "W" wide and high, scaled by HeightRatio.
//
// Every operation returns an error number (EngineError): 0 success, 1 a buffer
// could not be had (or no capture, or no text to draw), 2 a picture of zero
// size, 3 source colours asked for without resampled pixels, 128 stopped by
// AbortRequested or StopFlag.
// Tone (engine/Tone.h) may put a tone table and dithering between the grey
// values and the characters; at its defaults the mapping is the plain one.
// Sample and Choice pick other ways for two stages, each off by default:
// Sampling::Area takes every cell as the linear-light mean of the source it
// covers (engine/AreaSample.h) in place of one interpolated pixel;
// CharacterChoice::Shape takes the character whose ink in Font best matches
// the cell's sub-cells (engine/ShapeChoice.h) in place of the brightness ramp.
// Only the capture shows messages (through the Dialogs service it was given).
// A platform failure (a picture too large to create) leaves as platform::Error.
//
// Picture results: FontColorMode picks the character colour (0 Font's colour,
// 1 the cell's colour in ScaledPixels, any other value one random colour stored
// into Font); BackColorMode the cell background (0 BackColor, 2 one random
// colour stored into BackColor, 3 a random colour per cell, any other value the
// cell's colour). Random colours take three draws of Random: blue, green, red.
// The picture is Columns x Rows cells of the size of "W" (from Measure); each
// character is drawn with its top-left corner at its cell's corner.
//
// A conversion runs: Reset; CharSet := ...; LoadCharSet; CharsPerRow,
// HeightRatio := ...; CopyBitmapToBGRA(bitmap, SourcePixels); set Font (and the
// colour modes, BackColor); ConvertToText or ConvertToImage. Front ends do not
// write that sequence themselves: conversion::RunConversion
// (conversion/ConversionSettings.h) runs it from a ConversionSettings.
//
// The arithmetic keeps the program's precisions, since the results must match
// it pixel for pixel: float where a value is rounded to float, double where to
// double, 80-bit extended (long double) for the row count and the grey sums,
// truncation toward zero.
#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Buffers.h"
#include "engine/EngineError.h"
#include "engine/Modes.h"
#include "engine/Mosaic.h"
#include "engine/QorRandom.h"
#include "engine/Resample.h"
#include "engine/ShapeChoice.h"
#include "engine/TextArt.h"
#include "engine/Tone.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Font.h"

namespace platform {
class Dialogs;
}

namespace engine {

inline constexpr char16_t kDefaultCharSet[] = u"#WKDGLftji+;:,. ";


// The engine's font as Reset leaves it: "Courier New", 6 points, bold, black.
platform::Font InitialFont();

// A character set ordered by the ink of its characters (OrderByInk).
struct InkOrdering {
    QString CharSet;  // the most ink first; each character once, ties in their order in the set
    QString NoGlyph;  // the characters the font's own face has no glyph for, each once, in set order
};

class CQOR_ASCIIToText {
public:
    // The capture reports its failures through dialogs; measure gives the
    // advance width and line height of "W" (tests replace it with fixed sizes).
    explicit CQOR_ASCIIToText(platform::Dialogs& dialogs,
                              platform::TextMeasurer measure = platform::MeasureText);
    ~CQOR_ASCIIToText();
    CQOR_ASCIIToText(const CQOR_ASCIIToText&) = delete;
    CQOR_ASCIIToText& operator=(const CQOR_ASCIIToText&) = delete;

    void Reset();
    EngineError LoadCharSet();
    EngineError CopyBitmapToBGRA(platform::Bitmap& bitmap, BGRA_LIST_TYPE& buffer);
    EngineError ConvertToText();
    EngineError ConvertToImage();
    EngineError RenderFixedFontColor(platform::Bitmap& picture);
    EngineError RenderSourceFontColor(platform::Bitmap& picture);
    EngineError RenderRandomFontColor(platform::Bitmap& picture);
    // ConvertToImage without the drawing: the same text, the same colours
    // (random ones drawn from Random exactly as a rendering draws them) and the
    // same error numbers, left in Art; Picture is not touched. For writers that
    // need the cells but not the pixels (web pages, drawings, terminals).
    EngineError DescribeImage();
    // A text result's cells, after ConvertToText: every character in Font's
    // colour (with sourceFontColors, in its cell's colour) on BackColor, the
    // colour modes and Random left alone. Left in Art; the renderers' error
    // numbers.
    EngineError DescribeText(bool sourceFontColors);

    double ComputeRowScale(std::int32_t width, std::uint32_t height, std::uint32_t perRow, int size,
                           const platform::Font& font) const;
    // The rows ConvertToText makes of a width x height source with perRow
    // letters in font and the current HeightRatio (before a grid of no cells
    // becomes 2 x 2); -1 when more than any buffer could hold. For a caller
    // that chooses the letters per row by the rows they give.
    std::int64_t GridRows(std::int32_t width, std::uint32_t height, std::uint32_t perRow,
                          const platform::Font& font) const;

    // The rows of a width x height source that ConvertToText reads with the
    // current settings (CharsPerRow, HeightRatio, Font): one flag per row, 1
    // where it is read.
    std::vector<std::uint8_t> SourceRowsRead(std::int32_t width, std::uint32_t height) const;
    // The same for the given font in place of Font (a capture runs before the
    // font is set).
    std::vector<std::uint8_t> SourceRowsRead(std::int32_t width, std::uint32_t height,
                                             const platform::Font& font) const;
    // A capture blended across already, for a caller that decodes a picture
    // row by row: rows holds height rows of columns pixels, row y being
    // RowBlender(width, columns) of source row y; only the rows SourceRowsRead
    // names need to be there. It replaces SourcePixels (released), and
    // ConvertToText resamples from it with the same results as from the whole
    // capture, as long as its grid has that many columns (else it returns 1).
    // rows is left empty.
    void AdoptBlendedCapture(BGRA_LIST_TYPE& rows, std::uint32_t columns, std::int32_t width, std::uint32_t height);
    // A capture of whole rows, perhaps of fewer pixels than the picture (a JPEG
    // picture decoded at a fraction of its size): pixels holds pixelsWidth x
    // pixelsHeight pixels standing for the whole width x height picture. The
    // grid is that of the picture; area sampling reads the pixels at their
    // scale. Point sampling needs every pixel: with fewer ConvertToText
    // returns 1. pixels is left empty.
    void AdoptCapture(BGRA_LIST_TYPE& pixels, std::uint32_t pixelsWidth, std::uint32_t pixelsHeight,
                      std::int32_t width, std::uint32_t height);

    // The characters of set from the most ink to the least as the renderers
    // draw them in font (its colour aside), measured with the engine's glyph
    // cache: the first of equal characters is kept, ties keep their order. A
    // character beyond 16 bits stays whole and counts the ink of its two
    // halves, each of which the renderers draw on its own.
    InkOrdering OrderByInk(QStringView set, const platform::Font& font);
    // The font the cells' characters are measured and drawn in: Font, and
    // when characters are chosen by their shape (or split by a glyph's ink
    // for two colours) the face's full hinting, the shapes FreeType gives a
    // face by default and so the ones other programs show the text in. Qt's
    // lighter default fitting moves stems by part of a pixel, so a character
    // would look different from what its pattern promised. Picture results
    // draw in it too: what was measured is what is drawn.
    platform::Font DrawnFont() const;

    // The text as a string, read up to its NUL.
    QString TextString() const;
    // The resampled colour of the cell in row `row`, column `column` of the
    // last conversion's grid (Columns x Rows); black when there is none.
    BGRA_PIXEL CellColour(std::uint32_t row, std::uint32_t column) const;
    // Releases the pixel and text buffers, the picture and the font (the
    // program does this when it ends). Reset makes the engine usable again.
    void ReleaseAll();

    bool AbortRequested = false;
    std::uint32_t FontColorMode = 0;
    std::uint32_t BackColorMode = 0;
    std::int32_t SourceWidth = 0;
    std::uint32_t SourceHeight = 0;
    std::uint32_t Columns = 0;
    std::uint32_t Rows = 0;
    std::array<char16_t, 257> CharTable{};
    std::uint32_t CharsPerRow = 0;
    double HeightRatio = 0.0;
    QString CharSet;
    std::unique_ptr<platform::Font> Font;
    platform::Color BackColor = 0;
    BGRA_LIST_TYPE SourcePixels;
    BGRA_LIST_TYPE ScaledPixels;
    BGRA_LIST_TYPE GreyPixels;
    WCHAR_LIST_TYPE Text;
    QOR_RANDOM_CLASS Random;
    std::unique_ptr<platform::Bitmap> Picture;
    // The cells of the last ConvertToImage or DescribeImage: what the renderer
    // draws and every writer reads. Emptied by each ConvertToText.
    TextArt Art;
    // The tone table and dithering between the grey values and the characters
    // (engine/Tone.h); Reset sets the defaults, with which nothing changes.
    // GreyPixels keeps the grey values before the table.
    ToneSettings Tone;
    // The sampling and the character choice; Reset sets Point and Brightness,
    // the plain conversion. LightInk: the shape choice measures the characters
    // light on dark (for an inverted set), not dark on light.
    Sampling Sample = Sampling::Point;
    CharacterChoice Choice = CharacterChoice::Brightness;
    bool LightInk = false;
    // Two colours a cell: each cell is split into a character's ink and the
    // rest, each part in the mean colour (of sRGB values) of its sub-cells,
    // sampled by area whatever Sample says, and the
    // character is the one whose split leaves the least colour error
    // (engine/Mosaic.h for sets of mosaic symbols; the shape choice's glyph
    // patterns for any other set). The colour modes are not used then: the
    // cells' colours are the parts'. Reset sets false.
    bool TwoColours = false;

    platform::TextMeasurer Measure;
    // A stop request from another thread (the live preview's worker is told to
    // drop a conversion the user has already changed). ConvertToText tests it
    // before each band of rows and the renderers before each row; a conversion
    // that finds it set stops there with 128. The engine never clears it, and
    // Reset leaves the pointer as it is. Null, or a flag that stays false,
    // changes nothing in any result.
    const std::atomic<bool>* StopFlag = nullptr;
    // How the renderers draw characters: through the glyph cache, or with one
    // QPainter::drawText per cell (the reference that tests and benchmarks
    // compare against). Both give the same pixels.
    platform::TextDrawing Drawing = platform::TextDrawing::GlyphCache;

private:
    // The grid over a width x height source: CharsPerRow columns and the rows
    // that "W" cells across the picture's aspect give, clamped as
    // ConvertToText does; false when the row count does not fit 32 bits.
    bool GridSize(std::int32_t width, std::uint32_t height, const platform::Font& font, std::uint32_t& columns,
                  std::uint32_t& rows) const;
    // Text holds every row of the current grid.
    bool HoldsWholeText() const;
    // The renderers' frame. Without a picture it decides the cells' colours
    // into Art and draws nothing.
    EngineError RenderCells(platform::Bitmap* picture, bool sourceFontColor);
    // Art from Text, ScaledPixels and the colour modes, random colours drawn
    // cell by cell in walk order.
    void DescribeCells(int cellWidth, int cellHeight, bool sourceBrush, bool randomBrush, bool sourceFontColor);
    // ConvertToText's stages; they may throw std::bad_alloc.
    EngineError ConvertStages();
    // The stages with area sampling, the shape choice or two colours.
    EngineError ModeStages();
    // The set is one of mosaic symbols with some beyond 16 bits (sextants):
    // its ramp steps through whole symbols, in the stages of the modes.
    bool WideMosaicSet() const;
    bool StopRequested() const { return StopFlag != nullptr && StopFlag->load(std::memory_order_relaxed); }
    // Three draws of Random: blue, green, red.
    platform::Color RandomColor();

    platform::Dialogs& dialogs_;
    // A capture blended across (AdoptBlendedCapture), and its number of columns.
    BGRA_LIST_TYPE blended_;
    std::uint32_t blendedColumns_ = 0;
    // The size of the pixels in SourcePixels when fewer than the picture's
    // (AdoptCapture); 0 when they are the picture's own.
    std::uint32_t captureWidth_ = 0, captureHeight_ = 0;
    // The glyph patterns of the last shape choice, kept for the next
    // conversion in the same font and set.
    std::unique_ptr<ShapeChooser> shapes_;
    // The last conversion's cells where it chose by whole code points (a set
    // of mosaic symbols, or two colours): every cell's character, and with two
    // colours its parts' colours; empty otherwise. mosaicShapes_: its
    // characters are mosaic symbols, drawn as exact shapes.
    std::u32string cellCodes_;
    std::vector<platform::Color> inkColours_, backColours_;
    bool mosaicShapes_ = false;
    // Rendered glyphs, kept across Reset and conversions.
    platform::GlyphCache glyphs_;
};

// Grey value -> character, for a table of the given length.
class GreyToText {
public:
    GreyToText(const char16_t* table, std::uint32_t length);
    // Writes rows [firstRow, endRow), each followed by CR LF, at their place in text.
    void Run(const BGRA_PIXEL* grey, std::uint32_t cols, std::uint32_t firstRow, std::uint32_t endRow,
             char16_t* text) const;

private:
    char16_t byGrey_[256];
};

// The other stages of ConvertToText on their own, on explicit buffers (the
// resampling is in engine/Resample.h).
void ConvertToGrey(const BGRA_PIXEL* source, BGRA_PIXEL* dest, std::uint64_t count);
// The grey value of one pixel: trunc(0.2126 r + 0.7152 g + 0.0722 b) in extended precision.
std::uint8_t GreyValue(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Writes rows x (cols + 2) + 1 characters.
void MapGreyToText(const BGRA_PIXEL* grey, std::uint32_t cols, std::uint32_t rows, const char16_t* table,
                   std::uint32_t length, char16_t* text);

}  // namespace engine
