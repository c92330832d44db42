// varnisto-cli check says what the build says: on hand-written folders its warnings and its
// Build line carry the build's own words, warnings make it exit 1 unless --lenient, and a
// folder the dialogs wrote passes. varnisto-cli build tells the dialogs' failures and, with
// --strict, refuses what check refuses.
// GCC 12 warns wrongly about std::string concatenation at -O3 (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "formats/project_files.h"
#include "modbus/modbus_file.h"
#include "params/par_gen.h"
#include "run_program.h"
#include "test_files.h"
#include "util/path_text.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

using CliRun = test::ProgramRun;
using test::run_cli;

// The newline is dropped from each line, and a newline at the very end adds no empty entry. Empty
// text gives an empty list.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Compares whole lines, so "Parameters: OK" is not found inside a longer line, and a message with
// anything before or after it does not count.
bool has_line(const std::string& text, const std::string& line) {
    for (const std::string& l : lines_of(text))
        if (l == line) return true;
    return false;
}

// Calls row with 0 to n - 1 and joins the results in that order; n = 0 gives an empty string.
template <class F>
std::string repeat(int n, F row) {
    std::string s;
    for (int i = 0; i < n; ++i) s += row(i);
    return s;
}

// An enabled request with valid cells. Repeating it unchanged is accepted by the Modbus check, so
// a case built from it can only stand out by the number of rows.
const std::string read_row =
    "<row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"100\" "
    "MaxError=\"0\" Position=\"0\" Bit=\"\" Swap=\"N\" Mnemonic=\"\"/>";

std::string modbus_reads(int n) {
    return "<EtherNetIP_to_Modbus><Modbus_Read>" + repeat(n, [](int) { return read_row; }) +
           "</Modbus_Read><Modbus_Write/></EtherNetIP_to_Modbus>";
}

// Both rule sections are written even when one has no rows, so a case differs from a complete file
// only in the rows it passes in.
std::string dali2(const std::string& access, const std::string& functions) {
    return "<DALI2_Access><DALI2_SetAccess_Rules>" + access +
           "</DALI2_SetAccess_Rules><DALI2_Functions_Rules>" + functions +
           "</DALI2_Functions_Rules></DALI2_Access>";
}

std::string par_gen(const std::string& elements) { return "<Par_Gen>" + elements + "</Par_Gen>"; }

// A folder as the dialogs write it, with rules in use in every table.
void write_dialog_saved(const fs::path& dir) {
    const ProjectFiles f = ProjectFiles::in_folder(dir);
    ParGen p;
    p.ModbusM_STOPBITS = 1;  // two stop bits with no parity
    p.MTCPs_EN_GAT = true;
    p.ModbusM_CYCLIC = "10";  // short enough for the write's Poll Time of 100 ms
    Save_ParGen(p, f.ParGen_File);
    DeviceTable devices = default_device_table();
    devices[5].Enabled = true;
    write_device_table(devices, f.DALI_Access_File);
    RuleTables rules;
    rules.functions[0].texts = {
        "Set Out", "When Equal to Value", "Button Pressed", "DALI Channel 3", "100", "0", "f"};
    rules.functions[1].texts = {"Dim Up", "No Condition", "2,5", "DALI Group 2", "", "1", ""};
    rules.access[0].texts = {"Sensor", "Push Button", "5", "3", "0", "100", "1000", "1 - f", "4", "2", "m"};
    rules.access[1].texts = {"Device", "Dimmer", "6", "0", "160", "100", "1000", "0 - None", "8", "", ""};
    rules.access[2].Enable = false;
    rules.access[2].texts = {"Device", "Push Button", "x", "", "", "", "", "", "", "", ""};
    write_rule_tables(rules, f.DALI2_Access_File);
    ModbusTables tables;
    tables.read[0].texts = {"", "Y", "1", "Holding Register", "0", "2", "1000", "3", "0", "", "Y", "m"};
    tables.read[1].texts = {"", "Y", "2", "Coil Status", "0", "10", "1000", "3", "10", "3", "N", ""};
    tables.write[0].texts = {"", "Y", "1", "Coil Status", "10", "8", "100", "", "", "1", "100", "0", "", ""};
    Save_Modbus_Access(f.ModbusM_SetAccess_File, tables);
}

struct FindingCase {
    const char* name;
    // An empty map does not mean an empty folder here: the test then fills the folder with
    // write_dialog_saved.
    std::map<std::string, std::string> files;
    std::vector<std::string> args;  // after "check FOLDER"
    int status;
    std::vector<std::string> lines;  // lines check must print ("@/" stands for the folder and a separator)
};

std::ostream& operator<<(std::ostream& os, const FindingCase& c) { return os << c.name; }

// "@/" becomes the folder and the separator the system joins its files with ("\\" on Windows).
std::string at_folder(std::string line, const fs::path& dir) {
    // Joining with an empty name adds the system's separator at the end, so "@/ParGen.xml" becomes
    // the folder, one separator and the file name.
    const std::string folder = utf8_text(dir / "");
    // The search goes on behind the inserted folder, so a folder whose own name contains "@/" is
    // neither changed again nor able to keep the loop running.
    for (size_t at = line.find("@/"); at != std::string::npos; at = line.find("@/", at + folder.size()))
        line.replace(at, 2, folder);
    return line;
}

// 100000 - 255 = 99745 rows left out by the build. The dialogs' warning for the same file speaks
// of 99750, because their table holds 250.
const std::string Left_Out_Functions =
    "warning: \"@/DALI2_Access.xml\": 100000 function rules are written but the function table holds 255; "
    "the last "
    "99745 were left out";

class CliCheckFindings : public ::testing::TestWithParam<FindingCase> {};

// Checks in two directions: the lines listed in the case must be in check's output, and each line
// the build writes to its error stream must be there too, in the form check gives it. This keeps
// the two commands from drifting apart even for messages a case does not list.
TEST_P(CliCheckFindings, SaysWhatTheBuildSaysInItsWords) {
    const FindingCase& c = GetParam();
    test::TempDir dir;
    for (const auto& [name, content] : c.files) test::write_text(dir / name, content);
    if (c.files.empty()) write_dialog_saved(dir.path());

    std::vector<std::string> args{"check", dir.path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Check runs before build on the same folder, so the image the build writes into it cannot
    // influence what check finds.
    const CliRun check = run_cli(args);
    EXPECT_EQ(check.code, c.status) << check.out << check.err;
    for (const std::string& line : c.lines)
        EXPECT_TRUE(has_line(check.out, at_folder(line, dir.path()))) << check.out;
    EXPECT_EQ(check.out.ends_with("\nOK\n"), c.status == 0) << check.out;

    // Every warning of the build, and its stop, stand in check's output in the same words.
    const CliRun build = run_cli({"build", dir.path().string()});
    const std::string own = "varnisto-cli build: warning: ";
    for (const std::string& line : lines_of(build.err)) {
        // A line without the warning prefix is the reason the build stopped. The status must then
        // be 1, and check shows the same text with "Build: " in place of "varnisto-cli build: ".
        if (!line.starts_with(own)) {
            EXPECT_EQ(build.code, 1) << line;
            EXPECT_TRUE(
                has_line(check.out, "Build: " + line.substr(std::string("varnisto-cli build: ").size())))
                << line << "\n"
                << check.out;
            continue;
        }
        const std::string w = line.substr(own.size());
        // The build passes on a dialog's failure as a warning that starts with the name of the
        // check. In check's output that is the check's own line, so it is looked up with no
        // "warning: " in front.
        if (w.starts_with("Parameters: ") || w.starts_with("DALI: ") || w.starts_with("Modbus: ")) {
            EXPECT_TRUE(has_line(check.out, w)) << w << "\n" << check.out;  // a dialog's failure
        } else {
            // The only argument the cases pass is --lenient. When it brings the status to 0, check
            // prints findings as notes, otherwise as warnings. The lenient case that still exits 1
            // does not get here, since its single finding is a dialog failure handled above.
            const std::string as = c.status == 0 && !c.args.empty() ? "note: " : "warning: ";
            EXPECT_TRUE(has_line(check.out, as + w)) << w << "\n" << check.out;
        }
    }
    // The rule holds in one direction only: whatever stops the build must fail check, but check
    // also exits 1 on warnings with which the build succeeds.
    if (build.code != 0) {
        EXPECT_NE(c.status, 0);
    }
}

// The row counts are chosen around different limits. 1100 read rows exceed both the 512 the dialog
// loads and the 1024 the request table holds, so 1100 - 1024 = 76 are left out. 600 rows exceed
// only the first limit and give one finding. --lenient turns warnings into notes with status 0,
// but it does not excuse a failed check, as the last case shows with an address byte of 999.
INSTANTIATE_TEST_SUITE_P(
    Folders, CliCheckFindings,
    ::testing::Values(
        FindingCase{
            "written_by_the_dialogs", {}, {}, 0, {"Parameters: OK", "DALI: OK", "Modbus: OK", "Build: OK"}},
        FindingCase{
            "dali2_without_its_root",
            {{"DALI2_Access.xml",
              "<DALI2_Acces><DALI2_SetAccess_Rules/><DALI2_Functions_Rules/></DALI2_Acces>"}},
            {},
            1,
            {"DALI: OK",
             "Build: \"@/DALI2_Access.xml\": the element \"DALI2_Access\" is missing at the top level"}},
        FindingCase{
            "function_rows_100000",
            {{"DALI2_Access.xml",
              dali2("",
                    repeat(100000,
                           [](int) {
                               // The index is ignored because only the number of rows matters.
                               // Each row is valid, so the DALI check itself reports OK and the
                               // findings come from the table sizes.
                               return std::string(
                                   "<row Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" "
                                   "Channel=\"DALI Broadcast\" Val=\"\" Next_Function=\"\" Mnemonic=\"\"/>");
                           }))}},
            {},
            1,
            {"DALI: OK", "Build: OK",
             "warning: Warning!! The DALI2 file holds 99750 Function rows and 0 DALI Rule rows more than the "
             "tables "
             "can hold: they are not loaded and will be lost on OK",
             Left_Out_Functions}},
        FindingCase{
            "modbus_read_rows_1100",
            {{"ModbusM_SetAccess.xml", modbus_reads(1100)}},
            {},
            1,
            {"Modbus: OK", "Build: OK",
             "warning: The file holds more than 512 rules in a table: only the first 512 are loaded, and OK "
             "saves only those. Table: Modbus Read",
             "warning: \"@/ModbusM_SetAccess.xml\": 1100 requests are enabled but the request table holds "
             "1024; "
             "the last 76 were left out"}},
        FindingCase{"modbus_read_rows_600",
                    {{"ModbusM_SetAccess.xml", modbus_reads(600)}},
                    {"--lenient"},
                    0,
                    {"Modbus: OK", "Build: OK",
                     "note: The file holds more than 512 rules in a table: only the first 512 are loaded, "
                     "and OK saves "
                     "only those. Table: Modbus Read"}},
        FindingCase{"stop_bits_beyond_the_list_with_parity",
                    {{"ParGen.xml",
                      par_gen("<ModbusM_PARITY>1</ModbusM_PARITY><ModbusM_STOPBITS>5</ModbusM_STOPBITS>")}},
                    {},
                    1,
                    {"Parameters: OK", "Build: OK",
                     "warning: \"@/ParGen.xml\": element ModbusM_STOPBITS \"5\": the dialog shows no "
                     "selection and its "
                     "check does not object (OK stores \"-1\"); the build stores Stop_Bits 5, which is no "
                     "item of the "
                     "list"}},
        FindingCase{
            "parity_beyond_the_list_lenient",
            {{"ParGen.xml", par_gen("<ModbusM_PARITY>9</ModbusM_PARITY>")}},
            {"--lenient"},
            0,
            {"Parameters: OK",
             "note: \"@/ParGen.xml\": element ModbusM_PARITY \"9\": the dialog shows no selection and its "
             "check "
             "does not object (OK stores \"-1\"); the build stores Parity 9, which is no item of the list"}},
        FindingCase{"baud_rate_beyond_the_list",
                    {{"ParGen.xml", par_gen("<ModbusM_BAUDRATE>9</ModbusM_BAUDRATE>")}},
                    {},
                    1,
                    {"warning: \"@/ParGen.xml\": element ModbusM_BAUDRATE \"9\": the dialog shows no "
                     "selection and its "
                     "check does not object (OK stores \"-1\"); the build reads \"9600\""}},
        FindingCase{"address_byte_the_dialog_refuses",
                    {{"ParGen.xml", par_gen("<MTCPs_IP4>999</MTCPs_IP4>")}},
                    {"--lenient"},
                    1,
                    {"Parameters: Error Ethernet!! IP Address 4 must be between 0 and 255", "Build: OK"}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(CliBuildChecks, TellsTheDialogsFailuresAndStrictRefusesWhatCheckRefuses) {
    test::TempDir dir;
    test::write_text(dir / "ParGen.xml", par_gen("<MTCPs_IP4>999</MTCPs_IP4>"));
    // The strict run comes first, while the folder has no image yet. Only in this order does the
    // missing bank.bin show that the refusal happened before anything was written.
    const CliRun strict = run_cli({"build", dir.path().string(), "--strict"});
    EXPECT_EQ(strict.code, 1);
    EXPECT_TRUE(has_line(strict.err,
                         "varnisto-cli build: Parameters: Error Ethernet!! IP Address 4 must be between 0 "
                         "and 255"))
        << strict.err;
    EXPECT_FALSE(fs::exists(dir / "bin" / "bank.bin"));

    const CliRun plain = run_cli({"build", dir.path().string()});
    EXPECT_EQ(plain.code, 0) << plain.err;
    // Compares the whole error text, so a second warning, or a different wording, would fail here.
    EXPECT_EQ(
        plain.err,
        "varnisto-cli build: warning: Parameters: Error Ethernet!! IP Address 4 must be between 0 and 255\n");
    EXPECT_TRUE(fs::exists(dir / "bin" / "bank.bin"));

    // A warning alone is enough for --strict; a folder the dialogs wrote builds.
    test::TempDir warned;
    // A parity of 9 passes the dialog's check and gives only a warning, so this refusal comes from
    // the warning and not from a failed check.
    test::write_text(warned / "ParGen.xml", par_gen("<ModbusM_PARITY>9</ModbusM_PARITY>"));
    EXPECT_EQ(run_cli({"build", warned.path().string(), "--strict"}).code, 1);
    EXPECT_FALSE(fs::exists(warned / "bin" / "bank.bin"));
    test::TempDir clean;
    write_dialog_saved(clean.path());
    const CliRun ok = run_cli({"build", clean.path().string(), "--strict"});
    EXPECT_EQ(ok.code, 0) << ok.err;
    // Nothing at all may be reported for the folder written by write_dialog_saved; a new warning
    // that its rules trigger would show up here.
    EXPECT_EQ(ok.err, "");
    EXPECT_TRUE(fs::exists(clean / "bin" / "bank.bin"));
}

}  // namespace
