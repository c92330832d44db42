#include <QApplication>

#include "app/version_check.h"
#include "platform/http_client.h"
#include "ui/main_window.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    varnisto::MessageBoxPrompts prompts;
    varnisto::TFVarnistoreFirmWare FVarnistoreFirmWare(varnisto::path_from_q(QCoreApplication::applicationDirPath()),
                                                       prompts);
    // The periodic check asks the maker's site; tests give the window a check of their own.
    FVarnistoreFirmWare.version_check = [&FVarnistoreFirmWare] {
        varnisto::CurlHttpGetter http;
        const varnisto::SharedState& s = FVarnistoreFirmWare.state();
        return varnisto::Check_Version(http, s.Maker_Web_Address, s.SW_Code);
    };
    FVarnistoreFirmWare.show();
    return app.exec();
}
