// SPDX-License-Identifier: GPL-2.0-or-later
// The font settings file: its five lines, what a damaged file keeps, where it
// lives, and the questions and messages of saving it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <string>

#include "tests/support/ScriptedDialogs.h"
#include "textdoc/FontSettings.h"

namespace {

using platform::Font;
using platform::FontPitch;
using textdoc::FormatFontSettings;
using textdoc::ParseFontSettings;

Font Designed() {
    Font f;
    f.Name = QStringLiteral("Courier New");
    f.Size = 8;
    f.Bold = true;
    return f;
}

Font Parsed(QByteArrayView bytes) {
    Font f = Designed();
    ParseFontSettings(bytes, f);
    return f;
}

TEST(FontSettingsFile, FiveLinesAsTheProgramAlwaysWroteThem) {
    Font f = Designed();
    f.Size = 10;
    EXPECT_EQ(FormatFontSettings(f), QByteArray("0\r\n10\r\n11 Courier New\r\n0\r\n1 0 0 0\r\n"));
}

TEST(FontSettingsFile, EveryFieldReadsBack) {
    Font f;
    f.Name = QStringLiteral("DejaVu Sans Mono");
    f.Size = 13;
    f.FontColor = 0x00123456;
    f.Pitch = FontPitch::Fixed;
    f.Italic = f.StrikeOut = true;
    EXPECT_EQ(Parsed(FormatFontSettings(f)), f);
    f.FontColor = 0xFF000005;  // a system colour: stored negative
    f.Pitch = FontPitch::Variable;
    EXPECT_TRUE(FormatFontSettings(f).startsWith("-16777211\r\n"));
    EXPECT_EQ(Parsed(FormatFontSettings(f)), f);
}

TEST(FontSettingsFile, NamesOutsideTheEightBitSetReadBackUnchanged) {
    for (const QString& name : {QStringLiteral("\u00c4rial \u00e9"), QStringLiteral("\uff2d\uff33 \u30b4\u30b7\u30c3\u30af"),
                                QStringLiteral("\u00c3\u00a9"), QStringLiteral("Noto \U0001F600")}) {
        Font f = Designed();
        f.Name = name;
        EXPECT_EQ(Parsed(FormatFontSettings(f)).Name, name) << FormatFontSettings(f).toStdString();
    }
    Font f = Designed();
    f.Name = QStringLiteral("\u00c4rial");  // one byte a character where it can be
    EXPECT_EQ(FormatFontSettings(f), QByteArray("0\r\n8\r\n5 \xC4rial\r\n0\r\n1 0 0 0\r\n"));
}

TEST(FontSettingsFile, WhatTheReaderTakes) {
    const struct {
        const char* Bytes;
        Font Expected;
    } cases[] = {
        // A fraction or exponent in the colour is truncated toward zero.
        {"255.9\r\n10\r\n5 Arial\r\n0\r\n0 0 0 0\r\n", {"Arial", 10, false, false, false, false, 255}},
        {"-2.5e1 10 5 Arial 0 0 0 0 0", {"Arial", 10, false, false, false, false, static_cast<platform::Color>(-25)}},
        // A style is on only for 1.
        {"0\r\n10\r\n5 Arial\r\n0\r\n2 1 -1 1\r\n", {"Arial", 10, false, true, false, true, 0}},
        // The separator is one character, whatever it is; spaces in a name stay.
        {"0\n9\n12xTimes  Roman\n2\n0 0 0 0\n", {"Times  Roman", 9, false, false, false, false, 0, FontPitch::Fixed}},
        // Only the low 8 bits of the pitch count.
        {"0 9 1 X 257 0 0 0 0", {"X", 9, false, false, false, false, 0, FontPitch::Variable}},
        // The file ends early: what was not read keeps its value.
        {"16711680\r\n12\r\n", {"Courier New", 12, true, false, false, false, 0xFF0000}},
        {"1\r\n12\r\n20 Arial", {"Arial", 12, true, false, false, false, 1}},
        {"", Designed()},
        // Garbage where a number belongs: that field keeps its value, the others read.
        {"red\r\nbig\r\n5 Arial\r\n0\r\n0 x 1 0\r\n", {"Arial", 8, false, false, true, false, 0}},
        {"0\r\n10\r\nlong Arial\r\n2\r\n0 0 0 0\r\n", {"Courier New", 10, false, false, false, false, 0, FontPitch::Fixed}},
        {"0\r\n0\r\n0 \r\n7\r\n1 0 0 0\r\n", Designed()},
    };
    for (const auto& c : cases) EXPECT_EQ(Parsed(c.Bytes), c.Expected) << c.Bytes;
}

// The windows' application takes the user's locale, where the decimal mark may
// be a comma; the file's is always a point.
TEST(FontSettingsFile, TheColourReadsAlikeWhereTheDecimalMarkIsAComma) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            comma = name;
            break;
        }
    if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    const Font got = Parsed("2.55e2 10 5 Arial 0 0 0 0 0");
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(got.FontColor, 255u) << comma;
}

TEST(FontSettingsFile, ANameLongerThan999TakesItsFirst999Characters) {
    const QByteArray name(1200, 'n');
    const Font f = Parsed("0\r\n8\r\n1200 " + name + "\r\n0\r\n1 0 0 0\r\n");
    EXPECT_EQ(f.Name, QString(999, u'n'));
}

TEST(FontSettingsFile, ANameTooLongForTheFileLosesItsEndAndTheFieldsAfterItStillRead) {
    Font f = Designed();
    f.Italic = true;
    f.Name = QString(600, u'\u65e5') + QStringLiteral("\U0001F600");  // 1,804 bytes in UTF-8
    const Font back = Parsed(FormatFontSettings(f));
    EXPECT_EQ(back.Name, QString(333, u'\u65e5'));  // 999 bytes: whole characters only
    EXPECT_TRUE(back.Italic);
}

TEST(FontSettingsFile, ANameOfAnyBytesIsWrittenBackAsTheSameBytes) {
    // Every byte: NUL and line breaks, which the length before the name
    // carries, and the five that Windows-1252 leaves out among those from 0x80.
    QByteArray name;
    for (int b = 0; b < 0x100; ++b) name += static_cast<char>(b);
    const QByteArray file = "0\r\n8\r\n256 " + name + "\r\n0\r\n1 0 0 0\r\n";
    EXPECT_EQ(FormatFontSettings(Parsed(file)), file);
}

class FontSettingsFileOnDisk : public ::testing::Test {
protected:
    QString Program() const { return dir_.filePath(QStringLiteral("bin")); }
    QString Config() const { return dir_.filePath(QStringLiteral("config")); }
    QString Beside() const { return Program() + QStringLiteral("/ViewFont.set"); }
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(Program()));
    }
    void Put(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Get(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    testing_support::ScriptedDialogs dialogs_;
};

TEST_F(FontSettingsFileOnDisk, TheFileSaveFontWritesIsTheOneReadFirst) {
    const QString configured = Config() + QStringLiteral("/ViewFont.set");
    EXPECT_EQ(textdoc::FontSettingsFileToRead(Program(), Config()), QString());
    Put(configured, "x");
    EXPECT_EQ(textdoc::FontSettingsFileToRead(Program(), Config()), configured);
    Put(Beside(), "x");
    EXPECT_EQ(textdoc::FontSettingsFileToRead(Program(), Config()), Beside());

    EXPECT_EQ(textdoc::FontSettingsFileToWrite(Program(), Config()), Beside());
    // A program folder that cannot be written (an installed program) with a
    // file beside it: the user's saved font is in the configuration folder,
    // and that is what the next start must read.
    QFile::setPermissions(Program(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(Program()).isWritable()) {  // root writes everywhere
        EXPECT_EQ(textdoc::FontSettingsFileToWrite(Program(), Config()), configured);
        EXPECT_EQ(textdoc::FontSettingsFileToRead(Program(), Config()), configured);
        QFile::remove(configured);
        EXPECT_EQ(textdoc::FontSettingsFileToRead(Program(), Config()), Beside()) << "the file put there for everyone";
    }
    QFile::setPermissions(Program(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FontSettingsFileOnDisk, SavedFontIsReadAtTheNextStart) {
    Font f = Designed();
    f.Name = QStringLiteral("Liberation Mono");
    f.Size = 14;
    f.FontColor = 0x0000FF00;
    f.Underline = true;
    const QString path = Config() + QStringLiteral("/ViewFont.set");  // a folder that does not exist yet
    dialogs_.ExpectMessage(platform::MessageKind::Information, QStringLiteral("Font settings saved."));
    EXPECT_TRUE(textdoc::SaveFontSettings(path, f, dialogs_));
    Font read = Designed();
    textdoc::ReadFontSettings(path, read, dialogs_);
    EXPECT_EQ(read, f);
    Font untouched = Designed();
    textdoc::ReadFontSettings(Beside(), untouched, dialogs_);  // no file: no message, nothing changes
    EXPECT_EQ(untouched, Designed());
}

TEST_F(FontSettingsFileOnDisk, ReadOnlyFileAsksFirst) {
    Put(Beside(), "old");
    QFile::setPermissions(Beside(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    using platform::Answer;
    using platform::MessageKind;
    const QString question =
        QStringLiteral("The font settings file is read-only. Do you want to make this file write able?");
    dialogs_.ExpectMessage(MessageKind::Confirmation, question, Answer::No);
    dialogs_.ExpectMessage(MessageKind::Information, QStringLiteral("Font settings NOT saved."));
    EXPECT_FALSE(textdoc::SaveFontSettings(Beside(), Designed(), dialogs_));
    EXPECT_EQ(Get(Beside()), QByteArray("old"));

    dialogs_.ExpectMessage(MessageKind::Confirmation, question, Answer::Yes);
    dialogs_.ExpectMessage(MessageKind::Information, QStringLiteral("Font settings saved."));
    EXPECT_TRUE(textdoc::SaveFontSettings(Beside(), Designed(), dialogs_));
    EXPECT_EQ(Get(Beside()), FormatFontSettings(Designed()));
    EXPECT_TRUE(QFileInfo(Beside()).permissions() & QFileDevice::WriteOwner);
}

TEST_F(FontSettingsFileOnDisk, AFileThatCannotBeWrittenOrReadSaysSo) {
    Put(dir_.filePath(QStringLiteral("plainfile")), "x");
    const QString impossible = dir_.filePath(QStringLiteral("plainfile/ViewFont.set"));
    dialogs_.ExpectError(QStringLiteral(
        "Font settings were not saved. Please make sure the disk is not write protected.\n\nNot a directory"));
    EXPECT_FALSE(textdoc::SaveFontSettings(impossible, Designed(), dialogs_));

    ASSERT_TRUE(QDir().mkpath(Beside()));  // a folder where the file should be
    Font f = Designed();
    dialogs_.ExpectMessage(platform::MessageKind::Error, QString());  // the system's wording
    textdoc::ReadFontSettings(Beside(), f, dialogs_);
    EXPECT_TRUE(dialogs_.Records().back().Text.startsWith(QStringLiteral("Error loading the font settings file.")));
    EXPECT_EQ(f, Designed());
}

}  // namespace
