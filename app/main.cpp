// Glyphorizer: the main window on Qt's message loop.
#include <QApplication>

#include "app/DisplayForm.h"
#include "app/WidgetDialogs.h"
#include "platform/Error.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glyphorizer"));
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
