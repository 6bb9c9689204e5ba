// SPDX-License-Identifier: GPL-2.0-or-later
// Picture results: the text of ConvertToText drawn back into Picture, one
// character per "W"-sized cell, in the colours the two colour modes choose.
#include <algorithm>
#include <new>
#include <vector>

#include "engine/ASCIIToText.h"
#include "platform/Canvas.h"

namespace engine {

namespace {

// PackColor puts its first argument in the lowest byte, so red goes first: Red 0x11, Green 0x22,
// Blue 0x33 give 0x00332211. Fourth is dropped.
platform::Color SourceColor(const BGRA_PIXEL& p) { return PackColor(p.Red, p.Green, p.Blue, 0); }

}  // namespace

// The draws are separate statements because C++ leaves the evaluation order of function arguments
// unspecified; nested in the PackColor call, the same seed could give different colours.
platform::Color CQOR_ASCIIToText::RandomColor() {
    const auto blue = static_cast<std::uint8_t>(Random.Next(256));
    const auto green = static_cast<std::uint8_t>(Random.Next(256));
    const auto red = static_cast<std::uint8_t>(Random.Next(256));
    return PackColor(red, green, blue, 0);
}

// Font and Picture must exist, as both are dereferenced without a test. A conversion error is
// returned before any renderer runs.
EngineError CQOR_ASCIIToText::ConvertToImage() {
    if (const EngineError e = ConvertToText(); e != kSuccess) return e;
    switch (FontColorMode) {
        case 0: return RenderFixedFontColor(*Picture);
        case 1: return RenderSourceFontColor(*Picture);
        default: return RenderRandomFontColor(*Picture);
    }
}

EngineError CQOR_ASCIIToText::DescribeImage() {
    if (const EngineError e = ConvertToText(); e != kSuccess) return e;
    switch (FontColorMode) {
        case 0: return RenderCells(nullptr, false);
        case 1: return RenderCells(nullptr, true);
        // Drawn before RenderCells so that the font colour takes the first three numbers, as in
        // RenderRandomFontColor; the same seed then describes the same colours that a rendering
        // draws.
        default: Font->FontColor = RandomColor(); return RenderCells(nullptr, false);
    }
}

EngineError CQOR_ASCIIToText::DescribeText(bool sourceFontColors) {
    if (!HoldsWholeText()) return kNoBuffer;
    const QSize w = Measure(DrawnFont(), u"W");
    const int cellWidth = std::max(w.width(), 0), cellHeight = std::max(w.height(), 0);
    if (std::int64_t{Columns} * cellWidth == 0 || std::int64_t{Rows} * cellHeight == 0) return kEmptyPicture;
    if (sourceFontColors && ScaledPixels.Count < static_cast<std::uint64_t>(Columns) * Rows) return kNoSourceColours;
    try {
        DescribeCells(cellWidth, cellHeight, false, false, sourceFontColors);
    } catch (const std::bad_alloc&) {
        Art = TextArt{};
        return kNoBuffer;
    }
    return kSuccess;
}

// Each row takes Columns characters plus CR LF, and one NUL ends the text: 80 columns by 25 rows
// need 25 x 82 + 1 = 2051. The sum is done in 64 bits so that a large grid cannot wrap and pass.
bool CQOR_ASCIIToText::HoldsWholeText() const {
    // No text, or one that does not fill the current grid (left from an earlier
    // conversion whose successor failed): there is nothing to draw.
    return Text.Count != 0 && Text.Count >= static_cast<std::uint64_t>(Rows) * (Columns + std::uint64_t{2}) + 1;
}

// The colour has to be in Font before RenderCells starts, since that copies Font to the canvas and
// into Art.
EngineError CQOR_ASCIIToText::RenderRandomFontColor(platform::Bitmap& picture) {
    Font->FontColor = RandomColor();
    return RenderFixedFontColor(picture);
}

EngineError CQOR_ASCIIToText::RenderFixedFontColor(platform::Bitmap& picture) {
    return RenderCells(&picture, false);
}

EngineError CQOR_ASCIIToText::RenderSourceFontColor(platform::Bitmap& picture) {
    return RenderCells(&picture, true);
}

EngineError CQOR_ASCIIToText::RenderCells(platform::Bitmap* picture, bool sourceFontColor) {
    const std::uint64_t cells = static_cast<std::uint64_t>(Columns) * Rows;
    if (!HoldsWholeText()) return kNoBuffer;

    if (picture != nullptr) {
        picture->SetSize(0, 0);
        picture->SetPixelFormat(platform::PixelFormat::Bits32);
        picture->CanvasFont() = DrawnFont();
    }
    if (BackColorMode == 2) BackColor = RandomColor();
    if (picture != nullptr) picture->SetBrushColor(BackColor);

    const QSize w = Measure(DrawnFont(), u"W");
    const int cellWidth = std::max(w.width(), 0), cellHeight = std::max(w.height(), 0);
    const std::int64_t width = std::int64_t{Columns} * cellWidth, height = std::int64_t{Rows} * cellHeight;
    if (picture != nullptr) {
        // Sized once; a picture too large to create leaves as platform::Error.
        platform::CheckPictureSize(width, height);
        picture->SetSize(static_cast<int>(width), static_cast<int>(height));
    }
    if (width == 0 || height == 0) return kEmptyPicture;

    // Two colours give every cell its own pair; the colour modes are not used.
    const bool twoColours = !inkColours_.empty();
    const bool randomBrush = BackColorMode == 3 && !twoColours;
    const bool sourceBrush = BackColorMode != 0 && BackColorMode != 2 && !randomBrush && !twoColours;
    sourceFontColor = sourceFontColor && !twoColours;
    // Source colours for the characters need the resampled pixels as much as
    // source colours for the background do.
    if ((sourceBrush || sourceFontColor) && ScaledPixels.Count < cells) return kNoSourceColours;

    try {
        DescribeCells(cellWidth, cellHeight, sourceBrush, randomBrush, sourceFontColor);
    } catch (const std::bad_alloc&) {
        Art = TextArt{};
        return kNoBuffer;
    }
    if (picture == nullptr) return kSuccess;

    if (Art.MosaicShapes) {
        // Mosaic symbols are exact shapes of their cells, drawn without a font.
        QImage& image = picture->MutableImage();
        const std::size_t stride = static_cast<std::size_t>(image.bytesPerLine()) / 4;
        for (std::uint32_t r = 0; r < Rows; ++r) {
            if (StopRequested()) return kStopped;
            std::uint32_t* row = reinterpret_cast<std::uint32_t*>(image.bits()) +
                                 static_cast<std::size_t>(r) * static_cast<std::size_t>(cellHeight) * stride;
            for (std::uint32_t c = 0; c < Columns; ++c) {
                const std::size_t k = Art.Index(r, c);
                DrawMosaicCell(row + static_cast<std::size_t>(c) * static_cast<std::size_t>(cellWidth), stride, cellWidth,
                               cellHeight, MosaicShapeOf(Art.Characters[k]), platform::ToRgb32(Art.FontColorAt(k)),
                               platform::ToRgb32(Art.BrushColorAt(k)));
            }
        }
        picture->SetBrushColor(Art.BrushColorAt(cells - 1));
        picture->CanvasFont().FontColor = Art.FontColorAt(cells - 1);
        return kSuccess;
    }

    // The cells go to the canvas a stretch of a row at a time.
    platform::Canvas canvas(*picture, glyphs_, Drawing);
    constexpr std::uint32_t kStretch = 1024;
    const std::uint32_t stretch = std::min(Columns, kStretch);
    const std::vector<platform::Color> backs(Art.BrushColors.empty() ? stretch : 0, BackColor);
    const std::vector<platform::Color> fonts(Art.FontColors.empty() ? stretch : 0, Font->FontColor);
    // The canvas draws 16-bit units; a cell holds one unless the conversion
    // chose by whole code points, whose characters beyond 16 bits are not
    // in the canvas's faces (they are drawn as U+FFFD, as a lone half is).
    std::vector<char16_t> characters(stretch);
    for (std::uint32_t r = 0; r < Rows; ++r) {
        if (StopRequested()) return kStopped;
        const int y = static_cast<int>(r) * cellHeight;
        for (std::uint32_t first = 0; first < Columns; first += stretch) {
            const std::size_t k = Art.Index(r, first);
            const std::uint32_t n = std::min(stretch, Columns - first);
            for (std::uint32_t i = 0; i < n; ++i) {
                const char32_t c = Art.Characters[k + i];
                characters[i] = c >= 0x10000 ? char16_t{0xFFFD} : static_cast<char16_t>(c);
            }
            canvas.TextOutRow(static_cast<int>(first) * cellWidth, y, cellWidth, characters.data(),
                              Art.BrushColors.empty() ? backs.data() : Art.BrushColors.data() + k,
                              Art.FontColors.empty() ? fonts.data() : Art.FontColors.data() + k, static_cast<int>(n));
        }
    }
    return kSuccess;
}

void CQOR_ASCIIToText::DescribeCells(int cellWidth, int cellHeight, bool sourceBrush, bool randomBrush,
                                     bool sourceFontColor) {
    const std::size_t cells = static_cast<std::size_t>(Columns) * Rows;
    Art = TextArt{};
    if (cellCodes_.size() == cells) {
        Art.Characters = cellCodes_;
        Art.MosaicShapes = mosaicShapes_;
    } else {
        Art.Characters.resize(cells);
        for (std::uint32_t r = 0; r < Rows; ++r)
            std::copy_n(Text.Data + static_cast<std::size_t>(r) * (Columns + std::size_t{2}), Columns,
                        Art.Characters.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r) * Columns));
    }
    if (inkColours_.size() == cells) {
        Art.FontColors = inkColours_;
        Art.BrushColors = backColours_;
    }
    // Per cell, as the renderers set them before each cell: a random brush
    // first (three draws), then the source colours.
    if (randomBrush) {
        Art.BrushColors.resize(cells);
        for (platform::Color& c : Art.BrushColors) c = RandomColor();
    } else if (sourceBrush) {
        Art.BrushColors.resize(cells);
        for (std::size_t k = 0; k < cells; ++k) Art.BrushColors[k] = SourceColor(ScaledPixels.Data[k]);
    }
    if (sourceFontColor) {
        Art.FontColors.resize(cells);
        for (std::size_t k = 0; k < cells; ++k) Art.FontColors[k] = SourceColor(ScaledPixels.Data[k]);
    }
    Art.Columns = Columns;
    Art.Rows = Rows;
    Art.Font = DrawnFont();
    Art.BackColor = BackColor;
    Art.Cell = QSize(cellWidth, cellHeight);
}

}  // namespace engine
