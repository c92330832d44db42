// varnisto-cli new, get and set: many sites made from one by a script.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/project_files.h"
#include "run_program.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

using test::run_cli;

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A copy of the full fixture site.
fs::path site(const test::TempDir& dir, const std::string& name = "Site") {
    const fs::path folder = dir / name;
    fs::copy(test::fixtures_dir() / "image_full", folder, fs::copy_options::recursive);
    return folder;
}

std::string get(const fs::path& folder, const std::string& key) {
    const test::ProgramRun r = run_cli({"get", folder.string(), key});
    EXPECT_EQ(r.code, 0) << key << ": " << r.err;
    return r.out.empty() ? r.out : r.out.substr(0, r.out.size() - 1);
}

}  // namespace

// Each parameter at its bounds and one past them: what the dialog takes is set and read back,
// what it refuses is refused in its words and changes nothing.
TEST(CliSet, TakesWhatTheDialogTakesAndRefusesTheRest) {
    struct Case {
        std::vector<std::string> set;  // assignments, the last one the one under test
        bool taken;
        const char* says = "";  // a part of the refusal
    };
    const Case cases[] = {
        {{"MTCPs_IP=0.0.0.0"}, true},
        {{"MTCPs_IP=255.255.255.255"}, true},
        {{"MTCPs_IP=256.1.1.1"}, false, "IP Address 1"},
        {{"MTCPs_IP=10.1.1.-1"}, false, "IP Address 4"},
        {{"MTCPs_IP=10.1.1"}, false, "four numbers"},
        {{"MTCPs_SUB=255.255.255.0"}, true},
        {{"MTCPs_SUB=255.255.256.0"}, false, "3"},
        {{"MTCPs_EN_GAT=Y", "MTCPs_GAT=10.0.0.254"}, true},
        {{"MTCPs_EN_GAT=Y", "MTCPs_GAT=10.0.0.256"}, false, "4"},
        {{"MTCPs_EN_GAT=N", "MTCPs_GAT=10.0.0.256"}, true},  // not checked while no gateway is used
        {{"ModbusM_SERIAL=RS485"}, true},
        {{"ModbusM_SERIAL=RS422"}, false, "RS232, RS485"},
        {{"ModbusM_BAUDRATE=1200"}, true},
        {{"ModbusM_BAUDRATE=115200"}, true},
        {{"ModbusM_BAUDRATE=230400"}, false, "1200"},
        {{"ModbusM_PARITY=EVEN"}, true},
        {{"ModbusM_PARITY=mark"}, false, "NONE, ODD, EVEN"},
        {{"ModbusM_PARITY=NONE", "ModbusM_STOPBITS=2 Stop Bits"}, true},
        {{"ModbusM_PARITY=EVEN", "ModbusM_STOPBITS=2 Stop Bits"}, false, "Two Stop Bits"},
        {{"ModbusM_STOPBITS=3 Stop Bits"}, false, "1 Stop Bits"},
        {{"ModbusM_TIMEOUT=0"}, true},
        {{"ModbusM_TIMEOUT=100000"}, true},
        {{"ModbusM_TIMEOUT=100001"}, false, "TimeOut"},
        {{"ModbusM_CYCLIC=10000"}, true},
        {{"ModbusM_CYCLIC=10001"}, false, "Cyclic"},
        {{"DALI_CONSOLE_PORT=65535"}, true},
        {{"DALI_CONSOLE_PORT=65536"}, false, "Port"},
        {{"DALI_CONSOLE_PORT=10000"}, false, "Port"},
        {{"DALI_SWITCH_OFF=Y", "DALI_TIMEOUT=3600000"}, true},
        {{"DALI_SWITCH_OFF=Y", "DALI_TIMEOUT=3600001"}, false, "TimeOut"},
        {{"ModbusM_DALI_MAP=Y"}, true},
        {{"ModbusM_DALI_MAP=maybe"}, false, "Y or N"},
        {{"DALI_ENABLE_DALI_2=N"}, true},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.set) shown += a + " ";
        SCOPED_TRACE(shown);
        test::TempDir dir;
        const fs::path folder = site(dir);
        const std::string before = test::read_text(folder / ParGen_File_Name);
        std::vector<std::string> args{"set", folder.string()};
        args.insert(args.end(), c.set.begin(), c.set.end());
        const test::ProgramRun r = run_cli(args);
        if (c.taken) {
            EXPECT_EQ(r.code, 0) << r.err;
            for (const std::string& a : c.set) {
                const std::size_t eq = a.find('=');
                EXPECT_EQ(get(folder, a.substr(0, eq)), a.substr(eq + 1));
            }
        } else {
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(contains(r.err, c.says)) << r.err;
            EXPECT_TRUE(contains(r.err, "nothing was changed")) << r.err;
            EXPECT_EQ(test::read_text(folder / ParGen_File_Name), before);
        }
    }
}

TEST(CliGet, NamesAParameterByItsElementOrItsLabel) {
    test::TempDir dir;
    const fs::path folder = site(dir);
    ASSERT_EQ(run_cli({"set", folder.string(), "Baudrate=19200", "modbusm_parity=odd"}).code, 0);
    EXPECT_EQ(get(folder, "ModbusM_BAUDRATE"), "19200");
    EXPECT_EQ(get(folder, "baudrate"), "19200");
    EXPECT_EQ(get(folder, "Parity"), "ODD");
    const test::ProgramRun several = run_cli({"get", folder.string(), "MTCPs_IP", "Stop Bits"});
    EXPECT_EQ(several.code, 0) << several.err;
    EXPECT_TRUE(contains(several.out, "MTCPs_IP=")) << several.out;
    EXPECT_TRUE(contains(several.out, "\nModbusM_STOPBITS=1 Stop Bits\n")) << several.out;

    // Unknown keys and a label two parameters share are misuse: exit 2, nothing changed.
    const std::string before = test::read_text(folder / ParGen_File_Name);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"get", folder.string(), "Speed"},
          std::vector<std::string>{"set", folder.string(), "Speed=9600"},
          std::vector<std::string>{"set", folder.string(), "ModbusM_BAUDRATE"},
          std::vector<std::string>{"set", folder.string(), "TimeOut (ms)=500"}}) {
        const test::ProgramRun r = run_cli(args);
        EXPECT_EQ(r.code, 2) << args[2] << ": " << r.err;
    }
    EXPECT_TRUE(
        contains(run_cli({"get", folder.string(), "timeout (ms)"}).err, "ModbusM_TIMEOUT or DALI_TIMEOUT"));
    EXPECT_EQ(test::read_text(folder / ParGen_File_Name), before);
}

TEST(CliNew, MakesAnEmptyOneOrACopyOfAFolderOrOfAnImage) {
    test::TempDir dir;
    const fs::path master = site(dir, "Master");
    ASSERT_EQ(run_cli({"build", master.string()}).code, 0);

    const test::ProgramRun empty = run_cli({"new", (dir / "Empty").string()});
    EXPECT_EQ(empty.code, 0) << empty.err;
    EXPECT_TRUE(fs::is_directory(dir / "Empty" / "bin"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Empty"), fs::directory_iterator()), 1);

    const test::ProgramRun copy = run_cli({"new", (dir / "Copy").string(), "--from", master.string()});
    EXPECT_EQ(copy.code, 0) << copy.err;
    for (const char* f :
         {ParGen_File_Name, DALI_Access_File_Name, DALI2_Access_File_Name, ModbusM_SetAccess_File_Name})
        EXPECT_EQ(test::read_text(dir / "Copy" / f), test::read_text(master / f)) << f;
    EXPECT_FALSE(fs::exists(image_path(dir / "Copy")));  // made again by build, not copied

    const test::ProgramRun from_image =
        run_cli({"new", (dir / "FromImage").string(), "--from", image_path(master).string()});
    EXPECT_EQ(from_image.code, 0) << from_image.err;
    EXPECT_EQ(run_cli({"diff", (dir / "FromImage").string(), image_path(master).string()}).code, 0);

    // A folder that holds anything is not overwritten.
    const std::string before = test::read_text(dir / "Copy" / ParGen_File_Name);
    const test::ProgramRun taken = run_cli({"new", (dir / "Copy").string()});
    EXPECT_EQ(taken.code, 1);
    EXPECT_NE(taken.err, "");
    EXPECT_EQ(test::read_text(dir / "Copy" / ParGen_File_Name), before);
    EXPECT_EQ(run_cli({"new", (dir / "X").string(), "--from", (dir / "Empty").string()}).code, 1);
    EXPECT_FALSE(fs::exists(dir / "X"));
}

// Twenty sites from one master and a list of addresses: their images differ in the address only.
TEST(CliNew, TwentySitesFromOneMasterDifferOnlyInTheirAddress) {
    test::TempDir dir;
    const fs::path master = site(dir, "Master");
    std::vector<fs::path> images;
    for (int n = 1; n <= 20; ++n) {
        const fs::path folder = dir / ("Site" + std::to_string(n));
        const std::string address = "10.0.4." + std::to_string(n);
        ASSERT_EQ(run_cli({"new", folder.string(), "--from", master.string()}).code, 0);
        ASSERT_EQ(run_cli({"set", folder.string(), "MTCPs_IP=" + address}).code, 0);
        ASSERT_EQ(run_cli({"build", folder.string()}).code, 0);
        EXPECT_EQ(get(folder, "MTCPs_IP"), address);
        images.push_back(image_path(folder));
    }
    for (std::size_t i = 1; i < images.size(); ++i) {
        const test::ProgramRun r = run_cli({"diff", "--json", images[0].string(), images[i].string()});
        ASSERT_EQ(r.code, 1) << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        ASSERT_EQ(j["differences"].size(), 1u) << r.out;
        EXPECT_EQ(j["differences"][0]["a"], "10.0.4.1") << r.out;
        EXPECT_EQ(j["differences"][0]["b"], "10.0.4." + std::to_string(i + 1)) << r.out;
    }
}
