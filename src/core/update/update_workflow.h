#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/app_context.h"
#include "app/launch.h"
#include "platform/echo_client.h"
#include "update/job_file.h"
#include "update/reachability.h"
#include "update/update_report.h"

namespace varnisto {

// Runs the updater and waits for it at most the limit; Start_Program unless a test stands in.
using UpdaterRunner = std::function<LaunchResult(const std::filesystem::path&, std::chrono::milliseconds)>;

// Start_Program on the updater, with no arguments.
LaunchResult start_updater(const std::filesystem::path& updater, std::chrono::milliseconds limit);

// What the update shows while it runs: the dialog's status line and wait cursor, printed lines
// in varnisto-cli. Its messages go through Prompts.
class UpdateView {
public:
    virtual ~UpdateView() = default;
    // The line saying what the update does now, or how it ended.
    virtual void status(const std::string& text) = 0;
    // The image the update names in the job, read just before the device is checked.
    virtual void image(const ImageFileSummary& image) { (void)image; }
    // A long wait begins (the device check, the updater's run) or ends; always paired.
    virtual void waiting(bool busy) { (void)busy; }
    // Called between the check's requests, so a window stays responsive.
    virtual void process_events() {}
    // True once the user has given the update up (closed the window during the check).
    virtual bool abandoned() { return false; }
    // The check of the device has ended, before anything is stored or written.
    virtual void device_checked(const PingOutcome& ping) { (void)ping; }
};

// What the user chose for one update.
struct UpdateChoice {
    std::string address;  // as typed; only four decimal bytes are taken
    int update_option = Update_Firmware_And_Configuration;
    bool read_back = true;
    // Stop once the job file is written: the updater is not started.
    bool dry_run = false;
};

// How the update reaches the device and the updater; tests put fakes in.
struct UpdateSeams {
    EchoClient& echo;
    PingClock& clock;
    UpdaterRunner run_updater = start_updater;
    std::chrono::milliseconds updater_limit = Start_Program_Limit;
};

// How one update ended.
enum class UpdateOutcome {
    BadAddress,       // not four decimal bytes: nothing was sent
    NoReply,          // the device did not answer
    CheckFailed,      // the echo client could not check (no right to ping, no network)
    Abandoned,        // given up during the check: nothing written, stored or started
    MissingUpdater,   // no updater: the job file is not written
    MissingFirmware,  // the option sends the firmware and MASTER has none: the job file is not written
    JobWritten,       // dry run: the job file is written and the updater not started
    Ended,            // the updater ended with status 0
    UpdaterFailed,    // the updater ended otherwise, is still running or could not be started
};

// What one update did.
struct UpdateResult {
    UpdateOutcome outcome = UpdateOutcome::BadAddress;
    std::string address;  // the canonical address checked; empty for a bad address
    PingOutcome ping;
    LaunchResult run;  // the updater's run, for Ended and UpdaterFailed
    std::filesystem::path updater;
    std::filesystem::path job_file;
    // True when the update went through (a dry run included).
    bool ok() const { return outcome == UpdateOutcome::Ended || outcome == UpdateOutcome::JobWritten; }
};

// The update of the device over Ethernet: checks the address, pings the device, remembers the
// address and the options in the shared state, writes Ethernet_Update.xml in Updater_Path with
// the firmware of Master_Path and the image of Conf_Path, starts the updater there and says
// how it ended, on `view`'s status line and through the context's prompts. Throws
// VarnistoError when the job file cannot be written; the updater is then not started.
UpdateResult run_update(AppContext& ctx, const UpdateChoice& choice, UpdateSeams& seams, UpdateView& view);

}  // namespace varnisto
