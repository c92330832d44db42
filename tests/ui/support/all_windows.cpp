#include "all_windows.h"

#include "test_files.h"
#include "ui/about_dialog.h"
#include "ui/boot_dialog.h"
#include "ui/dali_dialog.h"
#include "ui/line_test_dialog.h"
#include "ui/main_window.h"
#include "ui/modbus_dialog.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/options_dialog.h"
#include "ui/params_dialog.h"

namespace varnisto::test {

std::filesystem::path shipped_italian() {
    return fixtures_dir().parent_path().parent_path() / "share" / "LANGUAGE" / "Italiano.lng";
}

AllWindows::AllWindows(bool italian) {
    env.add_language("English", "");
    std::filesystem::copy_file(shipped_italian(), env.state.Language_Path / "Italiano.lng");
    env.add("Plant B");
    if (italian) env.texts.Load_Language_File(shipped_italian());
    AppContext& ctx = env.ctx;
    new_project = std::make_unique<TFNew_Project>(ctx);
    open_conf = std::make_unique<TFOpenConf>(ctx);
    about = std::make_unique<TFAbout>(ctx);
    options = std::make_unique<TFSoftOptions>(ctx);
    options->open_url = [](const QString&) {};
    options->set_http(std::make_shared<FakeHttp>());
    params = std::make_unique<TFParGen>(ctx);
    dali = std::make_unique<TFDALI_Access>(ctx);
    boot = std::make_unique<TFBoot>(ctx, echo);
    set_access = std::make_unique<TFSetAccess>(ctx);
    options->change_language = [this] {
        new_project->Set_Lang();
        open_conf->Set_Lang();
        options->Set_Lang();
        boot->Set_Lang();
        params->Set_Lang();
        dali->Set_Lang();
        set_access->Set_Lang();
    };
}

AllWindows::~AllWindows() = default;

void AllWindows::change_to_italian() {
    env.texts.Load_Language_File(shipped_italian());
    options->change_language();
}

std::vector<std::pair<QString, QWidget*>> AllWindows::dialogs() const {
    return {{QStringLiteral("FNew_Project"), new_project.get()},
            {QStringLiteral("FOpenConf"), open_conf.get()},
            {QStringLiteral("FAbout"), about.get()},
            {QStringLiteral("FSoftOptions"), options.get()},
            {QStringLiteral("FParGen"), params.get()},
            {QStringLiteral("FDALI_Access"), dali.get()},
            {QStringLiteral("FBoot"), boot.get()},
            {QStringLiteral("FSetAccess"), set_access.get()},
            {QStringLiteral("FLineTest"), &set_access->FLineTest()}};
}

MainWindowEnv::MainWindowEnv(bool italian) {
    std::filesystem::create_directories(dir.path() / "LANGUAGE");
    std::filesystem::copy_file(shipped_italian(), dir.path() / "LANGUAGE" / "Italiano.lng");
    if (italian)
        write_text(dir.path() / "Varnisto.xml",
                   "<?xml "
                   "version=\"1.0\"?>\n<Conf_Settings><lastlang><language>Italiano</language></lastlang></"
                   "Conf_Settings>\n");
    window = std::make_unique<TFVarnistoreFirmWare>(dir.path(), prompts);
}

MainWindowEnv::~MainWindowEnv() = default;

}  // namespace varnisto::test
