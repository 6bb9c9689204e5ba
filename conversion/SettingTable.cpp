// SPDX-License-Identifier: GPL-2.0-or-later
#include "conversion/SettingTable.h"

#include "conversion/NamedColors.h"
#include "platform/Numbers.h"

namespace conversion {

namespace {

const QStringList& FontColourModes() {
    static const QStringList modes = {colour::kMapToSource, colour::kRandomize, colour::kTwoColors};
    return modes;
}

const QStringList& BackColourModes() {
    static const QStringList modes = {colour::kMapToSource, colour::kRandomCanvas, colour::kRandomBrush,
                                      colour::kTwoColors};
    return modes;
}

using S = ConversionSettings;
using K = SettingKind;

// One row per setting. The accessors name the member the setting lives in.
constexpr Setting kSettings[] = {
    // Conversion
    {.Name = "LettersPerRow", .Section = "Conversion", .Option = "letters-per-row", .Short = 'w', .Value = "N",
     .Label = nullptr, .Help = "{low}..{high} (default {default})", .Kind = K::Whole,
     .Low = kLettersPerRowRange.Low, .High = kLettersPerRowRange.High,
     .Whole = [](S& s) -> int& { return s.LettersPerRow; }},
    {.Name = "HeightRatio", .Section = "Conversion", .Option = "height-ratio", .Short = 'r', .Value = "X",
     .Label = nullptr, .Help = "{low}..{high} (default {default})", .Kind = K::Real,
     .Low = kHeightRatioRange.Low, .High = kHeightRatioRange.High,
     .Real = [](S& s) -> double& { return s.HeightRatio; }},
    {.Name = "CharSet", .Section = "Conversion", .Option = "charset", .Short = 'c', .Value = "TEXT", .Label = nullptr,
     .Help = "characters from the darkest to the lightest\n(default \"{default}\", at most {high})",
     .Kind = K::Text, .High = kMaxCharSetLength, .Text = [](S& s) -> QString& { return s.CharSet; }},
    {.Name = "FontName", .Section = "Conversion", .Option = "font", .Short = 0, .Value = "NAME", .Label = nullptr,
     .Help = "{choices}", .Kind = K::Choice, .Choices = FontNameItems,
     .Text = [](S& s) -> QString& { return s.FontName; }},
    {.Name = "Style", .Section = "Conversion", .Option = "style", .Short = 0, .Value = "NAME", .Label = nullptr,
     .Help = "{choices}", .Kind = K::Choice, .Choices = StyleItems, .Text = [](S& s) -> QString& { return s.Style; }},
    {.Name = "Style2", .Section = "Conversion", .Option = "style2", .Short = 0, .Value = "NAME", .Label = nullptr,
     .Help = "{choices}", .Kind = K::Choice, .Choices = Style2Items,
     .Text = [](S& s) -> QString& { return s.Style2; }},
    {.Name = "FontSize", .Section = "Conversion", .Option = "size", .Short = 0, .Value = "N", .Label = nullptr,
     .Help = "{low}..{high} points (default {default})", .Kind = K::Whole, .Low = kFontSizeRange.Low,
     .High = kFontSizeRange.High, .Unit = "points", .Whole = [](S& s) -> int& { return s.FontSize; }},
    {.Name = "FontColour", .Section = "Conversion", .Option = "font-color", .Short = 0, .Value = "C",
     .Label = nullptr,
     .Help = "a colour name (\"Steel Blue\"), #RRGGBB, #RGB, R,G,B,\n\"Map To Source\" or \"Randomize\" (default {default});\n\"Two Colors\" (in either colour): each cell's character\nink and the rest in the mean colours of the picture\nunder them, the character the split that fits best\n(with a preset of mosaic symbols: --preset half-blocks,\nquadrants, sextants or braille)",
     .Kind = K::Colour, .Choices = FontColourModes, .Colour = [](S& s) -> ColourSetting& { return s.FontColour; }},
    {.Name = "BackColour", .Section = "Conversion", .Option = "back-color", .Short = 0, .Value = "C",
     .Label = nullptr,
     .Help = "a colour name, #RRGGBB, #RGB, R,G,B, \"Map To Source\",\n\"Random Canvas\" or \"Random Brush\" (default {default});\n\"Two Colors\" as for --font-color",
     .Kind = K::Colour, .Choices = BackColourModes, .Colour = [](S& s) -> ColourSetting& { return s.BackColour; }},

    // Tone (engine/Tone.h), and the order of the characters
    {.Name = "Brightness", .Section = "Tone", .Option = "brightness", .Short = 0, .Value = "N",
     .Label = "&Brightness", .Help = "{low}..{high} (default {default})", .Kind = K::Whole, .Low = -100, .High = 100,
     .Whole = [](S& s) -> int& { return s.Tone.Brightness; }},
    {.Name = "Contrast", .Section = "Tone", .Option = "contrast", .Short = 0, .Value = "N", .Label = "&Contrast",
     .Help = "{low}..{high} (default {default})", .Kind = K::Whole, .Low = -100, .High = 100,
     .Whole = [](S& s) -> int& { return s.Tone.Contrast; }},
    {.Name = "Gamma", .Section = "Tone", .Option = "gamma", .Short = 0, .Value = "X", .Label = "&Gamma",
     .Help = "{low}..{high} (default {default})", .Kind = K::Real, .Low = 0.1, .High = 10.0,
     .Real = [](S& s) -> double& { return s.Tone.Gamma; }},
    {.Name = "AutoLevels", .Section = "Tone", .Option = "auto-levels", .Short = 0, .Value = nullptr,
     .Label = "A&uto levels",
     .Help = "stretch the picture's greys from its darkest hundredth\nto its lightest hundredth", .Kind = K::Switch,
     .Switch = [](S& s) -> bool& { return s.Tone.AutoLevels; }},
    {.Name = "Dither", .Section = "Tone", .Option = "dither", .Short = 0, .Value = nullptr, .Label = "&Dither",
     .Help = "spread each cell's error over its neighbours", .Kind = K::Switch,
     .Switch = [](S& s) -> bool& { return s.Tone.Dither; }},
    {.Name = "Invert", .Section = "Tone", .Option = "invert", .Short = 0, .Value = nullptr,
     .Label = "&Invert characters", .Help = "the characters in reverse order (for a dark background)",
     .Kind = K::Switch, .Switch = [](S& s) -> bool& { return s.Invert; }},
    {.Name = "Sampling", .Section = "Tone", .Option = "sample", .Short = 0, .Value = "MODE", .Label = "&Sampling",
     .Help = "{choices}: a cell's colour and\ngrey from one pixel at its corner, or the mean of all\nits pixels in linear light",
     .Kind = K::Choice, .Choices = SamplingItems,
     .ChoiceOf = [](const S& s) { return static_cast<int>(s.Sample); },
     .SetChoice = [](S& s, int i) { s.Sample = static_cast<engine::Sampling>(i); }},
    {.Name = "CharacterChoice", .Section = "Tone", .Option = "choose", .Short = 0, .Value = "MODE",
     .Label = "Character c&hoice",
     .Help = "{choices}: a cell's\ncharacter by its brightness on the set's ramp, or the\none whose ink in the font best matches the cell's light\nand dark; with --sample area and --preset shapes, the\nclosest likeness",
     .Kind = K::Choice, .Choices = CharacterChoiceItems,
     .ChoiceOf = [](const S& s) { return static_cast<int>(s.Choice); },
     .SetChoice = [](S& s, int i) { s.Choice = static_cast<engine::CharacterChoice>(i); }},
};

QString Quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// A mode keeps the components the row had (they matter to no mode); a named
// colour brings the table's; R,G,B is "Custom".
ColourSetting ColourFrom(const QString& text, const QStringList& modes, const ColourSetting& before) {
    QStringList quotedModes;
    for (const QString& m : modes) {
        if (text.compare(m, Qt::CaseInsensitive) == 0) return {m, before.Red, before.Green, before.Blue};
        quotedModes << Quoted(m);
    }
    for (const colour::NamedColor& c : colour::kNamedColors)
        if (text.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
            return {QLatin1String(c.Name), c.Red, c.Green, c.Blue};
    if (const std::optional<colour::Components> hex = colour::ParseHexColor(text))
        return {colour::kCustom, hex->Red, hex->Green, hex->Blue};
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() == 3) {
        ColourSetting rgb{colour::kCustom};
        int* out[3] = {&rgb.Red, &rgb.Green, &rgb.Blue};
        bool good = true;
        for (int i = 0; i < 3 && good; ++i) {
            const std::optional<int> v = platform::TryStrToInt(parts[i].trimmed());
            good = v && kColourComponentRange.Holds(*v);
            if (good) *out[i] = *v;
        }
        if (good) return rgb;
    }
    throw BadValue{QStringLiteral("a colour name of the table (such as \"Steel Blue\"; --list-colors names them), "
                                  "#RRGGBB, #RGB, R,G,B with each component from 0 to 255, ") +
                   quotedModes.join(QStringLiteral(", "))};
}

}  // namespace

int ChoiceIndex(const Setting& setting, const ConversionSettings& settings) {
    if (setting.ChoiceOf) return setting.ChoiceOf(settings);
    ConversionSettings copy = settings;
    return static_cast<int>(setting.Choices().indexOf(setting.Text(copy)));
}

void SetChoiceIndex(const Setting& setting, ConversionSettings& settings, int index) {
    if (index < 0 || index >= setting.Choices().size()) return;  // a list with nothing chosen
    if (setting.SetChoice) setting.SetChoice(settings, index);
    else setting.Text(settings) = setting.Choices()[index];
}

std::span<const Setting> Settings() { return kSettings; }

int WholeIn(const QString& text, Range<int> range, const QString& what) {
    const std::optional<int> v = platform::TryStrToInt(text);
    if (!v || !range.Holds(*v))
        throw BadValue{QStringLiteral("%1 from %2 to %3").arg(what).arg(range.Low).arg(range.High)};
    return *v;
}

std::optional<double> RealNumber(const QString& text) {
    if (auto v = platform::TryStrToFloat(text)) return v;
    const QChar sep = platform::DecimalSeparator();
    if (sep == QLatin1Char('.') || text.contains(sep)) return std::nullopt;
    QString t = text;
    t.replace(QLatin1Char('.'), sep);
    return platform::TryStrToFloat(t);
}

QString OneOf(const QString& text, const QStringList& names) {
    for (const QString& n : names)
        if (text.compare(n, Qt::CaseInsensitive) == 0) return n;
    QStringList quoted;
    for (const QString& n : names) quoted << Quoted(n);
    throw BadValue{QStringLiteral("one of ") + quoted.join(QStringLiteral(", "))};
}

void ApplyText(const Setting& setting, const QString& text, ConversionSettings& settings) {
    switch (setting.Kind) {
    case SettingKind::Whole: {
        const QString what = setting.Unit ? QStringLiteral("a whole number of ") + QLatin1String(setting.Unit)
                                          : QStringLiteral("a whole number");
        setting.Whole(settings) = WholeIn(text, setting.WholeRange(), what);
        return;
    }
    case SettingKind::Real: {
        const Range<double> range = setting.RealRange();
        const std::optional<double> v = RealNumber(text);
        if (!v || !range.Holds(*v))
            throw BadValue{QStringLiteral("a number from %1 to %2").arg(range.Low).arg(range.High)};
        setting.Real(settings) = *v;
        return;
    }
    case SettingKind::Switch:
        setting.Switch(settings) = true;
        return;
    case SettingKind::Choice: {
        const QStringList& names = setting.Choices();
        SetChoiceIndex(setting, settings, static_cast<int>(names.indexOf(OneOf(text, names))));
        return;
    }
    case SettingKind::Text:
        if (text.size() > setting.High)
            throw BadValue{QStringLiteral("a text of at most %1 characters").arg(static_cast<int>(setting.High))};
        setting.Text(settings) = text;
        return;
    case SettingKind::Colour:
        setting.Colour(settings) = ColourFrom(text, setting.Choices(), setting.Colour(settings));
        return;
    }
}

QString DefaultText(const Setting& setting) {
    ConversionSettings d;
    switch (setting.Kind) {
    case SettingKind::Whole: return QString::number(setting.Whole(d));
    case SettingKind::Real: return QStringLiteral("%1").arg(setting.Real(d));
    case SettingKind::Switch: return setting.Switch(d) ? QStringLiteral("on") : QStringLiteral("off");
    case SettingKind::Choice: return setting.Choices().value(ChoiceIndex(setting, d));
    case SettingKind::Text: return setting.Text(d);
    case SettingKind::Colour: return setting.Colour(d).Choice;
    }
    return {};
}

QString ChoiceList(const QStringList& names, const QString& fallback, qsizetype width) {
    const auto quoted = [](const QString& n) { return n.contains(QLatin1Char(' ')) ? Quoted(n) : n; };
    QStringList parts;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString part = quoted(names[i]);
        if (i + 2 < names.size()) part += QLatin1Char(',');
        else if (i + 2 == names.size()) part += QStringLiteral(" or");
        parts << part;
    }
    parts << QStringLiteral("(default %1)").arg(quoted(fallback));
    QString text, line;
    for (const QString& part : parts) {
        if (!line.isEmpty() && line.size() + 1 + part.size() > width) {
            text += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + part;
    }
    return text + line;
}

QString HelpWords(const Setting& setting) {
    // The width of --help beside its option column.
    constexpr qsizetype kWidth = 58;
    QString words = QString::fromUtf8(setting.Help);
    if (setting.Kind == SettingKind::Whole) {
        words.replace(QLatin1String("{low}"), QString::number(setting.WholeRange().Low));
        words.replace(QLatin1String("{high}"), QString::number(setting.WholeRange().High));
    } else {
        words.replace(QLatin1String("{low}"), QStringLiteral("%1").arg(setting.Low));
        words.replace(QLatin1String("{high}"), QStringLiteral("%1").arg(setting.High));
    }
    if (setting.Choices && setting.Kind == SettingKind::Choice)
        words.replace(QLatin1String("{choices}"), ChoiceList(setting.Choices(), DefaultText(setting), kWidth));
    words.replace(QLatin1String("{default}"), DefaultText(setting));
    return words;
}

}  // namespace conversion
