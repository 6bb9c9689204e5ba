#include "platform/Canvas.h"

#include <QFontMetrics>
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>

namespace platform {

namespace {

// How many fonts a GlyphCache keeps: a conversion draws in one font, a batch
// run in the same font file after file.
constexpr std::size_t kKeptFonts = 4;

bool SameFace(const Font& a, const Font& b) {
    return a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline &&
           a.StrikeOut == b.StrikeOut && a.Pitch == b.Pitch && a.Name == b.Name;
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
    // The distinct coverage values of the box other than 0.
    std::vector<std::uint8_t> levels;
    // Ink outside the box, relative to its top-left corner.
    struct Spill {
        int dx, dy;
        std::uint8_t coverage;
    };
    std::vector<Spill> spill;
    // The box's pixel for each coverage value in levels (and 0), composed for
    // the font and brush colours of the last cell drawn with this glyph.
    bool composed = false;
    std::uint32_t composedFont = 0, composedBrush = 0;
    std::array<std::uint32_t, 256> palette{};

    void Compose(std::uint32_t font, std::uint32_t brush) {
        palette[0] = brush;
        for (std::uint8_t a : levels) palette[a] = Over(font, brush, a);
        composed = true;
        composedFont = font;
        composedBrush = brush;
    }
};

}  // namespace

struct GlyphCache::FontGlyphs {
    explicit FontGlyphs(const Font& font)
        : key(font), qfont(font.ToQFont()), metrics(qfont), ascent(metrics.ascent()),
          lineHeight(metrics.ascent() + metrics.descent()) {
        key.FontColor = 0;
    }

    Font key;
    QFont qfont;
    QFontMetrics metrics;
    int ascent;
    int lineHeight;

    int Advance(char16_t c) const { return std::max(0, metrics.horizontalAdvance(QString(QChar(c)))); }

    Glyph& Get(char16_t c) {
        auto& page = pages[c >> 8];
        if (!page) page = std::make_unique<std::array<Glyph*, 256>>();
        Glyph*& g = (*page)[c & 0xFF];
        if (g == nullptr) g = &Render(c);
        return *g;
    }

private:
    // Draws the character in white on black around its box with QPainter, so
    // the red, green and blue of every pixel are its coverage, and keeps the box
    // and the ink around it. The margin grows until no ink touches the edge.
    Glyph& Render(char16_t c) {
        Glyph& g = storage.emplace_back();
        const QString text{QChar(c)};
        g.advance = Advance(c);
        g.box.assign(static_cast<std::size_t>(g.advance) * static_cast<std::size_t>(std::max(lineHeight, 0)), 0);
        if (lineHeight <= 0) return g;
        const QRect box(0, 0, std::max(g.advance, 1), lineHeight);
        const QRect ink = metrics.boundingRect(text).translated(0, ascent);
        for (int margin = 2 + lineHeight / 4;; margin *= 2) {
            const QRect area = box.united(ink).adjusted(-margin, -margin, margin, margin);
            if (scratch.size() != area.size()) scratch = QImage(area.size(), QImage::Format_RGB32);
            scratch.fill(Qt::black);
            {
                QPainter p(&scratch);
                p.setFont(qfont);
                p.setPen(Qt::white);
                p.drawText(QPoint(-area.left(), ascent - area.top()), text);
            }
            const int w = area.width(), h = area.height();
            bool touchesEdge = false;
            for (int y = 0; y < h && !touchesEdge; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
                if (y == 0 || y == h - 1) {
                    touchesEdge = std::any_of(row, row + w, [](QRgb p) { return (p & 0xFFFFFF) != 0; });
                } else {
                    touchesEdge = (row[0] & 0xFFFFFF) != 0 || (row[w - 1] & 0xFFFFFF) != 0;
                }
            }
            if (touchesEdge && margin < 8 * (lineHeight + g.advance)) continue;

            bool seen[256] = {};
            for (int y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
                for (int x = 0; x < w; ++x) {
                    const QRgb p = row[x];
                    const auto a = static_cast<std::uint8_t>(qGreen(p));
                    if (qRed(p) != a || qBlue(p) != a) g.painted = true;
                    if (a == 0) continue;
                    const int dx = x + area.left(), dy = y + area.top();
                    if (dx >= 0 && dx < g.advance && dy >= 0 && dy < lineHeight) {
                        g.box[static_cast<std::size_t>(dy) * static_cast<std::size_t>(g.advance) +
                              static_cast<std::size_t>(dx)] = a;
                        if (!seen[a]) seen[a] = true, g.levels.push_back(a);
                    } else {
                        g.spill.push_back({dx, dy, a});
                    }
                }
            }
            return g;
        }
    }

    std::deque<Glyph> storage;
    std::array<std::unique_ptr<std::array<Glyph*, 256>>, 256> pages;
    QImage scratch;
};

GlyphCache::GlyphCache() = default;
GlyphCache::~GlyphCache() = default;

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

void Canvas::PaintCell(int x, int y, char16_t character, GlyphCache::FontGlyphs& font) {
    QPainter& p = Painter();
    if (painterFont_ != &font) {
        p.setFont(font.qfont);
        painterFont_ = &font;
    }
    const QString text{QChar(character)};
    p.fillRect(QRect(x, y, font.Advance(character), font.lineHeight), ToQColor(bitmap_.BrushColor()));
    p.setPen(ToQColor(bitmap_.CanvasFont().FontColor));
    p.drawText(QPoint(x, y + font.ascent), text);
}

void Canvas::TextOut(int x, int y, char16_t character) {
    if (bitmap_.Empty()) return;
    GlyphCache::FontGlyphs& font = CurrentFont();
    if (drawing_ == TextDrawing::Painter) return PaintCell(x, y, character, font);
    Glyph& g = font.Get(character);
    if (g.painted) return PaintCell(x, y, character, font);

    const std::uint32_t brush = ToRgb32(bitmap_.BrushColor());
    const std::uint32_t colour = ToRgb32(bitmap_.CanvasFont().FontColor);
    if (!g.composed || g.composedFont != colour || g.composedBrush != brush) g.Compose(colour, brush);

    QImage& image = bitmap_.MutableImage();
    const std::int64_t width = image.width(), height = image.height();
    const std::int64_t x0 = std::max<std::int64_t>(x, 0), x1 = std::min<std::int64_t>(std::int64_t{x} + g.advance, width);
    const std::int64_t y0 = std::max<std::int64_t>(y, 0),
                       y1 = std::min<std::int64_t>(std::int64_t{y} + font.lineHeight, height);
    std::uint8_t* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const std::uint32_t* palette = g.palette.data();
    for (std::int64_t yy = y0; yy < y1; ++yy) {
        auto* out = reinterpret_cast<std::uint32_t*>(bits + yy * stride) + x0;
        const std::uint8_t* coverage = g.box.data() + (yy - y) * g.advance + (x0 - x);
        for (std::int64_t i = 0, n = x1 - x0; i < n; ++i) out[i] = palette[coverage[i]];
    }
    for (const Glyph::Spill& s : g.spill) {
        const std::int64_t px = std::int64_t{x} + s.dx, py = std::int64_t{y} + s.dy;
        if (px < 0 || px >= width || py < 0 || py >= height) continue;
        auto* pixel = reinterpret_cast<std::uint32_t*>(bits + py * stride) + px;
        *pixel = Over(colour, *pixel, s.coverage);
    }
}

}  // namespace platform
