// SPDX-License-Identifier: GPL-2.0-or-later
// Picture results: the text of ConvertToText drawn back into Picture, one
// character per "W"-sized cell, in the colours the two colour modes choose.
#include <algorithm>
#include <vector>

#include "engine/ASCIIToText.h"
#include "platform/Canvas.h"

namespace engine {

namespace {

platform::Color SourceColor(const BGRA_PIXEL& p) { return PackColor(p.Red, p.Green, p.Blue, 0); }

}  // namespace

platform::Color CQOR_ASCIIToText::RandomColor() {
    const auto blue = static_cast<std::uint8_t>(Random.Next(256));
    const auto green = static_cast<std::uint8_t>(Random.Next(256));
    const auto red = static_cast<std::uint8_t>(Random.Next(256));
    return PackColor(red, green, blue, 0);
}

EngineError CQOR_ASCIIToText::ConvertToImage() {
    if (const EngineError e = ConvertToText(); e != kSuccess) return e;
    switch (FontColorMode) {
        case 0: return RenderFixedFontColor(*Picture);
        case 1: return RenderSourceFontColor(*Picture);
        default: return RenderRandomFontColor(*Picture);
    }
}

EngineError CQOR_ASCIIToText::RenderRandomFontColor(platform::Bitmap& picture) {
    Font->FontColor = RandomColor();
    return RenderFixedFontColor(picture);
}

EngineError CQOR_ASCIIToText::RenderFixedFontColor(platform::Bitmap& picture) {
    return RenderCells(picture, false);
}

EngineError CQOR_ASCIIToText::RenderSourceFontColor(platform::Bitmap& picture) {
    return RenderCells(picture, true);
}

EngineError CQOR_ASCIIToText::RenderCells(platform::Bitmap& picture, bool sourceFontColor) {
    const std::uint64_t cells = static_cast<std::uint64_t>(Columns) * Rows;
    // No text, or one that does not fill the current grid (left from an earlier
    // conversion whose successor failed): there is nothing to draw.
    if (Text.Count == 0 || Text.Count < static_cast<std::uint64_t>(Rows) * (Columns + std::uint64_t{2}) + 1)
        return kNoBuffer;

    picture.SetSize(0, 0);
    picture.SetPixelFormat(platform::PixelFormat::Bits32);
    picture.CanvasFont() = *Font;
    if (BackColorMode == 2) BackColor = RandomColor();
    picture.SetBrushColor(BackColor);

    const QSize w = Measure(picture.CanvasFont(), u"W");
    const int cellWidth = std::max(w.width(), 0), cellHeight = std::max(w.height(), 0);
    const std::int64_t width = std::int64_t{Columns} * cellWidth, height = std::int64_t{Rows} * cellHeight;
    // Sized once; a picture too large to create leaves as platform::Error.
    platform::CheckPictureSize(width, height);
    picture.SetSize(static_cast<int>(width), static_cast<int>(height));
    if (width == 0 || height == 0) return kEmptyPicture;

    enum class Brush { Fixed, Random, Source };
    const Brush brush = BackColorMode == 0 || BackColorMode == 2 ? Brush::Fixed
                        : BackColorMode == 3                     ? Brush::Random
                                                                 : Brush::Source;
    // Source colours for the characters need the resampled pixels as much as
    // source colours for the background do.
    if ((brush == Brush::Source || sourceFontColor) && ScaledPixels.Count < cells) return kNoSourceColours;

    // The cells go to the canvas a stretch of a row at a time, with the colours
    // each would have been drawn in one by one: random ones drawn in walk order.
    platform::Canvas canvas(picture, glyphs_, Drawing);
    constexpr std::uint32_t kStretch = 1024;
    const std::uint32_t stretch = std::min(Columns, kStretch);
    std::vector<platform::Color> brushes(stretch, BackColor), fontColors(stretch, Font->FontColor);
    for (std::uint32_t r = 0; r < Rows; ++r) {
        if (StopRequested()) return kStopped;
        const char16_t* text = Text.Data + static_cast<std::size_t>(r) * (Columns + std::size_t{2});
        const BGRA_PIXEL* source =
            ScaledPixels.Data == nullptr ? nullptr : ScaledPixels.Data + std::size_t{r} * Columns;
        const int y = static_cast<int>(r) * cellHeight;
        for (std::uint32_t first = 0; first < Columns; first += stretch) {
            const std::uint32_t n = std::min(stretch, Columns - first);
            for (std::uint32_t i = 0; i < n; ++i) {
                if (brush == Brush::Random) brushes[i] = RandomColor();
                else if (brush == Brush::Source) brushes[i] = SourceColor(source[first + i]);
                if (sourceFontColor) fontColors[i] = SourceColor(source[first + i]);
            }
            canvas.TextOutRow(static_cast<int>(first) * cellWidth, y, cellWidth, text + first, brushes.data(),
                              fontColors.data(), static_cast<int>(n));
        }
    }
    return kSuccess;
}

}  // namespace engine
