#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "app/app_context.h"
#include "app/program_folders.h"
#include "cli_build.h"
#include "cli_command.h"
#include "cli_prompts.h"
#include "platform/echo_client.h"
#include "platform/program.h"
#include "update/update_workflow.h"
#include "util/path_text.h"

namespace varnisto::cli {

namespace {

namespace fs = std::filesystem;

// The update's lines on stdout: the image it names, what it does, how it ended.
class PrintedView : public UpdateView {
public:
    PrintedView(std::ostream& out, const StringTable& texts) : out_(out), texts_(texts) {}
    void status(const std::string& text) override { out_ << terminal_text(text) << "\n"; }
    void image(const ImageFileSummary& image) override {
        out_ << terminal_text(image_summary_text(texts_, image)) << "\n";
    }
    // What it waits for is on the screen (or in the log) before the wait.
    void waiting(bool busy) override {
        if (busy) out_.flush();
    }

private:
    std::ostream& out_;
    const StringTable& texts_;
};

struct Args {
    std::string folder;
    std::string address;
    bool firmware_only = false;
    bool configuration_only = false;
    bool both = false;
    bool read_back = false;
    bool dry_run = false;

    // The update dialog's option index.
    int option() const {
        if (firmware_only) return Update_Firmware;
        if (configuration_only) return Update_Configuration;
        return Update_Firmware_And_Configuration;
    }
};

int update(const Args& a, std::ostream& out, std::ostream& err) {
    CliPrompts prompts(err, "update");
    const fs::path folder = utf8_path(a.folder);
    // Step 5 builds the image before the update dialog opens; so does this.
    if (!build_folder(folder, false, prompts, out)) return 1;

    const fs::path app = program_folder();
    if (app.empty()) {
        prompts.error("the system does not tell the folder of varnisto-cli, where the updater is looked for");
        return 1;
    }
    // The program's own folders: the updater and MASTER beside it, or in the data folder of
    // an installed copy. The settings are neither read nor written: the address is given, and
    // a script's run must not change what the window remembers.
    SharedState state;
    state.set_program_folders(app, program_folders(app, XdgFolders::from_environment()));
    state.Conf_Path = fs::absolute(folder).lexically_normal();  // the job names it for the updater
    StringTable texts;                                          // built-in English, as every command speaks
    AppContext ctx{state, texts, prompts};

    IcmpEchoClient echo;
    SteadyPingClock clock;
    UpdateSeams seams{echo, clock};
    PrintedView view(out, texts);
    const UpdateResult r =
        run_update(ctx, UpdateChoice{a.address, a.option(), a.read_back, a.dry_run}, seams, view);
    if (r.outcome == UpdateOutcome::JobWritten)
        out << "--dry-run: " << terminal_text(utf8_text(r.job_file)) << " is written; the updater "
            << terminal_text(utf8_text(r.updater)) << " was not started\n";
    return r.ok() ? 0 : 1;
}

const CommandRegistration update_reg{
    {"update",
     "update FOLDER --address A.B.C.D [--firmware-only|--configuration-only|--both] [--read-back] "
     "[--dry-run]",
     "build the image of FOLDER, check that the device answers at --address, write the job file and run "
     "the updater beside varnisto-cli, as Update Device does",
     [](CLI::App& sub) -> Action {
         auto a = std::make_shared<Args>();
         sub.add_option("FOLDER", a->folder,
                        "configuration folder (holding ParGen.xml and the other project files)")
             ->required();
         sub.add_option("--address", a->address, "the device's IP address: four decimal numbers 0-255")
             ->required();
         CLI::Option* firmware = sub.add_flag("--firmware-only", a->firmware_only, "send the firmware alone");
         CLI::Option* configuration = sub.add_flag("--configuration-only", a->configuration_only,
                                                   "send the configuration image alone");
         CLI::Option* both =
             sub.add_flag("--both", a->both, "send the firmware, then the configuration image (the default)");
         firmware->excludes(configuration)->excludes(both);
         configuration->excludes(both);
         sub.add_flag("--read-back", a->read_back, "have the updater read back what it wrote");
         sub.add_flag("--dry-run", a->dry_run,
                      "do everything but start the updater: build, check the device, write the job file");
         sub.footer(
             "Messages go to stderr; what the update does and how it ended to stdout. The job file "
             "Ethernet_Update.xml is written beside the updater, so run one update at a time. The "
             "settings (Varnisto.xml) are left as they are.\n"
             "Exit status: 0 the updater ended with status 0 (with --dry-run: the job file is written), 1 "
             "the "
             "device was not found, the updater is missing or failed, or anything else refused the update, "
             "2 a usage error.");
         return [a](std::ostream& out, std::ostream& err) { return update(*a, out, err); };
     }}};

}  // namespace
}  // namespace varnisto::cli
