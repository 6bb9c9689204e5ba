// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <thread>

#include "platform/Cores.h"

namespace platform {

namespace {

// How many fonts a GlyphCache keeps: a conversion draws in one font, a batch
// run in the same font file after file.
constexpr std::size_t kKeptFonts = 4;

// A control character (NUL, for one) has no glyph and an empty box. Qt gives
// such characters a width that depends on what it has shaped before.
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Glyphs are drawn white on this, in 32-bit pixels whose alpha is always opaque.
constexpr QRgb kBlack = 0xFF000000u;
// How many pixels the glyph scan tests for ink at once.
constexpr int kInkBlock = 16;

// Whether any of n pixels is not black. It looks at all of them rather than
// stopping at the first, and a whole block in a loop of fixed length, so the
// compiler tests many at once.
bool AnyInk(const QRgb* pixels, int n) {
    QRgb any = 0;
    if (n == kInkBlock) {
        for (int i = 0; i < kInkBlock; ++i) any |= pixels[i];
    } else {
        for (int i = 0; i < n; ++i) any |= pixels[i];
    }
    return (any & 0xFFFFFF) != 0;
}

// The text a character is drawn as. Half of a surrogate pair is no character
// on its own: it is drawn as the replacement character.
QString TextOf(char16_t c) {
    return QString(QChar(c >= 0xD800 && c <= 0xDFFF ? char16_t{0xFFFD} : c));
}

bool SameFace(const Font& a, const Font& b) {
    return a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline &&
           a.StrikeOut == b.StrikeOut && a.Pitch == b.Pitch && a.Hinting == b.Hinting && a.Name == b.Name;
}

// An opaque colour over an opaque pixel at coverage a (0 keeps the pixel, 255
// gives the colour): each channel (colour x a + pixel x (255 - a)) / 255,
// rounded to nearest, two channels at a time. QPainter rounds each of the two
// products on its own, so its pixels may be 1 away; rounding once keeps a
// character drawn in its own box's colour invisible.
inline std::uint32_t Over(std::uint32_t colour, std::uint32_t pixel, std::uint32_t a) {
    const std::uint32_t b = 255 - a;
    std::uint32_t rb = (colour & 0xFF00FFu) * a + (pixel & 0xFF00FFu) * b + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    std::uint32_t ag = ((colour >> 8) & 0xFF00FFu) * a + ((pixel >> 8) & 0xFF00FFu) * b + 0x800080u;
    ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
    return ag | rb;
}

struct Glyph {
    int advance = 0;
    // Not plain coverage (a colour glyph): QPainter draws it.
    bool painted = false;
    // Coverage of the box, advance x line height, row-major.
    std::vector<std::uint8_t> box;
    // The sum of the box's coverage.
    std::uint64_t ink = 0;
    // The distinct coverage values of the box other than 0.
    std::vector<std::uint8_t> levels;
    // Ink outside the box, relative to its top-left corner.
    struct Spill {
        int dx, dy;
        std::uint8_t coverage;
    };
    std::vector<Spill> spill;

    // The box's pixel for each coverage value in levels, and for 0.
    void Palette(std::uint32_t font, std::uint32_t brush, std::uint32_t* palette) const {
        palette[0] = brush;
        for (std::uint8_t a : levels) palette[a] = Over(font, brush, a);
    }

    bool HasTile(std::uint32_t font, std::uint32_t brush) const {
        return tileValid && tileFont == font && tileBrush == brush;
    }
    // The box composed in these colours, kept for the next cell that uses them.
    const std::uint32_t* Tile(std::uint32_t font, std::uint32_t brush) {
        if (!HasTile(font, brush)) {
            std::uint32_t palette[256];
            Palette(font, brush, palette);
            tile.resize(box.size());
            for (std::size_t k = 0; k < box.size(); ++k) tile[k] = palette[box[k]];
            tileValid = true;
            tileFont = font;
            tileBrush = brush;
        }
        return tile.data();
    }

private:
    std::vector<std::uint32_t> tile;
    bool tileValid = false;
    std::uint32_t tileFont = 0, tileBrush = 0;
};

// The 32-bit pixels of the picture being drawn on.
struct Target {
    std::uint8_t* bits;
    qsizetype stride;
    std::int64_t width, height;

    std::uint32_t* Row(std::int64_t y) const { return reinterpret_cast<std::uint32_t*>(bits + y * stride); }
};

// A cell's box at (x, y): the brush, and the ink over it by coverage. With
// reuse, the composed box is kept for further cells in the same colours.
void DrawBox(const Target& t, Glyph& g, std::int64_t x, std::int64_t y, int lineHeight, std::uint32_t font,
             std::uint32_t brush, bool reuse) {
    const std::int64_t x0 = std::max<std::int64_t>(x, 0), x1 = std::min(x + g.advance, t.width);
    const std::int64_t y0 = std::max<std::int64_t>(y, 0), y1 = std::min(y + lineHeight, t.height);
    if (x0 >= x1 || y0 >= y1) return;
    const std::size_t n = static_cast<std::size_t>(x1 - x0);
    const std::size_t first = static_cast<std::size_t>(x0 - x), advance = static_cast<std::size_t>(g.advance);
    // No ink, or ink in the brush's own colour: a solid box.
    if (g.levels.empty() || font == brush) {
        for (std::int64_t yy = y0; yy < y1; ++yy) std::fill_n(t.Row(yy) + x0, n, brush);
        return;
    }
    if (reuse || g.HasTile(font, brush)) {
        const std::uint32_t* tile = g.Tile(font, brush) + first;
        for (std::int64_t yy = y0; yy < y1; ++yy)
            std::memcpy(t.Row(yy) + x0, tile + static_cast<std::size_t>(yy - y) * advance, n * 4);
        return;
    }
    std::uint32_t palette[256];
    g.Palette(font, brush, palette);
    for (std::int64_t yy = y0; yy < y1; ++yy) {
        std::uint32_t* out = t.Row(yy) + x0;
        const std::uint8_t* coverage = g.box.data() + static_cast<std::size_t>(yy - y) * advance + first;
        for (std::size_t i = 0; i < n; ++i) out[i] = palette[coverage[i]];
    }
}

void DrawSpill(const Target& t, const Glyph::Spill& s, std::int64_t x, std::int64_t y, std::uint32_t font) {
    const std::int64_t px = x + s.dx, py = y + s.dy;
    if (px < 0 || px >= t.width || py < 0 || py >= t.height) return;
    std::uint32_t& pixel = t.Row(py)[px];
    pixel = Over(font, pixel, s.coverage);
}

// Whether any pixel on the edge of an area of w x h pixels (rows stride
// pixels apart) is not black.
bool InkOnEdge(const QRgb* bits, int w, int h, std::size_t stride) {
    bool ink = AnyInk(bits, w) || AnyInk(bits + static_cast<std::size_t>(h - 1) * stride, w);
    for (int y = 1; y < h - 1 && !ink; ++y) {
        const QRgb* row = bits + static_cast<std::size_t>(y) * stride;
        ink = (row[0] & 0xFFFFFF) != 0 || (row[w - 1] & 0xFFFFFF) != 0;
    }
    return ink;
}

// Reads a glyph drawn white on black in an area of w x h pixels (rows stride
// pixels apart) whose top-left corner is at origin relative to the box, into
// the glyph's box, levels and spill, and blackens every pixel it read.
void ReadGlyph(QRgb* bits, int w, int h, std::size_t stride, QPoint origin, int lineHeight, Glyph& g) {
    bool seen[256] = {};
    // The area's columns over the box: their pixels go into the box unchecked.
    const int boxLeft = std::clamp(-origin.x(), 0, w), boxRight = std::clamp(g.advance - origin.x(), boxLeft, w);
    const auto advance = static_cast<std::size_t>(g.advance);
    // Ink anywhere: into the box, or into the spill outside it.
    auto readPixels = [&](QRgb* row, int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            const QRgb p = row[x];
            if ((p & 0xFFFFFF) == 0) continue;
            row[x] = kBlack;
            const auto a = static_cast<std::uint8_t>(qGreen(p));
            if (qRed(p) != a || qBlue(p) != a) g.painted = true;
            if (a == 0) continue;
            const int dx = x + origin.x(), dy = y + origin.y();
            if (dx >= 0 && dx < g.advance && dy >= 0 && dy < lineHeight) {
                g.box[static_cast<std::size_t>(dy) * advance + static_cast<std::size_t>(dx)] = a;
                g.ink += a;
                seen[a] = true;
            } else {
                g.spill.push_back({dx, dy, a});
            }
        }
    };
    // Most of the area has no ink: a block at a time passes over it.
    auto readBlocks = [&](QRgb* row, int y, int x0, int x1) {
        for (int b = x0; b < x1; b += kInkBlock) {
            const int e = std::min(b + kInkBlock, x1);
            if (AnyInk(row + b, e - b)) readPixels(row, y, b, e);
        }
    };
    std::uint32_t mismatch = 0;
    for (int y = 0; y < h; ++y) {
        QRgb* const row = bits + static_cast<std::size_t>(y) * stride;
        const int dy = y + origin.y();
        if (dy < 0 || dy >= lineHeight || boxLeft == boxRight) {
            readBlocks(row, y, 0, w);
            continue;
        }
        readBlocks(row, y, 0, boxLeft);
        readBlocks(row, y, boxRight, w);
        // Over the box every pixel is copied, without a test that would stop
        // the compiler from taking a block at a time.
        std::uint8_t* out = g.box.data() + static_cast<std::size_t>(dy) * advance;
        for (int b = boxLeft; b < boxRight; b += kInkBlock) {
            const int n = std::min(kInkBlock, boxRight - b);
            if (n < kInkBlock) {
                readPixels(row, y, b, b + n);
                continue;
            }
            QRgb* const in = row + b;
            if (!AnyInk(in, kInkBlock)) continue;
            std::uint8_t* const to = out + (b + origin.x());
            std::uint32_t ink = 0, lowest = 255, highest = 0;
            for (int i = 0; i < kInkBlock; ++i) {
                const QRgb p = in[i];
                const std::uint32_t a = (p >> 8) & 0xFF;
                mismatch |= ((p >> 16) ^ a) | (p ^ a);
                to[i] = static_cast<std::uint8_t>(a);
                ink += a;
                lowest = std::min(lowest, a);
                highest = std::max(highest, a);
                in[i] = kBlack;
            }
            g.ink += ink;
            // Inside a large glyph whole blocks are solid ink.
            if (lowest == highest) {
                seen[lowest] = true;
            } else {
                for (int i = 0; i < kInkBlock; ++i) seen[to[i]] = true;
            }
        }
    }
    // Red and blue differ from green somewhere: a colour glyph.
    if ((mismatch & 0xFF) != 0) g.painted = true;
    for (int a = 1; a < 256; ++a)
        if (seen[a]) g.levels.push_back(static_cast<std::uint8_t>(a));
}

}  // namespace

// Draws glyphs of one face. A QFont and its metrics belong to the thread that
// made them, so every thread that draws glyphs has a painter of its own.
struct GlyphPainter {
    explicit GlyphPainter(const Font& font)
        : qfont(font.ToQFont()), metrics(qfont), ascent(metrics.ascent()),
          lineHeight(metrics.ascent() + metrics.descent()) {}

    QFont qfont;
    QFontMetrics metrics;
    int ascent;
    int lineHeight;

    int Advance(char16_t c) const { return IsControl(c) ? 0 : std::max(0, metrics.horizontalAdvance(TextOf(c))); }

    // The character's advance and its box, without ink yet.
    void MakeBox(char16_t c, Glyph& g) const {
        g.advance = Advance(c);
        g.box.assign(static_cast<std::size_t>(g.advance) * static_cast<std::size_t>(std::max(lineHeight, 0)), 0);
    }

    // Draws the character in white on black around its box (made by MakeBox)
    // with QPainter, so the red, green and blue of every pixel are its
    // coverage, and keeps the box and the ink around it. The area is the box
    // and the glyph's outline with a margin for antialiasing; it grows until no
    // ink touches its edge.
    //
    // Where a large glyph lies in the area changes its pixels: Qt fills such
    // glyphs as outlines, and their coverage differs by up to a few dozen grey
    // levels from one place to another. The margin is a quarter of a line, as
    // it has always been, so a glyph keeps its pixels; only the outline and a
    // narrow band around it are read, unless ink reaches that band's edge.
    void Draw(char16_t c, Glyph& g) {
        if (lineHeight <= 0 || IsControl(c)) return;
        const QString text = TextOf(c);
        const QRect box(0, 0, std::max(g.advance, 1), lineHeight);
        // Characters without ink (NUL) give no bounding rectangle worth the name.
        const auto around = [&](const QRect& bounds) {
            return box.united(bounds.isEmpty() ? QRect() : bounds.translated(0, ascent));
        };
        // The area is placed by the font's own box of the glyph, the band by
        // its outline.
        const QRect placed = around(metrics.boundingRect(text)), outline = around(metrics.tightBoundingRect(text));
        const int band = 2 + lineHeight / 32;
        for (int margin = 2 + lineHeight / 4;; margin *= 2) {
            const QRect area = placed.adjusted(-margin, -margin, margin, margin);
            const int w = area.width(), h = area.height();
            // One buffer serves glyphs of every size: a picture over its start,
            // so a set of large characters does not map fresh memory for each.
            // It is kept black between glyphs (each pass blackens what it
            // read), so a glyph costs clearing its own ink, not the whole area.
            const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
            if (scratchPixels.size() < pixels) scratchPixels.assign(pixels, kBlack);
            QImage scratch(reinterpret_cast<uchar*>(scratchPixels.data()), w, h, w * 4, QImage::Format_RGB32);
            {
                QPainter p(&scratch);
                p.setFont(qfont);
                p.setPen(Qt::white);
                p.drawText(QPoint(-area.left(), ascent - area.top()), text);
            }
            QRgb* const bits = scratchPixels.data();
            const auto stride = static_cast<std::size_t>(w);
            const QRect near = outline.adjusted(-band, -band, band, band).intersected(area).translated(-area.topLeft());
            if (near.width() >= 2 && near.height() >= 2 && near.size() != area.size()) {
                QRgb* const start = bits + static_cast<std::size_t>(near.top()) * stride + near.left();
                if (!InkOnEdge(start, near.width(), near.height(), stride)) {
                    ReadGlyph(start, near.width(), near.height(), stride, area.topLeft() + near.topLeft(), lineHeight,
                              g);
                    return;
                }
            }
            if (InkOnEdge(bits, w, h, stride) && margin < 8 * (lineHeight + g.advance)) {
                std::fill_n(bits, pixels, kBlack);
                continue;
            }
            ReadGlyph(bits, w, h, stride, area.topLeft(), lineHeight, g);
            return;
        }
    }

private:
    std::vector<QRgb> scratchPixels;
};

struct GlyphCache::FontGlyphs : GlyphPainter {
    explicit FontGlyphs(const Font& font) : GlyphPainter(font), key(font) { key.FontColor = 0; }

    Font key;
    // The font's own face without fallbacks, made when first asked for.
    std::optional<QRawFont> face;

    Glyph& Get(char16_t c) {
        Glyph*& g = Slot(c);
        if (g == nullptr) {
            g = &storage.emplace_back();
            MakeBox(c, *g);
            Draw(c, *g);
        }
        return *g;
    }

    // Draws the characters not drawn yet. Large glyphs are drawn on every core:
    // each takes long enough to outweigh a thread's start and its own copy of
    // the face.
    void Prepare(QStringView characters) {
        struct Missing {
            char16_t c;
            Glyph* g;
        };
        std::vector<Missing> missing;
        for (const QChar unit : characters) {
            Glyph*& g = Slot(unit.unicode());
            if (g != nullptr) continue;
            g = &storage.emplace_back();
            MakeBox(unit.unicode(), *g);
            missing.push_back({unit.unicode(), g});
        }
        // The boxes are made above, on this thread: memory first touched on a
        // new thread comes from a heap of its own, whose growing costs more
        // than the drawing saves.
        const std::size_t threads = lineHeight < kThreadedLineHeight
                                        ? 1
                                        : CoresFor(missing.size() / kGlyphsPerThread,
                                                   std::numeric_limits<std::size_t>::max());
        // Share k is glyphs k, k + threads, ...; each thread takes shares
        // until none is left, with a painter of its own, so the shares of a
        // thread that could not be started are drawn all the same.
        std::atomic<std::size_t> nextShare{0};
        const std::thread::id caller = std::this_thread::get_id();
        RunOnCores(threads, [&] {
            std::optional<GlyphPainter> own;
            GlyphPainter* painter = nullptr;
            for (std::size_t k = nextShare++; k < threads; k = nextShare++) {
                if (painter == nullptr) painter = std::this_thread::get_id() == caller ? this : &own.emplace(key);
                for (std::size_t i = k; i < missing.size(); i += threads) painter->Draw(missing[i].c, *missing[i].g);
            }
        });
    }

private:
    // Glyphs from this line height (about 70 points) up are drawn on several
    // threads, each at least this many.
    static constexpr int kThreadedLineHeight = 96;
    static constexpr std::size_t kGlyphsPerThread = 16;

    Glyph*& Slot(char16_t c) {
        auto& page = pages[c >> 8];
        if (!page) page = std::make_unique<std::array<Glyph*, 256>>();
        return (*page)[c & 0xFF];
    }

    std::deque<Glyph> storage;
    std::array<std::unique_ptr<std::array<Glyph*, 256>>, 256> pages;
};

GlyphCache::GlyphCache() = default;
GlyphCache::~GlyphCache() = default;

void GlyphCache::Prepare(const Font& font, QStringView characters) { For(font).Prepare(characters); }

std::uint64_t GlyphCache::Ink(const Font& font, char16_t character) {
    const Glyph& g = For(font).Get(character);
    return g.ink;
}

GlyphCache::Coverage GlyphCache::Box(const Font& font, char16_t character) {
    FontGlyphs& f = For(font);
    const Glyph& g = f.Get(character);
    return Coverage{g.advance, std::max(f.lineHeight, 0), g.box.data()};
}

bool GlyphCache::HasGlyph(const Font& font, char32_t character) {
    FontGlyphs& f = For(font);
    if (!f.face) f.face = QRawFont::fromFont(f.qfont);
    return f.face->supportsCharacter(static_cast<uint>(character));
}

GlyphCache::FontGlyphs& GlyphCache::For(const Font& font) {
    auto it = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto& f) { return SameFace(f->key, font); });
    if (it == fonts_.end()) {
        if (fonts_.size() >= kKeptFonts) fonts_.pop_back();
        fonts_.insert(fonts_.begin(), std::make_unique<FontGlyphs>(font));
    } else if (it != fonts_.begin()) {
        std::rotate(fonts_.begin(), it, it + 1);
    }
    return *fonts_.front();
}

Canvas::Canvas(Bitmap& bitmap, GlyphCache& glyphs, TextDrawing drawing)
    : bitmap_(bitmap), glyphs_(glyphs), drawing_(drawing) {
    bitmap_.SetPixelFormat(PixelFormat::Bits32);
    // Drawing is opaque: a picture with an alpha channel is drawn as an opaque one.
    if (bitmap_.Image().format() != QImage::Format_RGB32 && !bitmap_.Image().isNull())
        bitmap_.MutableImage() = bitmap_.Image().convertToFormat(QImage::Format_RGB32);
}

Canvas::~Canvas() = default;

GlyphCache::FontGlyphs& Canvas::CurrentFont() {
    const Font& f = bitmap_.CanvasFont();
    if (font_ == nullptr || !SameFace(f, fontKey_)) {
        font_ = &glyphs_.For(f);
        fontKey_ = f;
        painterFont_ = nullptr;
    }
    return *font_;
}

QPainter& Canvas::Painter() {
    if (!painter_) painter_ = std::make_unique<QPainter>(&bitmap_.MutableImage());
    return *painter_;
}

void Canvas::PaintCell(int x, int y, char16_t character, Color brush, Color fontColor,
                       GlyphCache::FontGlyphs& font) {
    if (IsControl(character)) return;
    QPainter& p = Painter();
    if (painterFont_ != &font) {
        p.setFont(font.qfont);
        painterFont_ = &font;
    }
    const QString text = TextOf(character);
    p.fillRect(QRect(x, y, font.Advance(character), font.lineHeight), ToQColor(brush));
    p.setPen(ToQColor(fontColor));
    p.drawText(QPoint(x, y + font.ascent), text);
}

void Canvas::TextOut(int x, int y, char16_t character) {
    const Color brush = bitmap_.BrushColor(), fontColor = bitmap_.CanvasFont().FontColor;
    TextOutRow(x, y, 0, &character, &brush, &fontColor, 1);
}

void Canvas::TextOutRow(int x, int y, int pitch, const char16_t* characters, const Color* brushes,
                        const Color* fontColors, int count) {
    if (count <= 0) return;
    bitmap_.SetBrushColor(brushes[count - 1]);
    bitmap_.CanvasFont().FontColor = fontColors[count - 1];
    if (bitmap_.Empty()) return;
    GlyphCache::FontGlyphs& font = CurrentFont();
    const auto cellX = [&](int i) { return std::int64_t{x} + std::int64_t{i} * pitch; };
    const auto paint = [&](int i) {
        const std::int64_t cx = cellX(i);
        if (cx >= std::numeric_limits<int>::min() && cx <= std::numeric_limits<int>::max())
            PaintCell(static_cast<int>(cx), y, characters[i], brushes[i], fontColors[i], font);
    };
    if (drawing_ == TextDrawing::Painter) {
        for (int i = 0; i < count; ++i) paint(i);
        return;
    }

    std::vector<Glyph*> glyphs(static_cast<std::size_t>(count));
    bool tiled = count > 1 && pitch > 0, painted = false, uniform = true;
    for (int i = 0; i < count; ++i) {
        Glyph* g = glyphs[static_cast<std::size_t>(i)] = &font.Get(characters[i]);
        tiled = tiled && g->advance == pitch;
        painted = painted || g->painted;
        uniform = uniform && brushes[i] == brushes[0] && fontColors[i] == fontColors[0];
    }
    QImage& image = bitmap_.MutableImage();
    const Target t{image.bits(), image.bytesPerLine(), image.width(), image.height()};

    if (!tiled || painted) {
        // One cell after the other, exactly as single TextOut calls.
        for (int i = 0; i < count; ++i) {
            Glyph& g = *glyphs[static_cast<std::size_t>(i)];
            if (g.painted) {
                paint(i);
                continue;
            }
            const std::uint32_t brush = ToRgb32(brushes[i]), colour = ToRgb32(fontColors[i]);
            DrawBox(t, g, cellX(i), y, font.lineHeight, colour, brush, uniform);
            for (const Glyph::Spill& s : g.spill) DrawSpill(t, s, cellX(i), y, colour);
        }
        return;
    }

    // The boxes tile the band [x, x + count x pitch) x [y, y + line height), so
    // every pixel of the band ends as its own cell's box left it, with the ink
    // of later cells that spills onto it. Ink spilling onto a later cell is
    // covered by that cell's box, and is left out.
    for (int i = 0; i < count; ++i)
        DrawBox(t, *glyphs[static_cast<std::size_t>(i)], cellX(i), y, font.lineHeight, ToRgb32(fontColors[i]),
                ToRgb32(brushes[i]), uniform);
    const std::int64_t bandRight = cellX(count), bandBottom = std::int64_t{y} + font.lineHeight;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t colour = ToRgb32(fontColors[i]);
        const std::int64_t cx = cellX(i);
        for (const Glyph::Spill& s : glyphs[static_cast<std::size_t>(i)]->spill) {
            const std::int64_t px = cx + s.dx, py = std::int64_t{y} + s.dy;
            if (py >= y && py < bandBottom && px >= x && px < bandRight && (px - x) / pitch > i) continue;
            DrawSpill(t, s, cx, y, colour);
        }
    }
}

}  // namespace platform
