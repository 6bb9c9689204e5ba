// SPDX-License-Identifier: GPL-2.0-or-later
#include <QRgb>
#include <algorithm>
#include <vector>

#include "textdoc/RtfWriter.h"
#include "textart/Writers.h"

namespace textart {

void WriteRtf(QIODevice& out, const engine::TextArt& art) {
    std::function<QRgb(int, int)> cellColour;
    // The text counts 16-bit units: a cell beyond 16 bits is two of them, so
    // a row's units are mapped back to their cells.
    std::vector<std::vector<std::uint32_t>> cellOfUnit;
    if (std::any_of(art.Characters.begin(), art.Characters.end(), [](char32_t c) { return c >= 0x10000; }))
        for (std::uint32_t r = 0; r < art.Rows; ++r) {
            std::vector<std::uint32_t>& units = cellOfUnit.emplace_back();
            for (std::uint32_t c = 0; c < art.Columns; ++c)
                units.insert(units.end(), art.Characters[art.Index(r, c)] >= 0x10000 ? 2 : 1, c);
        }
    if (!art.FontColors.empty())
        cellColour = [&art, &cellOfUnit](int row, int column) {
            const auto r = static_cast<std::uint32_t>(row);
            auto c = static_cast<std::uint32_t>(column);
            if (!cellOfUnit.empty() && r < cellOfUnit.size() && c < cellOfUnit[r].size()) c = cellOfUnit[r][c];
            const platform::Color colour = art.FontColors[art.Index(r, c)];
            return qRgb(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
        };
    textdoc::WriteTextArtRtf(out, art.Text(), art.Font, art.BackColor, cellColour);
}

}  // namespace textart
