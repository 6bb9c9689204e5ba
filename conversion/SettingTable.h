// SPDX-License-Identifier: GPL-2.0-or-later
// The table of conversion settings: every setting of ConversionSettings that a
// user chooses, declared once with its option name, range, label and help.
//
//   Settings() --+--> the Adjust Picture dialog (rows with a Label: one control each)
//                +--> glyphorizer-cli: its option parser, --help, and from them
//                     the manual page (help2man) and the bash completion's values
//
// The default of a setting is the value of its member in a default
// ConversionSettings (or engine::ToneSettings); the row reads it from there
// through its accessor, so a default is written in one place only.
//
// To add a setting: give ConversionSettings (or ToneSettings) the member with
// its default, and add one row below in SettingTable.cpp. Its place in the
// table is its place in --help (within its Section) and in the dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

#include "conversion/ConversionSettings.h"

namespace conversion {

enum class SettingKind {
    Whole,   // a whole number in [Low, High] (accessor Whole)
    Real,    // a number in [Low, High], the locale's separator or a point (Real)
    Switch,  // on or off; an option without value turns it on (Switch)
    Choice,  // one of Choices(), letter case aside: ChoiceOf/SetChoice, or
             // Text where the member keeps the list's text
    Text,    // free text of at most High characters (Text)
    Colour,  // a named colour, R,G,B or one of the modes Choices() (Colour)
};

struct Setting {
    const char* Name;     // "Brightness": the names of its controls ("BrightnessSpin")
    const char* Section;  // its heading in --help: "Conversion", "Tone"
    const char* Option;   // the long option of glyphorizer-cli, without "--"
    char Short;           // its short option, 0 for none
    const char* Value;    // the value's name in --help ("N"); null for a Switch
    const char* Label;    // the dialog's label with its mnemonic; null: not in the dialog
    // The words of --help after the option column. "{low}", "{high}" and
    // "{default}" stand for the range and the default; "{choices}" for the list
    // of a Choice with its default ("A, B or C (default B)"). A '\n' starts a
    // new line under the first.
    const char* Help;
    SettingKind Kind;
    double Low = 0, High = 0;  // Whole, Real: the range; Text: High is the most characters
    const char* Unit = nullptr;  // Whole: the unit of the error message and --help ("points")
    const QStringList& (*Choices)() = nullptr;  // Choice: the list; Colour: its modes

    // Where the value lives: the one accessor of its kind.
    int& (*Whole)(ConversionSettings&) = nullptr;
    double& (*Real)(ConversionSettings&) = nullptr;
    bool& (*Switch)(ConversionSettings&) = nullptr;
    QString& (*Text)(ConversionSettings&) = nullptr;
    ColourSetting& (*Colour)(ConversionSettings&) = nullptr;
    int (*ChoiceOf)(const ConversionSettings&) = nullptr;  // its place in Choices()
    void (*SetChoice)(ConversionSettings&, int index) = nullptr;

    Range<int> WholeRange() const { return {static_cast<int>(Low), static_cast<int>(High)}; }
    Range<double> RealRange() const { return {Low, High}; }
};

// Every setting, in the order of --help and of the dialog.
std::span<const Setting> Settings();

// ---------------------------------------------------------------------------
// Values from text (the command line), with the rules of the program's fields

// A value that could not be used: Accepts says what the setting takes
// ("a whole number from -100 to 100").
struct BadValue {
    QString Accepts;
};

// Sets the setting from text (ignored for a Switch, which it turns on).
// Throws BadValue.
void ApplyText(const Setting& setting, const QString& text, ConversionSettings& settings);

// An integer as the program's number fields read it, within the range; what
// names it in the error ("a whole number").
int WholeIn(const QString& text, Range<int> range, const QString& what);
// A real number with the locale's decimal separator; a point is taken too, so
// scripts work in every locale.
std::optional<double> RealNumber(const QString& text);
// One of a list of names, letter case aside; returns the list's spelling.
QString OneOf(const QString& text, const QStringList& names);

// The place of a Choice's value in its Choices() (-1 for a text not in it),
// and the value at a place.
int ChoiceIndex(const Setting& setting, const ConversionSettings& settings);
void SetChoiceIndex(const Setting& setting, ConversionSettings& settings, int index);

// The setting's value in the default settings, as --help shows it.
QString DefaultText(const Setting& setting);
// The --help words of the setting, its placeholders filled; lines are joined
// by '\n' without indentation.
QString HelpWords(const Setting& setting);
// "A, B or C (default B)", names with blanks quoted, wrapped (by '\n')
// between names to lines of at most width characters.
QString ChoiceList(const QStringList& names, const QString& fallback, qsizetype width);

}  // namespace conversion
