// varnisto-cli build and inspect, run as a user would.
#include <gtest/gtest.h>

#include <cstdlib>

#include "image/image_builder.h"
#include "run_program.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

using CliRun = test::ProgramRun;
using test::run_cli;

// A copy of the hand-written full configuration.
void copy_full(const fs::path& to) {
    fs::copy(test::fixtures_dir() / "image_full", to, fs::copy_options::recursive);
}

std::string bank(const fs::path& folder) { return test::read_text(folder / "bin" / "bank.bin"); }

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(CliBuild, FullConfigurationGivesTheBuildersImageAndOneLine) {
    test::TempDir dir;
    fs::path conf = dir / "Hall";
    copy_full(conf);
    CliRun r = run_cli({"build", conf.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (conf / "bin" / "bank.bin").string() +
                         ": 5 requests, 3 rules, 4 functions, 3 enabled devices\n");
    // The DALI dialog would refuse this file: the build says so and builds it as it stands.
    EXPECT_EQ(
        r.err,
        "varnisto-cli build: warning: DALI: Functions - Error Row 4!! Value must be a valid float value\n");
    std::vector<std::uint8_t> want = image::Build_Image(image::ImageFiles::in_folder(conf)).image;
    EXPECT_EQ(bank(conf), std::string(want.begin(), want.end()));

    CliRun shown = run_cli({"inspect", (conf / "bin" / "bank.bin").string()});
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_TRUE(contains(shown.out, "IP_Address            10.1.2.30")) << shown.out;
    CliRun json = run_cli({"inspect", (conf / "bin" / "bank.bin").string(), "--json"});
    EXPECT_EQ(json.code, 0);
    EXPECT_TRUE(contains(json.out, "\"Request_Count\":5")) << json.out;
}

TEST(CliBuild, EmptyFolderGivesTheImageOfDefaults) {
    test::TempDir dir;
    CliRun r = run_cli({"build", dir.path().string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, ": 0 requests, 0 rules, 0 functions, 0 enabled devices"));
    EXPECT_EQ(bank(dir.path()).size(), 43264u);
    CliRun shown = run_cli({"inspect", (dir / "bin" / "bank.bin").string()});
    EXPECT_EQ(shown.code, 0);
    EXPECT_TRUE(contains(shown.out, "(matches)"));
    EXPECT_TRUE(contains(shown.out, "IP_Address            192.168.2.205"));
}

TEST(CliBuild, StoppedBuildExits1AndLeavesTheEarlierImage) {
    test::TempDir dir;
    fs::path conf = dir / "Hall";
    copy_full(conf);
    ASSERT_EQ(run_cli({"build", conf.string()}).code, 0);
    std::string before = bank(conf);
    struct Broken {
        const char* file;
        const char* content;
        const char* says;
    };
    for (Broken b :
         {Broken{"ParGen.xml", "<Par_Gen><MTCPs_IP1>", "not a valid XML file"},
          Broken{"DALI2_Access.xml", "<DALI2_Access><DALI2_SetAccess_Rules/></DALI2_Access>",
                 "\"DALI2_Functions_Rules\" is missing"},
          Broken{"ModbusM_SetAccess.xml",
                 "<R><Modbus_Read><row Slave_ID=\"1\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" "
                 "PollTime=\"x\" MaxError=\"0\" Position=\"0\"/></Modbus_Read><Modbus_Write/></R>",
                 "Modbus_Read row 1: the attribute \"PollTime\" is not a number"}}) {
        test::TempDir work;
        fs::path c = work / "Hall";
        fs::copy(conf, c, fs::copy_options::recursive);
        test::write_text(c / b.file, b.content);
        CliRun r = run_cli({"build", c.string()});
        EXPECT_EQ(r.code, 1) << b.file;
        EXPECT_EQ(r.out, "") << b.file;
        EXPECT_TRUE(contains(r.err, (c / b.file).string())) << r.err;
        EXPECT_TRUE(contains(r.err, b.says)) << r.err;
        EXPECT_EQ(bank(c), before) << b.file;
    }
}

TEST(CliBuild, RowsPastATableAreWarnedAboutOnStderr) {
    test::TempDir dir;
    std::string rows;
    for (int i = 0; i < 1030; ++i) {
        rows += "<row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" Address=\"" + std::to_string(i) +
                "\" NPoint=\"1\" PollTime=\"100\" MaxError=\"0\" Position=\"0\" Bit=\"\" Swap=\"N\"/>";
    }
    test::write_text(dir / "ModbusM_SetAccess.xml",
                     "<EtherNetIP_to_Modbus><Modbus_Read>" + rows +
                         "</Modbus_Read><Modbus_Write/></EtherNetIP_to_Modbus>");
    CliRun r = run_cli({"build", dir.path().string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, ": 1024 requests,")) << r.out;
    EXPECT_TRUE(contains(r.err, "warning:")) << r.err;
    EXPECT_TRUE(contains(r.err, "the last 6 were left out")) << r.err;
    EXPECT_EQ(bank(dir.path()).size(), 43264u);
}

TEST(CliBuild, FailedSaveExits1) {
    test::TempDir dir;
    fs::create_directories(dir / "bin" / "bank.bin");  // a folder where the image should go
    CliRun r = run_cli({"build", dir.path().string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "bank.bin")) << r.err;
    EXPECT_EQ(r.out, "");
}

struct ExitCase {
    const char* label;
    std::vector<std::string> args;  // "@" stands for a temporary folder
    std::string file_content;       // written to "@/file" when not empty
    int code;
    std::string err_part;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.label; }

class CliExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(CliExitTest, ExitCodeAndMessage) {
    const ExitCase& c = GetParam();
    test::TempDir dir;
    if (!c.file_content.empty()) test::write_text(dir / "file", c.file_content);
    std::vector<std::string> args;
    for (std::string a : c.args) {
        if (a.starts_with("@")) a = dir.path().string() + a.substr(1);
        args.push_back(a);
    }
    CliRun r = run_cli(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_TRUE(contains(r.err, c.err_part)) << r.err;
}

namespace {

std::string image_with_bad_checksum() {
    std::vector<std::uint8_t> bytes =
        image::Build_Image(image::ImageFiles::in_folder("/nonexistent-folder")).image;
    bytes[32768 + 40] ^= 0x01;
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Cli, CliExitTest,
    ::testing::Values(
        ExitCase{"build_without_folder", {"build"}, "", 2, "usage: varnisto-cli build FOLDER"},
        ExitCase{"build_two_folders", {"build", "@", "@"}, "", 2, "usage"},
        ExitCase{"build_missing_folder", {"build", "@/none"}, "", 1, "is not a configuration folder"},
        ExitCase{"build_a_file", {"build", "@/file"}, "x", 1, "is not a configuration folder"},
        ExitCase{"inspect_without_file", {"inspect", "--json"}, "", 2, "usage: varnisto-cli inspect"},
        ExitCase{"inspect_missing_file", {"inspect", "@/none"}, "", 1, "Cannot read"},
        ExitCase{"inspect_short_file",
                 {"inspect", "@/file"},
                 "short",
                 1,
                 "is 5 bytes long; a configuration image is 43264 bytes"},
        ExitCase{"inspect_bad_checksum",
                 {"inspect", "@/file"},
                 image_with_bad_checksum(),
                 1,
                 "checksum does not match"},
        ExitCase{"inspect_bad_checksum_json",
                 {"inspect", "--json", "@/file"},
                 image_with_bad_checksum(),
                 1,
                 "checksum does not match"}),
    [](const auto& p) { return std::string(p.param.label); });

// Help and version as users of command-line programs expect; "--help" is never a folder name.
TEST(CliHelp, EveryCommandHasHelpAndTheProgramAVersion) {
    CliRun top = run_cli({"--help"});
    EXPECT_EQ(top.code, 0) << top.err;
    for (const char* command : {"build", "check", "inspect", "lang-template"}) {
        EXPECT_TRUE(contains(top.out, command)) << top.out;
        CliRun r = run_cli({command, "--help"});
        EXPECT_EQ(r.code, 0) << command << ": " << r.err;
        EXPECT_TRUE(contains(r.out, std::string("Usage: varnisto-cli ") + command)) << r.out;
        EXPECT_EQ(r.err, "") << command;
    }
    CliRun version = run_cli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "varnisto-cli 1.101\n");
    CliRun unknown = run_cli({"frobnicate"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(contains(unknown.err, "frobnicate")) << unknown.err;
}
