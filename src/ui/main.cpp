#include <QApplication>
#include <QIcon>

#include "app/workflow.h"
#include "platform/program.h"
#include "ui/icons.h"
#include "ui/main_window.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The desktop file's name lets the desktop match the windows to it and to its icon, the
    // same drawing as the window icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.orvalo.Varnisto"));
    QApplication::setWindowIcon(QIcon(varnisto::logo_picture()));
    varnisto::MessageBoxPrompts prompts(varnisto::to_q(varnisto::program_title()));
    std::filesystem::path app_path = varnisto::program_folder();
    if (app_path.empty()) app_path = varnisto::path_from_q(QCoreApplication::applicationDirPath());
    // While the window is made, the application's type is the dialog type: the link label's
    // text document is first laid out in the application's type, which the window never
    // shows, and would load that font for nothing. QGuiApplication's setFont keeps the type
    // the desktop gives menus, tips and message boxes.
    const QFont system_font = QGuiApplication::font();
    QGuiApplication::setFont(varnisto::dialog_font());
    varnisto::TFVarnistoreFirmWare FVarnistoreFirmWare(app_path, prompts);
    QGuiApplication::setFont(system_font);
    FVarnistoreFirmWare.show();
    // For the start-up benchmark: quit once the main window is painted, as its baselines do.
    if (qEnvironmentVariableIsSet("VARNISTO_QUIT_WHEN_PAINTED")) {
        QApplication::processEvents();
        FVarnistoreFirmWare.repaint();
        return 0;
    }
    return app.exec();
}
