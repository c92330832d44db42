// varnisto-cli export and import, run as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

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
