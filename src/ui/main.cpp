#include <QApplication>

#include "platform/program.h"
#include "ui/main_window.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    varnisto::MessageBoxPrompts prompts;
    std::filesystem::path app_path = varnisto::program_folder();
    if (app_path.empty()) app_path = varnisto::path_from_q(QCoreApplication::applicationDirPath());
    varnisto::TFVarnistoreFirmWare FVarnistoreFirmWare(app_path, prompts);
    FVarnistoreFirmWare.show();
    return app.exec();
}
