// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/ASCIIToText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "engine/AreaSample.h"
#include "platform/Dialogs.h"

namespace engine {

namespace {

// The row count and the grey sums are computed in 80-bit extended precision:
// in any other precision some pictures would get one row more or less, and
// some cells another character.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "the engine needs 80-bit extended precision");

// trunc() of an extended value as a row count: 0 for NaN and negatives, -1
// when it does not fit 32 bits.
std::int64_t TruncToU32(Extended v) {
    if (!(v >= 0)) return 0;  // NaN and negatives give no rows
    if (v >= 4294967296.0L) return -1;
    return static_cast<std::int64_t>(v);
}

}  // namespace

platform::Font InitialFont() {
    platform::Font font;
    font.Size = 6;
    font.Name = QStringLiteral("Courier New");
    font.FontColor = 0;
    font.Bold = true;
    font.Italic = font.Underline = font.StrikeOut = false;
    return font;
}

CQOR_ASCIIToText::CQOR_ASCIIToText(platform::Dialogs& dialogs, platform::TextMeasurer measure)
    : Measure(std::move(measure)), dialogs_(dialogs) {
    Random.SeedFromClock();
    Reset();
}

CQOR_ASCIIToText::~CQOR_ASCIIToText() = default;

void CQOR_ASCIIToText::Reset() {
    ReleaseAll();
    Picture = std::make_unique<platform::Bitmap>();
    Font = std::make_unique<platform::Font>(InitialFont());

    SourceHeight = 0;
    SourceWidth = 0;
    Rows = 0;
    Columns = 0;

    CharsPerRow = 200;
    HeightRatio = 1.0;
    BackColor = 0x00FFFFFF;

    CharSet = QString::fromUtf16(kDefaultCharSet);
    LoadCharSet();

    FontColorMode = 0;
    BackColorMode = 0;

    Picture->SetPixelFormat(platform::PixelFormat::Bits32);
    Picture->SetBrushColor(0x00FFFFFF);

    Tone = ToneSettings{};
    Sample = Sampling::Point;
    Choice = CharacterChoice::Brightness;
    LightInk = false;
    TwoColours = false;
}

EngineError CQOR_ASCIIToText::LoadCharSet() {
    // The table holds 256 characters and the NUL; a longer set is cut there.
    const qsizetype n = std::min<qsizetype>(CharSet.size(), 256);
    for (qsizetype i = 0; i < n; ++i) CharTable[static_cast<size_t>(i)] = CharSet[i].unicode();
    CharTable[static_cast<size_t>(n)] = 0;
    return kSuccess;
}

EngineError CQOR_ASCIIToText::CopyBitmapToBGRA(platform::Bitmap& bitmap, BGRA_LIST_TYPE& buffer) {
    // A new capture replaces a blended one, even when it fails.
    blended_.Release();
    blendedColumns_ = 0;
    captureWidth_ = captureHeight_ = 0;
    // Converting to 32 bits first makes palette pictures give the colours their
    // entries stand for.
    bitmap.SetPixelFormat(platform::PixelFormat::Bits32);
    const int width = bitmap.Width(), height = bitmap.Height();
    const std::uint64_t n = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const bool allocated = buffer.Allocate(n, static_cast<std::uint64_t>(platform::kMaxPixels));
    if (n == 0) {
        dialogs_.ShowError(QStringLiteral("Picture file invalid or zero size.\n\nCopyBitmapToBGRA"));
        return kNoBuffer;
    }
    if (!allocated) {
        dialogs_.ShowError(QStringLiteral("Error initializing BGRA list.\n\nCopyBitmapToBGRA()"));
        return kNoBuffer;
    }
    SourceWidth = width;
    SourceHeight = static_cast<std::uint32_t>(height);
    // Read through the constant view: a picture whose pixels another holder
    // shares (the live preview's copy of the source) is not copied for reading.
    const platform::Bitmap& pixels = bitmap;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(buffer.Data + static_cast<size_t>(y) * static_cast<size_t>(width), pixels.ScanLine(y),
                    rowBytes);
    return kSuccess;
}

double CQOR_ASCIIToText::ComputeRowScale(std::int32_t width, std::uint32_t height, std::uint32_t perRow,
                                         int size, const platform::Font& font) const {
    platform::Font scratch = font;
    scratch.Size = size;
    const QSize w = Measure(scratch, u"W");
    // Without a picture or a measurable "W" there are no rows; the caller clamps.
    if (width <= 0 || height == 0 || w.height() <= 0) return 0.0;
    const double aspect = static_cast<double>(static_cast<Extended>(width) / static_cast<Extended>(height));
    const std::uint32_t across = perRow * static_cast<std::uint32_t>(w.width());
    const Extended t = std::trunc(static_cast<Extended>(across) / static_cast<Extended>(aspect));
    const Extended d = std::trunc(t / static_cast<Extended>(w.height()));
    return static_cast<double>(d / static_cast<Extended>(height));
}

std::int64_t CQOR_ASCIIToText::GridRows(std::int32_t width, std::uint32_t height, std::uint32_t perRow,
                                        const platform::Font& font) const {
    const double f = ComputeRowScale(width, height, perRow, font.Size, font);
    const Extended rowsExact =
        static_cast<Extended>(height) * static_cast<Extended>(f) * static_cast<Extended>(HeightRatio);
    return TruncToU32(rowsExact);
}

bool CQOR_ASCIIToText::GridSize(std::int32_t width, std::uint32_t height, const platform::Font& font,
                                std::uint32_t& columns, std::uint32_t& rows) const {
    columns = CharsPerRow;
    const std::int64_t count = GridRows(width, height, CharsPerRow, font);
    if (count < 0) return false;
    rows = static_cast<std::uint32_t>(count);
    if (columns * rows == 0) {  // the 32-bit product, as the clamp is defined on it
        if (columns < 2) columns = 2;
        if (rows < 2) rows = 2;
    }
    return true;
}

EngineError CQOR_ASCIIToText::ConvertToText() {
    // The grid's buffers refuse what they cannot have, and the stages give 1;
    // the resampler's row tables come from the heap, and a heap that has run
    // out is the same failure, not an exception left for the window to catch.
    try {
        return ConvertStages();
    } catch (const std::bad_alloc&) {
        return kNoBuffer;
    }
}

EngineError CQOR_ASCIIToText::ConvertStages() {
    AbortRequested = false;
    Art = TextArt{};
    cellCodes_.clear();
    inkColours_.clear();
    backColours_.clear();
    mosaicShapes_ = false;
    Columns = CharsPerRow;
    std::uint32_t columns = 0, rows = 0;
    // More rows than any buffer could hold.
    if (!GridSize(SourceWidth, SourceHeight, *Font, columns, rows)) return kNoBuffer;
    Columns = columns;
    Rows = rows;
    const std::uint64_t cells = static_cast<std::uint64_t>(Columns) * Rows;

    // Without a capture there is nothing to resample from.
    const std::uint64_t sourceCount =
        static_cast<std::uint64_t>(std::max(SourceWidth, 0)) * static_cast<std::uint64_t>(SourceHeight);
    const bool blended = blended_.Count != 0;
    if (sourceCount == 0) return kNoBuffer;
    if (Sample != Sampling::Point || Choice != CharacterChoice::Brightness || TwoColours || WideMosaicSet())
        return ModeStages();
    // Point sampling reads the picture's own pixels.
    if (captureWidth_ != 0) return kNoBuffer;
    if (blended ? blendedColumns_ != Columns || blended_.Count != static_cast<std::uint64_t>(SourceHeight) * Columns
                : SourcePixels.Count != sourceCount)
        return kNoBuffer;

    // The three stages run band by band so each band's pixels are still in
    // the cache for the next stage; the buffers end up exactly as three
    // whole passes would leave them, failures included.
    const std::uint32_t sw = static_cast<std::uint32_t>(SourceWidth);
    if (!ScaledPixels.Allocate(cells)) return kNoBuffer;
    Resampler resampler = blended ? Resampler::FromBlendedRows(blended_.Data, SourceHeight, Columns, Rows)
                                  : Resampler(SourcePixels.Data, sw, SourceHeight, Columns, Rows);
    if (!GreyPixels.Allocate(cells)) {
        resampler.Run(ScaledPixels.Data, 0, Rows);
        return kNoBuffer;
    }
    Text.Release();
    if (!Text.Allocate(static_cast<std::uint64_t>(Rows) * (static_cast<std::uint64_t>(Columns) + 2) + 1)) {
        resampler.Run(ScaledPixels.Data, 0, Rows);
        ConvertToGrey(ScaledPixels.Data, GreyPixels.Data, cells);
        return kNoBuffer;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(std::min<qsizetype>(CharSet.size(), 256));
    // About 16k cells a band: the band's pixels, grey values and text stay in L2.
    const std::uint32_t band = std::max<std::uint32_t>(1, 16384 / Columns);
    // A stop between bands ends the text after the rows finished.
    std::uint32_t stoppedAt = Rows;
    const auto forEachBand = [&](auto&& stage) {
        for (std::uint32_t r = 0; r < Rows; r += band) {
            if (StopRequested()) {
                stoppedAt = r;
                return false;
            }
            const std::uint32_t end = std::min(Rows, r + band);
            const size_t first = static_cast<size_t>(r) * Columns, count = static_cast<size_t>(end - r) * Columns;
            resampler.Run(ScaledPixels.Data, r, end);
            ConvertToGrey(ScaledPixels.Data + first, GreyPixels.Data + first, count);
            stage(r, end, first, count);
        }
        return true;
    };
    bool finished = true;
    if (Tone.IsDefault()) {
        const GreyToText mapper(CharTable.data(), length);
        finished = forEachBand([&](std::uint32_t r, std::uint32_t end, size_t, size_t) {
            mapper.Run(GreyPixels.Data, Columns, r, end, Text.Data);
        });
    } else if (!Tone.AutoLevels) {
        TonedGreyToText mapper(CharTable.data(), length, MakeToneTable(Tone, nullptr), Tone.Dither, Columns);
        finished = forEachBand([&](std::uint32_t r, std::uint32_t end, size_t, size_t) {
            mapper.Run(GreyPixels.Data, r, end, Text.Data);
        });
    } else {
        // Auto levels needs every cell's grey value before the first character.
        GreyHistogram histogram{};
        finished = forEachBand([&](std::uint32_t, std::uint32_t, size_t first, size_t count) {
            for (size_t k = first; k < first + count; ++k) ++histogram[GreyPixels.Data[k].Red];
        });
        if (finished)
            TonedGreyToText(CharTable.data(), length, MakeToneTable(Tone, &histogram), Tone.Dither, Columns)
                .Run(GreyPixels.Data, 0, Rows, Text.Data);
        else
            stoppedAt = 0;  // no row has its characters yet
    }
    if (!finished) {
        Text.Data[static_cast<size_t>(stoppedAt) * (Columns + size_t{2})] = 0;  // the text is the rows finished
        return kStopped;
    }
    Text.Data[Text.Count - 1] = 0;
    // Nothing here lets another caller run, so the flag can only have been set
    // before the conversion cleared it; it is still tested at the end as the
    // stages' contract says.
    if (AbortRequested) return kStopped;
    return kSuccess;
}

platform::Font CQOR_ASCIIToText::DrawnFont() const {
    platform::Font font = *Font;
    if (Choice == CharacterChoice::Shape || TwoColours) font.Hinting = platform::FontHinting::Full;
    return font;
}

InkOrdering CQOR_ASCIIToText::OrderByInk(QStringView set, const platform::Font& font) {
    struct Measured {
        QStringView Text;  // one or two code units
        std::uint64_t Ink;
    };
    std::vector<Measured> measured;
    InkOrdering result;
    glyphs_.Prepare(font, set);
    for (qsizetype i = 0; i < set.size();) {
        const qsizetype n = set[i].isHighSurrogate() && i + 1 < set.size() && set[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView c = set.mid(i, n);
        i += n;
        if (std::any_of(measured.begin(), measured.end(), [&](const Measured& m) { return m.Text == c; })) continue;
        std::uint64_t ink = 0;
        for (const QChar unit : c) ink += glyphs_.Ink(font, unit.unicode());
        measured.push_back({c, ink});
        const char32_t code = n == 2 ? QChar::surrogateToUcs4(c[0], c[1]) : c[0].unicode();
        if (!glyphs_.HasGlyph(font, code)) result.NoGlyph += c;
    }
    std::stable_sort(measured.begin(), measured.end(),
                     [](const Measured& a, const Measured& b) { return a.Ink > b.Ink; });
    for (const Measured& m : measured) result.CharSet += m.Text;
    return result;
}

bool CQOR_ASCIIToText::WideMosaicSet() const {
    const std::uint32_t length = static_cast<std::uint32_t>(std::min<qsizetype>(CharSet.size(), 256));
    return engine::WideMosaicSet(CodePoints(CharTable.data(), length));
}

QString CQOR_ASCIIToText::TextString() const {
    if (Text.Data == nullptr) return QString();
    return QString::fromUtf16(Text.Data);
}

BGRA_PIXEL CQOR_ASCIIToText::CellColour(std::uint32_t row, std::uint32_t column) const {
    const std::uint64_t k = static_cast<std::uint64_t>(row) * Columns + column;
    if (ScaledPixels.Data == nullptr || column >= Columns || k >= ScaledPixels.Count) return BGRA_PIXEL{0, 0, 0, 0};
    return ScaledPixels.Data[k];
}

void CQOR_ASCIIToText::ReleaseAll() {
    SourcePixels.Release();
    blended_.Release();
    blendedColumns_ = 0;
    captureWidth_ = captureHeight_ = 0;
    ScaledPixels.Release();
    GreyPixels.Release();
    Text.Release();
    Art = TextArt{};
    cellCodes_.clear();
    inkColours_.clear();
    backColours_.clear();
    mosaicShapes_ = false;
    Picture.reset();
    Font.reset();
}

std::vector<std::uint8_t> CQOR_ASCIIToText::SourceRowsRead(std::int32_t width, std::uint32_t height) const {
    return SourceRowsRead(width, height, *Font);
}

std::vector<std::uint8_t> CQOR_ASCIIToText::SourceRowsRead(std::int32_t width, std::uint32_t height,
                                                           const platform::Font& font) const {
    // Area sampling reads every row, and so does the shape choice, which
    // samples each cell's sub-cells.
    if (Sample != Sampling::Point || Choice != CharacterChoice::Brightness || TwoColours || WideMosaicSet())
        return std::vector<std::uint8_t>(height, width > 0 ? 1 : 0);
    std::vector<std::uint8_t> read(height, 0);
    std::uint32_t columns = 0, rows = 0;
    if (width <= 0 || height == 0 || !GridSize(width, height, font, columns, rows)) return read;
    // ConvertToText gives up before resampling when the grid's buffers are refused.
    if (columns == 0 || rows == 0 || static_cast<std::uint64_t>(columns) * rows > kMaxBufferElements) return read;
    float scale = 0;
    try {
        const std::unique_ptr<Tap[]> taps = Taps(height, rows, scale);
        for (std::uint32_t k = 0; k < rows; ++k) read[taps[k].i0] = read[taps[k].i1] = 1;
    } catch (const std::bad_alloc&) {
        std::fill(read.begin(), read.end(), 1);  // every row, then: the conversion decides
    }
    return read;
}

void CQOR_ASCIIToText::AdoptBlendedCapture(BGRA_LIST_TYPE& rows, std::uint32_t columns, std::int32_t width,
                                           std::uint32_t height) {
    SourcePixels.Release();
    blended_.Swap(rows);
    rows.Release();
    blendedColumns_ = columns;
    captureWidth_ = captureHeight_ = 0;
    SourceWidth = width;
    SourceHeight = height;
}

void CQOR_ASCIIToText::AdoptCapture(BGRA_LIST_TYPE& pixels, std::uint32_t pixelsWidth, std::uint32_t pixelsHeight,
                                    std::int32_t width, std::uint32_t height) {
    blended_.Release();
    blendedColumns_ = 0;
    SourcePixels.Swap(pixels);
    pixels.Release();
    const bool own = static_cast<std::int64_t>(pixelsWidth) == width && pixelsHeight == height;
    captureWidth_ = own ? 0 : pixelsWidth;
    captureHeight_ = own ? 0 : pixelsHeight;
    SourceWidth = width;
    SourceHeight = height;
}

// ---------------------------------------------------------------------------
// Grey values

namespace {

// The weights as the exact integers weight x 2^56. Each double weight is a
// multiple of 2^-56, each product with a byte has at most 61 bits and every
// partial sum stays below 2^64 at that scale, so extended precision computes
// the three-term sum without any rounding: the integer sum, shifted down by 56,
// is bit for bit trunc(0.2126 r + 0.7152 g + 0.0722 b) in extended precision.
struct GreyTables {
    std::uint64_t red[256], green[256], blue[256];
    GreyTables() {
        const auto scaled = [](double w) { return static_cast<std::uint64_t>(std::ldexp(w, 56)); };
        const std::uint64_t kr = scaled(0.2126), kg = scaled(0.7152), kb = scaled(0.0722);
        for (std::uint64_t v = 0; v < 256; ++v) red[v] = v * kr, green[v] = v * kg, blue[v] = v * kb;
    }
};
const GreyTables& Grey() {
    static const GreyTables tables;
    return tables;
}

}  // namespace

std::uint8_t GreyValue(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const GreyTables& t = Grey();
    return static_cast<std::uint8_t>((t.red[red] + t.green[green] + t.blue[blue]) >> 56);
}

void ConvertToGrey(const BGRA_PIXEL* source, BGRA_PIXEL* dest, std::uint64_t count) {
    const GreyTables& t = Grey();
    for (std::uint64_t k = 0; k < count; ++k) {
        const BGRA_PIXEL p = source[k];
        const auto g = static_cast<std::uint8_t>((t.red[p.Red] + t.green[p.Green] + t.blue[p.Blue]) >> 56);
        dest[k] = BGRA_PIXEL{g, g, g, p.Fourth};
    }
}

GreyToText::GreyToText(const char16_t* table, std::uint32_t length) {
    for (std::uint32_t g = 0; g < 256; ++g) byGrey_[g] = table[(g * length) / 256];
}

void GreyToText::Run(const BGRA_PIXEL* grey, std::uint32_t cols, std::uint32_t firstRow, std::uint32_t endRow,
                     char16_t* text) const {
    char16_t* out = text + static_cast<size_t>(firstRow) * (static_cast<size_t>(cols) + 2);
    for (std::uint32_t r = firstRow; r < endRow; ++r) {
        const BGRA_PIXEL* row = grey + static_cast<size_t>(r) * cols;
        for (std::uint32_t c = 0; c < cols; ++c) *out++ = byGrey_[row[c].Red];
        *out++ = 13;
        *out++ = 10;
    }
}

void MapGreyToText(const BGRA_PIXEL* grey, std::uint32_t cols, std::uint32_t rows, const char16_t* table,
                   std::uint32_t length, char16_t* text) {
    GreyToText(table, length).Run(grey, cols, 0, rows, text);
    text[static_cast<size_t>(rows) * (static_cast<size_t>(cols) + 2)] = 0;
}

}  // namespace engine
