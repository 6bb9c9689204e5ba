// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

namespace {

QString ExistingFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString(); }

}  // namespace

SystemFolders SystemFolders::FromSystem() {
    SystemFolders f;
    f.ProgramFile = QCoreApplication::applicationFilePath();
    f.Documents = ExistingFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Many Linux homes have no documents folder; the home folder is then the
    // user's own place for the batch run's output and the file dialogs, where an
    // empty one would leave them in the program's folder.
    if (f.Documents.isEmpty()) f.Documents = ExistingFolder(QDir::homePath());
    f.Pictures = ExistingFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    f.Temp = ExistingFolder(QDir::tempPath());
    return f;
}

QString ProgramFolder(const QString& programFile) {
    const qsizetype cut = std::max(programFile.lastIndexOf(QLatin1Char('/')), programFile.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? programFile : programFile.left(cut + 1);
}

QString WithSeparator(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder;
    return folder + QLatin1Char('/');
}

QString TempFolder(const QString& systemTemp) {
    return systemTemp.isEmpty() ? QString() : WithSeparator(systemTemp) + QStringLiteral("GlyphorizerTmp/");
}

bool IsNetworkPath(const QString& path) {
    return path.startsWith(QLatin1Char('\\')) || path.startsWith(QStringLiteral("//"));
}

QString FolderReport(const QString& programDir, const QString& documentsDir, const QString& picturesDir,
                     const QString& tempDir, const QString& currentDir) {
    return QStringLiteral("App path:\n") + programDir + QStringLiteral("\n\nDocuments:\n") + documentsDir +
           QStringLiteral("\n\nPictures:\n") + picturesDir + QStringLiteral("\n\nTemp:\n") + tempDir +
           QStringLiteral("\n\nCurrent dir:\n") + currentDir + QLatin1Char('/');
}

}  // namespace app
