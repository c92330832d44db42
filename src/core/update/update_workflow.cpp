#include "update/update_workflow.h"

#include <optional>
#include <system_error>

#include "formats/project_files.h"
#include "tables/conversions.h"
#include "update/job_file.h"

namespace varnisto {

namespace {

// The view waits for exactly as long as this lives, whatever is thrown meanwhile.
class Waiting {
public:
    explicit Waiting(UpdateView& view) : view_(view) { view_.waiting(true); }
    ~Waiting() { view_.waiting(false); }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    UpdateView& view_;
};

}  // namespace

LaunchResult start_updater(const std::filesystem::path& updater, std::chrono::milliseconds limit) {
    return Start_Program(updater, std::string(), false, limit);
}

UpdateResult run_update(AppContext& ctx, const UpdateChoice& choice, UpdateSeams& seams, UpdateView& view) {
    const StringTable& t = ctx.texts;
    UpdateResult result;
    // Only four decimal bytes are an address: the job must name the device that was typed,
    // never what a resolver makes of "010" (octal) or of a name.
    const std::optional<std::string> canonical = canonical_ipv4(choice.address);
    if (!canonical) {
        view.status(t[837]);
        ctx.prompts.error(t[837]);
        return result;
    }
    const std::string& address = *canonical;
    result.address = address;
    SharedState& s = ctx.state;
    view.image(summarize_image_file(image_path(s.Conf_Path)));
    view.status(t[838] + address);
    {
        Waiting wait(view);  // only while waiting: a message box gets the normal cursor
        result.ping = Send_Ping(
            seams.echo, address, seams.clock, [&view] { view.process_events(); },
            [&view] { return view.abandoned(); });
    }
    view.device_checked(result.ping);
    if (view.abandoned()) {
        // The window was closed: nothing is written, stored or started.
        result.outcome = UpdateOutcome::Abandoned;
        return result;
    }
    if (!result.ping.reachable) {
        if (result.ping.ping_res == Ping_No_Reply) {
            result.outcome = UpdateOutcome::NoReply;
            view.status(t[836]);
            ctx.prompts.warning(t[836]);
        } else {
            result.outcome = UpdateOutcome::CheckFailed;
            view.status(t[837]);
            // The client's reason below it: a missing right to ping must not read as a typing error.
            const std::string& why = result.ping.error;
            ctx.prompts.error(why.empty() ? t[837] : t[837] + "\n\n" + why);
        }
        return result;
    }

    s.Last_IP_Address = address;
    s.Update_Option_Index = choice.update_option;
    s.Update_Read_Back = choice.read_back;

    result.updater = s.Updater_Path / Updater_File_Name;
    std::error_code ec;
    if (!std::filesystem::exists(result.updater, ec)) {
        // A job for no updater would only lie about what was done.
        result.outcome = UpdateOutcome::MissingUpdater;
        const UpdaterReport r = missing_updater_report(t, result.updater);
        view.status(r.line);
        ctx.prompts.error(r.message);
        return result;
    }

    const bool sends_firmware =
        choice.update_option == Update_Firmware_And_Configuration || choice.update_option == Update_Firmware;
    const std::filesystem::path firmware = s.Master_Path / Firmware_File_Name;
    if (sends_firmware && !std::filesystem::is_regular_file(firmware, ec)) {
        // The updater would be sent for a file that is not there, and fail on the device's side.
        result.outcome = UpdateOutcome::MissingFirmware;
        view.status(t[850] + firmware.filename().string());
        ctx.prompts.error(t[850] + firmware.string());
        return result;
    }

    UpdateJob job;
    job.ip_address = address;
    job.update_option = s.Update_Option_Index;
    job.read_back = s.Update_Read_Back;
    job.master_path = s.Master_Path;
    job.conf_path = s.Conf_Path;
    Compile_XML_Parameter(job, s.Updater_Path, 0);  // throws on failure: the updater is then not started
    result.job_file = s.Updater_Path / Update_Job_File_Name;
    if (choice.dry_run) {
        result.outcome = UpdateOutcome::JobWritten;
        return result;
    }

    view.status(t[839]);
    {
        Waiting wait(view);
        result.run = seams.run_updater(result.updater, seams.updater_limit);
    }
    const UpdaterReport r = updater_report(t, result.run, result.updater, seams.updater_limit);
    view.status(r.line);
    if (r.ok) {
        result.outcome = UpdateOutcome::Ended;
        return result;
    }
    result.outcome = UpdateOutcome::UpdaterFailed;
    const LaunchResult::Outcome how = result.run.outcome;
    if (how == LaunchResult::Outcome::Ended || how == LaunchResult::Outcome::StillRunning)
        ctx.prompts.warning(r.message);
    else
        ctx.prompts.error(r.message);
    return result;
}

}  // namespace varnisto
