// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Palette.h"

#include <dlfcn.h>
#include <libimagequant.h>

#include <QVector>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/Cores.h"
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

// Bands of rows for the work on every core: about a million pixels each,
// fixed by the picture's size alone, so the result never depends on how many
// cores share them.
struct Bands {
    int rows;
    std::size_t count;
    int First(std::size_t band) const { return static_cast<int>(band) * rows; }
    int Last(std::size_t band, int height) const { return std::min(height, First(band) + rows); }
};

Bands BandsOf(const QImage& picture) {
    const int rows = std::clamp(static_cast<int>((1 << 20) / std::max(1, picture.width())), 1,
                                std::max(1, picture.height()));
    return {rows, static_cast<std::size_t>((picture.height() + rows - 1) / rows)};
}

// Fills out with the exact colours of the picture when it has at most
// maxColours of them, in the order the rows meet them. Each band finds its own
// colours on one core; the bands' tables are then joined in band order, which
// gives the very table one pass over the rows would, and each band's indices
// are renumbered into it.
template <bool Rgb888>
bool ExactPalette(const QImage& picture, int maxColours, QImage& out) {
    const Bands bands = BandsOf(picture);
    const int width = picture.width();
    // Rows of out by address: QImage::scanLine may not be called on several threads at once.
    std::uint8_t* const outBits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    std::vector<QVector<QRgb>> found(bands.count);
    std::atomic<bool> tooMany{false};
    ForEachPiece(bands.count, [&](std::size_t band) {
        if (tooMany) return;
        ColourIndex table;
        for (int y = bands.First(band); y < bands.Last(band, picture.height()); ++y) {
            const std::uint8_t* src = picture.constScanLine(y);
            std::uint8_t* dst = outBits + y * stride;
            std::uint32_t last = 0xFFFFFFFFu;
            int lastIndex = 0;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t rgb = ColourAt<Rgb888>(src, x);
                if (rgb != last) {
                    lastIndex = table.Find(rgb, maxColours);
                    if (lastIndex < 0) {
                        tooMany = true;
                        return;
                    }
                    last = rgb;
                }
                dst[x] = static_cast<std::uint8_t>(lastIndex);
            }
        }
        found[band] = table.Colours();
    });
    if (tooMany) return false;
    ColourIndex whole;
    std::vector<std::array<std::uint8_t, 256>> renumber(bands.count);
    std::vector<char> same(bands.count, 1);
    for (std::size_t band = 0; band < bands.count; ++band)
        for (qsizetype i = 0; i < found[band].size(); ++i) {
            const int index = whole.Find(found[band][i] & 0xFFFFFFu, maxColours);
            if (index < 0) return false;
            renumber[band][static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(index);
            if (index != i) same[band] = 0;
        }
    ForEachPiece(bands.count, [&](std::size_t band) {
        if (same[band]) return;
        const auto& to = renumber[band];
        for (int y = bands.First(band); y < bands.Last(band, picture.height()); ++y) {
            std::uint8_t* row = outBits + y * stride;
            for (int x = 0; x < width; ++x) row[x] = to[row[x]];
        }
    });
    out.setColorTable(whole.Colours());
    return true;
}

// ExactPalette for a picture as Direct gives it.
bool ExactPaletteOf(const QImage& picture, int maxColours, QImage& out) {
    return picture.format() == QImage::Format_RGB888 ? ExactPalette<true>(picture, maxColours, out)
                                                      : ExactPalette<false>(picture, maxColours, out);
}

// The rows libimagequant reads, as red, green, blue, alpha bytes.
template <bool Rgb888>
void RowToRgba(liq_color rowOut[], int row, int width, void* userInfo) {
    const std::uint8_t* src = static_cast<const QImage*>(userInfo)->constScanLine(row);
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
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
};

QVector<QRgb> PaletteOf(liq_result* result) {
    const liq_palette* palette = liq_get_palette(result);
    QVector<QRgb> table;
    for (unsigned i = 0; i < palette->count; ++i)
        table.append(qRgb(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b));
    return table;
}

// libimagequant spreads parts of its work over OpenMP's threads, which then
// spin while they wait for more: on a busy machine that costs many times the
// work itself (an 8-bit bitmap of 1,000 letters: 4.7 s instead of 0.5 s), its
// sums depend on how many threads share them, and a thread OpenMP cannot
// start ends the program. While one of these lives, the OpenMP work started
// from this thread runs on this thread alone. The calls are looked up where
// libimagequant's OpenMP library already is, so nothing here is built
// against one.
class OpenMpOnThisThread {
public:
    OpenMpOnThisThread()
        : set_(reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))),
          get_(reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"))) {
        if (set_ == nullptr || get_ == nullptr) return;
        before_ = get_();
        set_(1);
    }
    ~OpenMpOnThisThread() {
        if (before_ > 0) set_(before_);
    }
    OpenMpOnThisThread(const OpenMpOnThisThread&) = delete;
    OpenMpOnThisThread& operator=(const OpenMpOnThisThread&) = delete;

private:
    void (*set_)(int);
    int (*get_)();
    int before_ = 0;
};

// The careful way: libimagequant's palette from every pixel, the picture
// remapped with its dithering.
template <bool Rgb888>
bool QuantiseCarefully(const QImage& picture, int maxColours, QImage& out) {
    const OpenMpOnThisThread alone;
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), maxColours) != LIQ_OK) return false;
    std::unique_ptr<liq_image, LiqDeleter> input(liq_image_create_custom(
        attr.get(), RowToRgba<Rgb888>, const_cast<QImage*>(&picture), picture.width(), picture.height(), 0));
    if (!input) return false;
    liq_result* raw = nullptr;
    if (liq_image_quantize(input.get(), attr.get(), &raw) != LIQ_OK || raw == nullptr) return false;
    std::unique_ptr<liq_result, LiqDeleter> result(raw);
    liq_set_dithering_level(result.get(), 1.0f);
    std::vector<unsigned char*> rows(static_cast<std::size_t>(out.height()));
    for (int y = 0; y < out.height(); ++y) rows[static_cast<std::size_t>(y)] = out.scanLine(y);
    if (liq_write_remapped_image_rows(result.get(), input.get(), rows.data()) != LIQ_OK) return false;
    out.setColorTable(PaletteOf(result.get()));
    return true;
}

// 24-bit colours, each with how often it is met: open addressing, twice as
// many slots as colours at least.
class ColourTable {
public:
    struct Slot {
        std::uint32_t key = 0;  // the colour + 1; 0 is a free slot
        std::uint32_t value = 0;
    };

    std::uint32_t& operator[](std::uint32_t rgb) {
        if (2 * (size_ + 1) > slots_.size()) Grow();
        Slot& slot = Place(rgb + 1);
        if (slot.key == 0) {
            slot.key = rgb + 1;
            ++size_;
        }
        return slot.value;
    }
    std::size_t Size() const { return size_; }
    const std::vector<Slot>& Slots() const { return slots_; }
    // Room for colours colours without growing. A table filled from another
    // takes the colours in the order of the other's slots, which is the order
    // of their hash: one too small for them would take them all near its
    // first slots. With room for the largest table first, the colours it
    // holds are spread over the whole table before it has to grow.
    void Reserve(std::size_t colours) {
        while (slots_.size() < 2 * colours) Grow();
    }

private:
    // The slot of a key or the free one where it goes: the top bits of the
    // key's multiplicative hash, then the next slots.
    std::size_t Position(std::uint32_t key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = (key * 2654435761u) >> shift_;
        while (slots_[at].key != key && slots_[at].key != 0) at = (at + 1) & mask;
        return at;
    }
    Slot& Place(std::uint32_t key) { return slots_[Position(key)]; }
    void Grow() {
        std::vector<Slot> old(std::max<std::size_t>(1024, slots_.size() * 2));
        old.swap(slots_);
        shift_ = 32 - std::countr_zero(slots_.size());
        for (const Slot& s : old)
            if (s.key != 0) Place(s.key) = s;
    }

    std::vector<Slot> slots_;
    int shift_ = 32;
    std::size_t size_ = 0;
};

struct Counted {
    std::uint32_t rgb;
    std::uint32_t count;
};

// How often every colour of the picture is met, in the order of the colours.
// Each core counts the bands it takes in a table of its own; the tables are
// added up, so the counts do not depend on which core counted what.
template <bool Rgb888>
std::vector<Counted> CountColours(const QImage& picture) {
    const Bands bands = BandsOf(picture);
    const int width = picture.width();
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::vector<ColourTable> tables;
    RunOnCores(CoresFor(bands.count), [&] {
        ColourTable table;
        // The colours met most come back within a few pixels (the background,
        // a cell's own colours): their counts gather in a small cache in front
        // of the table, which is touched when a colour leaves the cache.
        struct Pending {
            std::uint32_t rgb = 0;
            std::uint32_t count = 0;
        };
        std::array<Pending, 256> cache{};
        for (std::size_t band = next++; band < bands.count; band = next++)
            for (int y = bands.First(band); y < bands.Last(band, picture.height()); ++y) {
                const std::uint8_t* src = picture.constScanLine(y);
                for (int x = 0; x < width;) {
                    const std::uint32_t rgb = ColourAt<Rgb888>(src, x);
                    int run = 1;
                    while (x + run < width && ColourAt<Rgb888>(src, x + run) == rgb) ++run;
                    x += run;
                    Pending& p = cache[(rgb * 2654435761u) >> 24];
                    if (p.rgb == rgb) {
                        p.count += static_cast<std::uint32_t>(run);
                    } else {
                        if (p.count != 0) table[p.rgb] += p.count;
                        p = {rgb, static_cast<std::uint32_t>(run)};
                    }
                }
            }
        for (const Pending& p : cache)
            if (p.count != 0) table[p.rgb] += p.count;
        const std::lock_guard<std::mutex> hold(lock);
        tables.push_back(std::move(table));
    });
    ColourTable whole;
    std::size_t most = 0;
    for (const ColourTable& table : tables) most = std::max(most, table.Size());
    whole.Reserve(most);
    for (ColourTable& table : tables) {
        for (const ColourTable::Slot& s : table.Slots())
            if (s.key != 0) whole[s.key - 1] += s.value;
        table = ColourTable();
    }
    std::vector<Counted> colours;
    colours.reserve(whole.Size());
    for (const ColourTable::Slot& s : whole.Slots())
        if (s.key != 0) colours.push_back({s.key - 1, s.value});
    std::sort(colours.begin(), colours.end(), [](const Counted& a, const Counted& b) { return a.rgb < b.rgb; });
    return colours;
}

// The nearest palette colour of a colour: the one whose largest difference in
// red, green or blue is smallest (the colour error a viewer sees as a wrong
// colour, and the one the saving benchmark measures), among equals the one
// nearest in the sum of squares, then the first. The palette is searched
// from the colours of the nearest green out, and only while the difference in
// green alone is no larger than the best found: the same answer as a search
// of every entry, a fraction of the work.
class NearestColour {
public:
    explicit NearestColour(const QVector<QRgb>& palette) {
        for (qsizetype i = 0; i < palette.size(); ++i)
            entries_.push_back({qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i]), static_cast<int>(i)});
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.g < b.g; });
    }

    int Find(std::uint32_t rgb) const {
        const int r = static_cast<int>(rgb >> 16), g = static_cast<int>(rgb >> 8 & 0xFF), b = static_cast<int>(rgb & 0xFF);
        const int n = static_cast<int>(entries_.size());
        int up = static_cast<int>(std::lower_bound(entries_.begin(), entries_.end(), g,
                                                   [](const Entry& e, int green) { return e.g < green; }) -
                                  entries_.begin());
        int down = up - 1;
        int best = 1 << 30, bestIndex = 0;
        const auto consider = [&](const Entry& e) {
            const int dr = e.r - r, dg = e.g - g, db = e.b - b;
            const int distance = std::max({std::abs(dr), std::abs(dg), std::abs(db)}) << 18 | (dr * dr + dg * dg + db * db);
            if (distance < best || (distance == best && e.index < bestIndex)) {
                best = distance;
                bestIndex = e.index;
            }
        };
        while (up < n || down >= 0) {
            if (up < n) {
                const int dg = entries_[static_cast<std::size_t>(up)].g - g;
                if ((dg << 18) > best) up = n;
                else consider(entries_[static_cast<std::size_t>(up++)]);
            }
            if (down >= 0) {
                const int dg = g - entries_[static_cast<std::size_t>(down)].g;
                if ((dg << 18) > best) down = -1;
                else consider(entries_[static_cast<std::size_t>(down--)]);
            }
        }
        return bestIndex;
    }

private:
    struct Entry {
        int r, g, b, index;
    };
    std::vector<Entry> entries_;
};

// Moves every palette colour to the mean of the colours nearest to it
// (weighted by how often each is met): a step of k-means in red, green and
// blue, the space the mean colour error is measured in. The sums are whole
// numbers, so they are the same whatever the order the cores add them in.
QVector<QRgb> ImprovedPalette(const QVector<QRgb>& palette, const std::vector<Counted>& colours) {
    struct Sum {
        std::int64_t r = 0, g = 0, b = 0, n = 0;
    };
    const NearestColour nearest(palette);
    constexpr std::size_t kPiece = 1 << 14;
    std::vector<Sum> total(static_cast<std::size_t>(palette.size()));
    std::mutex lock;
    ForEachPiece((colours.size() + kPiece - 1) / kPiece, [&](std::size_t piece) {
        std::vector<Sum> sums(total.size());
        const std::size_t end = std::min(colours.size(), (piece + 1) * kPiece);
        for (std::size_t i = piece * kPiece; i < end; ++i) {
            const Counted& c = colours[i];
            Sum& s = sums[static_cast<std::size_t>(nearest.Find(c.rgb))];
            s.r += std::int64_t{c.count} * (c.rgb >> 16);
            s.g += std::int64_t{c.count} * (c.rgb >> 8 & 0xFF);
            s.b += std::int64_t{c.count} * (c.rgb & 0xFF);
            s.n += c.count;
        }
        const std::lock_guard<std::mutex> hold(lock);
        for (std::size_t i = 0; i < total.size(); ++i) {
            total[i].r += sums[i].r;
            total[i].g += sums[i].g;
            total[i].b += sums[i].b;
            total[i].n += sums[i].n;
        }
    });
    QVector<QRgb> better = palette;
    for (qsizetype i = 0; i < better.size(); ++i) {
        const Sum& s = total[static_cast<std::size_t>(i)];
        if (s.n == 0) continue;
        const auto mean = [&s](std::int64_t sum) { return static_cast<int>((sum + s.n / 2) / s.n); };
        better[i] = qRgb(mean(s.r), mean(s.g), mean(s.b));
    }
    return better;
}

// The fast way, for pictures of cells each in one colour: every colour of the
// picture counted on every core, libimagequant's palette from those counts,
// refined by steps of k-means, and each pixel given its nearest palette colour
// without dithering (dithering only adds noise to flat cells). Every step
// depends on the picture alone, so the result is the same on any number of
// cores.
template <bool Rgb888>
bool QuantiseFast(const QImage& picture, int maxColours, QImage& out) {
    const std::vector<Counted> colours = CountColours<Rgb888>(picture);
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    // libimagequant's time grows with the colours it is given: its most careful
    // search for the few thousand colours of a picture in fixed colours over a
    // gradient, a quick one for the hundreds of thousands of a photo's (which
    // the steps of k-means then refine in full precision).
    const bool many = colours.size() > (1u << 18);
    const int speed = colours.size() <= (1u << 16) ? 1 : many ? 8 : 4;
    if (!attr || liq_set_max_colors(attr.get(), maxColours) != LIQ_OK || liq_set_speed(attr.get(), speed) != LIQ_OK)
        return false;
    std::unique_ptr<liq_histogram, LiqDeleter> histogram(liq_histogram_create(attr.get()));
    if (!histogram) return false;
    {
        // At its quick speed libimagequant drops the lowest bit of every
        // component before it starts: it is handed the colours that way, a
        // fraction as many, since taking them in is most of its time.
        ColourTable coarse;
        if (many)
            for (const Counted& c : colours) coarse[c.rgb & 0xFEFEFEu] += c.count;
        std::vector<liq_histogram_entry> entries;
        entries.reserve(many ? coarse.Size() : colours.size());
        const auto add = [&entries](std::uint32_t rgb, std::uint32_t count) {
            entries.push_back({{static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                                static_cast<unsigned char>(rgb), 255},
                               count});
        };
        if (many) {
            for (const ColourTable::Slot& slot : coarse.Slots())
                if (slot.key != 0) add(slot.key - 1, slot.value);
        } else {
            for (const Counted& c : colours) add(c.rgb, c.count);
        }
        if (liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(), static_cast<int>(entries.size()), 0) !=
            LIQ_OK)
            return false;
    }
    liq_result* raw = nullptr;
    {
        const OpenMpOnThisThread alone;
        if (liq_histogram_quantize(histogram.get(), attr.get(), &raw) != LIQ_OK || raw == nullptr) return false;
    }
    std::unique_ptr<liq_result, LiqDeleter> result(raw);
    QVector<QRgb> table = PaletteOf(result.get());
    // Steps of k-means until the palette stays as it is, fewer for many colours,
    // where each step costs most and moves least.
    for (int step = 0; step < (many ? 2 : 8); ++step) {
        QVector<QRgb> better = ImprovedPalette(table, colours);
        if (better == table) break;
        table = std::move(better);
    }

    // Each colour's palette index, in a table of every 24-bit colour (the
    // system gives it zeroed as it is touched: only the pages of the colours
    // met cost memory), then every pixel's.
    const NearestColour nearest(table);
    const std::unique_ptr<std::uint8_t[], decltype(&std::free)> indexOf(
        static_cast<std::uint8_t*>(std::calloc(std::size_t{1} << 24, 1)), &std::free);
    if (!indexOf) OutOfMemory(picture);
    constexpr std::size_t kPiece = 1 << 14;
    ForEachPiece((colours.size() + kPiece - 1) / kPiece, [&](std::size_t piece) {
        const std::size_t end = std::min(colours.size(), (piece + 1) * kPiece);
        for (std::size_t i = piece * kPiece; i < end; ++i)
            indexOf[colours[i].rgb] = static_cast<std::uint8_t>(nearest.Find(colours[i].rgb));
    });
    std::uint8_t* const outBits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const Bands bands = BandsOf(picture);
    const int width = picture.width();
    ForEachPiece(bands.count, [&](std::size_t band) {
        for (int y = bands.First(band); y < bands.Last(band, picture.height()); ++y) {
            const std::uint8_t* src = picture.constScanLine(y);
            std::uint8_t* dst = outBits + y * stride;
            std::uint32_t last = 0xFFFFFFFFu;
            std::uint8_t lastIndex = 0;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t rgb = ColourAt<Rgb888>(src, x);
                if (rgb != last) {
                    lastIndex = indexOf[rgb];
                    last = rgb;
                }
                dst[x] = lastIndex;
            }
        }
    });
    out.setColorTable(table);
    return true;
}

template <bool Rgb888>
bool Quantise(const QImage& picture, int maxColours, Reduction reduction, QImage& out) {
    try {
        return reduction == Reduction::Fast ? QuantiseFast<Rgb888>(picture, maxColours, out)
                                            : QuantiseCarefully<Rgb888>(picture, maxColours, out);
    } catch (const std::bad_alloc&) {
        OutOfMemory(picture);
    }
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
