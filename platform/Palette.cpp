// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Palette.h"

#include <libimagequant.h>

#include <QVector>
#include <algorithm>
#include <array>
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

// Fills out with the exact colours of rgb32 when it has at most maxColours of them.
bool ExactPalette(const QImage& rgb32, int maxColours, QImage& out) {
    ColourIndex table;
    for (int y = 0; y < rgb32.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        std::uint8_t* dst = out.scanLine(y);
        std::uint32_t last = 0xFFFFFFFFu;
        int lastIndex = 0;
        for (int x = 0; x < rgb32.width(); ++x) {
            const std::uint32_t rgb = src[x] & 0xFFFFFFu;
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

// libimagequant reads red, green, blue, alpha bytes; our rows are 32-bit QRgb values.
void RowToRgba(liq_color rowOut[], int row, int width, void* userInfo) {
    const auto* image = static_cast<const QImage*>(userInfo);
    const auto* src = reinterpret_cast<const QRgb*>(image->constScanLine(row));
    for (int x = 0; x < width; ++x) {
        rowOut[x].r = static_cast<unsigned char>(qRed(src[x]));
        rowOut[x].g = static_cast<unsigned char>(qGreen(src[x]));
        rowOut[x].b = static_cast<unsigned char>(qBlue(src[x]));
        rowOut[x].a = 255;
    }
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

bool Quantise(const QImage& rgb32, int maxColours, QImage& out) {
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), maxColours) != LIQ_OK) return false;
    std::unique_ptr<liq_image, LiqDeleter> input(liq_image_create_custom(
        attr.get(), RowToRgba, const_cast<QImage*>(&rgb32), rgb32.width(), rgb32.height(), 0));
    if (!input) return false;
    liq_result* raw = nullptr;
    if (liq_image_quantize(input.get(), attr.get(), &raw) != LIQ_OK || raw == nullptr) return false;
    std::unique_ptr<liq_result, LiqDeleter> result(raw);
    liq_set_dithering_level(result.get(), 1.0f);
    std::vector<unsigned char*> rows(static_cast<std::size_t>(out.height()));
    for (int y = 0; y < out.height(); ++y) rows[static_cast<std::size_t>(y)] = out.scanLine(y);
    if (liq_write_remapped_image_rows(result.get(), input.get(), rows.data()) != LIQ_OK) return false;
    const liq_palette* palette = liq_get_palette(result.get());
    QVector<QRgb> table;
    for (unsigned i = 0; i < palette->count; ++i)
        table.append(qRgb(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b));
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

QImage QtFallback(const QImage& rgb32, int maxColours) {
    QImage out;
    if (maxColours >= 256) {
        out = rgb32.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    } else {
        QVector<QRgb> table = SixteenColours();
        table.resize(std::min<qsizetype>(table.size(), maxColours));
        out = rgb32.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
    }
    if (out.isNull()) OutOfMemory(rgb32);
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

QImage ReducePalette(const QImage& image, int maxColours) {
    maxColours = std::clamp(maxColours, 2, 256);
    if (image.isNull()) return QImage();
    if (IsUsablePalettePicture(image, maxColours)) {
        QImage out = image;
        QVector<QRgb> table = out.colorTable();
        for (QRgb& c : table) c |= 0xFF000000u;
        out.setColorTable(table);
        return out;
    }
    QImage rgb32 = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                       ? image
                       : image.convertToFormat(QImage::Format_RGB32);
    if (rgb32.isNull()) OutOfMemory(image);
    QImage out = NewIndexed(rgb32);
    if (ExactPalette(rgb32, maxColours, out)) return out;
    if (Quantise(rgb32, maxColours, out)) return out;
    return QtFallback(rgb32, maxColours);
}

}  // namespace platform
