// SPDX-License-Identifier: GPL-2.0-or-later
// TextArt: one conversion's result as every writer reads it, free of the
// engine's buffers and of widgets.
//
//   Columns x Rows cells, row-major, top row first; cell k = row x Columns + column
//   Characters[k]    the cell's character, one code point a cell (NUL in every cell for an
//                    empty character set; half of a 16-bit pair stays half a pair)
//   FontColors[k]    the character's colour, or none at all: every cell in Font.FontColor
//   BrushColors[k]   the cell's background, or none at all: every cell in BackColor
//   Font             name, size in points, styles; Cell the size of "W" in it, in pixels
//
// The engine fills one as its renderers decide the colours (random ones drawn
// in their order), and draws the picture from it; the text, rich text, terminal,
// web page and drawing writers read the same value. A picture result is
// Columns x Cell.width() by Rows x Cell.height() pixels, each character drawn
// with its top-left corner at its cell's corner on its brush colour. With
// MosaicShapes, the block and braille symbols among the characters are drawn
// as exact shapes of their cells (engine/Mosaic.h), in no font.
#pragma once

#include <QSize>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Color.h"
#include "platform/Font.h"

namespace engine {

struct TextArt {
    std::uint32_t Columns = 0;
    std::uint32_t Rows = 0;
    std::u32string Characters;                  // Rows x Columns
    std::vector<platform::Color> FontColors;    // Rows x Columns, or empty
    std::vector<platform::Color> BrushColors;   // Rows x Columns, or empty
    platform::Font Font;
    platform::Color BackColor = 0x00FFFFFF;
    QSize Cell;  // the advance width and line height of "W" in Font
    bool MosaicShapes = false;

    bool Empty() const { return Columns == 0 || Rows == 0; }
    std::size_t Index(std::uint32_t row, std::uint32_t column) const {
        return static_cast<std::size_t>(row) * Columns + column;
    }
    std::u32string_view Row(std::uint32_t row) const {
        return std::u32string_view(Characters).substr(Index(row, 0), Columns);
    }
    platform::Color FontColorAt(std::size_t cell) const {
        return FontColors.empty() ? Font.FontColor : FontColors[cell];
    }
    platform::Color BrushColorAt(std::size_t cell) const {
        return BrushColors.empty() ? BackColor : BrushColors[cell];
    }
    // The text as the program shows and saves it: every row followed by CR LF,
    // read up to the first NUL (so an empty character set gives no text).
    QString Text() const;
};

// Cells as UTF-16: a code point beyond 16 bits as its pair, any other as its unit.
QString Utf16(std::u32string_view cells);
// Text as cells, one code unit each (a pair stays two cells, as the engine
// reads a text).
std::u32string UnitCells(QStringView text);

}  // namespace engine
