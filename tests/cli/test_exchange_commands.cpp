// varnisto-cli export and import, run as a user would.
// GCC 12 warns wrongly about std::string concatenation at -O3 (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <map>

#include "dali/rule_tables.h"
#include "exchange/table_exchange.h"
#include "exchange_tables.h"
#include "formats/project_files.h"
#include "run_program.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

using CliResult = test::ProgramRun;
constexpr auto cli = test::run_cli;

const char* project_files[] = {DALI_Access_File_Name, DALI2_Access_File_Name, ModbusM_SetAccess_File_Name};

std::size_t entries(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

// Every table out of a full configuration and into an empty one: the same project files.
TEST(CliExchange, ExportedTablesImportIntoTheSameProjectFiles) {
    test::TempDir from, to, csv;
    const exchange::ProjectTables full = test::full_odd_tables();
    for (const TableSpec& d : table_specs()) d.save(from.path(), full);
    // Functions before access rules: an access rule's Function must name a function rule in use.
    for (const char* name : {"devices", "functions", "access", "modbus-read", "modbus-write"}) {
        SCOPED_TRACE(name);
        const fs::path file = csv / (std::string(name) + ".csv");
        const CliResult e = cli({"export", from.path().string(), name, file.string()});
        ASSERT_EQ(e.code, 0) << e.err;
        EXPECT_EQ(e.out, file.string() + ": " + std::to_string(table_spec_named(name)->rows) + " rows of " +
                             name + "\n");
        const CliResult i = cli({"import", to.path().string(), name, file.string()});
        ASSERT_EQ(i.code, 0) << i.err;
        EXPECT_EQ(i.err, "");
    }
    for (const char* f : project_files) EXPECT_EQ(test::read_text(to / f), test::read_text(from / f)) << f;
    EXPECT_EQ(entries(to.path()), 3u);  // no temporary file left beside them
}

TEST(CliExchange, RefusedImportExitsOneAndChangesNothing) {
    test::TempDir dir;
    const exchange::ProjectTables full = test::full_odd_tables();
    table_spec(TableId::Read).save(dir.path(), full);
    const std::string before = test::read_text(dir / ModbusM_SetAccess_File_Name);
    test::write_text(dir / "in" / "bad.csv",
                     "Slave_ID;Type;Address;NPoint;PollTime;MaxError;Position\r\n"
                     "1;Holding Register;70000;1;100;0;0\r\n");
    const CliResult r =
        cli({"import", dir.path().string(), "modbus-read", (dir / "in" / "bad.csv").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "varnisto-cli import: \"" + (dir / "in" / "bad.csv").string() +
                         "\": Error!!! File line 2 (table row 1), column Address: Error row 1!! [Modbus "
                         "Read] Address must be between 0 "
                         "and 65535\n");
    EXPECT_EQ(test::read_text(dir / ModbusM_SetAccess_File_Name), before);
    EXPECT_EQ(entries(dir.path()), 2u);

    const CliResult missing =
        cli({"import", dir.path().string(), "modbus-read", (dir / "none.csv").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("none.csv"), std::string::npos) << missing.err;
    EXPECT_EQ(test::read_text(dir / ModbusM_SetAccess_File_Name), before);
}

TEST(CliExchange, ImportKeepsTheOtherTableOfTheFile) {
    test::TempDir dir;
    const exchange::ProjectTables full = test::full_odd_tables();
    table_spec(TableId::Write).save(dir.path(), full);
    test::write_text(dir / "one.csv", "Enable,Slave_ID\r\nN,5\r\n");
    ASSERT_EQ(cli({"import", dir.path().string(), "modbus-read", (dir / "one.csv").string()}).code, 0);
    exchange::ProjectTables back;
    table_spec(TableId::Read).load(dir.path(), back);
    EXPECT_EQ(back.modbus.write, full.modbus.write);
    EXPECT_EQ(back.modbus.read[0][ReadColumn::RdSlaveID], "5");
    EXPECT_FALSE(back.modbus.read[1].in_use());
}

TEST(CliExchange, ImportRefusesAProjectFileWithRowsBeyondItsTables) {
    test::TempDir dir;
    std::string rows;
    for (int i = 0; i < 513; ++i) rows += "<row Enable=\"N\" Slave_ID=\"1\"/>";
    const std::string xml = "<EtherNetIP_to_Modbus><Modbus_Read/><Modbus_Write>" + rows +
                            "</Modbus_Write></EtherNetIP_to_Modbus>";
    test::write_text(dir / ModbusM_SetAccess_File_Name, xml);
    test::write_text(dir / "one.csv", "Enable,Slave_ID\r\nN,5\r\n");
    const CliResult r = cli({"import", dir.path().string(), "modbus-read", (dir / "one.csv").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("holds more rows than its tables"), std::string::npos) << r.err;
    EXPECT_EQ(test::read_text(dir / ModbusM_SetAccess_File_Name), xml);
}

TEST(CliExchange, UnknownTableIsAUsageError) {
    test::TempDir dir;
    const CliResult r = cli({"export", dir.path().string(), "lamps", (dir / "x.csv").string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("usage: varnisto-cli export FOLDER TABLE FILE"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "x.csv"));
}

// Two imports of the two tables of one project file at once: each reads the file, replaces
// its table and saves, so without turns one would save over the other's table.
TEST(CliExchange, TwoImportsAtOnceBothLand) {
    test::TempDir csv;
    const exchange::ProjectTables full = test::full_odd_tables();
    const fs::path read_csv = csv / "read.csv", write_csv = csv / "write.csv";
    test::write_text(read_csv, exchange::export_csv(table_spec(TableId::Read), full));
    test::write_text(write_csv, exchange::export_csv(table_spec(TableId::Write), full));
    test::TempDir expected_dir;
    table_spec(TableId::Read).save(expected_dir.path(), full);
    const std::string expected = test::read_text(expected_dir / ModbusM_SetAccess_File_Name);

    constexpr int Rounds = 100;
    int lost = 0;
    for (int round = 0; round < Rounds; ++round) {
        test::TempDir dir;
        auto a = std::async(std::launch::async, [&] {
            return cli({"import", dir.path().string(), "modbus-read", read_csv.string()});
        });
        auto b = std::async(std::launch::async, [&] {
            return cli({"import", dir.path().string(), "modbus-write", write_csv.string()});
        });
        const CliResult ra = a.get(), rb = b.get();
        ASSERT_EQ(ra.code, 0) << ra.err;
        ASSERT_EQ(rb.code, 0) << rb.err;
        if (test::read_text(dir / ModbusM_SetAccess_File_Name) != expected) ++lost;
    }
    EXPECT_EQ(lost, 0) << "rounds that lost a table, of " << Rounds;
}

// An export its own import would refuse is not written: the message gives its size.
TEST(CliExchange, AnExportTooLargeToImportIsRefused) {
    test::TempDir dir;
    test::write_text(
        dir / ModbusM_SetAccess_File_Name,
        "<EtherNetIP_to_Modbus><Modbus_Read><row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" "
        "Address=\"0\" NPoint=\"1\" PollTime=\"100\" MaxError=\"1\" Position=\"0\" Mnemonic=\"" +
            std::string(9u << 20, 'x') + "\"/></Modbus_Read><Modbus_Write/></EtherNetIP_to_Modbus>");
    const fs::path out = dir / "out" / "read.csv";
    fs::create_directories(out.parent_path());
    const CliResult r = cli({"export", dir.path().string(), "modbus-read", out.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("more than the " + std::to_string(exchange::Max_Exchange_Bytes) + " bytes"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(entries(out.parent_path()), 0u);
}

// Functions imported under rules that name a function past the file's last row: refused,
// naming the first such rule, and the project file stays as it was.
TEST(CliExchange, ImportOfFunctionsUnderTheRulesThatNameThemIsRefused) {
    test::TempDir dir;
    RuleTables rules;
    for (size_t i = 0; i < 2; ++i) {
        rules.functions[i].texts = {"Toggle", "No Condition", "1", "DALI Channel 0", "0", "0", "f"};
        rules.access[i].texts = {"Device", "Led Lamp", "1",    "0",
                                 "0",      "100",      "1000", std::to_string(i + 1) + " - f",
                                 "0",      "1",        "rule"};
    }
    write_rule_tables(rules, dir / DALI2_Access_File_Name);
    const std::string before = test::read_text(dir / DALI2_Access_File_Name);
    test::write_text(dir / "in" / "f.csv",
                     "Function,Condition,Value,Channel,Val,Next_Function,Mnemonic\r\n"
                     "Toggle,No Condition,1,DALI Channel 0,0,0,f\r\n");
    const CliResult r = cli({"import", dir.path().string(), "functions", (dir / "in" / "f.csv").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "varnisto-cli import: \"" + (dir / "in" / "f.csv").string() +
                  "\": Set Access row 2: Function \"2 - f\" points past the last function in use, 1\n");
    EXPECT_EQ(test::read_text(dir / DALI2_Access_File_Name), before);
}

namespace {

// A configuration written by hand in the writers' own layout, holding every attribute the
// readers take: Dimming Modes and access rules' Events that no dialog shows, hidden write
// flags, odd yes/no spellings both readings agree on.
void write_hand_folder(const fs::path& dir) {
    std::string dali = "<DALI_Access>";
    const char* recall[] = {"None", "Recall Min-Max Level for Switch", "Recall Old Value Level for Switch"};
    for (int n = 0; n < 64; ++n) {
        const std::string e = "DALI_ID_DEVICE_" + std::to_string(n);
        dali += "<" + e + ">" + (n % 3 != 0 ? "1" : "0") + "</" + e + ">";
        if (n % 4 == 1) dali += "<" + e + "_DIMMING_MODE>Start Break</" + e + "_DIMMING_MODE>";
        dali += "<" + e + "_MIN_MAN_VALUE>" + (n % 2 == 0 ? "1" : "0") + "</" + e + "_MIN_MAN_VALUE>";
        dali += "<" + e + "_RECALL_LEVEL>" + recall[n % 3] + "</" + e + "_RECALL_LEVEL>";
    }
    dali += "</DALI_Access><!--SW_VERSION = 1.101-->";
    test::write_text(dir / DALI_Access_File_Name, dali);
    test::write_text(
        dir / DALI2_Access_File_Name,
        "<DALI2_Access><DALI2_Functions_Rules>"
        "<row Function=\"Set Out\" Condition=\"When Equal to Value\" Value=\"Short Press\" Channel=\"DALI "
        "Group 3\" "
        "Val=\"254\" Next_Function=\"2\" Mnemonic=\"hall on\"/>"
        "<row Function=\"Dim Up\" Condition=\"AND Logic with Value\" Value=\"Occupied\" Channel=\"DALI "
        "Channel 12\" "
        "Val=\"10\" Next_Function=\"0\" Mnemonic=\"\"/>"
        "<row Function=\"Toggle\" Condition=\"No Condition\" Value=\"2,5\" Channel=\"DALI Broadcast\" "
        "Val=\"0\" "
        "Next_Function=\"\" Mnemonic=\"toggle\"/>"
        "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>"
        "<row Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Push Button\" ChannelNumber=\"5\" Instance=\"3\" "
        "Command=\"0\" TimeSend=\"100\" TimeOut=\"2000\" Function=\"1 - hall on\" Position=\"4\" "
        "NumBytes=\"2\" "
        "Mnemonic=\"button\" Event=\"Long Press Start\"/>"
        "<row Enable=\"N\" DeviceSensor=\"Sensor\" Type=\"Light Sensor\" ChannelNumber=\"9\" Instance=\"0\" "
        "Command=\"0\" TimeSend=\"\" TimeOut=\"\" Function=\"\" Position=\"99\" NumBytes=\"\" "
        "Mnemonic=\"off\" "
        "Event=\"2\"/>"
        "<row Enable=\"Y\" DeviceSensor=\"Device\" Type=\"Led Lamp\" ChannelNumber=\"12\" Instance=\"0\" "
        "Command=\"160\" TimeSend=\"500\" TimeOut=\"0\" Function=\"0 - None\" Position=\"10\" NumBytes=\"1\" "
        "Mnemonic=\"lamp level\"/>"
        "<row Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Occupancy Sensor\" ChannelNumber=\"7\" "
        "Instance=\"1\" "
        "Command=\"5\" TimeSend=\"1000\" TimeOut=\"60000\" Function=\"2 - \" Position=\"0\" NumBytes=\"1\" "
        "Mnemonic=\"presence\" Event=\"2\"/>"
        "</DALI2_SetAccess_Rules></DALI2_Access><!--SW_VERSION = 1.101-->");
    test::write_text(
        dir / ModbusM_SetAccess_File_Name,
        "<EtherNetIP_to_Modbus><Modbus_Read>"
        "<row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" Address=\"100\" NPoint=\"10\" "
        "PollTime=\"1000\" "
        "MaxError=\"3\" Position=\"0\" Bit=\"\" Swap=\"Y\" Mnemonic=\"meter\"/>"
        "<row Enable=\"N\" Slave_ID=\"9\" Type=\"Holding Register\" Address=\"\" NPoint=\"\" PollTime=\"\" "
        "MaxError=\"\" Position=\"\" Bit=\"\" Swap=\"\" Mnemonic=\"unused\"/>"
        "<row Enable=\" y \" Slave_ID=\"2\" Type=\"Coil Status\" Address=\"0\" NPoint=\"10\" "
        "PollTime=\"500\" "
        "MaxError=\"0\" Position=\"20\" Bit=\"3\" Swap=\"N\" Mnemonic=\"coils\"/>"
        "</Modbus_Read><Modbus_Write>"
        "<row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" Address=\"200\" NPoint=\"1\" "
        "PollTime=\"0\" "
        "OnChange=\"Y\" OnCMD=\"n\" MaxError=\"1\" Position=\"0\" Bit=\"\" Swap=\"N\" Mnemonic=\"set\"/>"
        "<row Enable=\"Y\" Slave_ID=\"4\" Type=\"Coil Status\" Address=\"7\" NPoint=\"3\" PollTime=\"250\" "
        "OnChange=\"N\" OnCMD=\"Y\" MaxError=\"2\" Position=\"8\" Bit=\"5\" Swap=\"Y\" Mnemonic=\"coils "
        "out\"/>"
        "</Modbus_Write></EtherNetIP_to_Modbus><!--SW_VERSION = 1.101-->");
    fs::copy_file(test::fixtures_dir() / "image_full" / "ParGen.xml", dir / "ParGen.xml");
}

std::map<std::string, std::string> project_texts(const fs::path& dir) {
    std::map<std::string, std::string> texts;
    for (const char* f : project_files) texts[f] = test::read_text(dir / f);
    return texts;
}

// The image the folder builds.
std::string built_image(const fs::path& dir) {
    const CliResult b = cli({"build", dir.string()});
    EXPECT_EQ(b.code, 0) << b.err;
    return test::read_text(dir / "bin" / "bank.bin");
}

// Every data row of a CSV text, header kept first, in reverse order: a sort by the first
// column, descending.
std::string reversed_rows(const std::string& csv) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < csv.size()) {
        const std::size_t end = csv.find('\n', pos);
        lines.push_back(csv.substr(pos, end == std::string::npos ? std::string::npos : end + 1 - pos));
        pos = end == std::string::npos ? csv.size() : end + 1;
    }
    std::reverse(lines.begin() + 1, lines.end());
    std::string out;
    for (const std::string& l : lines) out += l;
    return out;
}

const char* const table_order[] = {"devices", "functions", "access", "modbus-read", "modbus-write"};

}  // namespace

// Export then import of each table leaves a hand-written configuration as it was, values no
// dialog shows included: the project files byte for byte and the image the build makes.
TEST(CliExchange, HandWrittenFolderSurvivesExportAndImportOfEveryTable) {
    test::TempDir dir, csv;
    write_hand_folder(dir.path());
    const auto files = project_texts(dir.path());
    const std::string image = built_image(dir.path());
    ASSERT_FALSE(image.empty());
    for (const char* name : table_order) {
        SCOPED_TRACE(name);
        const fs::path file = csv / (std::string(name) + ".csv");
        const CliResult e = cli({"export", dir.path().string(), name, file.string()});
        ASSERT_EQ(e.code, 0) << e.err;
        const CliResult i = cli({"import", dir.path().string(), name, file.string()});
        ASSERT_EQ(i.code, 0) << i.err;
        EXPECT_EQ(project_texts(dir.path()), files);
    }
    EXPECT_EQ(built_image(dir.path()), image);
}

// A device file sorted by its address, last first: every device goes back to its address.
TEST(CliExchange, SortedDeviceFileImportsEachDeviceToItsAddress) {
    test::TempDir dir, csv;
    std::string dali = "<DALI_Access>";
    for (int n = 0; n < 64; ++n)
        dali += "<DALI_ID_DEVICE_" + std::to_string(n) + ">" + (n >= 60 ? "1" : "0") + "</DALI_ID_DEVICE_" +
                std::to_string(n) + ">";
    test::write_text(dir / DALI_Access_File_Name, dali + "</DALI_Access>");
    const fs::path file = csv / "devices.csv";
    ASSERT_EQ(cli({"export", dir.path().string(), "devices", file.string()}).code, 0);
    const std::string exported = test::read_text(file);
    test::write_text(file, reversed_rows(exported));
    const CliResult i = cli({"import", dir.path().string(), "devices", file.string()});
    ASSERT_EQ(i.code, 0) << i.err;
    EXPECT_EQ(i.out, dir.path().string() + ": 64 rows of devices imported\n");
    exchange::ProjectTables back;
    table_spec(TableId::Devices).load(dir.path(), back);
    for (int n = 0; n < 64; ++n) EXPECT_EQ(back.devices[static_cast<size_t>(n)].Enabled, n >= 60) << n;
    // Exported again, the same file as before the sort.
    ASSERT_EQ(cli({"export", dir.path().string(), "devices", file.string()}).code, 0);
    EXPECT_EQ(test::read_text(file), exported);
}

// Rows placed by number may leave an empty row above rows in use; saving would drop those,
// so the import is refused and the file stays.
TEST(CliExchange, ImportRefusesAGapItsSaveWouldDrop) {
    test::TempDir dir;
    write_hand_folder(dir.path());
    const std::string before = test::read_text(dir / ModbusM_SetAccess_File_Name);
    test::write_text(dir / "gap.csv", "Row,Slave_ID,Enable\r\n1,1,N\r\n3,3,N\r\n");
    const CliResult r = cli({"import", dir.path().string(), "modbus-read", (dir / "gap.csv").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "varnisto-cli import: \"" + (dir / "gap.csv").string() +
                         "\": row 2 of modbus-read is empty, so the rows below it would be lost; nothing was "
                         "changed\n");
    EXPECT_EQ(test::read_text(dir / ModbusM_SetAccess_File_Name), before);
}

// A yes/no text no reading takes as yes: refused by import, and `check` says how the build
// reads what is already in a file.
TEST(CliExchange, ModbusYesNoTextsAreRefusedAndCheckedForWhatTheBuildReads) {
    test::TempDir dir;
    write_hand_folder(dir.path());
    const std::string before = test::read_text(dir / ModbusM_SetAccess_File_Name);
    struct Case {
        const char* table;
        std::string csv;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"modbus-read", "Slave_ID,Enable\r\n1,Y\r\n2,TRUE\r\n",
         "Error!!! Line 3, column Enable: the cell must be one of: Y, N"},
        {"modbus-read", "Slave_ID,Enable,Swap\r\n1,N,maybe\r\n",
         "Error!!! Line 2, column Swap: the cell must be one of: Y, N"},
        {"modbus-write", "Slave_ID,Enable,OnCMD\r\n1,N,1\r\n",
         "Error!!! Line 2, column OnCMD: the cell must be one of: Y, N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        test::write_text(dir / "in.csv", c.csv);
        const CliResult r = cli({"import", dir.path().string(), c.table, (dir / "in.csv").string()});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "varnisto-cli import: \"" + (dir / "in.csv").string() + "\": " + c.message + "\n");
        EXPECT_EQ(test::read_text(dir / ModbusM_SetAccess_File_Name), before);
    }

    std::string xml = before;
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = xml.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        xml.replace(at, from.size(), to);
    };
    replace("Enable=\" y \"", "Enable=\"TRUE\"");
    replace("Swap=\"Y\" Mnemonic=\"meter\"", "Swap=\"maybe\" Mnemonic=\"meter\"");
    replace("OnCMD=\"Y\"", "OnCMD=\"yes\"");
    test::write_text(dir / ModbusM_SetAccess_File_Name, xml);
    const CliResult check = cli({"check", dir.path().string(), "--lenient"});
    EXPECT_EQ(check.code, 0) << check.err;
    // Appended, not added: a short literal before a string trips a false -Wrestrict of g++ 12.
    std::string file = "\"";
    file.append((dir / ModbusM_SetAccess_File_Name).string()).append("\": ");
    for (const std::string& note : {file + "Modbus_Read row 1, attribute Swap \"maybe\": the dialog shows "
                                           "Swap clear; the build reads it as "
                                           "\"N\" (does not swap)",
                                    file + "Modbus_Read row 3, attribute Enable \"TRUE\": the dialog shows "
                                           "Enable clear; the build reads it as "
                                           "\"N\" (skips the request)",
                                    file + "Modbus_Write row 2, attribute OnCMD \"yes\": the dialog shows "
                                           "OnCMD clear; the build reads it as "
                                           "\"N\" (does not write on command)"})
        EXPECT_NE(check.out.find("note: " + note + "\n"), std::string::npos) << note << "\n" << check.out;
}

namespace {

// LibreOffice's soffice on the PATH; empty when it is not installed.
fs::path find_soffice() {
#ifdef _WIN32
    return {};
#else
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / "soffice";
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return {};
#endif
}

// Converts `file` with LibreOffice into `format` in `out`, bounded in time; the converted file.
fs::path soffice_convert(const fs::path& soffice, const fs::path& profile, const fs::path& file,
                         const std::string& format, const std::vector<std::string>& filter,
                         const fs::path& out) {
    std::vector<std::string> args = {"120", soffice.string(),
                                     "-env:UserInstallation=file://" + profile.string(), "--headless"};
    args.insert(args.end(), filter.begin(), filter.end());
    args.insert(args.end(), {"--convert-to", format, "--outdir", out.string(), file.string()});
    const test::ProgramRun r = test::run_program("/usr/bin/timeout", args);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    const std::string ext = format.substr(0, format.find(':'));
    return out / (file.stem().string() + "." + ext);
}

}  // namespace

// Each table's file, its rows reordered as a sort leaves them and taken through LibreOffice
// (CSV to a spreadsheet and back to CSV, every column as text), imports to the same project
// files and the same image.
TEST(CliExchange, FilesReorderedAndSavedByLibreOfficeImportToTheSameConfiguration) {
    const fs::path soffice = find_soffice();
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    test::TempDir dir, work;
    write_hand_folder(dir.path());
    const auto files = project_texts(dir.path());
    const std::string image = built_image(dir.path());
    // Column c as text: "c/2", joined by "/".
    std::vector<std::string> formats;
    for (int c = 1; c <= 20; ++c) formats.push_back(std::to_string(c) + std::string("/2"));
    std::string as_text = "CSV:44,34,76,1,";
    for (std::size_t c = 0; c < formats.size(); ++c)
        as_text += (c > 0 ? std::string("/") : std::string()) + formats[c];
    for (const char* name : table_order) {
        SCOPED_TRACE(name);
        const fs::path csv = work / (std::string(name) + ".csv");
        ASSERT_EQ(cli({"export", dir.path().string(), name, csv.string()}).code, 0);
        test::write_text(csv, reversed_rows(test::read_text(csv)));
        const fs::path ods =
            soffice_convert(soffice, work / "profile", csv, "ods", {"--infilter=" + as_text}, work / "ods");
        const fs::path back = soffice_convert(
            soffice, work / "profile", ods, "csv:Text - txt - csv (StarCalc):44,34,76,1", {}, work / "back");
        const std::string saved = test::read_text(back);
        ASSERT_FALSE(saved.empty());
        EXPECT_NE(saved, test::read_text(csv));  // LibreOffice wrote it its own way
        const CliResult i = cli({"import", dir.path().string(), name, back.string()});
        ASSERT_EQ(i.code, 0) << i.err;
        EXPECT_EQ(project_texts(dir.path()), files);
    }
    EXPECT_EQ(built_image(dir.path()), image);
}
