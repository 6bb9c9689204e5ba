// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Palette.h"

#include <libimagequant.h>

#include <QVector>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Error.h"

namespace platform {

namespace {

[[noreturn]] void OutOfMemory(const QImage& image) {
    throw Error(QStringLiteral("Out of memory: the picture of %1 x %2 pixels could not be reduced to a palette.")
                    .arg(image.width())
                    .arg(image.height()));
}

QImage NewIndexed(const QImage& like) {
    QImage out(like.size(), QImage::Format_Indexed8);
    if (out.isNull()) OutOfMemory(like);
    return out;
}

// Colour -> palette index for up to 256 colours: open addressing over 1024 slots.
class ColourIndex {
public:
    // Index of rgb, adding it while there is room; -1 when the table is full.
    int Find(std::uint32_t rgb, int maxColours) {
        std::uint32_t slot = (rgb * 2654435761u) >> 22;
        while (true) {
            Slot& s = slots_[slot];
            if (s.index < 0) {
                if (static_cast<int>(colours_.size()) >= maxColours) return -1;
                s.rgb = rgb;
                s.index = static_cast<int>(colours_.size());
                colours_.push_back(qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb)));
                return s.index;
            }
            if (s.rgb == rgb) return s.index;
            slot = (slot + 1) & 1023;
        }
    }
    const QVector<QRgb>& Colours() const { return colours_; }

private:
    struct Slot {
        std::uint32_t rgb = 0;
        int index = -1;
    };
    std::array<Slot, 1024> slots_{};
    QVector<QRgb> colours_;
};

// The 24-bit colour of pixel x of a row of a 32-bit (blue, green, red, unused
// in memory) or a 24-bit (red, green, blue) picture.
template <bool Rgb888>
std::uint32_t ColourAt(const std::uint8_t* row, int x) {
    if constexpr (Rgb888) {
        const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 3;
        return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    } else {
        return reinterpret_cast<const QRgb*>(row)[x] & 0xFFFFFFu;
    }
}

// The picture in a format ExactPalette and Quantise read: 24-bit and 32-bit
// pictures as they are, without a copy, others converted to 32 bits.
QImage Direct(const QImage& image) {
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB888 || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
        return image;
    QImage picture = image.convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) OutOfMemory(image);
    return picture;
}

// Fills out with the exact colours of the picture when it has at most maxColours of them.
template <bool Rgb888>
bool ExactPalette(const QImage& picture, int maxColours, QImage& out) {
    ColourIndex table;
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* src = picture.constScanLine(y);
        std::uint8_t* dst = out.scanLine(y);
        std::uint32_t last = 0xFFFFFFFFu;
        int lastIndex = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t rgb = ColourAt<Rgb888>(src, x);
            if (rgb != last) {
                lastIndex = table.Find(rgb, maxColours);
                if (lastIndex < 0) return false;
                last = rgb;
            }
            dst[x] = static_cast<std::uint8_t>(lastIndex);
        }
    }
    out.setColorTable(table.Colours());
    return true;
}

// ExactPalette for a picture as Direct gives it.
bool ExactPaletteOf(const QImage& picture, int maxColours, QImage& out) {
    return picture.format() == QImage::Format_RGB888 ? ExactPalette<true>(picture, maxColours, out)
                                                      : ExactPalette<false>(picture, maxColours, out);
}

// The rows libimagequant reads, as red, green, blue, alpha bytes: all of
// them, or one row out of each band of step rows. The row taken within a band
// changes from band to band, since character pictures repeat with the height
// of a cell: a fixed one could be the blank top row of every cell.
struct RowSource {
    const QImage* picture;
    int step;
    int Row(int sampled) const {
        if (step == 1) return sampled;
        const int within = static_cast<int>((static_cast<std::uint32_t>(sampled) * 2654435761u >> 8) % static_cast<std::uint32_t>(step));
        return std::min(sampled * step + within, picture->height() - 1);
    }
};

template <bool Rgb888>
void RowToRgba(liq_color rowOut[], int row, int width, void* userInfo) {
    const auto* source = static_cast<const RowSource*>(userInfo);
    const std::uint8_t* src = source->picture->constScanLine(source->Row(row));
    for (int x = 0; x < width; ++x) {
        const std::uint32_t rgb = ColourAt<Rgb888>(src, x);
        rowOut[x].r = static_cast<unsigned char>(rgb >> 16);
        rowOut[x].g = static_cast<unsigned char>(rgb >> 8);
        rowOut[x].b = static_cast<unsigned char>(rgb);
        rowOut[x].a = 255;
    }
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

QVector<QRgb> PaletteOf(liq_result* result) {
    const liq_palette* palette = liq_get_palette(result);
    QVector<QRgb> table;
    for (unsigned i = 0; i < palette->count; ++i)
        table.append(qRgb(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b));
    return table;
}

// For each 24-bit colour met, the index of its nearest palette colour (by the
// distance in red, green and blue), found once. The table covers every colour
// and is zeroed lazily by the system, so only the parts a picture uses cost memory.
class NearestColours {
public:
    explicit NearestColours(const QVector<QRgb>& palette)
        : palette_(palette), known_(static_cast<std::uint16_t*>(std::calloc(std::size_t{1} << 24, 2))) {}
    ~NearestColours() { std::free(known_); }
    NearestColours(const NearestColours&) = delete;
    NearestColours& operator=(const NearestColours&) = delete;
    bool Ok() const { return known_ != nullptr; }

    std::uint8_t Find(std::uint32_t rgb) {
        std::uint16_t& entry = known_[rgb];
        if (entry == 0) entry = static_cast<std::uint16_t>(Search(rgb) + 1);
        return static_cast<std::uint8_t>(entry - 1);
    }

private:
    int Search(std::uint32_t rgb) const {
        const int r = static_cast<int>(rgb >> 16), g = static_cast<int>(rgb >> 8 & 0xFF), b = static_cast<int>(rgb & 0xFF);
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < palette_.size(); ++i) {
            const QRgb c = palette_[i];
            const int dr = qRed(c) - r, dg = qGreen(c) - g, db = qBlue(c) - b;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    }

    const QVector<QRgb>& palette_;
    std::uint16_t* known_;
};

template <bool Rgb888>
bool Quantise(const QImage& picture, int maxColours, Reduction reduction, QImage& out) {
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), maxColours) != LIQ_OK) return false;
    // Fast: the palette from whole rows spread evenly over the picture, about
    // two million pixels, at the highest speed.
    RowSource source{&picture, 1};
    if (reduction == Reduction::Fast) {
        const std::int64_t pixels = std::int64_t{picture.width()} * picture.height();
        source.step = static_cast<int>(std::max<std::int64_t>(1, (pixels + (1 << 21) - 1) >> 21));
        if (liq_set_speed(attr.get(), 10) != LIQ_OK) return false;
    }
    const int sampledRows = (picture.height() + source.step - 1) / source.step;
    std::unique_ptr<liq_image, LiqDeleter> input(
        liq_image_create_custom(attr.get(), RowToRgba<Rgb888>, &source, picture.width(), sampledRows, 0));
    if (!input) return false;
    liq_result* raw = nullptr;
    if (liq_image_quantize(input.get(), attr.get(), &raw) != LIQ_OK || raw == nullptr) return false;
    std::unique_ptr<liq_result, LiqDeleter> result(raw);

    if (reduction == Reduction::Careful) {
        liq_set_dithering_level(result.get(), 1.0f);
        std::vector<unsigned char*> rows(static_cast<std::size_t>(out.height()));
        for (int y = 0; y < out.height(); ++y) rows[static_cast<std::size_t>(y)] = out.scanLine(y);
        if (liq_write_remapped_image_rows(result.get(), input.get(), rows.data()) != LIQ_OK) return false;
        out.setColorTable(PaletteOf(result.get()));
        return true;
    }

    const QVector<QRgb> table = PaletteOf(result.get());
    NearestColours nearest(table);
    if (!nearest.Ok()) OutOfMemory(picture);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* src = picture.constScanLine(y);
        std::uint8_t* dst = out.scanLine(y);
        std::uint32_t last = 0xFFFFFFFFu;
        std::uint8_t lastIndex = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t rgb = ColourAt<Rgb888>(src, x);
            if (rgb != last) {
                lastIndex = nearest.Find(rgb);
                last = rgb;
            }
            dst[x] = lastIndex;
        }
    }
    out.setColorTable(table);
    return true;
}

// The sixteen colours of the classic 4-bit palette, for the rare picture the
// quantiser refuses (one beyond its size limit).
const QVector<QRgb>& SixteenColours() {
    static const QVector<QRgb> table = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
        qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return table;
}

QImage QtFallback(const QImage& picture, int maxColours) {
    QImage out;
    if (maxColours >= 256) {
        out = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    } else {
        QVector<QRgb> table = SixteenColours();
        table.resize(std::min<qsizetype>(table.size(), maxColours));
        out = picture.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
    }
    if (out.isNull()) OutOfMemory(picture);
    return out;
}

}  // namespace

bool IsUsablePalettePicture(const QImage& image, int maxColours) {
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() > maxColours || image.colorCount() == 0)
        return false;
    const int count = image.colorCount();
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = image.constScanLine(y);
        if (std::any_of(row, row + image.width(), [count](std::uint8_t i) { return i >= count; })) return false;
    }
    return true;
}

QImage ExactPalettePicture(const QImage& image, int maxColours) {
    maxColours = std::clamp(maxColours, 2, 256);
    if (image.isNull()) return QImage();
    const QImage picture = Direct(image);
    QImage out = NewIndexed(picture);
    return ExactPaletteOf(picture, maxColours, out) ? out : QImage();
}

QImage ReducePalette(const QImage& image, int maxColours, Reduction reduction) {
    maxColours = std::clamp(maxColours, 2, 256);
    if (image.isNull()) return QImage();
    if (IsUsablePalettePicture(image, maxColours)) {
        QImage out = image;
        QVector<QRgb> table = out.colorTable();
        for (QRgb& c : table) c |= 0xFF000000u;
        out.setColorTable(table);
        return out;
    }
    const bool rgb888 = image.format() == QImage::Format_RGB888;
    const QImage picture = Direct(image);
    QImage out = NewIndexed(picture);
    if (ExactPaletteOf(picture, maxColours, out)) return out;
    if (rgb888 ? Quantise<true>(picture, maxColours, reduction, out)
               : Quantise<false>(picture, maxColours, reduction, out))
        return out;
    return QtFallback(picture, maxColours);
}

}  // namespace platform
