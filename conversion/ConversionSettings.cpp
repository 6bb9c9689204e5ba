// SPDX-License-Identifier: GPL-2.0-or-later
#include "conversion/ConversionSettings.h"

#include <algorithm>
#include <bit>

#include "conversion/NamedColors.h"
#include "engine/ASCIIToText.h"
#include "engine/Mosaic.h"
#include "engine/ShapeChoice.h"
#include "engine/QorRandom.h"
#include "platform/Bitmap.h"
#include "platform/Font.h"

namespace conversion {

// Built on the first call and kept for the whole run, so callers may hold the reference. The order
// matters: OutputKindName picks entries by position.
const QStringList& OutputKindItems() {
    static const QStringList items = {QStringLiteral("ASCII text"), QStringLiteral("Image")};
    return items;
}

QString OutputKindName(OutputKind kind) { return OutputKindItems()[kind == OutputKind::Text ? 0 : 1]; }

const QStringList& SamplingItems() {
    static const QStringList items = {QStringLiteral("Point"), QStringLiteral("Area")};
    return items;
}

const QStringList& CharacterChoiceItems() {
    static const QStringList items = {QStringLiteral("Brightness"), QStringLiteral("Shape")};
    return items;
}

// The first entry is no font name but the marker that ApplyFontSettings tests for to leave the
// font as it is.
const QStringList& FontNameItems() {
    static const QStringList items = {kCurrentFontAndStyle,         QStringLiteral("Courier"),
                                      QStringLiteral("Courier New"), QStringLiteral("Fixedsys"),
                                      QStringLiteral("Lucida Console"), QStringLiteral("Terminal")};
    return items;
}

const QStringList& StyleItems() {
    static const QStringList items = {QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                                      QStringLiteral("Bold Italic")};
    return items;
}

const QStringList& Style2Items() {
    static const QStringList items = {QStringLiteral("Regular"), QStringLiteral("Strikeout"),
                                      QStringLiteral("Underline"), QStringLiteral("Both")};
    return items;
}

QString ConversionSettings::DefaultCharSet() { return QString::fromUtf16(engine::kDefaultCharSet); }

// Components are cut to their low 8 bits, not clamped: 256 becomes 0 and -1 becomes 255.
platform::Color ColourSetting::Packed() const {
    return engine::PackColor(static_cast<std::uint8_t>(Red & 0xFF), static_cast<std::uint8_t>(Green & 0xFF),
                             static_cast<std::uint8_t>(Blue & 0xFF), 0);
}

// Walks from the end and moves a surrogate pair as one unit, since swapping its halves would
// destroy the character. For "A" followed by one pair (length 3), the first step takes 2 units at
// index 1, the second takes "A" at index 0. A lone surrogate moves by itself, and an empty set
// stays empty.
QString Reversed(const QString& charSet) {
    QString out;
    out.reserve(charSet.size());
    for (qsizetype i = charSet.size(); i > 0;) {
        const qsizetype n = i >= 2 && charSet[i - 1].isLowSurrogate() && charSet[i - 2].isHighSurrogate() ? 2 : 1;
        i -= n;
        out += QStringView(charSet).mid(i, n);
    }
    return out;
}

bool TwoColours(const ConversionSettings& settings) {
    return settings.FontColour.Choice == colour::kTwoColors || settings.BackColour.Choice == colour::kTwoColors;
}

namespace {

// The symbols of parts 0 .. 2^parts - 1 (symbolOf), those of more ink first,
// of equal ink in the order of their parts; 'leave' is left out.
QString MosaicPreset(int parts, char32_t (*symbolOf)(std::uint32_t), int leave = -1) {
    std::vector<std::uint32_t> order;
    for (std::uint32_t p = 0; p < (1u << parts); ++p)
        if (static_cast<int>(p) != leave) order.push_back(p);
    std::stable_sort(order.begin(), order.end(),
                     [](std::uint32_t a, std::uint32_t b) { return std::popcount(a) > std::popcount(b); });
    std::u32string set;
    for (const std::uint32_t p : order) set += symbolOf(p);
    return QString::fromUcs4(set.data(), static_cast<qsizetype>(set.size()));
}

}  // namespace

// The stored set is left as it was; the reversal exists only in the returned copy.
QString CharSetUsed(const ConversionSettings& settings) {
    return settings.Invert ? Reversed(settings.CharSet) : settings.CharSet;
}

const std::vector<CharSetPreset>& CharSetPresets() {
    static const std::vector<CharSetPreset> presets = {
        {QStringLiteral("default"), QStringLiteral("Default"), ConversionSettings::DefaultCharSet()},
        {QStringLiteral("long"), QStringLiteral("Long"), QStringLiteral("QBMW$qp@&O80Udbm%XZhkCwaInu}jo{[#]1JYxflzviLct()?|<>r^+!/\\*\";~:,'-_.` ")},
        {QStringLiteral("short"), QStringLiteral("Short"), QStringLiteral("@%#=+*:-. ")},
        {QStringLiteral("blocks"), QStringLiteral("Blocks"), QStringLiteral("\u2588\u2593\u2592\u2591 ")},
        // Printable ASCII, the space included, without its seven heaviest
        // characters (@ W M m H O N): the shape choice does best with many
        // shapes, but those are the unevenly heavy ones, and with them the
        // set's dark end hangs on one or two characters in some fonts
        // (measured on photographs and drawings: in Liberation Mono the
        // structure falls by a tenth with them, in DejaVu Sans Mono it rises
        // by a thirtieth while the tones drift further).
        {QStringLiteral("shapes"), QStringLiteral("Shapes"),
         QStringLiteral("QBgRDK$qpE&8G0UAS9db6y%5PXZh2k3V4CwFaInu}jo{[#]e1JYsTxflzviL7ct()?|=<>r^+!/\\*\";~:,'-_.` ")},
        {QStringLiteral("half-blocks"), QStringLiteral("Half blocks"), MosaicPreset(2, engine::HalfBlockOf)},
        {QStringLiteral("quadrants"), QStringLiteral("Quadrants"), MosaicPreset(4, engine::QuadrantOf)},
        {QStringLiteral("sextants"), QStringLiteral("Sextants"), MosaicPreset(6, engine::SextantOf)},
        {QStringLiteral("braille"), QStringLiteral("Braille"),
         MosaicPreset(8, [](std::uint32_t dots) { return engine::BrailleOf(dots); }, 255)},
    };
    return presets;
}

// Matches the short Name, not the second text, and ignores letter case, so "SHORT" finds "short".
// The pointer stays valid because the list is never changed once built.
const CharSetPreset* FindPreset(const QString& name) {
    for (const CharSetPreset& p : CharSetPresets())
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

// Starts from the engine's initial font, so the result does not depend on what an existing
// engine's font was set to before.
platform::Font ConversionFont(const ConversionSettings& settings) {
    platform::Font font = engine::InitialFont();
    ApplyFontSettings(settings, font);
    return font;
}

// Passes the set as stored, without Invert. PrepareEngine applies the reversal later through
// CharSetUsed, so it happens once.
engine::InkOrdering OrderByInk(engine::CQOR_ASCIIToText& engine, const ConversionSettings& settings) {
    return engine.OrderByInk(settings.CharSet, ConversionFont(settings));
}

// With the current-font marker, name, styles and size keep the values already in font; the colour
// is set in either case.
void ApplyFontSettings(const ConversionSettings& settings, platform::Font& font) {
    if (settings.FontName != kCurrentFontAndStyle) {
        font.Name = settings.FontName;
        platform::SetStylesFromNames(font, settings.Style, settings.Style2);
        font.Size = settings.FontSize;
    }
    font.FontColor = settings.FontColour.Packed();
}

// The returned function holds a reference to bitmap, which must therefore outlive it.
Capture CaptureBitmap(platform::Bitmap& bitmap) {
    return [&bitmap](engine::CQOR_ASCIIToText& engine) { return engine.CopyBitmapToBGRA(bitmap, engine.SourcePixels); };
}

std::uint32_t PrepareEngine(engine::CQOR_ASCIIToText& engine, const ConversionSettings& settings,
                            const Capture& capture) {
    engine.Reset();
    engine.CharSet = CharSetUsed(settings);
    engine.LoadCharSet();
    engine.CharsPerRow = static_cast<std::uint32_t>(settings.LettersPerRow);
    engine.HeightRatio = settings.HeightRatio;
    engine.Tone = settings.Tone;
    engine.Sample = settings.Sample;
    engine.Choice = settings.Choice;
    // The shape choice takes no order from the set: inverting it means light
    // characters on a dark ground, measured so.
    engine.LightInk = settings.Invert;
    engine.TwoColours = TwoColours(settings);
    return capture(engine);
}

// The hooks may write drawn colours into settings, which is why it is not const: the caller can
// read afterwards which colours were used. An empty hook leaves the random choice to the engine's
// colour modes.
ConversionOutcome RunConversion(engine::CQOR_ASCIIToText& engine, ConversionSettings& settings,
                                const Capture& capture, const RandomColourHooks& random, PictureResult picture) {
    // A failed capture returns before any hook runs, so no random colour is drawn for it.
    if (const std::uint32_t e = PrepareEngine(engine, settings, capture); e != 0)
        return {e, ConversionStep::Capture};

    const QString& fontChoice = settings.FontColour.Choice;
    const QString& backChoice = settings.BackColour.Choice;
    // Must precede ApplyFontSettings, which packs the colour into the font.
    if (fontChoice == colour::kRandomize && random.DrawFontColour) random.DrawFontColour(settings.FontColour);
    ApplyFontSettings(settings, *engine.Font);

    if (settings.Output == OutputKind::Text) {
        if (const std::uint32_t e = engine.ConvertToText(); e != 0) return {e, ConversionStep::Convert};
        // The text conversion is not given a back colour, so the draw only updates settings, and
        // only after success. Random Brush draws here too, unlike in the image branch.
        if ((backChoice == colour::kRandomCanvas || backChoice == colour::kRandomBrush) && random.DrawBackColour)
            random.DrawBackColour(settings.BackColour);
        return {};
    }

    // Randomize gives mode 2 only without a hook; with one, the colour is already in the font and
    // mode 0 applies, as for named and custom colours.
    engine.FontColorMode = fontChoice == colour::kMapToSource                           ? 1
                           : fontChoice == colour::kRandomize && !random.DrawFontColour ? 2
                                                                                        : 0;
    // Drawn before the colour is packed for the engine, and after the font colour, which fixes the
    // order of draws when both hooks share a random source.
    if (backChoice == colour::kRandomCanvas && random.DrawBackColour) random.DrawBackColour(settings.BackColour);
    engine.BackColor = settings.BackColour.Packed();
    engine.BackColorMode = backChoice == colour::kMapToSource                              ? 1
                           : backChoice == colour::kRandomBrush                            ? 3
                           : backChoice == colour::kRandomCanvas && !random.DrawBackColour ? 2
                                                                                           : 0;
    const std::uint32_t e = picture == PictureResult::Drawn ? engine.ConvertToImage() : engine.DescribeImage();
    if (e != 0) return {e, ConversionStep::Convert};
    return {};
}

JpegLayout LayoutFor(const ConversionSettings& settings) {
    JpegLayout layout{static_cast<std::uint32_t>(std::max(settings.LettersPerRow, 0))};
    // Two colours sample sub-cells by area, as the shape choice samples them
    // (two across for every mosaic set and for the glyphs' patterns).
    const bool area = settings.Sample == engine::Sampling::Area || TwoColours(settings);
    const bool shape = settings.Choice == engine::CharacterChoice::Shape || TwoColours(settings);
    // The engine's table holds the set's first 256 units.
    const QString set = CharSetUsed(settings).left(256);
    const bool wideRamp = engine::WideMosaicSet(engine::CodePoints(reinterpret_cast<const char16_t*>(set.utf16()),
                                                                   static_cast<std::size_t>(set.size())));
    if (!area && !shape && !wideRamp) return layout;
    layout.WholeRows = true;
    if (area) layout.SubColumns = layout.Columns * (shape ? static_cast<std::uint32_t>(engine::kShapeGrid.Across) : 1u);
    return layout;
}

// Works on a copy of the engine's font, so asking changes nothing in the engine, yet applies the
// same font settings as RunConversion.
std::vector<std::uint8_t> SourceRowsRead(const engine::CQOR_ASCIIToText& engine, const ConversionSettings& settings,
                                         std::int32_t width, std::uint32_t height) {
    platform::Font font = *engine.Font;
    ApplyFontSettings(settings, font);
    return engine.SourceRowsRead(width, height, font);
}

}  // namespace conversion
