// SPDX-License-Identifier: GPL-2.0-or-later
// GIF's LZW coding. The codes of a frame go in bands of rows, each coded on
// its own core from an empty code table: the decoder is told by a clear code
// at the start of each band, which costs a few bytes a band. A band's codes
// are joined to the ones before it at whatever bit they end.
#include "platform/picture_io/GifEncoder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Cores.h"
#include "platform/Error.h"
#include "platform/Palette.h"

namespace platform::picture_io {

namespace {

constexpr int kMaxCode = 4095;  // codes are at most 12 bits

// Bits written from the lowest up, as GIF packs its codes, 32 at a time.
class BitWriter {
public:
    // bits: 0..32.
    void Put(std::uint32_t code, int bits) {
        pending_ |= std::uint64_t{code} << filled_;
        filled_ += bits;
        if (filled_ >= 32) {
            if (used_ + 4 > bytes_.size()) bytes_.resize(std::max<std::size_t>(1024, bytes_.size() * 2));
            for (int i = 0; i < 4; ++i) bytes_[used_++] = static_cast<std::uint8_t>(pending_ >> (8 * i));
            pending_ >>= 32;
            filled_ -= 32;
        }
    }
    // Appends what another writer holds, bit for bit.
    void Append(const BitWriter& other) {
        std::size_t at = 0;
        for (; at + 4 <= other.used_; at += 4) {
            const std::uint8_t* b = other.bytes_.data() + at;
            Put(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24, 32);
        }
        for (; at < other.used_; ++at) Put(other.bytes_[at], 8);
        Put(static_cast<std::uint32_t>(other.pending_), other.filled_);
    }
    // The bytes, the last one padded with zeros.
    std::vector<std::uint8_t> Finish() {
        bytes_.resize(used_);
        for (; filled_ > 0; filled_ -= 8, pending_ >>= 8) bytes_.push_back(static_cast<std::uint8_t>(pending_));
        filled_ = 0;
        pending_ = 0;
        used_ = 0;
        return std::move(bytes_);
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t used_ = 0;
    std::uint64_t pending_ = 0;
    int filled_ = 0;
};

// The code table of strings seen: (prefix code, next index) -> code, in open
// addressing. A new table is a new generation, so emptying it costs nothing.
class CodeTable {
public:
    CodeTable() : slots_(kSlots, 0) {}
    void Clear() { ++generation_; }
    int Find(std::uint32_t key) const {
        for (std::uint32_t at = Hash(key);; at = (at + 1) & (kSlots - 1)) {
            const std::uint64_t s = slots_[at];
            if (s >> 32 != generation_) return -1;
            if ((s >> 12 & 0xFFFFF) == key) return static_cast<int>(s & 0xFFF);
        }
    }
    void Add(std::uint32_t key, int code) {
        std::uint32_t at = Hash(key);
        while (slots_[at] >> 32 == generation_) at = (at + 1) & (kSlots - 1);
        slots_[at] = std::uint64_t{generation_} << 32 | std::uint64_t{key} << 12 | static_cast<std::uint64_t>(code);
    }

private:
    static constexpr std::uint32_t kSlots = 1 << 14;  // four times the codes a table can hold
    static std::uint32_t Hash(std::uint32_t key) { return (key * 2654435761u) >> (32 - 14); }
    std::vector<std::uint64_t> slots_;
    std::uint32_t generation_ = 1;
};

// The codes of one band, as they follow a clear code; ends with the width of
// the code that would come next, for the clear code or end code after it.
struct CodedBand {
    BitWriter bits;
    int nextWidth = 0;
};

void CodeBand(const QImage& frame, int first, int last, int minimumBits, CodedBand& band) {
    const int clear = 1 << minimumBits, end = clear + 1;
    int width = minimumBits + 1, next = end + 1;
    CodeTable table;
    int prefix = -1;
    // A code goes out at the width the table has reached; the width grows
    // once the next code to be made needs another bit (giflib's order, which
    // every decoder follows).
    const auto put = [&](int code) {
        band.bits.Put(static_cast<std::uint32_t>(code), width);
        if (next >= (1 << width) && width < 12) ++width;
    };
    for (int y = first; y < last; ++y) {
        const std::uint8_t* row = frame.constScanLine(y);
        for (int x = 0, w = frame.width(); x < w; ++x) {
            const int index = row[x];
            if (prefix < 0) {
                prefix = index;
                continue;
            }
            const auto key = static_cast<std::uint32_t>(prefix) << 8 | static_cast<std::uint32_t>(index);
            const int code = table.Find(key);
            if (code >= 0) {
                prefix = code;
                continue;
            }
            put(prefix);
            if (next >= kMaxCode) {
                put(clear);
                table.Clear();
                width = minimumBits + 1;
                next = end + 1;
            } else {
                table.Add(key, next++);
            }
            prefix = index;
        }
    }
    if (prefix >= 0) put(prefix);
    band.nextWidth = width;
}

}  // namespace

void CheckGifSize(int width, int height) {
    if (width == 0 || height == 0) throw Error(QStringLiteral("There is no picture to save as GIF."));
    if (width > 65535 || height > 65535)
        throw Error(QStringLiteral("The picture of %1 x %2 pixels is too large for a GIF file (at most 65535 pixels "
                                   "a side).")
                        .arg(width)
                        .arg(height));
}

QImage GifFramePicture(const QImage& picture) { return ReducePalette(picture, 256, Reduction::Fast); }

int GifTableBits(const QImage& frame) {
    int bits = 1;
    while ((1 << bits) < frame.colorCount()) ++bits;
    return bits;
}

QByteArray GifColourTable(const QImage& frame) {
    QByteArray table(3 << GifTableBits(frame), '\0');
    for (int i = 0; i < frame.colorCount(); ++i) {
        const QRgb c = frame.color(i);
        table[3 * i] = static_cast<char>(qRed(c));
        table[3 * i + 1] = static_cast<char>(qGreen(c));
        table[3 * i + 2] = static_cast<char>(qBlue(c));
    }
    return table;
}

QByteArray GifImageData(const QImage& frame) {
    // The smallest code size GIF allows is 2, even for two colours.
    const int minimumBits = std::max(2, GifTableBits(frame));
    const int clear = 1 << minimumBits;
    const int height = frame.height();
    const int rowsPerBand = std::clamp((1 << 20) / std::max(1, frame.width()), 1, std::max(1, height));
    std::vector<CodedBand> bands(static_cast<std::size_t>((height + rowsPerBand - 1) / rowsPerBand));
    ForEachPiece(bands.size(), [&](std::size_t i) {
        const int first = static_cast<int>(i) * rowsPerBand;
        CodeBand(frame, first, std::min(height, first + rowsPerBand), minimumBits, bands[i]);
    });

    BitWriter codes;
    int width = minimumBits + 1;
    for (CodedBand& band : bands) {
        codes.Put(static_cast<std::uint32_t>(clear), width);
        codes.Append(band.bits);
        band.bits = BitWriter();
        width = band.nextWidth;
    }
    codes.Put(static_cast<std::uint32_t>(clear + 1), width);
    const std::vector<std::uint8_t> bytes = codes.Finish();

    QByteArray data;
    data.reserve(static_cast<qsizetype>(bytes.size() + bytes.size() / 255 + 3));
    data.append(static_cast<char>(minimumBits));
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
        data.append(static_cast<char>(n));
        data.append(reinterpret_cast<const char*>(bytes.data() + at), static_cast<qsizetype>(n));
    }
    data.append('\0');
    return data;
}

}  // namespace platform::picture_io
