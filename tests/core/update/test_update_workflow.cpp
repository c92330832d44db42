// The update workflow on a scripted device, a stand-in updater and scripted prompts: no
// packet leaves and nothing is started.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app_env.h"
#include "formats/project_files.h"
#include "network_fakes.h"
#include "test_files.h"
#include "update/job_file.h"
#include "update/update_workflow.h"
#include "util/errors.h"
#include "util/xml.h"

using namespace varnisto;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Kind = test::ScriptedPrompts::Kind;
using Outcome = LaunchResult::Outcome;
using Step = test::EchoStep;

// Every call of the view in order: "status: …", "image: …", "wait", "done", "checked …".
class RecordingView : public UpdateView {
public:
    void status(const std::string& text) override { events.push_back("status: " + text); }
    void image(const ImageFileSummary& image) override { events.push_back("image: " + image.path.string()); }
    void waiting(bool busy) override { events.push_back(busy ? "wait" : "done"); }
    bool abandoned() override { return give_up; }
    void device_checked(const PingOutcome& ping) override {
        events.push_back("checked " + std::to_string(ping.ping_res));
    }
    std::vector<std::string> events;
    bool give_up = false;
};

// A program folder with the configuration "Plant", a device by script and an updater that
// is only a file: the runner stands in for it and keeps the job it would have read.
struct World {
    test::AppEnv env{"Plant"};
    test::FakeClock clock{1000ms};
    test::ScriptedEcho echo{clock};
    RecordingView view;
    LaunchResult run;  // what the stand-in runner returns
    std::vector<fs::path> started;
    std::vector<std::chrono::milliseconds> limits;
    std::string job_seen;
    UpdateSeams seams{echo, clock,
                      [this](const fs::path& program, std::chrono::milliseconds limit) {
                          started.push_back(program);
                          limits.push_back(limit);
                          job_seen = test::read_text(env.state.Updater_Path / Update_Job_File_Name);
                          view.events.push_back("run");
                          return run;
                      },
                      20s};

    World() {
        run.outcome = Outcome::Ended;
        test::write_text(updater(), "stand-in");
        test::write_text(firmware(), "firmware");
    }
    fs::path firmware() const { return env.state.Master_Path / Firmware_File_Name; }
    fs::path updater() const { return env.state.Updater_Path / Updater_File_Name; }
    fs::path job_file() const { return env.state.Updater_Path / Update_Job_File_Name; }
    UpdateResult update(const std::string& address, int option = Update_Firmware_And_Configuration,
                        bool read_back = true, bool dry_run = false) {
        return run_update(env.ctx, UpdateChoice{address, option, read_back, dry_run}, seams, view);
    }
    // Nothing of the update is kept: the state as it started, no job file, nothing run.
    void expect_nothing_kept() const {
        EXPECT_EQ(env.state.Last_IP_Address, "192.168.2.205");
        EXPECT_EQ(env.state.Update_Option_Index, 0);
        EXPECT_TRUE(env.state.Update_Read_Back);
        EXPECT_FALSE(fs::exists(job_file()));
        EXPECT_TRUE(started.empty());
    }
    const std::string& t(int entry) const { return env.texts[entry]; }
};

// The file names of the operations of a job document, in order, with their read-back flags.
std::vector<std::string> operations(const std::string& job_xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(job_xml.c_str())) << job_xml;
    std::vector<std::string> out;
    for (pugi::xml_node o : doc.child("Ethernet_Update").child("Operations").children("Operation"))
        out.push_back(std::string(o.child_value("Ope_FileName")) + " read back " +
                      o.child_value("Ope_Read_Back"));
    return out;
}

std::string job_address(const std::string& job_xml) {
    pugi::xml_document doc;
    doc.load_string(job_xml.c_str());
    return doc.child("Ethernet_Update").child_value("IP_Address_Dev");
}

}  // namespace

TEST(UpdateWorkflow, AnyAddressButFourDecimalBytesIsRefusedBeforeAPacketLeaves) {
    for (const char* typed : {"localhost", "updater.example.com.", "127.0.0.256", "0x7f.0.0.1", "127.0.0.1a",
                              "127.0.0", "", "127.0.0.+1"}) {
        SCOPED_TRACE(typed);
        World w;
        const UpdateResult r = w.update(typed);
        EXPECT_EQ(r.outcome, UpdateOutcome::BadAddress);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(w.echo.hosts.empty());
        EXPECT_EQ(w.env.prompts.errors(), std::vector<std::string>{"Error!!! Check the Ip Address"});
        EXPECT_EQ(w.env.prompts.messages.size(), 1u);
        EXPECT_EQ(w.view.events, std::vector<std::string>{"status: Error!!! Check the Ip Address"});
        w.expect_nothing_kept();
    }
}

TEST(UpdateWorkflow, DeviceThatDoesNotAnswerOrCannotBeCheckedKeepsNothing) {
    struct Case {
        const char* name;
        std::vector<Step> script;
        UpdateOutcome outcome;
        Kind kind;
        std::string message;
    };
    const std::string refused = "Error!!! Check the Ip Address\n\nCannot resolve the address \"127.0.0.1\"";
    const Case cases[] = {
        {"silent", {Step::Silent}, UpdateOutcome::NoReply, Kind::Warning, "Device Not Found!"},
        {"answers only the first",
         {Step::Reply, Step::Silent},
         UpdateOutcome::NoReply,
         Kind::Warning,
         "Device Not Found!"},
        {"client error", {Step::Raise}, UpdateOutcome::CheckFailed, Kind::Error, refused},
        {"error after a reply", {Step::Reply, Step::Raise}, UpdateOutcome::CheckFailed, Kind::Error, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.echo.script = c.script;
        const UpdateResult r = w.update("127.0.0.01", Update_Configuration, false);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.address, "127.0.0.1");
        EXPECT_FALSE(r.ping.reachable);
        ASSERT_EQ(w.env.prompts.messages.size(), 1u);
        EXPECT_EQ(w.env.prompts.messages[0].kind, c.kind);
        EXPECT_EQ(w.env.prompts.messages[0].text, c.message);
        const std::string last =
            c.kind == Kind::Warning ? "Device Not Found!" : "Error!!! Check the Ip Address";
        EXPECT_EQ(w.view.events.back(), "status: " + last);
        EXPECT_EQ(w.view.events.front(), "image: " + image_path(w.env.state.Conf_Path).string());
        EXPECT_EQ(w.view.events[1], "status: Checking the device 127.0.0.1");
        w.expect_nothing_kept();
    }
}

TEST(UpdateWorkflow, GivingUpDuringTheCheckEndsItWithoutAWordOrAFile) {
    World w;
    // Silent at first, then answering: only the giving up stops the update.
    w.echo.script = {Step::Silent, Step::Reply};
    w.echo.during = [&w] { w.view.give_up = true; };
    const UpdateResult r = w.update("127.0.0.1", Update_Firmware, false);
    EXPECT_EQ(r.outcome, UpdateOutcome::Abandoned);
    EXPECT_TRUE(r.ping.abandoned);
    EXPECT_EQ(w.echo.calls, 1u);
    EXPECT_TRUE(w.env.prompts.messages.empty());
    EXPECT_EQ(w.view.events, (std::vector<std::string>{"image: " + image_path(w.env.state.Conf_Path).string(),
                                                       "status: Checking the device 127.0.0.1", "wait",
                                                       "done", "checked 2"}));
    w.expect_nothing_kept();
}

TEST(UpdateWorkflow, MissingUpdaterRemembersTheDeviceButWritesNoJob) {
    World w;
    fs::remove(w.updater());
    const UpdateResult r = w.update("127.0.0.1", Update_Configuration, false);
    EXPECT_EQ(r.outcome, UpdateOutcome::MissingUpdater);
    EXPECT_EQ(w.env.prompts.errors(),
              std::vector<std::string>{"The updater is missing: " + w.updater().string()});
    EXPECT_EQ(w.env.prompts.messages.size(), 1u);
    EXPECT_EQ(w.view.events.back(), "status: The updater is missing: Ethernet_Update.exe");
    // The device answered: what was chosen is remembered.
    EXPECT_EQ(w.env.state.Last_IP_Address, "127.0.0.1");
    EXPECT_EQ(w.env.state.Update_Option_Index, Update_Configuration);
    EXPECT_FALSE(w.env.state.Update_Read_Back);
    EXPECT_FALSE(fs::exists(w.job_file()));
    EXPECT_TRUE(w.started.empty());
}

// A job that sends a firmware file MASTER does not hold would only fail on the device's side.
TEST(UpdateWorkflow, MissingFirmwareIsNamedAndNothingIsStartedUnlessOnlyTheConfigurationGoes) {
    for (const int option : {Update_Firmware_And_Configuration, Update_Firmware}) {
        SCOPED_TRACE(option);
        World w;
        fs::remove(w.firmware());
        const UpdateResult r = w.update("127.0.0.1", option);
        EXPECT_EQ(r.outcome, UpdateOutcome::MissingFirmware);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(w.env.prompts.errors(),
                  std::vector<std::string>{"The firmware file is missing: " + w.firmware().string()});
        EXPECT_EQ(w.view.events.back(), "status: The firmware file is missing: Sim31590.sim");
        EXPECT_FALSE(fs::exists(w.job_file()));
        EXPECT_TRUE(w.started.empty());
    }
    World w;
    fs::remove(w.firmware());
    EXPECT_EQ(w.update("127.0.0.1", Update_Configuration).outcome, UpdateOutcome::Ended);
    EXPECT_EQ(operations(w.job_seen).size(), 1u);
    EXPECT_TRUE(w.env.prompts.messages.empty());
}

TEST(UpdateWorkflow, JobIsWrittenThenTheUpdaterRunsInThatOrder) {
    World w;
    const UpdateResult r = w.update("010.000.0.9");
    EXPECT_EQ(r.outcome, UpdateOutcome::Ended);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(w.env.prompts.messages.empty());
    EXPECT_EQ(w.echo.hosts, (std::vector<std::string>{"10.0.0.9", "10.0.0.9"}));
    EXPECT_EQ(w.view.events,
              (std::vector<std::string>{"image: " + image_path(w.env.state.Conf_Path).string(),
                                        "status: Checking the device 10.0.0.9", "wait", "done", "checked 1",
                                        "status: The updater is running: wait for its end", "wait", "run",
                                        "done", "status: The updater has ended"}));
    EXPECT_EQ(w.started, std::vector<fs::path>{w.updater()});
    EXPECT_EQ(w.limits, std::vector<std::chrono::milliseconds>{20s});
    EXPECT_EQ(r.job_file, w.job_file());
    // The updater found the whole job at its start, and it stays for a later look.
    EXPECT_EQ(w.job_seen, test::read_text(w.job_file()));
    EXPECT_EQ(job_address(w.job_seen), "10.0.0.9");
    EXPECT_EQ(w.env.state.Last_IP_Address, "10.0.0.9");
}

TEST(UpdateWorkflow, JobNamesWhatTheOptionSends) {
    struct Case {
        int option;
        bool read_back;
        bool firmware, image;
    };
    const Case cases[] = {
        {Update_Firmware_And_Configuration, true, true, true},
        {Update_Firmware, false, true, false},
        {Update_Configuration, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        World w;
        const std::string flag = c.read_back ? " read back 1" : " read back 0";
        std::vector<std::string> want;
        if (c.firmware) want.push_back((w.env.state.Master_Path / Firmware_File_Name).string() + flag);
        if (c.image) want.push_back(image_path(w.env.state.Conf_Path).string() + flag);
        EXPECT_EQ(w.update("127.0.0.1", c.option, c.read_back).outcome, UpdateOutcome::Ended);
        EXPECT_EQ(operations(w.job_seen), want);
        EXPECT_EQ(w.env.state.Update_Option_Index, c.option);
        EXPECT_EQ(w.env.state.Update_Read_Back, c.read_back);
    }
}

TEST(UpdateWorkflow, EachEndOfTheUpdaterIsSaid) {
    struct Case {
        const char* name;
        Outcome how;
        int exit_status, signal;
        const char* reason;
        std::string line;
        Kind kind;
        std::string message;  // "%s" stands for the updater's full path
    };
    const Case cases[] = {
        {"exit status", Outcome::Ended, 4, 0, "", "The updater has ended with exit status 4", Kind::Warning,
         "The updater has ended with exit status 4"},
        {"signal", Outcome::Ended, -1, 9, "", "The updater was ended by signal 9", Kind::Warning,
         "The updater was ended by signal 9"},
        {"still running", Outcome::StillRunning, 0, 0, "", "The updater is still running after 20 seconds",
         Kind::Warning, "The updater is still running after 20 seconds"},
        {"not executable", Outcome::NotExecutable, 0, 0, "",
         "The updater is not executable: Ethernet_Update.exe", Kind::Error,
         "The updater is not executable: %s"},
        {"cannot start", Outcome::NotStarted, 0, 0, "Exec format error",
         "The updater cannot be started: Ethernet_Update.exe", Kind::Error,
         "The updater cannot be started: %s\n\nExec format error"},
        {"vanished", Outcome::Missing, 0, 0, "", "The updater is missing: Ethernet_Update.exe", Kind::Error,
         "The updater is missing: %s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.run.outcome = c.how;
        w.run.exit_status = c.exit_status;
        w.run.signal = c.signal;
        w.run.reason = c.reason;
        const UpdateResult r = w.update("127.0.0.1");
        EXPECT_EQ(r.outcome, UpdateOutcome::UpdaterFailed);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.run.outcome, c.how);
        EXPECT_EQ(w.view.events.back(), "status: " + c.line);
        ASSERT_EQ(w.env.prompts.messages.size(), 1u);
        EXPECT_EQ(w.env.prompts.messages[0].kind, c.kind);
        std::string message = c.message;
        if (auto at = message.find("%s"); at != std::string::npos)
            message.replace(at, 2, w.updater().string());
        EXPECT_EQ(w.env.prompts.messages[0].text, message);
        // The job was written and the device remembered whatever the updater did.
        EXPECT_EQ(w.started.size(), 1u);
        EXPECT_TRUE(fs::exists(w.job_file()));
        EXPECT_EQ(w.env.state.Last_IP_Address, "127.0.0.1");
    }
}

TEST(UpdateWorkflow, DryRunWritesTheJobAndStartsNothing) {
    World w;
    const UpdateResult r = w.update("127.0.0.1", Update_Firmware, true, true);
    EXPECT_EQ(r.outcome, UpdateOutcome::JobWritten);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(w.started.empty());
    EXPECT_TRUE(w.env.prompts.messages.empty());
    EXPECT_EQ(job_address(test::read_text(w.job_file())), "127.0.0.1");
    EXPECT_EQ(operations(test::read_text(w.job_file())).size(), 1u);
    EXPECT_EQ(w.view.events.back(), "checked 1");

    // A dry run with no updater is refused as a real one is.
    World none;
    fs::remove(none.updater());
    EXPECT_EQ(none.update("127.0.0.1", Update_Firmware, true, true).outcome, UpdateOutcome::MissingUpdater);
    EXPECT_FALSE(fs::exists(none.job_file()));
}

TEST(UpdateWorkflow, JobThatCannotBeWrittenThrowsAndStartsNothing) {
    World w;
    fs::create_directory(w.job_file());  // a folder in the way
    try {
        w.update("127.0.0.1");
        ADD_FAILURE() << "no error";
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find(Update_Job_File_Name), std::string::npos) << e.what();
    }
    EXPECT_TRUE(w.started.empty());
    EXPECT_TRUE(w.env.prompts.messages.empty());
    // Every wait that began has ended.
    EXPECT_EQ(w.view.events.back(), "checked 1");
    EXPECT_EQ(std::count(w.view.events.begin(), w.view.events.end(), "wait"),
              std::count(w.view.events.begin(), w.view.events.end(), "done"));
}
