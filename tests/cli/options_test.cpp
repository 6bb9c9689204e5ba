// SPDX-License-Identifier: GPL-2.0-or-later
// What the command line puts into the conversion settings: the same values
// the main window's controls would hold for the same choices.
#include <gtest/gtest.h>

#include "cli/Options.h"
#include "cli/Terminal.h"
#include "conversion/NamedColors.h"
#include "conversion/SettingTable.h"

namespace {

// Uses EXPECT because ASSERT needs a function returning void. A refused command line is therefore
// recorded with its error text, and the test goes on with whatever settings the parser left.
conversion::ConversionSettings Parsed(const QStringList& args) {
    const cli::ParseResult r = cli::ParseArguments(args);
    EXPECT_TRUE(r.Error.isEmpty()) << args.join(' ').toStdString() << ": " << r.Error.toStdString();
    return r.Values.Conversion;
}

}  // namespace

// The whole structure is compared, so a default in the parser that drifts from the structure's own
// default fails here.
TEST(Options, WithoutOptionsTheSettingsAreTheDefaults) {
    EXPECT_EQ(Parsed({QStringLiteral("p.jpg")}), conversion::ConversionSettings());
}

TEST(Options, NamesAreTakenInAnyLetterCaseAndStoredAsTheListsSpellThem) {
    // The numbers sit on the ends of their ranges: 8 letters per row, size 150 and ratio 0.005.
    // The empty string after -c is a real value; were it skipped, "p.jpg" would become the
    // character set.
    const conversion::ConversionSettings s =
        Parsed({"--font", "courier new", "--style", "BOLD ITALIC", "--style2", "both", "-w", "8", "--size=150",
                "-r", "0.005", "-c", "", "p.jpg"});
    EXPECT_EQ(s.FontName, QStringLiteral("Courier New"));
    EXPECT_EQ(s.Style, QStringLiteral("Bold Italic"));
    EXPECT_EQ(s.Style2, QStringLiteral("Both"));
    EXPECT_EQ(s.LettersPerRow, 8);
    EXPECT_EQ(s.FontSize, 150);
    // Exact comparison works because the option text and the literal are the same decimal and give
    // the same double.
    EXPECT_EQ(s.HeightRatio, 0.005);
    EXPECT_EQ(s.CharSet, QString());
}

TEST(Options, ColoursBecomeTheListTextAndTheComponentFields) {
    const struct {
        const char* option;
        const char* value;
        conversion::ColourSetting font, back;
    } cases[] = {
        {"--font-color", "steel blue", {"Steel Blue", 70, 130, 180}, {"White", 255, 255, 255}},
        {"--font-color", "1, 2,3", {colour::kCustom, 1, 2, 3}, {"White", 255, 255, 255}},
        {"--font-color", "randomize", {colour::kRandomize, 0, 0, 0}, {"White", 255, 255, 255}},
        {"--back-color", "Map to source", {"Black", 0, 0, 0}, {colour::kMapToSource, 255, 255, 255}},
        {"--back-color", "random brush", {"Black", 0, 0, 0}, {colour::kRandomBrush, 255, 255, 255}},
        {"--back-color", "0,0,0x10", {"Black", 0, 0, 0}, {colour::kCustom, 0, 0, 16}},
        {"--font-color", "#FF8000", {colour::kCustom, 255, 128, 0}, {"White", 255, 255, 255}},
        {"--back-color", "#f80", {"Black", 0, 0, 0}, {colour::kCustom, 255, 136, 0}},
    };
    for (const auto& c : cases) {
        const conversion::ConversionSettings s =
            Parsed({QLatin1String(c.option), QLatin1String(c.value), QStringLiteral("p.jpg")});
        EXPECT_EQ(s.FontColour, c.font) << c.value;
        EXPECT_EQ(s.BackColour, c.back) << c.value;
    }
}

TEST(Options, HelpNamesTheRangesAndListsOfTheSettings) {
    // QString::arg complains on standard error when it is given more values
    // than the text has places for; --help must print nothing but itself.
    static QStringList complaints;
    // Qt takes the handler as a plain function pointer, so the lambda cannot capture and the list
    // has to be static. The previous handler goes back before the first check, or messages of
    // later tests would vanish into this list.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { complaints << message; });
    const QString help = cli::HelpText();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join('\n').toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("8..15000 (default 200)")));
    EXPECT_TRUE(help.contains(QStringLiteral("0.005..250 (default 1)")));
    EXPECT_TRUE(help.contains(QStringLiteral("1..150 points (default 6)")));
    EXPECT_TRUE(help.contains(QStringLiteral("\"Randomize\" (default Black)")));
    EXPECT_TRUE(help.contains(QStringLiteral("\"Random Brush\" (default White)")));
    for (const QStringList* list :
         {&conversion::FontNameItems(), &conversion::StyleItems(), &conversion::Style2Items()})
        for (const QString& name : *list) EXPECT_TRUE(help.contains(name)) << name.toStdString();
    EXPECT_FALSE(help.contains(QLatin1Char('%'))) << "every placeholder filled";
}

TEST(Options, ToneOptionsPresetsAndTheirErrors) {
    const conversion::ConversionSettings s =
        Parsed({"--brightness", "-100", "--contrast=100", "--gamma", "0.1", "--auto-levels", "--dither", "--invert",
                "p.jpg"});
    EXPECT_EQ(s.Tone, (engine::ToneSettings{.AutoLevels = true, .Gamma = 0.1, .Contrast = 100, .Brightness = -100,
                                            .Dither = true}));
    EXPECT_TRUE(s.Invert);
    EXPECT_EQ(Parsed({"--gamma", "10", "p.jpg"}).Tone.Gamma, 10.0);

    // A preset gives its set unless -c is given, before or after it.
    EXPECT_EQ(Parsed({"--preset", "Short", "p.jpg"}).CharSet, conversion::FindPreset(QStringLiteral("short"))->CharSet);
    EXPECT_EQ(Parsed({"-c", "ab", "--preset", "long", "p.jpg"}).CharSet, QStringLiteral("ab"));
    EXPECT_EQ(Parsed({"--preset", "long", "-c", "ab", "p.jpg"}).CharSet, QStringLiteral("ab"));
    EXPECT_TRUE(cli::ParseArguments({"--order-by-ink", "p.jpg"}).Values.OrderByInk);
    EXPECT_FALSE(cli::ParseArguments({"p.jpg"}).Values.OrderByInk);
    // Sampling and character choice: the plain ones unless asked for.
    const conversion::ConversionSettings plain = Parsed({"p.jpg"});
    EXPECT_EQ(plain.Sample, engine::Sampling::Point);
    EXPECT_EQ(plain.Choice, engine::CharacterChoice::Brightness);
    const conversion::ConversionSettings shaped = Parsed({"--sample", "Area", "--choose=shape", "p.jpg"});
    EXPECT_EQ(shaped.Sample, engine::Sampling::Area);
    EXPECT_EQ(shaped.Choice, engine::CharacterChoice::Shape);
    EXPECT_EQ(Parsed({"--sample", "area", "--sample", "point", "p.jpg"}).Sample, engine::Sampling::Point);

    const struct {
        QStringList args;
        const char* error;
    } bad[] = {
        {{"--brightness", "101"}, "--brightness: '101' is not accepted; it takes a whole number from -100 to 100"},
        {{"--contrast", "-101"}, "--contrast: '-101' is not accepted; it takes a whole number from -100 to 100"},
        {{"--contrast", "1.5"}, "--contrast: '1.5' is not accepted; it takes a whole number from -100 to 100"},
        {{"--gamma", "0.09"}, "--gamma: '0.09' is not accepted; it takes a number from 0.1 to 10"},
        {{"--gamma", "nan"}, "--gamma: 'nan' is not accepted; it takes a number from 0.1 to 10"},
        {{"--preset", "tiny"},
         "--preset: 'tiny' is not accepted; it takes one of \"default\", \"long\", \"short\", \"blocks\", \"shapes\", "
         "\"half-blocks\", \"quadrants\", \"sextants\", \"braille\""},
        {{"--invert=yes"}, "--invert takes no value"},
        {{"--sample", "mean"}, "--sample: 'mean' is not accepted; it takes one of \"Point\", \"Area\""},
        {{"--choose", ""}, "--choose: '' is not accepted; it takes one of \"Brightness\", \"Shape\""},
    };
    for (const auto& b : bad) EXPECT_EQ(cli::ParseArguments(b.args).Error, QString::fromUtf8(b.error)) << b.error;
}

TEST(Options, EverySettingOfTheTableIsAnOptionWithItsRangeAndDefault) {
    const QString help = cli::HelpText();
    for (const conversion::Setting& row : conversion::Settings()) {
        const QString option = QStringLiteral("--") + QLatin1String(row.Option);
        SCOPED_TRACE(option.toStdString());
        EXPECT_TRUE(help.contains(option + QLatin1Char(' ')));
        if (row.Kind == conversion::SettingKind::Switch) {
            EXPECT_NE(Parsed({option, QStringLiteral("p.jpg")}), conversion::ConversionSettings());
            continue;
        }
        // The default, given as a value, is the default.
        EXPECT_EQ(Parsed({option, conversion::DefaultText(row), QStringLiteral("p.jpg")}),
                  conversion::ConversionSettings());
        if (row.Kind != conversion::SettingKind::Whole && row.Kind != conversion::SettingKind::Real) continue;
        // Both ends are taken, and a value beyond either is refused with the range.
        const bool whole = row.Kind == conversion::SettingKind::Whole;
        const auto text = [whole](double v) {
            return whole ? QString::number(static_cast<int>(v)) : QString::number(v);
        };
        for (const double end : {row.Low, row.High}) {
            conversion::ConversionSettings s = Parsed({option, text(end), QStringLiteral("p.jpg")});
            EXPECT_EQ(whole ? row.Whole(s) : row.Real(s), end);
        }
        for (const double beyond : {whole ? row.Low - 1 : row.Low * 0.9, whole ? row.High + 1 : row.High * 1.1}) {
            const QString error = cli::ParseArguments({option, text(beyond), QStringLiteral("p.jpg")}).Error;
            EXPECT_TRUE(error.endsWith(QStringLiteral(" from %1 to %2").arg(text(row.Low), text(row.High))))
                << error.toStdString();
        }
    }
}

TEST(Options, ColourTextsThatAreNoColour) {
    for (const char* text : {"#FF800", "#FF80000", "#GG8000", "#", "FF8000", "# F80"}) {
        const cli::ParseResult r = cli::ParseArguments({"--font-color", text, "p.jpg"});
        EXPECT_TRUE(r.Error.contains("#RRGGBB")) << text << ": " << r.Error.toStdString();
    }
}

TEST(Options, LongOptionsMayBeShortenedToAUniqueStart) {
    cli::ParseResult r = cli::ParseArguments({"--let", "30", "--heig=0.5", "p.jpg"});
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Values.Conversion.LettersPerRow, 30);
    EXPECT_EQ(r.Values.Conversion.HeightRatio, 0.5);
    EXPECT_TRUE(r.Values.Gave("letters-per-row"));
    r = cli::ParseArguments({"--co", "5", "p.jpg"});
    EXPECT_TRUE(r.Error.startsWith(QStringLiteral("option '--co' is ambiguous; it may be "))) << r.Error.toStdString();
    EXPECT_TRUE(r.Error.contains(QStringLiteral("--contrast")) && r.Error.contains(QStringLiteral("--color-depth")));
    // A whole name wins over the longer names it starts: --info, not --invert.
    EXPECT_TRUE(cli::ParseArguments({"--info", "p.jpg"}).Values.Info);
    EXPECT_TRUE(cli::ParseArguments({"-V"}).Values.Version);
}

TEST(Options, FitTakesWidthOrNothingAndBackgroundDarkOrLight) {
    cli::ParseResult r = cli::ParseArguments({"--fit", "p.jpg"});
    EXPECT_TRUE(r.Values.Fit && !r.Values.FitWidthOnly);
    EXPECT_EQ(r.Values.Inputs, QStringList{QStringLiteral("p.jpg")});  // not the option's value
    r = cli::ParseArguments({"--fit=width", "p.jpg"});
    EXPECT_TRUE(r.Values.Fit && r.Values.FitWidthOnly);
    EXPECT_FALSE(cli::ParseArguments({"--fit=height", "p.jpg"}).Error.isEmpty());
    EXPECT_EQ(cli::ParseArguments({"--background", "Dark", "p.jpg"}).Values.DarkBackground, true);
    EXPECT_EQ(cli::ParseArguments({"--background=light", "p.jpg"}).Values.DarkBackground, false);
    EXPECT_FALSE(cli::ParseArguments({"--background", "grey", "p.jpg"}).Error.isEmpty());
}

TEST(Terminal, WhatTheVariablesSay) {
    EXPECT_EQ(cli::DarkBackgroundOf("15;0"), true);
    EXPECT_EQ(cli::DarkBackgroundOf("0;15"), false);
    EXPECT_EQ(cli::DarkBackgroundOf("default;default;8"), true);
    EXPECT_EQ(cli::DarkBackgroundOf("12;7"), false);
    EXPECT_EQ(cli::DarkBackgroundOf(""), std::nullopt);
    EXPECT_EQ(cli::DarkBackgroundOf("15;default"), std::nullopt);
    using D = textart::ColorDepth;
    EXPECT_EQ(cli::ColorDepthOf("truecolor", "xterm"), D::TrueColor);
    EXPECT_EQ(cli::ColorDepthOf("24bit", ""), D::TrueColor);
    EXPECT_EQ(cli::ColorDepthOf("", "xterm-256color"), D::Colors256);
    EXPECT_EQ(cli::ColorDepthOf("", "screen"), D::Colors16);
    EXPECT_EQ(cli::ColorDepthOf("", "xterm-direct"), D::TrueColor);
    EXPECT_EQ(cli::ColorDepthOf("", ""), D::TrueColor);  // nothing said: as without a terminal
}

// The terminal decides only what the command line left open, and only for
// text that goes to it.
TEST(Terminal, AdaptsWhatTheCommandLineLeftOpen) {
    cli::Surroundings terminal;
    terminal.OutputIsTerminal = true;
    terminal.Size = {100, 30, 2.0};
    terminal.ColorFgBg = "15;0";
    const auto adapted = [](QStringList args, const cli::Surroundings& around) {
        cli::ParseResult r = cli::ParseArguments(args << QStringLiteral("p.jpg"));
        EXPECT_EQ(r.Error, QString());
        cli::AdaptToTerminal(r.Values, around);
        return r.Values;
    };
    cli::Settings s = adapted({}, terminal);
    EXPECT_TRUE(s.Fit);
    EXPECT_EQ(s.Conversion.LettersPerRow, 100);
    EXPECT_EQ(s.FitLines, 29);
    EXPECT_TRUE(s.Conversion.Invert);  // light text on black

    s = adapted({"-w", "60", "--invert"}, terminal);  // given: kept
    EXPECT_FALSE(s.Fit);
    EXPECT_EQ(s.Conversion.LettersPerRow, 60);
    EXPECT_TRUE(s.Conversion.Invert);
    s = adapted({"--background", "dark", "--invert"}, terminal);
    EXPECT_FALSE(s.Conversion.Invert);  // reversed twice
    s = adapted({"--fit=width"}, terminal);
    EXPECT_EQ(s.FitLines, 0);
    s = adapted({"-o", "a.txt"}, terminal);  // a file: the main window's 200, light
    EXPECT_FALSE(s.Fit);
    EXPECT_EQ(s.Conversion.LettersPerRow, 200);
    EXPECT_FALSE(s.Conversion.Invert);
    s = adapted({"--info"}, terminal);
    EXPECT_FALSE(s.Fit);
    s = adapted({"--frames", "out/"}, terminal);  // files, not the terminal
    EXPECT_FALSE(s.Fit);

    cli::Surroundings pipe = terminal;
    pipe.OutputIsTerminal = false;
    s = adapted({}, pipe);
    EXPECT_FALSE(s.Fit);
    EXPECT_EQ(s.Conversion.LettersPerRow, 200);
    EXPECT_FALSE(s.Conversion.Invert);
    pipe.Size = {};
    s = adapted({"--fit"}, pipe);  // asked for, with nothing known: 80, any height
    EXPECT_EQ(s.Conversion.LettersPerRow, 80);
    EXPECT_EQ(s.FitLines, 0);

    pipe.Term = "xterm-256color";
    s = adapted({"--ansi"}, pipe);
    EXPECT_EQ(s.ColorDepth, 256);
    pipe.NoColor = true;
    s = adapted({"--ansi"}, pipe);
    EXPECT_TRUE(s.NoColor);
    s = adapted({"--ansi", "--color-depth", "16"}, pipe);  // asked for: colours
    EXPECT_FALSE(s.NoColor);
    EXPECT_EQ(s.ColorDepth, 16);
}
