// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Options.h"

#include <algorithm>
#include <functional>
#include <map>
#include <span>

#include "cli/ConsoleDialogs.h"
#include "conversion/NamedColors.h"
#include "conversion/SettingTable.h"
#include "engine/ASCIIToText.h"
#include "platform/Numbers.h"

namespace cli {

namespace {

using conversion::BadValue;

QString Quoted(const QString& s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }

OutputFormat FormatNamed(const QString& text) {
    const std::optional<OutputFormat> format = output::FormatNamed(text);
    if (!format) throw BadValue{output::FormatNames()};
    return *format;
}

// A choice among a few numbers: the values as the completion offers them,
// and "4, 8 or 24" as the help and the error say it.
QStringList NumberNames(std::span<const int> values) {
    QStringList names;
    for (const int v : values) names << QString::number(v);
    return names;
}

QString OrList(const QStringList& names) {
    return names.size() < 2 ? names.join(QString())
                            : names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
                                  names.back();
}

int OneNumberOf(const QString& text, std::span<const int> values) {
    const std::optional<int> v = platform::TryStrToInt(text);
    if (!v || std::find(values.begin(), values.end(), *v) == values.end()) throw BadValue{OrList(NumberNames(values))};
    return *v;
}

QStringList PresetNames() {
    QStringList names;
    for (const conversion::CharSetPreset& p : conversion::CharSetPresets()) names << p.Name;
    return names;
}

// One option of the tool: a row of the table of conversion settings, or one
// of the tool's own below.
struct Option {
    QString Section;  // its heading in --help; empty: the last lines, without heading
    QString Long;
    QChar Short;             // null when the option has no short form
    QString Value;           // the value's name in --help; empty: the option takes none
    QString Help;            // the words after the option column, lines joined by '\n'
    QStringList Completions;  // the values the completion offers
    bool PathValue = false;   // the completion offers file names
    std::function<void(Settings&, const QString&)> Apply;
    // The value may be left out ("--fit", "--fit=width"); only "=" gives one.
    bool OptionalValue = false;

    bool TakesValue() const { return !Value.isEmpty() && !OptionalValue; }
};

// The options of the tool that are not conversion settings, each in the
// section of --help it belongs to.
std::vector<Option> ToolOptions() {
    const Settings d;
    const QString conversionSection = QStringLiteral("Conversion"), tone = QStringLiteral("Tone"),
                  output = QStringLiteral("Output"), folders = QStringLiteral("Folders"),
                  animations = QStringLiteral("Animations");
    const auto sw = [](bool Settings::*member) {
        return [member](Settings& s, const QString&) { s.*member = true; };
    };
    return {
        {conversionSection, QStringLiteral("seed"), QChar(), QStringLiteral("N"),
         QStringLiteral("seed of the random colours (default: the clock)"), {}, false,
         [](Settings& s, const QString& v) {
             bool ok = false;
             const qulonglong seed = v.toULongLong(&ok, 10);
             if (!ok || seed > 0xFFFFFFFFull || v.startsWith(QLatin1Char('+')))
                 throw BadValue{QStringLiteral("a whole number from 0 to 4294967295")};
             s.Seed = static_cast<std::uint32_t>(seed);
         }},
        {tone, QStringLiteral("preset"), QChar(), QStringLiteral("NAME"),
         QStringLiteral("a ready-made character set: %1;\n-c wins over it")
             .arg(PresetNames().join(QStringLiteral(", "))),
         PresetNames(), false,
         [](Settings& s, const QString& v) { s.Preset = conversion::FindPreset(conversion::OneOf(v, PresetNames())); }},
        {tone, QStringLiteral("order-by-ink"), QChar(), {},
         QStringLiteral("order the characters by the ink the font gives them"), {}, false, sw(&Settings::OrderByInk)},
        {output, QStringLiteral("format"), QLatin1Char('f'), QStringLiteral("F"),
         QStringLiteral("the format (default: the extension of -o, else %1):\n")
                 .arg(output::Extension(output::Format::Txt).mid(1)) +
             output::FormatHelp(52),
         output::NamedFormats(), false, [](Settings& s, const QString& v) { s.Format = FormatNamed(v); }},
        {output, QStringLiteral("pixel-format"), QChar(), QStringLiteral("N"),
         QStringLiteral("%1 bits per pixel of pictures (default %2)")
             .arg(OrList(NumberNames(batch::kPixelFormats)))
             .arg(d.PixelFormat),
         NumberNames(batch::kPixelFormats), false,
         [](Settings& s, const QString& v) { s.PixelFormat = OneNumberOf(v, batch::kPixelFormats); }},
        {output, QStringLiteral("quality"), QLatin1Char('q'), QStringLiteral("N"),
         QStringLiteral("JPEG quality %1..%2 (default %3)")
             .arg(batch::kJpegQualityRange.Low)
             .arg(batch::kJpegQualityRange.High)
             .arg(d.Quality),
         {}, false,
         [](Settings& s, const QString& v) {
             s.Quality = conversion::WholeIn(v, batch::kJpegQualityRange, QStringLiteral("a whole number"));
         }},
        {output, QStringLiteral("output"), QLatin1Char('o'), QStringLiteral("PATH"),
         QStringLiteral("a file for one picture, a folder for several or for a\n"
                        "folder; - or without it, standard output (a picture\n"
                        "only to a file or a program, not to a terminal)"),
         {}, true,
         [](Settings& s, const QString& v) {
             if (v.isEmpty()) throw BadValue{QStringLiteral("a file or folder path")};
             s.Output = v;
         }},
        {output, QStringLiteral("name"), QChar(), batch::NamingItems().join(QLatin1Char('|')),
         QStringLiteral("names of files in an output folder (default %1)").arg(batch::NamingItems().front()),
         batch::NamingItems(), false,
         [](Settings& s, const QString& v) {
             s.Name = conversion::OneOf(v, batch::NamingItems()) == batch::NamingItems().front() ? Naming::Original
                                                                                                 : Naming::Numbered;
         }},
        {output, QStringLiteral("prefix"), QChar(), QStringLiteral("TEXT"),
         QStringLiteral("before every name in an output folder (default \"%1\")").arg(d.Prefix), {}, false,
         [](Settings& s, const QString& v) {
             // The prefix is part of a file name: a separator would put files
             // outside the output folder.
             if (v.size() > batch::kMaxPrefixLength || v.contains(QLatin1Char('/')) || v.contains(QChar()))
                 throw BadValue{QStringLiteral("a file name part of at most %1 characters, without '/'")
                                    .arg(batch::kMaxPrefixLength)};
             s.Prefix = v;
         }},
        {output, QStringLiteral("info"), QChar(), {},
         QStringLiteral("print, per picture, PATH, columns, rows, cell size and\n"
                        "the characters used (ramp=) instead of the text; then\n"
                        "sample= and choose= where they are not point and brightness"),
         {}, false, sw(&Settings::Info)},
        {output, QStringLiteral("ansi"), QChar(), {},
         QStringLiteral("text in the source colours, with colour escapes for\n"
                        "24-bit, 256 or 16 colours as COLORTERM and TERM say\n"
                        "(24-bit where neither is set; none under NO_COLOR)"),
         {}, false, sw(&Settings::Ansi)},
        {output, QStringLiteral("color-depth"), QChar(), QStringLiteral("N"),
         QStringLiteral("colours of --ansi: 24 (bits), 256 or 16, whatever the\n"
                        "terminal says"),
         {QStringLiteral("24"), QStringLiteral("256"), QStringLiteral("16")}, false,
         [](Settings& s, const QString& v) {
             const std::optional<int> depth = platform::TryStrToInt(v);
             if (!depth || (*depth != 24 && *depth != 256 && *depth != 16))
                 throw BadValue{QStringLiteral("24, 256 or 16")};
             s.ColorDepth = *depth;
         }},
        {output, QStringLiteral("fit"), QChar(), QStringLiteral("[=width]"),
         QStringLiteral("fit the terminal: letters per row from its width and at\n"
                        "most its height less one line in rows, the picture's\n"
                        "shape kept for its cells (its size, else COLUMNS and\n"
                        "LINES; 80 letters where nothing says); =width: the\n"
                        "width only; -w and -r win. Text that goes to a terminal\n"
                        "is fitted without --fit unless -w is given; to a file\n"
                        "or a program it has 200 letters per row"),
         {QStringLiteral("width")}, false,
         [](Settings& s, const QString& v) {
             if (!v.isEmpty() && v != QLatin1String("width")) throw BadValue{QStringLiteral("nothing, or width")};
             s.Fit = true;
             s.FitWidthOnly = !v.isEmpty();
         },
         true},
        {output, QStringLiteral("background"), QChar(), QStringLiteral("dark|light"),
         QStringLiteral("the background the text is shown on: dark reverses the\n"
                        "set, so that the brightest cells get the most ink\n"
                        "(--invert reverses it once more); default light, and\n"
                        "for text to a terminal what its COLORFGBG says"),
         {QStringLiteral("dark"), QStringLiteral("light")}, false,
         [](Settings& s, const QString& v) {
             s.DarkBackground =
                 conversion::OneOf(v, {QStringLiteral("dark"), QStringLiteral("light")}) == QLatin1String("dark");
         }},
        {output, QStringLiteral("force"), QChar(), {},
         QStringLiteral("let one picture's result replace the picture itself\n"
                        "(-o photo.png photo.png)"),
         {}, false, sw(&Settings::Force)},
        {output, QStringLiteral("list-colors"), QChar(), {},
         QStringLiteral("print the names of the colour table, one a line; a name,\n"
                        "#RRGGBB, #RGB or R,G,B is a colour wherever one is taken"),
         {}, false, sw(&Settings::ListColors)},
        {folders, QStringLiteral("masks"), QChar(), QStringLiteral("TEXT"),
         QStringLiteral("the pictures' file masks, comma-separated\n(default \"%1\")").arg(d.Masks), {}, false,
         [](Settings& s, const QString& v) {
             if (v.trimmed().isEmpty()) throw BadValue{QStringLiteral("a list of masks such as \"*.jpg,*.png\"")};
             s.Masks = v;
         }},
        {folders, QStringLiteral("no-sort"), QChar(), {}, QStringLiteral("convert in the order of the folder walk"), {},
         false, [](Settings& s, const QString&) { s.Sort = false; }},
        {folders, QStringLiteral("no-subfolders"), QChar(), {}, QStringLiteral("only the folder itself"), {}, false,
         [](Settings& s, const QString&) { s.SubFolders = false; }},
        {folders, QStringLiteral("jobs"), QLatin1Char('j'), QStringLiteral("N"),
         QStringLiteral("pictures converted at once (default: the number of processors)"), {}, false,
         [](Settings& s, const QString& v) {
             s.Jobs = conversion::WholeIn(v, {1, 256}, QStringLiteral("a whole number"));
         }},
        {animations, QStringLiteral("frames"), QChar(), QStringLiteral("FOLDER"),
         QStringLiteral("every frame of an animated GIF into a file of its own\n"
                        "there, numbered (NAME-0001.txt; -f gives the format);\n"
                        "saved as GIF (-o x.gif) an animated GIF stays animated,\n"
                        "other formats take its first frame"),
         {}, true,
         [](Settings& s, const QString& v) {
             if (v.isEmpty()) throw BadValue{QStringLiteral("a folder path")};
             s.FramesFolder = v;
         }},
        {animations, QStringLiteral("play"), QChar(), {},
         QStringLiteral("play the animation on standard output at its own timing"), {}, false, sw(&Settings::Play)},
        {animations, QStringLiteral("loops"), QChar(), QStringLiteral("N"),
         QStringLiteral("how often --play plays it, 0 for ever (default: as the\nfile says)"), {}, false,
         [](Settings& s, const QString& v) { s.Loops = conversion::WholeIn(v, {0, 65535}, QStringLiteral("a whole number")); }},
        {{}, QStringLiteral("placeholder"), QChar(), {},
         QStringLiteral("without PICTURE or FOLDER: convert the built-in placeholder picture"), {}, false,
         sw(&Settings::Placeholder)},
        {{}, QStringLiteral("help"), QLatin1Char('h'), {}, QStringLiteral("this text"), {}, false, sw(&Settings::Help)},
        {{}, QStringLiteral("version"), QLatin1Char('V'), {}, QStringLiteral("the program's version and licence"), {},
         false, sw(&Settings::Version)},
    };
}

// A row of the table of conversion settings as an option of the tool.
Option SettingOption(const conversion::Setting& setting) {
    Option o{QLatin1String(setting.Section),
             QLatin1String(setting.Option),
             setting.Short ? QChar(QLatin1Char(setting.Short)) : QChar(),
             setting.Value ? QLatin1String(setting.Value) : QString(),
             conversion::HelpWords(setting),
             {},
             false,
             [&setting](Settings& s, const QString& v) { conversion::ApplyText(setting, v, s.Conversion); }};
    if (setting.Kind == conversion::SettingKind::Choice) o.Completions = setting.Choices();
    if (setting.Kind == conversion::SettingKind::Colour) {
        // The colours the settings start from, the modes of this row, then
        // every other name of the colour table.
        for (const conversion::Setting& other : conversion::Settings())
            if (other.Kind == conversion::SettingKind::Colour) o.Completions << conversion::DefaultText(other);
        o.Completions << setting.Choices();
        for (const colour::NamedColor& c : colour::kNamedColors) o.Completions << QLatin1String(c.Name);
    }
    return o;
}

// Every option, in the order of --help: the sections in the order they first
// come, in each the conversion settings first, then the tool's own.
const std::vector<Option>& Options() {
    static const std::vector<Option> options = [] {
        std::vector<Option> all;
        for (const conversion::Setting& setting : conversion::Settings()) all.push_back(SettingOption(setting));
        const std::vector<Option> tool = ToolOptions();
        all.insert(all.end(), tool.begin(), tool.end());
        QStringList sections;
        for (const Option& o : all)
            if (!sections.contains(o.Section)) sections << o.Section;
        std::stable_sort(all.begin(), all.end(), [&sections](const Option& a, const Option& b) {
            return sections.indexOf(a.Section) < sections.indexOf(b.Section);
        });
        return all;
    }();
    return options;
}

// The name used in error messages: "-j/--jobs" with a short form, "--seed" without one.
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
            // A long name, or the start of exactly one.
            QStringList candidates;
            for (const Option& o : Options()) {
                if (o.Long == name) {
                    option = &o;
                    candidates.clear();
                    break;
                }
                if (!name.isEmpty() && o.Long.startsWith(name)) {
                    option = &o;
                    candidates << QStringLiteral("--") + o.Long;
                }
            }
            if (candidates.size() > 1) {
                result.Error = QStringLiteral("option %1 is ambiguous; it may be %2")
                                   .arg(Quoted(arg.left(eq < 0 ? arg.size() : eq)), candidates.join(QStringLiteral(", ")));
                return result;
            }
        } else {
            for (const Option& o : Options())
                if (!o.Short.isNull() && o.Short == arg[1]) option = &o;
            if (option && arg.size() > 2) {
                if (!option->TakesValue()) option = nullptr;  // "-hx": not an option of ours
                else value = arg.mid(2);
            }
        }
        if (!option) {
            result.Error = QStringLiteral("unknown option %1; see --help").arg(Quoted(arg));
            return result;
        }
        if (!option->TakesValue() && !option->OptionalValue && value) {
            result.Error = QStringLiteral("%1 takes no value").arg(Named(*option));
            return result;
        }
        if (option->TakesValue() && !value) {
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
        s.Given.insert(option->Long);
    }
    if (s.Preset && !s.Gave("charset")) s.Conversion.CharSet = s.Preset->CharSet;
    return result;
}

QString HelpText() {
    // The option column, then the words, each further line of them under the first.
    constexpr qsizetype kColumn = 28;
    const QString indent = QLatin1Char('\n') + QString(kColumn, QLatin1Char(' '));
    QString help = QStringLiteral(
        "Usage: glyphorizer-cli [OPTIONS] PICTURE|FOLDER ...\n"
        "Turns pictures into text art, or into pictures made of characters.\n");
    QString section = QStringLiteral("-");
    for (const Option& o : Options()) {
        if (o.Section != section) {
            section = o.Section;
            help += QLatin1Char('\n');
            if (!section.isEmpty()) help += section + QStringLiteral(":\n");
        }
        QString line = QStringLiteral("  ") +
                       (o.Short.isNull() ? QStringLiteral("    ") : QStringLiteral("-%1, ").arg(o.Short)) +
                       QStringLiteral("--") + o.Long;
        if (o.TakesValue()) line += QLatin1Char(' ') + o.Value;
        else if (o.OptionalValue) line += o.Value;
        line += QString(std::max<qsizetype>(kColumn - line.size(), 3), QLatin1Char(' '));
        help += line + QString(o.Help).replace(QLatin1Char('\n'), indent) + QLatin1Char('\n');
    }
    return help + QStringLiteral(
                      "\n"
                      "PICTURE may be - for a picture on standard input. Long options may be\n"
                      "shortened to any unique start (--let 120).\n"
                      "\n"
                      "Exit status: 0 every picture converted, 1 some failed (the others are written),\n"
                      "2 a usage error.\n");
}

QString CompletionCases() {
    // A bash $'...' word of the values, one a line.
    const auto quoted = [](const QStringList& values) {
        QString word = QStringLiteral("$'");
        for (qsizetype i = 0; i < values.size(); ++i) {
            QString v = values[i];
            v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
            word += (i ? QStringLiteral("\\n") : QString()) + v;
        }
        return word + QLatin1Char('\'');
    };
    const auto names = [](const Option& o) {
        return o.Short.isNull() ? QStringLiteral("--") + o.Long : QStringLiteral("-%1 | --%2").arg(o.Short).arg(o.Long);
    };
    const QString arm = QStringLiteral("        ");
    QString cases;
    QStringList paths, free;
    for (const Option& o : Options()) {
        if (!o.TakesValue()) continue;
        if (o.PathValue) paths << names(o);
        else if (o.Completions.isEmpty()) free << names(o);
        else {
            QStringList values;  // each once
            for (const QString& v : o.Completions)
                if (!values.contains(v)) values << v;
            cases += arm + names(o) + QStringLiteral(") values=") + quoted(values) + QStringLiteral(" ;;\n");
        }
    }
    if (!paths.isEmpty())
        cases += arm + paths.join(QStringLiteral(" | ")) +
                 QStringLiteral(")\n"
                                "            COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                                "            compopt -o filenames 2>/dev/null\n"
                                "            return ;;\n");
    if (!free.isEmpty()) {
        // One pattern of many names, wrapped as a person would write it.
        QString pattern = arm;
        for (qsizetype i = 0; i < free.size(); ++i) {
            const QString name = free[i] + (i + 1 < free.size() ? QStringLiteral(" |") : QString());
            const qsizetype lineStart = pattern.lastIndexOf(QLatin1Char('\n')) + 1;
            if (pattern.size() - lineStart + 1 + name.size() > 110)
                pattern += QStringLiteral(" \\\n            ");
            else if (i > 0)
                pattern += QLatin1Char(' ');
            pattern += name;
        }
        cases += pattern +
                 QStringLiteral(")\n"
                                "            COMPREPLY=()\n"
                                "            return ;;\n");
    }
    return cases;
}

void FitLettersPerRow(Settings& settings, int terminalColumns) {
    if (!settings.Fit || settings.Gave("letters-per-row")) return;
    const conversion::Range<int> range = conversion::kLettersPerRowRange;
    settings.Conversion.LettersPerRow = std::clamp(terminalColumns, range.Low, range.High);
}

void FitHeightRatio(const Settings& settings, conversion::ConversionSettings& conversion, double cellAspect) {
    if (!settings.Fit || settings.Gave("height-ratio")) return;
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
