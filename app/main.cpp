// Glyphorizer: the main window on Qt's message loop.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>

#include "app/DisplayForm.h"
#include "app/WidgetDialogs.h"
#include "platform/BuildInfo.h"
#include "platform/Error.h"

int main(int argc, char** argv) {
    // Answered before Qt starts, so that it needs no display.
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("glyphorizer %s\n", platform::kVersion);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glyphorizer"));
    QApplication::setApplicationVersion(QString::fromLatin1(platform::kVersion));
    // Desktops match the windows with the desktop entry by this name.
    QApplication::setDesktopFileName(QString::fromLatin1(platform::kApplicationId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/glyphorizer.svg")));
    app::WidgetDialogs dialogs;
    try {
        app::TDisplayForm form(dialogs);
        form.show();
        QApplication::exec();
    } catch (const platform::Error& e) {
        dialogs.ShowException(e);
    } catch (...) {
        dialogs.ShowException(platform::Error(QString()));
    }
    return 0;
}
