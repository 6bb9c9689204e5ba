// SPDX-License-Identifier: GPL-2.0-or-later
// The text window's font settings file, "ViewFont.set": the display font the
// user chose in the font dialog, kept between runs.
//
// Five lines of 8-bit text, each ending in CR LF:
//   1  colour (0x00BBGGRR as a signed decimal; the reader also takes a fraction
//      or an exponent and truncates toward zero)
//   2  size in points
//   3  length N of the name, one space, the name (the reader takes exactly one
//      separator character, then N characters, at most 999)
//   4  pitch: 0 default, 1 variable, 2 fixed (the low 8 bits count)
//   5  bold, italic, underline, strike-out: 1 or 0 each, one space between
// A style is on exactly when its value is 1. A field the reader cannot read (the
// file ends early, or holds something else than a number) keeps the value the
// font had.
//
// The name is written one byte per character in Windows-1252 when it can be;
// a name with other characters is written in UTF-8 and N counts its bytes. The
// reader takes a name that is valid UTF-8 with characters beyond ASCII as
// UTF-8, any other as Windows-1252, and the writer never writes a
// Windows-1252 name that would read as UTF-8, so every name reads back unchanged.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/Font.h"

namespace platform {
class Dialogs;
}

namespace textdoc {

inline constexpr char kFontSettingsName[] = "ViewFont.set";

void ParseFontSettings(QByteArrayView bytes, platform::Font& font);
QByteArray FormatFontSettings(const platform::Font& font);

// Where the file is: beside the program, or, when the program's folder cannot
// be written (an installed program), in the user's configuration folder.
// Reading takes the file beside the program when there is one, else the one in
// the configuration folder; empty when there is neither.
QString FontSettingsFileToRead(const QString& programDir, const QString& configDir);
QString FontSettingsFileToWrite(const QString& programDir, const QString& configDir);

// Reads the file into the font; true when it was read. No file leaves the font
// as it is; a file that cannot be opened gives "Error loading the font
// settings file.".
bool ReadFontSettings(const QString& path, platform::Font& font, platform::Dialogs& dialogs);

// Writes the file, with the questions and messages of Save Font, under the
// busy cursor. True when the settings were saved.
bool SaveFontSettings(const QString& path, const platform::Font& font, platform::Dialogs& dialogs);

}  // namespace textdoc
