// SPDX-License-Identifier: GPL-2.0-or-later
// Terminal text: the cells with colour escapes at the depth the terminal has.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "textart/Writers.h"

namespace textart {

namespace {

// Turns a grid of coloured cells into lines of text with terminal colour escapes. AnsiText walks
// the cells row by row and asks Code what number each colour becomes at the chosen depth. It
// writes an escape, built by ColorEscapeParameters, only where that number changes. The two
// Nearest functions do the rounding to a palette by squared RGB distance, and both the comparison
// and the escape go through them, so the two agree.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// xterm's default values of the 16 standard colours.
constexpr std::array<std::array<int, 3>, 16> kStandard16 = {{
    {0, 0, 0}, {205, 0, 0}, {0, 205, 0}, {205, 205, 0}, {0, 0, 238}, {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
    {127, 127, 127}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {92, 92, 255}, {255, 0, 255}, {0, 255, 255},
    {255, 255, 255},
}};

int Distance(int r1, int g1, int b1, int r2, int g2, int b2) {
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

// The cube level nearest to a component (the first of two equally near).
int NearestLevel(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(kCubeLevels[static_cast<size_t>(i)] - v) < std::abs(kCubeLevels[static_cast<size_t>(best)] - v))
            best = i;
    return best;
}

// The escape's code for a colour at a depth, comparable between cells.
int Code(platform::Color c, ColorDepth depth) {
    switch (depth) {
        case ColorDepth::Colors256: return NearestXterm256(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
        case ColorDepth::Colors16: return NearestStandard16(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
        case ColorDepth::TrueColor: break;
    }
    // The mask keeps the result between 0 and 0xFFFFFF, so no colour can equal the -1 that
    // AnsiText uses for "nothing set yet".
    return static_cast<int>(c.Bgr & 0xFFFFFF);
}

// Appends a number's decimal digits.
char* Digits(char* at, int v) {
    char reversed[12];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) *at++ = reversed[--n];
    return at;
}

// The escape "ESC [ parameters m" of ColorEscapeParameters, written without
// a string of its own: a terminal result writes one or two a cell.
void AppendEscape(QString& out, platform::Color color, ColorDepth depth, bool background, int code) {
    char text[32] = {'\x1b', '['};
    char* at = text + 2;
    switch (depth) {
        case ColorDepth::Colors256:
            at = std::copy_n(background ? "48;5;" : "38;5;", 5, at);
            at = Digits(at, code);
            break;
        case ColorDepth::Colors16:
            at = Digits(at, code < 8 ? (background ? 40 : 30) + code : (background ? 100 : 90) + code - 8);
            break;
        case ColorDepth::TrueColor:
            at = std::copy_n(background ? "48;2;" : "38;2;", 5, at);
            at = Digits(at, platform::RedOf(color));
            *at++ = ';';
            at = Digits(at, platform::GreenOf(color));
            *at++ = ';';
            at = Digits(at, platform::BlueOf(color));
            break;
    }
    *at++ = 'm';
    out += QLatin1String(text, static_cast<qsizetype>(at - text));
}

}  // namespace

// Returns 16 to 255 only: the best cube colour competes with the 24 greys, and entries 0 to 15 are
// left out. For 100,100,100 the cube offers 95,95,95 at distance 75, but grey 98 is at distance
// 12, so the result is 232 + 9 = 241.
int NearestXterm256(int red, int green, int blue) {
    const int ri = NearestLevel(red), gi = NearestLevel(green), bi = NearestLevel(blue);
    const int cube = Distance(red, green, blue, kCubeLevels[static_cast<size_t>(ri)],
                              kCubeLevels[static_cast<size_t>(gi)], kCubeLevels[static_cast<size_t>(bi)]);
    // The ramp's greys are 8, 18, ..., 238; the cube wins a tie.
    int bestGrey = -1, greyDistance = cube;
    for (int i = 0; i < 24; ++i) {
        const int v = 8 + 10 * i;
        if (const int d = Distance(red, green, blue, v, v, v); d < greyDistance) {
            bestGrey = i;
            greyDistance = d;
        }
    }
    if (bestGrey >= 0) return 232 + bestGrey;
    // The cube is numbered with red as the slowest digit in base 6: pure red has levels 5, 0, 0
    // and gives 16 + 180 = 196.
    return 16 + 36 * ri + 6 * gi + bi;
}

int NearestStandard16(int red, int green, int blue) {
    int best = 0, bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const auto& s = kStandard16[static_cast<size_t>(i)];
        const int d = Distance(red, green, blue, s[0], s[1], s[2]);
        // The negative start value lets the first entry in; after that the strict comparison keeps
        // the lower index when two are equally near.
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QByteArray ColorEscapeParameters(platform::Color color, ColorDepth depth, bool background) {
    const int code = Code(color, depth);
    switch (depth) {
        case ColorDepth::Colors256:
            return (background ? QByteArray("48;5;") : QByteArray("38;5;")) + QByteArray::number(code);
        case ColorDepth::Colors16:
            // Codes 8 to 15 have their own parameter range: 9 becomes 91 for a character and 101
            // for a background.
            return QByteArray::number(code < 8 ? (background ? 40 : 30) + code : (background ? 100 : 90) + code - 8);
        case ColorDepth::TrueColor: break;
    }
    return (background ? QByteArray("48;2;") : QByteArray("38;2;")) + QByteArray::number(platform::RedOf(color)) +
           ';' + QByteArray::number(platform::GreenOf(color)) + ';' + QByteArray::number(platform::BlueOf(color));
}

QString AnsiText(const engine::TextArt& art, ColorDepth depth) {
    QString out;
    // An empty character set leaves NUL in the cells: there is no text.
    if (art.Empty() || art.Characters.find(U'\0') != std::u32string::npos) return out;
    const bool brushes = !art.BrushColors.empty();
    out.reserve(static_cast<qsizetype>(art.Rows) * (art.Columns * (brushes ? 8 : 4) + 8));
    for (std::uint32_t r = 0; r < art.Rows; ++r) {
        int lastFont = -1, lastBrush = -1;
        for (std::uint32_t c = 0; c < art.Columns; ++c) {
            const std::size_t k = art.Index(r, c);
            const platform::Color font = art.FontColorAt(k);
            if (const int code = Code(font, depth); code != lastFont) {
                AppendEscape(out, font, depth, false, code);
                lastFont = code;
            }
            if (brushes) {
                const platform::Color brush = art.BrushColors[k];
                if (const int code = Code(brush, depth); code != lastBrush) {
                    AppendEscape(out, brush, depth, true, code);
                    lastBrush = code;
                }
            }
            const char32_t character = art.Characters[k];
            if (character >= 0x10000) {
                out += QChar(QChar::highSurrogate(character));
                out += QChar(QChar::lowSurrogate(character));
            } else {
                out += QChar(static_cast<char16_t>(character));
            }
        }
        out += QStringLiteral("\x1b[0m\n");
    }
    return out;
}

}  // namespace textart
