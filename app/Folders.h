// SPDX-License-Identifier: GPL-2.0-or-later
// The folders the main window works with, and where it looks them up.
//
// SystemFolders is what the system reports (tests give their own); the
// functions below turn it into the window's folder texts:
//   ProgramDir    the program's folder, with its trailing separator
//   DocumentsDir  the documents folder + separator, empty when there is none
//   PicturesDir   the pictures folder + separator, empty when there is none
//   TempDir       the temporary folder + separator + "GlyphorizerTmp/" (never created)
#pragma once

#include <QString>

namespace app {

struct SystemFolders {
    QString ProgramFile;  // full path of the running program
    QString Documents;    // empty when the look-up fails (or the folder does not exist)
    QString Pictures;
    QString Temp;
    // When this file exists, the window reports its folders at start.
    QString MarkerFile = QStringLiteral("/Glyphorizer.txt");

    static SystemFolders FromSystem();
};

// The text up to and including its last '/' or '\'; a text without one stays whole.
QString ProgramFolder(const QString& programFile);
// A non-empty folder with a trailing separator ('/' appended unless it ends in
// '/' or '\'); an empty text stays empty.
QString WithSeparator(const QString& folder);
QString TempFolder(const QString& systemTemp);
// A program started from the network ("\\server\..." or "//server/...") works
// in the documents folder instead of its own.
bool IsNetworkPath(const QString& path);

// The folder report: "App path:\n<program>\n\nDocuments:\n<documents>..." ending
// in the current directory and one separator.
QString FolderReport(const QString& programDir, const QString& documentsDir, const QString& picturesDir,
                     const QString& tempDir, const QString& currentDir);

}  // namespace app
