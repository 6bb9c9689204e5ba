// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up: the five windows, the command line, the message loop.
//
//   arguments --SortArguments--> StartArguments   (last picture, text file and folder win)
//   StartUp: main window, batch converter, JPEG quality, picture window, text window,
//            created in this order; each argument recorded in the window that uses it
//   main(): shows the main window and runs the loop; the main window's first
//            paint acts on what was recorded (picture, then text file, then folder)
//
// Nothing is loaded here: a picture named on the command line is loaded once the
// main window is on the screen.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/Folders.h"

namespace platform {
class Dialogs;
}

namespace picture_window {
class TJPEGForm;
class TViewImageForm;
}  // namespace picture_window

namespace batch {
class TBatchConvertForm;
}

namespace textwin {
class TViewTextForm;
}

namespace app {

class TDisplayForm;

// What the command line asks for. Every path is absolute and names something
// that existed when the arguments were sorted.
struct StartArguments {
    QString Picture;        // for the main window's SourceImagePath
    QString TextFile;       // for the text window's CurrentTextFile
    bool PlainText = true;  // the text file's format: plain unless its extension is ".rtf"
    QString Folder;         // for the batch converter's source folder, ending in one "/"

    bool operator==(const StartArguments&) const = default;
};

// Sorts the command line's arguments (without the program's own name), in order:
//   an existing file whose name has no "."         ignored
//   extension ownExtension (any letter case)       ignored
//   an extension the program reads pictures of     the picture
//     (.bmp .jpg .jpeg .gif .emf .wmf .ico .tif .tiff .png: platform/picture_io/PictureTypes.h)
//   .txt .rtf .log .bat                            the text file (rich text for .rtf)
//   any other extension                            the text file, as plain text
//   an existing folder                             the batch converter's source folder
//   anything else                                  ignored
// The extension is the file name's text from its last "." on, in lower case.
// A relative path is taken relative to startDir, the folder the program was
// started from (a file manager or a shell passes such paths).
StartArguments SortArguments(const QStringList& arguments, const QString& ownExtension, const QString& startDir);

// The program's windows, created in the order of their members and destroyed
// in the reverse order, the main window last. The quality dialog comes before
// the batch converter, which holds it from its construction on.
struct Windows {
    std::unique_ptr<TDisplayForm> Main;
    std::unique_ptr<picture_window::TJPEGForm> JpegQuality;
    std::unique_ptr<batch::TBatchConvertForm> Batch;
    std::unique_ptr<picture_window::TViewImageForm> Picture;
    std::unique_ptr<textwin::TViewTextForm> Text;

    Windows();
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
};

// Creates the windows and records the arguments in them. The main window is
// not shown yet. Errors of the platform (platform::Error) leave it.
std::unique_ptr<Windows> StartUp(platform::Dialogs& dialogs, const QStringList& arguments,
                                 const SystemFolders& folders, const QString& startDir);

// Runs deliver and shows whatever error escapes it with the application's error
// box: a platform::Error with its message, a failed allocation as "Out of
// memory.", another standard exception with its own text; false then.
// The application routes every event through it, so an error in a handler is
// shown and the program goes on.
bool DeliverShowingErrors(const std::function<bool()>& deliver, platform::Dialogs& dialogs);

}  // namespace app
