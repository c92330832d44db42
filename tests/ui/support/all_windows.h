#pragma once
// Every window of the program, made the way the main window makes them, over one program
// folder with an active configuration, in English or in Italian (the shipped language file).
#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app_env.h"
#include "network_fakes.h"

namespace varnisto {
class TFVarnistoreFirmWare;
class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;
class TFParGen;
class TFDALI_Access;
class TFSetAccess;
class TFBoot;
}  // namespace varnisto

namespace varnisto::test {

// The shipped Italian language file.
std::filesystem::path shipped_italian();

struct AllWindows {
    // Italian from the start when `italian`; the LANGUAGE folder holds English and Italiano.
    explicit AllWindows(bool italian);
    ~AllWindows();
    AllWindows(const AllWindows&) = delete;
    AllWindows& operator=(const AllWindows&) = delete;

    // Loads Italian and runs every dialog's Set_Lang, as a language change does.
    void change_to_italian();

    // The dialogs, by their instance names (FParGen ...), in the main window's order.
    std::vector<std::pair<QString, QWidget*>> dialogs() const;

    AppEnv env{"Plant A"};
    test::ScriptedEcho echo;
    std::unique_ptr<TFNew_Project> new_project;
    std::unique_ptr<TFOpenConf> open_conf;
    std::unique_ptr<TFAbout> about;
    std::unique_ptr<TFSoftOptions> options;
    std::unique_ptr<TFParGen> params;
    std::unique_ptr<TFDALI_Access> dali;
    std::unique_ptr<TFBoot> boot;
    std::unique_ptr<TFSetAccess> set_access;
};

// The main window over a program folder of its own, in English or Italian.
struct MainWindowEnv {
    explicit MainWindowEnv(bool italian);
    ~MainWindowEnv();
    test::TempDir dir;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TFVarnistoreFirmWare> window;
};

}  // namespace varnisto::test
