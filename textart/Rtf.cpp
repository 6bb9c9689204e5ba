// SPDX-License-Identifier: GPL-2.0-or-later
#include <QRgb>

#include "textdoc/RtfWriter.h"
#include "textart/Writers.h"

namespace textart {

void WriteRtf(QIODevice& out, const engine::TextArt& art) {
    std::function<QRgb(int, int)> cellColour;
    if (!art.FontColors.empty())
        cellColour = [&art](int row, int column) {
            const platform::Color c =
                art.FontColors[art.Index(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column))];
            return qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
        };
    textdoc::WriteTextArtRtf(out, art.Text(), art.Font, art.BackColor, cellColour);
}

}  // namespace textart
