// SPDX-License-Identifier: GPL-2.0-or-later
// Glyphorizer: the five windows on Qt's message loop.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>
#include <cstring>

#include "app/DisplayForm.h"
#include "app/Startup.h"
#include "app/WidgetDialogs.h"
#include "platform/BuildInfo.h"
#include "platform/Error.h"
#include "platform/PictureThreads.h"

namespace {

// Every event goes through the error display: an error a handler lets escape is
// shown and the program goes on.
class GlyphorizerApplication : public QApplication {
public:
    GlyphorizerApplication(int& argc, char** argv, platform::Dialogs& dialogs)
        : QApplication(argc, argv), dialogs_(dialogs) {}

    bool notify(QObject* receiver, QEvent* event) override {
        return app::DeliverShowingErrors([&] { return QApplication::notify(receiver, event); }, dialogs_);
    }

private:
    platform::Dialogs& dialogs_;
};

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so that they need no display.
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("glyphorizer %s\n", platform::kVersion);
        return 0;
    }
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "Usage: glyphorizer [PICTURE] [TEXTFILE] [FOLDER]\n"
            "Turns pictures into text art, in a window.\n"
            "\n"
            "  PICTURE    a picture to convert, loaded into the main window\n"
            "  TEXTFILE   a text (.rtf: rich text) to open in the text window\n"
            "  FOLDER     the batch converter's source folder\n"
            "\n"
            "  -h, --help     this text\n"
            "      --version  the program's version\n"
            "\n"
            "glyphorizer-cli does the same from the command line (glyphorizer-cli --help).\n");
        return 0;
    }
    // Qt's threads for large pictures, before any picture is loaded or drawn.
    // Without a single thread no window could be drawn to say so.
    QString reason;
    if (platform::StartPictureThreads(reason) == 0) {
        std::fprintf(stderr, "glyphorizer: cannot start a thread: %s\n", reason.toLocal8Bit().constData());
        return 1;
    }
    // Relative paths on the command line are the caller's: read the folder now,
    // before the main window makes its own folder the current one.
    const QString startDir = QDir::currentPath();
    app::WidgetDialogs dialogs;
    GlyphorizerApplication application(argc, argv, dialogs);
    QApplication::setApplicationName(QStringLiteral("Glyphorizer"));
    QApplication::setApplicationVersion(QString::fromLatin1(platform::kVersion));
    // Desktops match the windows with the desktop entry by this name.
    QApplication::setDesktopFileName(QString::fromLatin1(platform::kApplicationId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/glyphorizer.svg")));
    app::DeliverShowingErrors(
        [&] {
            const std::unique_ptr<app::Windows> windows = app::StartUp(
                dialogs, QApplication::arguments().mid(1), app::SystemFolders::FromSystem(), startDir);
            windows->Main->show();
            QApplication::exec();
            return true;
        },
        dialogs);
    return 0;
}
