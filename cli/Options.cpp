// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Options.h"

#include <algorithm>
#include <functional>
#include <map>

#include "cli/ConsoleDialogs.h"
#include "conversion/NamedColors.h"
#include "engine/ASCIIToText.h"
#include "platform/Numbers.h"

namespace cli {

namespace {

// The option's value could not be used: the message says what it accepts.
struct BadValue {
    QString Accepts;
};

QString Quoted(const QString& s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }

// An integer as the program's number fields read it, within the range.
int IntegerIn(const QString& text, conversion::Range<int> range, const QString& what) {
    const std::optional<int> v = platform::TryStrToInt(text);
    if (!v || !range.Holds(*v))
        throw BadValue{QStringLiteral("%1 from %2 to %3").arg(what).arg(range.Low).arg(range.High)};
    return *v;
}

// A real number with the locale's decimal separator; a point is taken too, so
// scripts work in every locale.
std::optional<double> RealNumber(const QString& text) {
    if (auto v = platform::TryStrToFloat(text)) return v;
    const QChar sep = platform::DecimalSeparator();
    if (sep == QLatin1Char('.') || text.contains(sep)) return std::nullopt;
    QString t = text;
    t.replace(QLatin1Char('.'), sep);
    return platform::TryStrToFloat(t);
}

// One of a list of names, letter case aside; returns the list's spelling.
QString OneOf(const QString& text, const QStringList& names) {
    for (const QString& n : names)
        if (text.compare(n, Qt::CaseInsensitive) == 0) return n;
    QStringList quoted;
    for (const QString& n : names) quoted << QLatin1Char('"') + n + QLatin1Char('"');
    throw BadValue{QStringLiteral("one of ") + quoted.join(QStringLiteral(", "))};
}

// A mode keeps the components the row had (they matter to no mode); a named
// colour brings the table's; R,G,B is "Custom".
conversion::ColourSetting Colour(const QString& text, const QStringList& modes,
                                 const conversion::ColourSetting& before) {
    QStringList quotedModes;
    for (const QString& m : modes) {
        if (text.compare(m, Qt::CaseInsensitive) == 0) return {m, before.Red, before.Green, before.Blue};
        quotedModes << QLatin1Char('"') + m + QLatin1Char('"');
    }
    for (const colour::NamedColor& c : colour::kNamedColors)
        if (text.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
            return {QLatin1String(c.Name), c.Red, c.Green, c.Blue};
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() == 3) {
        conversion::ColourSetting rgb{colour::kCustom};
        int* out[3] = {&rgb.Red, &rgb.Green, &rgb.Blue};
        bool good = true;
        for (int i = 0; i < 3 && good; ++i) {
            const std::optional<int> v = platform::TryStrToInt(parts[i].trimmed());
            good = v && conversion::kColourComponentRange.Holds(*v);
            if (good) *out[i] = *v;
        }
        if (good) return rgb;
    }
    throw BadValue{QStringLiteral("a colour name of the table (such as \"Steel Blue\"), R,G,B with each "
                                  "component from 0 to 255, ") +
                   quotedModes.join(QStringLiteral(", "))};
}

OutputFormat FormatNamed(const QString& text) {
    const std::optional<OutputFormat> format = batch::FormatNamed(text);
    if (!format) throw BadValue{QStringLiteral("txt, rtf, bmp, jpg, gif, png, html or svg")};
    return *format;
}

struct Option {
    QString Long;
    QChar Short;     // null when the option has no short form
    bool TakesValue;
    std::function<void(Settings&, const QString&)> Apply;
};

const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        {QStringLiteral("letters-per-row"), QLatin1Char('w'), true,
         [](Settings& s, const QString& v) {
             s.Conversion.LettersPerRow = IntegerIn(v, conversion::kLettersPerRowRange, QStringLiteral("a whole number"));
             s.LettersPerRowGiven = true;
         }},
        {QStringLiteral("height-ratio"), QLatin1Char('r'), true,
         [](Settings& s, const QString& v) {
             const conversion::Range<double> range = conversion::kHeightRatioRange;
             const std::optional<double> r = RealNumber(v);
             if (!r || !range.Holds(*r))
                 throw BadValue{QStringLiteral("a number from %1 to %2").arg(range.Low).arg(range.High)};
             s.Conversion.HeightRatio = *r;
             s.HeightRatioGiven = true;
         }},
        {QStringLiteral("charset"), QLatin1Char('c'), true,
         [](Settings& s, const QString& v) {
             if (v.size() > conversion::kMaxCharSetLength)
                 throw BadValue{QStringLiteral("a text of at most %1 characters").arg(conversion::kMaxCharSetLength)};
             s.Conversion.CharSet = v;
             s.CharSetGiven = true;
         }},
        {QStringLiteral("font"), QChar(), true,
         [](Settings& s, const QString& v) { s.Conversion.FontName = OneOf(v, conversion::FontNameItems()); }},
        {QStringLiteral("style"), QChar(), true,
         [](Settings& s, const QString& v) { s.Conversion.Style = OneOf(v, conversion::StyleItems()); }},
        {QStringLiteral("style2"), QChar(), true,
         [](Settings& s, const QString& v) { s.Conversion.Style2 = OneOf(v, conversion::Style2Items()); }},
        {QStringLiteral("size"), QChar(), true,
         [](Settings& s, const QString& v) {
             s.Conversion.FontSize = IntegerIn(v, conversion::kFontSizeRange, QStringLiteral("a whole number of points"));
         }},
        {QStringLiteral("font-color"), QChar(), true,
         [](Settings& s, const QString& v) {
             s.Conversion.FontColour = Colour(v, {colour::kMapToSource, colour::kRandomize}, s.Conversion.FontColour);
         }},
        {QStringLiteral("back-color"), QChar(), true,
         [](Settings& s, const QString& v) {
             s.Conversion.BackColour = Colour(v, {colour::kMapToSource, colour::kRandomCanvas, colour::kRandomBrush},
                                              s.Conversion.BackColour);
         }},
        {QStringLiteral("brightness"), QChar(), true,
         [](Settings& s, const QString& v) {
             s.Conversion.Tone.Brightness = IntegerIn(v, conversion::kBrightnessRange, QStringLiteral("a whole number"));
         }},
        {QStringLiteral("contrast"), QChar(), true,
         [](Settings& s, const QString& v) {
             s.Conversion.Tone.Contrast = IntegerIn(v, conversion::kContrastRange, QStringLiteral("a whole number"));
         }},
        {QStringLiteral("gamma"), QChar(), true,
         [](Settings& s, const QString& v) {
             const conversion::Range<double> range = conversion::kGammaRange;
             const std::optional<double> g = RealNumber(v);
             if (!g || !range.Holds(*g))
                 throw BadValue{QStringLiteral("a number from %1 to %2").arg(range.Low).arg(range.High)};
             s.Conversion.Tone.Gamma = *g;
         }},
        {QStringLiteral("auto-levels"), QChar(), false,
         [](Settings& s, const QString&) { s.Conversion.Tone.AutoLevels = true; }},
        {QStringLiteral("dither"), QChar(), false, [](Settings& s, const QString&) { s.Conversion.Tone.Dither = true; }},
        {QStringLiteral("invert"), QChar(), false, [](Settings& s, const QString&) { s.Conversion.Invert = true; }},
        {QStringLiteral("order-by-ink"), QChar(), false, [](Settings& s, const QString&) { s.OrderByInk = true; }},
        {QStringLiteral("preset"), QChar(), true,
         [](Settings& s, const QString& v) {
             QStringList names;
             for (const conversion::CharSetPreset& p : conversion::CharSetPresets()) names << p.Name;
             s.Preset = conversion::FindPreset(OneOf(v, names));
         }},
        {QStringLiteral("format"), QLatin1Char('f'), true,
         [](Settings& s, const QString& v) { s.Format = FormatNamed(v); }},
        {QStringLiteral("pixel-format"), QChar(), true,
         [](Settings& s, const QString& v) {
             const std::optional<int> bits = platform::TryStrToInt(v);
             if (!bits || std::find(std::begin(batch::kPixelFormats), std::end(batch::kPixelFormats), *bits) ==
                              std::end(batch::kPixelFormats))
                 throw BadValue{QStringLiteral("4, 8 or 24")};
             s.PixelFormat = *bits;
         }},
        {QStringLiteral("quality"), QLatin1Char('q'), true,
         [](Settings& s, const QString& v) {
             s.Quality = IntegerIn(v, batch::kJpegQualityRange, QStringLiteral("a whole number"));
         }},
        {QStringLiteral("output"), QLatin1Char('o'), true,
         [](Settings& s, const QString& v) {
             if (v.isEmpty()) throw BadValue{QStringLiteral("a file or folder path")};
             s.Output = v;
         }},
        {QStringLiteral("name"), QChar(), true,
         [](Settings& s, const QString& v) {
             s.Name = OneOf(v, batch::NamingItems()) == batch::NamingItems().front() ? Naming::Original
                                                                                     : Naming::Numbered;
         }},
        {QStringLiteral("prefix"), QChar(), true,
         [](Settings& s, const QString& v) {
             // The prefix is part of a file name: a separator would put files
             // outside the output folder.
             if (v.size() > batch::kMaxPrefixLength || v.contains(QLatin1Char('/')) || v.contains(QChar()))
                 throw BadValue{QStringLiteral("a file name part of at most %1 characters, without '/'")
                                    .arg(batch::kMaxPrefixLength)};
             s.Prefix = v;
         }},
        {QStringLiteral("masks"), QChar(), true,
         [](Settings& s, const QString& v) {
             if (v.trimmed().isEmpty()) throw BadValue{QStringLiteral("a list of masks such as \"*.jpg,*.png\"")};
             s.Masks = v;
         }},
        {QStringLiteral("no-sort"), QChar(), false, [](Settings& s, const QString&) { s.Sort = false; }},
        {QStringLiteral("no-subfolders"), QChar(), false, [](Settings& s, const QString&) { s.SubFolders = false; }},
        {QStringLiteral("jobs"), QLatin1Char('j'), true,
         [](Settings& s, const QString& v) { s.Jobs = IntegerIn(v, {1, 256}, QStringLiteral("a whole number")); }},
        {QStringLiteral("seed"), QChar(), true,
         [](Settings& s, const QString& v) {
             bool ok = false;
             const qulonglong seed = v.toULongLong(&ok, 10);
             if (!ok || seed > 0xFFFFFFFFull || v.startsWith(QLatin1Char('+')))
                 throw BadValue{QStringLiteral("a whole number from 0 to 4294967295")};
             s.Seed = static_cast<std::uint32_t>(seed);
         }},
        {QStringLiteral("info"), QChar(), false, [](Settings& s, const QString&) { s.Info = true; }},
        {QStringLiteral("ansi"), QChar(), false, [](Settings& s, const QString&) { s.Ansi = true; }},
        {QStringLiteral("color-depth"), QChar(), true,
         [](Settings& s, const QString& v) {
             const std::optional<int> depth = platform::TryStrToInt(v);
             if (!depth || (*depth != 24 && *depth != 256 && *depth != 16)) throw BadValue{QStringLiteral("24, 256 or 16")};
             s.ColorDepth = *depth;
             s.ColorDepthGiven = true;
         }},
        {QStringLiteral("fit"), QChar(), false, [](Settings& s, const QString&) { s.Fit = true; }},
        {QStringLiteral("placeholder"), QChar(), false, [](Settings& s, const QString&) { s.Placeholder = true; }},
        {QStringLiteral("help"), QLatin1Char('h'), false, [](Settings& s, const QString&) { s.Help = true; }},
        {QStringLiteral("version"), QChar(), false, [](Settings& s, const QString&) { s.Version = true; }},
    };
    return options;
}

QString Named(const Option& o) {
    return o.Short.isNull() ? QStringLiteral("--") + o.Long
                            : QStringLiteral("-%1/--%2").arg(o.Short).arg(o.Long);
}

}  // namespace

ParseResult ParseArguments(const QStringList& arguments) {
    ParseResult result;
    Settings& s = result.Values;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            s.Inputs << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const Option* option = nullptr;
        std::optional<QString> value;
        if (arg.startsWith(QLatin1String("--"))) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            const QString name = arg.mid(2, eq < 0 ? -1 : eq - 2);
            if (eq >= 0) value = arg.mid(eq + 1);
            for (const Option& o : Options())
                if (o.Long == name) option = &o;
        } else {
            for (const Option& o : Options())
                if (!o.Short.isNull() && o.Short == arg[1]) option = &o;
            if (option && arg.size() > 2) {
                if (!option->TakesValue) option = nullptr;  // "-hx": not an option of ours
                else value = arg.mid(2);
            }
        }
        if (!option) {
            result.Error = QStringLiteral("unknown option %1; see --help").arg(Quoted(arg));
            return result;
        }
        if (!option->TakesValue && value) {
            result.Error = QStringLiteral("%1 takes no value").arg(Named(*option));
            return result;
        }
        if (option->TakesValue && !value) {
            if (i + 1 >= arguments.size()) {
                result.Error = QStringLiteral("%1 needs a value").arg(Named(*option));
                return result;
            }
            value = arguments[++i];
        }
        try {
            option->Apply(s, value.value_or(QString()));
        } catch (const BadValue& bad) {
            result.Error = QStringLiteral("%1: %2 is not accepted; it takes %3")
                               .arg(Named(*option), Quoted(*value), bad.Accepts);
            return result;
        }
    }
    if (s.Preset && !s.CharSetGiven) s.Conversion.CharSet = s.Preset->CharSet;
    return result;
}

namespace {

// "A, B or C (default B)" for the help, names with blanks quoted, wrapped
// between names to fit beside the option column.
QString Choices(const QStringList& names, const QString& fallback) {
    const auto quoted = [](const QString& n) { return n.contains(QLatin1Char(' ')) ? u'"' + n + u'"' : n; };
    QStringList parts;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString part = quoted(names[i]);
        if (i + 2 < names.size()) part += QLatin1Char(',');
        else if (i + 2 == names.size()) part += QStringLiteral(" or");
        parts << part;
    }
    parts << QStringLiteral("(default %1)").arg(quoted(fallback));
    constexpr qsizetype kWidth = 58;
    QString text, line;
    for (const QString& part : parts) {
        if (!line.isEmpty() && line.size() + 1 + part.size() > kWidth) {
            text += line + QLatin1Char('\n') + QString(28, QLatin1Char(' '));
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + part;
    }
    return text + line;
}

QString PresetNames() {
    QStringList names;
    for (const conversion::CharSetPreset& p : conversion::CharSetPresets()) names << p.Name;
    return names.join(QStringLiteral(", "));
}

}  // namespace

QString HelpText() {
    const Settings tool;
    const conversion::ConversionSettings& d = tool.Conversion;
    return QStringLiteral(
        "Usage: glyphorizer-cli [OPTIONS] PICTURE|FOLDER ...\n"
        "Turns pictures into text art, or into pictures made of characters.\n"
        "\n"
        "Conversion:\n"
        "  -w, --letters-per-row N   %1..%2 (default %3)\n"
        "  -r, --height-ratio X      %4..%5 (default %6)\n"
        "  -c, --charset TEXT        characters from the darkest to the lightest\n"
        "                            (default \"%7\", at most %8)\n"
        "      --font NAME           %9\n"
        "      --style NAME          %10\n"
        "      --style2 NAME         %11\n"
        "      --size N              %12..%13 points (default %14)\n"
        "      --font-color C        a colour name (\"Steel Blue\"), R,G,B, \"Map To Source\"\n"
        "                            or \"Randomize\" (default %15)\n"
        "      --back-color C        a colour name, R,G,B, \"Map To Source\", \"Random Canvas\"\n"
        "                            or \"Random Brush\" (default %16)\n"
        "      --seed N              seed of the random colours (default: the clock)\n"
        "\n"
        "Tone:\n"
        "      --brightness N        %21..%22 (default 0)\n"
        "      --contrast N          %23..%24 (default 0)\n"
        "      --gamma X             %25..%26 (default 1)\n"
        "      --auto-levels         stretch the picture's greys from its darkest hundredth\n"
        "                            to its lightest hundredth\n"
        "      --dither              spread each cell's error over its neighbours\n"
        "      --invert              the characters in reverse order (for a dark background)\n"
        "      --preset NAME         a ready-made character set: %27;\n"
        "                            -c wins over it\n"
        "      --order-by-ink        order the characters by the ink the font gives them\n"
        "\n"
        "Output:\n"
        "  -f, --format F            txt, rtf, bmp, jpg, gif, png, html or svg (default: the\n"
        "                            extension of -o, else txt); rtf is rich text in the font\n"
        "                            and colours, for a word processor; html a web page and\n"
        "                            svg a drawing of the picture's cells\n"
        "      --pixel-format N      4, 8 or 24 bits per pixel of pictures (default %17)\n"
        "  -q, --quality N           JPEG quality 1..100 (default %18)\n"
        "  -o, --output PATH         a file for one picture, a folder for several or for a\n"
        "                            folder; without it, text goes to standard output\n"
        "      --name Original|Numbered   names of files in an output folder (default Original)\n"
        "      --prefix TEXT         before every name in an output folder (default \"%19\")\n"
        "      --info                print, per picture, PATH, columns, rows, cell size and\n"
        "                            the characters used (ramp=) instead of the text\n"
        "      --ansi                text in the source colours (24-bit colour escapes)\n"
        "      --color-depth N       colours of --ansi: 24 (bits), 256 or 16 (default 24)\n"
        "      --fit                 letters per row from the terminal's width (COLUMNS), and\n"
        "                            rows for its cells, unless -w or -r is given\n"
        "\n"
        "Folders:\n"
        "      --masks TEXT          the pictures' file masks, comma-separated\n"
        "                            (default \"%20\")\n"
        "      --no-sort             convert in the order of the folder walk\n"
        "      --no-subfolders       only the folder itself\n"
        "  -j, --jobs N              pictures converted at once (default: the number of processors)\n"
        "\n"
        "      --placeholder         without PICTURE or FOLDER: convert the built-in placeholder picture\n"
        "  -h, --help                this text\n"
        "      --version             the program's version\n"
        "\n"
        "Exit status: 0 every picture converted, 1 some failed (the others are written),\n"
        "2 a usage error.\n")
        .arg(conversion::kLettersPerRowRange.Low)
        .arg(conversion::kLettersPerRowRange.High)
        .arg(d.LettersPerRow)
        .arg(conversion::kHeightRatioRange.Low)
        .arg(conversion::kHeightRatioRange.High)
        .arg(d.HeightRatio)
        .arg(d.CharSet)
        .arg(conversion::kMaxCharSetLength)
        .arg(Choices(conversion::FontNameItems(), d.FontName), Choices(conversion::StyleItems(), d.Style),
             Choices(conversion::Style2Items(), d.Style2))
        .arg(conversion::kFontSizeRange.Low)
        .arg(conversion::kFontSizeRange.High)
        .arg(d.FontSize)
        .arg(d.FontColour.Choice, d.BackColour.Choice)
        .arg(tool.PixelFormat)
        .arg(tool.Quality)
        .arg(tool.Prefix, tool.Masks)
        .arg(conversion::kBrightnessRange.Low)
        .arg(conversion::kBrightnessRange.High)
        .arg(conversion::kContrastRange.Low)
        .arg(conversion::kContrastRange.High)
        .arg(conversion::kGammaRange.Low)
        .arg(conversion::kGammaRange.High)
        .arg(PresetNames());
}

void FitLettersPerRow(Settings& settings, int terminalColumns) {
    if (!settings.Fit || settings.LettersPerRowGiven) return;
    const conversion::Range<int> range = conversion::kLettersPerRowRange;
    settings.Conversion.LettersPerRow = std::clamp(terminalColumns, range.Low, range.High);
}

void FitHeightRatio(const Settings& settings, conversion::ConversionSettings& conversion, double cellAspect) {
    if (!settings.Fit || settings.HeightRatioGiven) return;
    // The font as a conversion has it: the engine's own, with the settings applied.
    ConsoleDialogs dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    conversion::ApplyFontSettings(conversion, *engine.Font);
    const QSize cell = engine.Measure(*engine.Font, u"W");
    if (cell.width() <= 0 || cell.height() <= 0 || !(cellAspect > 0)) return;
    const conversion::Range<double> range = conversion::kHeightRatioRange;
    conversion.HeightRatio = std::clamp(cell.height() / (cellAspect * cell.width()), range.Low, range.High);
}

}  // namespace cli
