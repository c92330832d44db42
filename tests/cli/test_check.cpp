#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "dali/rule_tables.h"
#include "lang/string_table.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "params/par_gen.h"
#include "params/par_gen_check.h"
#include "run_program.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// An unset variable gives an empty string, because constructing std::string from a null pointer is
// undefined. The tests assert on the empty case before they start anything.
std::string cli() {
    const char* p = std::getenv("VARNISTO_CLI");
    return p ? p : "";
}

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs varnisto-cli check with `args`, without a shell.
CliRun run_check(const std::vector<std::string>& args) {
    // The command word goes in first, so run_check({}) still runs "check", with no folder after
    // it.
    std::vector<std::string> all{"check"};
    all.insert(all.end(), args.begin(), args.end());
    const test::ProgramRun p = test::run_program(cli(), all);
    return {p.code, p.out, p.err};
}

std::string fixture(const char* name) { return test::read_text(test::fixtures_dir() / "image_full" / name); }

// The message the parameters dialog gives for a ParGen.xml text.
std::string params_message(const std::string& xml) {
    test::TempDir d;
    test::write_text(d / "ParGen.xml", xml);
    auto f = Controllo_Dati(Load_ParGen(d / "ParGen.xml"), StringTable());
    // If the bad XML ever began to pass, this text would become the expected line, and it cannot
    // equal the "OK" a passing check prints, so the case fails visibly.
    return f ? f->text : "(passes)";
}

// The message the Modbus dialog gives for a ModbusM_SetAccess.xml text.
std::string modbus_message(const std::string& xml) {
    test::TempDir d;
    test::write_text(d / "ModbusM_SetAccess.xml", xml);
    const StringTable texts;
    ModbusTables tables;
    Load_Modbus_Access(d / "ModbusM_SetAccess.xml", tables);
    auto f = Controllo_dati(tables, texts);
    return f ? f->text : "(passes)";
}

// 300 does not fit an address byte, which has to lie between 0 and 255.
const std::string bad_par_gen = "<Par_Gen><MTCPs_IP1>300</MTCPs_IP1></Par_Gen>";
// The two write rows are alike except for Position, 0 in the first and 1540 in the second.
const std::string bad_modbus =
    "<EtherNetIP_to_Modbus><Modbus_Read/><Modbus_Write>"
    "<row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"0\" "
    "MaxError=\"1\" Position=\"0\" Bit=\"\" Swap=\"N\" Mnemonic=\"\"/>"
    "<row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"0\" "
    "MaxError=\"1\" Position=\"1540\" Bit=\"\" Swap=\"N\" Mnemonic=\"\"/>"
    "</Modbus_Write></EtherNetIP_to_Modbus>";

struct CheckCase {
    // Used as the suffix of the generated test name, so it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::map<std::string, std::string> files;  // file name -> content; others missing
    int status;
    // Expected line of each check; "ERROR file" asks only for an error naming that file.
    std::string params, dali, modbus;
};

// GoogleTest prints parameters with this operator; without it a failure would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& os, const CheckCase& c) { return os << c.name; }

// The text after "<check>: " on the line of that check.
std::string line_of(const std::string& out, const std::string& check) {
    // The prefix includes the colon and space and must start the line: for "DALI: OK" and the
    // check "DALI" it is six characters long, and "OK" remains. The first matching line wins, and
    // a check with no line gives a text that no case expects.
    std::istringstream lines(out);
    const std::string head = check + ": ";
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(head)) return line.erase(0, head.size());
    return "(no line)";
}

void expect_line(const std::string& out, const std::string& check, const std::string& expected,
                 const fs::path& dir) {
    const std::string line = line_of(out, check);
    // The six characters of "ERROR " are cut off, so "ERROR ParGen.xml" looks for the full path of
    // ParGen.xml inside the folder. The rest of the line stays open, since it may carry details
    // from the XML parser.
    if (expected.starts_with("ERROR ")) {
        EXPECT_NE(line.find((dir / expected.substr(6)).string()), std::string::npos) << line;
        EXPECT_NE(line.find("not a valid XML file"), std::string::npos) << line;
    } else {
        EXPECT_EQ(line, expected);
    }
}

class CliCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CliCheck, PrintsEachChecksFirstFailureOrOK) {
    ASSERT_FALSE(cli().empty()) << "VARNISTO_CLI is not set";
    const CheckCase& c = GetParam();
    test::TempDir dir;
    for (const auto& [name, content] : c.files) test::write_text(dir / name, content);

    const CliRun r = run_check({dir.path().string()});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    expect_line(r.out, "Parameters", c.params, dir.path());
    expect_line(r.out, "DALI", c.dali, dir.path());
    expect_line(r.out, "Modbus", c.modbus, dir.path());
    // The leading newline demands a line that is just "OK"; "Modbus: OK" at the end of the output
    // would not match. That closing line has to appear exactly when the status is 0.
    const bool all_ok = c.status == 0;
    EXPECT_EQ(r.out.ends_with("\nOK\n"), all_ok) << r.out;
    // Checking never writes: the files are as they were and nothing was added.
    for (const auto& [name, content] : c.files) EXPECT_EQ(test::read_text(dir / name), content) << name;
    // A default-constructed iterator marks the end of a listing, so this counts the entries at the
    // top level of the folder.
    EXPECT_EQ(
        static_cast<size_t>(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator())),
        c.files.size());
}

// The values are built before any case runs, so the two message helpers use temporary folders of
// their own at that point. They read the XML strings defined above, which are initialised earlier
// because they stand earlier in the same file.
INSTANTIATE_TEST_SUITE_P(
    Folders, CliCheck,
    ::testing::Values(
        // Missing files are the defaults, which pass.
        CheckCase{"empty_folder", {}, 0, "OK", "OK", "OK"},
        // Every check passes, but the Swap "y" of a read row and a Dimming Mode are read differently by
        // the dialogs and the build: warnings, so the status is 1 (see CliCheckFindings for --lenient).
        CheckCase{"parameters_and_modbus_of_a_site",
                  {{"ParGen.xml", fixture("ParGen.xml")},
                   {"ModbusM_SetAccess.xml", fixture("ModbusM_SetAccess.xml")},
                   {"DALI_Access.xml", fixture("DALI_Access.xml")}},
                  1,
                  "OK",
                  "OK",
                  "OK"},
        CheckCase{"bad_address", {{"ParGen.xml", bad_par_gen}}, 1, params_message(bad_par_gen), "OK", "OK"},
        CheckCase{"function_value_not_a_number",
                  {{"DALI2_Access.xml", fixture("DALI2_Access.xml")}},
                  1,
                  "OK",
                  "Functions - Error Row 4!! Value must be a valid float value",
                  "OK"},
        CheckCase{"write_rule_past_the_area",
                  {{"ModbusM_SetAccess.xml", bad_modbus}},
                  1,
                  "OK",
                  "OK",
                  modbus_message(bad_modbus)},
        CheckCase{"devices_not_well_formed",
                  {{"DALI_Access.xml", "<DALI_Access><Enable_0>1"}},
                  1,
                  "OK",
                  "ERROR DALI_Access.xml",
                  "OK"},
        CheckCase{"every_check_fails",
                  {{"ParGen.xml", "\x01\x02garbage"},
                   {"DALI2_Access.xml", "<a></b>"},
                   {"ModbusM_SetAccess.xml", bad_modbus}},
                  1,
                  "ERROR ParGen.xml",
                  "ERROR DALI2_Access.xml",
                  modbus_message(bad_modbus)}),
    [](const auto& i) { return std::string(i.param.name); });

// An empty row above rows in use: the dialog's line gives the refusal its OK gives, in its
// words, and no line says the dialog passes over the rows below or the build sends what stops it.
TEST(CliCheck, TellsTheDialogsRefusalOfAnEmptyRowAboveRowsInUse) {
    ASSERT_FALSE(cli().empty()) << "VARNISTO_CLI is not set";
    const std::string rule =
        "<row Enable=\"Y\" DeviceSensor=\"Device\" Type=\"Dimmer\" ChannelNumber=\"1\" Instance=\"0\" "
        "Command=\"0\" TimeSend=\"0\" TimeOut=\"0\" Position=\"0\" Function=\"0 - None\" NumBytes=\"1\"/>";
    const std::string function =
        "<row Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" Channel=\"DALI Broadcast\"/>";
    auto request = [](const std::string& slave_id) {
        return "<row Enable=\"Y\" Slave_ID=\"" + slave_id +
               "\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"100\" MaxError=\"0\" "
               "Position=\"0\" Bit=\"\" OnChange=\"N\" Swap=\"N\" Mnemonic=\"\"/>";
    };
    auto dali2 = [](const std::string& access, const std::string& functions) {
        return "<DALI2_Access><DALI2_SetAccess_Rules>" + access +
               "</DALI2_SetAccess_Rules><DALI2_Functions_Rules>" + functions +
               "</DALI2_Functions_Rules></DALI2_Access>";
    };
    auto modbus = [](const std::string& reads, const std::string& writes) {
        return "<EtherNetIP_to_Modbus><Modbus_Read>" + reads + "</Modbus_Read><Modbus_Write>" + writes +
               "</Modbus_Write></EtherNetIP_to_Modbus>";
    };
    const std::string refused =
        "!! The row is empty, so the rows below it would be lost: fill it in or delete it";
    const struct {
        const char* name;
        const char* file;
        std::string content;
        std::string dali, modbus;
        bool build_stops;
    } cases[] = {
        {"access", "DALI2_Access.xml", dali2(rule + "<row Enable=\"N\" DeviceSensor=\"\"/>" + rule, function),
         "Set Access - Error Row 2" + refused, "OK", false},
        {"functions", "DALI2_Access.xml", dali2(rule, "<row Function=\"\"/>" + function),
         "Functions - Error Row 1" + refused, "OK", false},
        // Row 2's Slave_ID stops the build.
        {"read", "ModbusM_SetAccess.xml", modbus("<row Enable=\"N\" Slave_ID=\"\"/>" + request("x"), ""),
         "OK", "Modbus Read - Error Row 1" + refused, true},
        {"write", "ModbusM_SetAccess.xml",
         modbus("", request("1") + "<row Enable=\"N\" Slave_ID=\" \"/>" + request("2")), "OK",
         "Modbus Write - Error Row 2" + refused, false},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::write_text(dir / c.file, c.content);
        const CliRun r = run_check({dir.path().string(), "--lenient"});
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(line_of(r.out, "DALI"), c.dali) << c.name;
        EXPECT_EQ(line_of(r.out, "Modbus"), c.modbus) << c.name;
        EXPECT_EQ(line_of(r.out, "Build") != "OK", c.build_stops) << c.name << "\n" << r.out;
        EXPECT_EQ(r.out.find("neither checks nor keeps"), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_EQ(r.out.find("sends the request"), std::string::npos) << c.name << "\n" << r.out;
    }
}

TEST(CliCheckUsage, RefusesAMissingFolderAndWrongArguments) {
    ASSERT_FALSE(cli().empty()) << "VARNISTO_CLI is not set";
    test::TempDir dir;
    const CliRun missing = run_check({(dir / "nowhere").string()});
    // A folder that cannot be found gives status 1, like a failed check, while a wrong number of
    // arguments gives 2.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nowhere"), std::string::npos) << missing.err;
    EXPECT_EQ(run_check({}).status, 2);
    EXPECT_EQ(run_check({"a", "b"}).status, 2);
}

}  // namespace

// A typed text quoted by a message reaches the terminal escaped: it can neither clear the
// screen nor retitle the window.
TEST(CliCheck, TypedTextsAreShownEscaped) {
    test::TempDir dir;
    test::write_text(dir / "ModbusM_SetAccess.xml",
                     "<EtherNetIP_to_Modbus><Modbus_Read><row Enable=\"Y\" Slave_ID=\"1\" "
                     "Type=\"Holding&#x1b;]0;x&#x7;&#x1b;[2J Register\" Address=\"0\" NPoint=\"1\" "
                     "PollTime=\"100\" MaxError=\"1\" Position=\"0\"/></Modbus_Read><Modbus_Write/>"
                     "</EtherNetIP_to_Modbus>");
    const CliRun r = run_check({dir.path().string(), "--lenient"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"Holding\\x1b]0;x\\x07\\x1b[2J Register\""), std::string::npos) << r.out;
    for (char c : r.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << int(c);
}

// A Function keeps the Mnemonic it was chosen with: one that its row no longer holds is a
// warning naming both, not a failure of the DALI check.
TEST(CliCheck, RenamedFunctionIsAWarning) {
    test::TempDir dir;
    RuleTables rules;
    rules.functions[0].texts = {"Toggle", "No Condition", "1", "DALI Channel 0", "0", "0", "toggle"};
    for (size_t i = 0; i < 3; ++i)
        rules.access[i].texts = {"Device", "Led Lamp", "1",    "0",
                                 "0",      "100",      "1000", i == 2 ? "1 - Light on" : "1 - toggle",
                                 "0",      "1",        "rule"};
    write_rule_tables(rules, dir / "DALI2_Access.xml");
    const CliRun r = run_check({dir.path().string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(line_of(r.out, "DALI"), "OK");
    EXPECT_NE(
        r.out.find("warning: Set Access row 3: Function \"1 - Light on\" points at function 1, which is now "
                   "\"toggle\"\n"),
        std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Set Access row 1"), std::string::npos) << r.out;
    EXPECT_EQ(run_check({dir.path().string(), "--lenient"}).status, 0);
}
