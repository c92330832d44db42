#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "formats/project_files.h"
#include "maximal_configuration.h"
#include "modbus/modbus_file.h"
#include "modbus_rows.h"
#include "params/par_gen.h"
#include "run_program.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

bool has_line(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// A folder with one read of `npoint` input registers every `poll` ms on a line of `baud_index`, EVEN.
void write_line(const fs::path& dir, int baud_index, const char* npoint, const char* poll) {
    const ProjectFiles f = ProjectFiles::in_folder(dir);
    ParGen p;
    p.ModbusM_BAUDRATE = baud_index;
    p.ModbusM_PARITY = 2;
    Save_ParGen(p, f.ParGen_File);
    ModbusTables t;
    t.read[0] = test::as_read_rule(
        test::modbus_row({{"type", "Input Register"}, {"npoint", npoint}, {"poll", poll}}));
    Save_Modbus_Access(f.ModbusM_SetAccess_File, t);
}

const char* const Never_Succeeds =
    "Warning! [Line timing] [Modbus Read] Row 1: the transaction takes 1340.0 ms, longer than the Modbus "
    "TimeOut of "
    "1000 ms: it can never succeed";

}  // namespace

TEST(CliTiming, ARequestLongerThanTheTimeOutIsTimingsAndChecksWarning) {
    test::TempDir dir;
    write_line(dir.path(), 0, "62", "60000");  // 1200 8E1
    const test::ProgramRun t = test::run_cli({"timing", dir.path().string()});
    ASSERT_EQ(t.code, 0) << t.err;
    EXPECT_TRUE(
        has_line(t.out,
                 "Modbus line: 1200 8E1, character 9.167 ms, silence 32.083 ms, response time 20.0 ms, "
                 "TimeOut 1000 ms, Cyclic Delay 100 ms"))
        << t.out;
    EXPECT_TRUE(has_line(t.out, "Read pass: 1.440 s over 1 reads")) << t.out;
    EXPECT_TRUE(has_line(t.out, "Requests longer than the TimeOut: 1")) << t.out;
    EXPECT_TRUE(has_line(t.out, Never_Succeeds)) << t.out;
    EXPECT_NE(t.out.find("round-robin"), std::string::npos) << t.out;

    const test::ProgramRun c = test::run_cli({"check", dir.path().string()});
    EXPECT_EQ(c.code, 1) << c.out;
    EXPECT_TRUE(has_line(c.out, std::string("warning: ") + Never_Succeeds)) << c.out;
    const test::ProgramRun lenient = test::run_cli({"check", dir.path().string(), "--lenient"});
    EXPECT_EQ(lenient.code, 0) << lenient.out;
    EXPECT_TRUE(has_line(lenient.out, std::string("note: ") + Never_Succeeds)) << lenient.out;
}

TEST(CliTiming, TenBitCharactersAreANoteThatDoesNotFailCheck) {
    test::TempDir dir;
    const ProjectFiles f = ProjectFiles::in_folder(dir.path());
    Save_ParGen(ParGen{}, f.ParGen_File);  // 115200, NONE, 1 stop bit
    ModbusTables t;
    t.read[0] = test::as_read_rule(test::modbus_row({}));
    Save_Modbus_Access(f.ModbusM_SetAccess_File, t);
    const test::ProgramRun c = test::run_cli({"check", dir.path().string()});
    EXPECT_EQ(c.code, 0) << c.out;
    EXPECT_NE(c.out.find("note: [Line timing] Parity NONE with 1 stop bit gives 10-bit characters"),
              std::string::npos)
        << c.out;
    EXPECT_TRUE(c.out.ends_with("\nOK\n")) << c.out;
}

TEST(CliTiming, JsonShapeAndResponseTime) {
    test::TempDir dir;
    write_line(dir.path(), 3, "10", "1000");  // 9600 8E1, input registers
    const test::ProgramRun t =
        test::run_cli({"timing", dir.path().string(), "--json", "--response-ms", "30"});
    ASSERT_EQ(t.code, 0) << t.err;
    const nlohmann::json j = nlohmann::json::parse(t.out);
    EXPECT_EQ(j["line"]["baud"], 9600);
    EXPECT_EQ(j["line"]["parity"], "E");
    EXPECT_EQ(j["line"]["stop_bits"], 1);
    EXPECT_EQ(j["line"]["character_bits"], 11);
    EXPECT_EQ(j["line"]["response_ms"], 30.0);
    ASSERT_EQ(j["requests"].size(), 1u);
    const nlohmann::json& r = j["requests"][0];
    EXPECT_EQ(r["table"], "read");
    EXPECT_EQ(r["row"], 1);
    EXPECT_EQ(r["function"], 4);
    EXPECT_EQ(r["request_bytes"], 8);
    EXPECT_EQ(r["response_bytes"], 25);
    EXPECT_NEAR(r["transaction_ms"].get<double>(), 75.833, 0.01);
    EXPECT_NEAR(r["slot_ms"].get<double>(), 175.833, 0.01);
    EXPECT_EQ(r["poll_ms"], 1000.0);
    EXPECT_EQ(r["achieved_ms"], 1000.0);
    EXPECT_EQ(r["keeps_poll_time"], true);
    EXPECT_EQ(r["longer_than_timeout"], false);
    EXPECT_NEAR(j["read_pass_ms"].get<double>(), 175.833, 0.01);
    EXPECT_NEAR(j["load_percent"].get<double>(), 17.583, 0.01);
    EXPECT_EQ(j["dead_slave"]["slave"], 1);
    EXPECT_NEAR(j["dead_slave"]["read_pass_ms"].get<double>(), 1100, 0.01);
    EXPECT_TRUE(j["dali"]["rules"].is_array());
    EXPECT_EQ(j["dali"]["slow_rules"], 0);
    EXPECT_TRUE(j["warnings"].empty());
    EXPECT_TRUE(j["notes"].empty());
    EXPECT_GE(j["assumptions"].size(), 5u);
}

TEST(CliTiming, TheMaximalConfigurationPrintsItsFiguresAndWarnings) {
    test::MaximalConfiguration m;
    const test::ProgramRun t = test::run_cli({"timing", m.dir.path().string()});
    ASSERT_EQ(t.code, 0) << t.err;
    EXPECT_NE(t.out.find("Read pass: "), std::string::npos);
    EXPECT_TRUE(has_line(t.out, "Reads slower than their Poll Time: 512"))
        << t.out.substr(t.out.size() - 3000);
    EXPECT_NE(t.out.find("Dead slave, worst case: slave "), std::string::npos);
    EXPECT_NE(t.out.find("DALI bus: 256 access rules"), std::string::npos);
    EXPECT_NE(t.out.find("Warning! [Line timing] ... and 492 more of the same"), std::string::npos);
    EXPECT_NE(t.out.find("Warning! [Line timing] The Modbus line is loaded "), std::string::npos);
}

TEST(CliTiming, AFolderThatIsNotOneIsRefused) {
    test::TempDir dir;
    const test::ProgramRun t = test::run_cli({"timing", (dir / "missing").string()});
    EXPECT_EQ(t.code, 1);
    EXPECT_NE(t.err.find("is not a configuration folder"), std::string::npos) << t.err;
}
