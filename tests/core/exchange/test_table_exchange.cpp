#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/csv_text.h"
#include "exchange/table_exchange.h"
#include "exchange_tables.h"
#include "formats/project_files.h"
#include "test_files.h"

using namespace varnisto;
using namespace varnisto::exchange;

namespace {

const StringTable& english() {
    static const StringTable t;
    return t;
}

Imported import(TableId id, const std::string& csv, const ProjectTables& current = {}) {
    return import_csv(table_spec(id), csv, current, english(), ',');
}

std::string project_file_of(TableId id) {
    switch (id) {
        case TableId::Devices:
            return DALI_Access_File_Name;
        case TableId::Access:
        case TableId::Functions:
            return DALI2_Access_File_Name;
        default:
            return ModbusM_SetAccess_File_Name;
    }
}

// ---- lossless ----

// Every table, full and with odd texts: project file -> CSV -> project file gives the same
// bytes, and the table comes back cell for cell.
TEST(TableExchange, ExportThenImportGivesTheSameProjectFileForEveryTable) {
    for (const TableSpec& desc : table_specs()) {
        SCOPED_TRACE(desc.name);
        test::TempDir before, after;
        const ProjectTables full = test::full_odd_tables();
        desc.save(before.path(), full);
        ProjectTables loaded;
        ASSERT_FALSE(desc.load(before.path(), loaded));
        ASSERT_EQ(desc.used_rows(loaded), desc.rows);

        const std::string csv = export_csv(desc, loaded);
        ProjectTables emptied = loaded;
        desc.clear(emptied);
        const Imported back = import_csv(desc, csv, emptied, english(), ',');
        ASSERT_TRUE(back.tables) << back.refusal;
        EXPECT_EQ(back.rows, desc.rows);
        desc.save(after.path(), *back.tables);

        const std::string name = project_file_of(desc.id);
        const std::string original = test::read_text(before / name);
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(test::read_text(after / name), original);
        for (int r = 0; r < desc.rows; ++r)
            ASSERT_EQ(desc.row_texts(*back.tables, r), desc.row_texts(full, r)) << r;
    }
}

TEST(TableExchange, ExportWritesHeaderQuotedCellsAndGuardedFormulas) {
    ProjectTables t;
    t.modbus.read[0][RdSlaveID] = "1";
    t.modbus.read[0][RdMnemonic] = "pump \"A\", left";
    t.modbus.read[1][RdSlaveID] = "2";
    t.modbus.read[1][RdMnemonic] = "=HYPERLINK(\"x\")";
    t.modbus.read[2][RdMnemonic] = "after the rows in use";
    const std::string csv = export_csv(table_spec(TableId::Read), t);
    EXPECT_EQ(csv,
              "\xEF\xBB\xBF"
              "Row,Enable,Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position,Bit,Swap,Mnemonic\r\n"
              "1,Y,1,,,,,,,,,\"pump \"\"A\"\", left\"\r\n"
              "2,Y,2,,,,,,,,,\"'=HYPERLINK(\"\"x\"\")\"\r\n");
}

TEST(TableExchange, HeadersAreTheProjectFileNames) {
    auto headers = [](TableId id) {
        std::vector<std::string> h;
        for (const ColumnDef* c : table_spec(id).exchanged()) h.push_back(c->exchange_name());
        return h;
    };
    EXPECT_EQ(headers(TableId::Devices),
              (std::vector<std::string>{"DALI_ID_DEVICE", "DALI_ID_DEVICE_MIN_MAN_VALUE",
                                        "DALI_ID_DEVICE_RECALL_LEVEL", "DALI_ID_DEVICE_DIMMING_MODE"}));
    EXPECT_EQ(headers(TableId::Access),
              (std::vector<std::string>{"Enable", "DeviceSensor", "Type", "ChannelNumber", "Instance",
                                        "Command", "TimeSend", "TimeOut", "Function", "Position", "NumBytes",
                                        "Mnemonic", "Event"}));
    EXPECT_EQ(headers(TableId::Functions),
              (std::vector<std::string>{"Function", "Condition", "Value", "Channel", "Val", "Next_Function",
                                        "Mnemonic"}));
    EXPECT_EQ(
        headers(TableId::Write),
        (std::vector<std::string>{"Enable", "Slave_ID", "Type", "Address", "NPoint", "PollTime", "OnChange",
                                  "OnCMD", "MaxError", "Position", "Bit", "Swap", "Mnemonic"}));
    // The key column written first: the DALI short address, else the row number.
    for (const TableSpec& desc : table_specs()) {
        SCOPED_TRACE(desc.name);
        const std::string csv = export_csv(desc, test::full_odd_tables());
        const std::string first = desc.id == TableId::Devices ? "Address," : "Row,";
        EXPECT_EQ(csv.substr(3, first.size()), first);
    }
}

TEST(TableExchange, FormulaGuardGivesEveryCellBack) {
    for (const std::string s :
         {"", "'", "''", "'a", "=1", "'=1", "''=1", "+", "-5", "@x", "\tx", "\rx", "a=b", "'''"}) {
        const std::string written = guarded_cell(s);
        EXPECT_EQ(read_guarded_cell(written), s) << s;
        const bool formula_start =
            !written.empty() && std::string("=+-@\t\r").find(written[0]) != std::string::npos;
        EXPECT_FALSE(formula_start) << s;
    }
}

// ---- what spreadsheets write ----

struct Dialect {
    const char* name;
    std::string bytes;
    std::vector<std::vector<std::string>> rows;  // Slave_ID, Type, Mnemonic of the rows
};

// The rows are disabled, so the table's check leaves their empty numbers alone.
TEST(TableExchange, ImportTakesWhatSpreadsheetsWrite) {
    const std::vector<Dialect> cases = {
        {"comma, LF",
         "Enable,Slave_ID,Type,Mnemonic\nN,1,Coil Status,a\nN,2,Input Register,b\n",
         {{"1", "Coil Status", "a"}, {"2", "Input Register", "b"}}},
        {"semicolon, CRLF, BOM",
         "\xEF\xBB\xBF"
         "Enable;Slave_ID;Type;Mnemonic\r\nN;1;Coil Status;a,b\r\n",
         {{"1", "Coil Status", "a,b"}}},
        {"tab",
         "Enable\tSlave_ID\tType\tMnemonic\r\nN\t7\tHolding Register\tx;y\r\n",
         {{"7", "Holding Register", "x;y"}}},
        {"Windows-1252", "Enable;Slave_ID;Mnemonic\r\nN;3;Caff\xE8 \x80 5\r\n", {{"3", "", "Caffè € 5"}}},
        {"quoted delimiters, quotes and line breaks",
         "Enable,Slave_ID,Mnemonic\r\n\"N\",\"1\",\"a,b;c\"\"d\"\"\r\nsecond line\"\r\n",
         {{"1", "", "a,b;c\"d\"\r\nsecond line"}}},
        {"columns in any order, names in other case and with blanks",
         "mnemonic, SLAVE ID ,type,ENABLE\nm,5,Coil Status,N\n",
         {{"5", "Coil Status", "m"}}},
        {"blank lines and rows of bare delimiters left out",
         "Enable,Slave_ID,Mnemonic\n\nN,1,a\n,,\nN,2,b\n\n",
         {{"1", "", "a"}, {"2", "", "b"}}},
        {"cells keep their blanks", "Enable,Slave_ID,Mnemonic\nN, 4 ,  two  \n", {{" 4 ", "", "  two  "}}},
        {"a guarded formula", "Enable,Slave_ID,Mnemonic\nN,1,'=SUM(A1)\n", {{"1", "", "=SUM(A1)"}}},
        {"no line end after the last row", "Enable,Slave_ID\r\nN,9", {{"9", "", ""}}},
    };
    for (const Dialect& d : cases) {
        SCOPED_TRACE(d.name);
        ProjectTables current;
        current.modbus.read[300][RdSlaveID] = "old";  // replaced: rows behind the file are cleared
        const Imported got = import(TableId::Read, d.bytes, current);
        ASSERT_TRUE(got.tables) << got.refusal;
        EXPECT_EQ(got.rows, static_cast<int>(d.rows.size()));
        const auto& read = got.tables->modbus.read;
        for (size_t r = 0; r < d.rows.size(); ++r) {
            EXPECT_EQ(read[r][RdEnable], "N");
            EXPECT_EQ(read[r][RdSlaveID], d.rows[r][0]);
            EXPECT_EQ(read[r][RdType], d.rows[r][1]);
            EXPECT_EQ(read[r][RdMnemonic], d.rows[r][2]);
            EXPECT_EQ(read[r][RdPosition], "");
        }
        EXPECT_FALSE(read[d.rows.size()].in_use());
        EXPECT_EQ(read[300][RdSlaveID], "");
    }
}

TEST(TableExchange, ColumnsLeftOutGetTheClearedRowsTexts) {
    const Imported got = import(TableId::Write,
                                "Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position\r\n"
                                "1,Holding Register,0,1,0,0,0\r\n");
    ASSERT_TRUE(got.tables) << got.refusal;
    const WriteRule& w = got.tables->modbus.write[0];
    EXPECT_EQ(w[WrEnable], "Y");
    for (WriteColumn c : {WrOnChange, WrOnCMD, WrBit, WrSwap, WrMnemonic}) EXPECT_EQ(w[c], "") << c;
    const Imported access = import(TableId::Access, "DeviceSensor,Mnemonic\r\nDevice,x\r\n");
    // Enable yes, and so the empty numbers are refused by the access rules' own check.
    EXPECT_EQ(access.refusal,
              "Error!!! File line 2 (table row 1), column Type: Set Access - Error Row 1!! The Type selected "
              "is not "
              "compatible with the Device");
}

TEST(TableExchange, DecimalCommasInFunctionValuesAreKeptAndPass) {
    const Imported got = import(TableId::Functions,
                                "Function;Condition;Value;Channel\r\n"
                                "Set Out;When Greater to Value;12,5;DALI Channel 3\r\n"
                                "Dim Up;When Lower to Value;\"0,25\";DALI Broadcast\r\n");
    ASSERT_TRUE(got.tables) << got.refusal;
    EXPECT_EQ(got.tables->rules.functions[0][Fun_Value], "12,5");
    EXPECT_EQ(got.tables->rules.functions[1][Fun_Value], "0,25");
}

// Rows in any order, as a spreadsheet sorted them: each device goes to its address, each
// rule to its row number; without the Row column rules follow in order.
TEST(TableExchange, RowsGoWhereTheirKeyPutsThem) {
    std::string devices = "DALI_ID_DEVICE_RECALL_LEVEL,address,DALI_ID_DEVICE,DALI_ID_DEVICE_DIMMING_MODE\n";
    for (int n = 63; n >= 0; --n)
        devices += std::string(n == 5 ? "Recall Old Value Level for Switch" : "None") + ", " +
                   std::to_string(n) + " ," + (n >= 60 ? "1" : "0") + "," +
                   (n == 7 ? "Start Break" : "Normal") + "\n";
    ProjectTables current;
    current.devices[10].Min_Max_Value = true;
    const Imported got = import(TableId::Devices, devices, current);
    ASSERT_TRUE(got.tables) << got.refusal;
    EXPECT_EQ(got.rows, 64);
    for (int n = 0; n < 64; ++n) EXPECT_EQ(got.tables->devices[static_cast<size_t>(n)].Enabled, n >= 60) << n;
    EXPECT_EQ(got.tables->devices[5].Recall_Level, "Recall Old Value Level for Switch");
    EXPECT_EQ(got.tables->devices[7].Dimming_Mode, "Start Break");
    EXPECT_EQ(got.tables->devices[6].Dimming_Mode, "Normal");
    EXPECT_FALSE(got.tables->devices[10].Min_Max_Value);  // the file's column left out: the default

    const std::string head = "Slave_ID,Row,Mnemonic,Enable\r\n";
    ProjectTables old;
    old.modbus.read[1][RdSlaveID] = "7";
    const Imported read = import(TableId::Read, head + "3,3,c,N\r\n1,1,a,N\r\n2,+2,b,N\r\n5,5,e,N\r\n", old);
    ASSERT_TRUE(read.tables) << read.refusal;
    EXPECT_EQ(read.rows, 4);
    const auto& r = read.tables->modbus.read;
    EXPECT_EQ(r[0][RdMnemonic], "a");
    EXPECT_EQ(r[1][RdMnemonic], "b");
    EXPECT_EQ(r[2][RdMnemonic], "c");
    EXPECT_FALSE(r[3].in_use());  // a gap stays an empty row
    EXPECT_EQ(r[3], ReadRule{});
    EXPECT_EQ(r[4][RdMnemonic], "e");

    const Imported in_order = import(TableId::Read, "Slave_ID,Mnemonic,Enable\r\n3,c,N\r\n1,a,N\r\n");
    ASSERT_TRUE(in_order.tables) << in_order.refusal;
    EXPECT_EQ(in_order.tables->modbus.read[0][RdMnemonic], "c");
    EXPECT_EQ(in_order.tables->modbus.read[1][RdMnemonic], "a");
}

// A table with rows in use below an empty one: exported with their numbers, they come back
// to the same rows.
TEST(TableExchange, RowsBelowAGapKeepTheirPlace) {
    ProjectTables t = test::full_odd_tables();
    t.rules.functions[3] = FunctionRule{};
    const TableSpec& f = table_spec(TableId::Functions);
    const Imported back = import_csv(f, export_csv(f, t), ProjectTables{}, english(), ',');
    ASSERT_TRUE(back.tables) << back.refusal;
    EXPECT_EQ(back.rows, Function_Rule_Count - 1);
    EXPECT_EQ(back.tables->rules.functions, t.rules.functions);
}

// ---- refusals ----

struct Refusal {
    const char* name;
    TableId table;
    std::string bytes;
    std::string message;
};

std::string rows(int n, const std::string& row) {
    std::string s;
    for (int i = 0; i < n; ++i) s += row;
    return s;
}

TEST(TableExchange, ImportRefusesNamingLineAndColumnAndChangesNothing) {
    const std::string ok_read = "1,Holding Register,0,1,100,0,0\r\n";
    const std::string read_head = "Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position\r\n";
    const std::vector<Refusal> cases = {
        {"unknown column", TableId::Read, "Slave_ID,Colour\r\n1,red\r\n",
         "Error!!! Line 1: unknown column Colour"},
        {"duplicated column", TableId::Read, "Slave_ID,Type,slave id\r\n",
         "Error!!! Line 1: column given twice: slave id"},
        {"missing required column", TableId::Write, "Enable,Mnemonic\r\nY,x\r\n",
         "Error!!! Line 1: the required column is missing: Slave_ID"},
        {"missing key of the access rules", TableId::Access, "Enable,Type\r\n",
         "Error!!! Line 1: the required column is missing: DeviceSensor"},
        {"more rows than the table", TableId::Read, read_head + rows(513, ok_read),
         "Error!!! The file holds more rows than the table, which has 512"},
        {"more rows than the device table", TableId::Devices, "Address,DALI_ID_DEVICE\n" + rows(65, "1,1\n"),
         "Error!!! The file holds more rows than the table, which has 64"},
        {"the table's own check, read", TableId::Read,
         read_head + ok_read + "300,Holding Register,0,1,100,0,0\r\n",
         "Error!!! File line 3 (table row 2), column Slave_ID: Error row 2!! [Modbus Read] Slave ID must be "
         "between 1 and 247"},
        {"the check's line counts line breaks inside cells", TableId::Write,
         "Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position,Mnemonic\r\n"
         "1,Holding Register,0,1,0,0,0,\"two\r\nlines\"\r\n"
         "1,Holding Register,0,1,0,0,1539,x\r\n",
         "Error!!! File line 4 (table row 2), column Position: Error row 2!! [Modbus Write] Too many bytes "
         "to read starting "
         "from the "
         "Position indicate"},
        {"the table's own check, functions", TableId::Functions,
         "Function;Condition;Value\r\nSet Out;No Condition;12,5x\r\n",
         "Error!!! File line 2 (table row 1), column Value: Functions - Error Row 1!! Value must be a valid "
         "float value"},
        {"the table's own check, access", TableId::Access,
         "DeviceSensor,Type,ChannelNumber,Instance,Command,TimeSend,TimeOut,Position\r\n"
         "Device,Dimmer,64,0,0,0,0,0\r\n",
         "Error!!! File line 2 (table row 1), column ChannelNumber: Set Access - Error Row 1!! Channel "
         "Number Must be Between 0 "
         "and 63"},
        {"a yes/no cell of the device table", TableId::Devices, "Address,DALI_ID_DEVICE\r\n0,1\r\n1,Y\r\n",
         "Error!!! Line 3, column DALI_ID_DEVICE: the cell must be one of: 1, 0"},
        {"a Dimming Mode the list does not hold", TableId::Devices,
         "Address,DALI_ID_DEVICE,DALI_ID_DEVICE_DIMMING_MODE\r\n0,1,start break\r\n",
         "Error!!! Line 2, column DALI_ID_DEVICE_DIMMING_MODE: the cell must be one of: Normal, Start Break"},
        {"a Recall Level the list does not hold", TableId::Devices,
         "Address,DALI_ID_DEVICE,DALI_ID_DEVICE_RECALL_LEVEL\r\n0,1,none\r\n",
         "Error!!! Line 2, column DALI_ID_DEVICE_RECALL_LEVEL: the cell must be one of: None, Recall Min-Max "
         "Level "
         "for Switch, Recall Old Value Level for Switch"},
        {"an Enable of the access rules", TableId::Access, "Enable,DeviceSensor\r\nyes,Device\r\n",
         "Error!!! Line 2, column Enable: the cell must be one of: Y, N"},
        // The device table's address.
        {"no Address column", TableId::Devices, "DALI_ID_DEVICE\r\n" + rows(64, "1\r\n"),
         "Error!!! Line 1: the required column is missing: Address"},
        {"a row without its address", TableId::Devices, "Address,DALI_ID_DEVICE\r\n0,1\r\n ,1\r\n",
         "Error!!! Line 3, column Address: the cell cannot be empty in a row in use"},
        {"an address past 63", TableId::Devices, "Address,DALI_ID_DEVICE\r\n64,1\r\n",
         "Error!!! Line 2, column Address: the number must be a whole number from 0 to 63"},
        {"an address that is no number", TableId::Devices, "DALI_ID_DEVICE;Address\r\n1;0;\r\n1;A3\r\n",
         "Error!!! Line 3, column Address: the number must be a whole number from 0 to 63"},
        {"an address given twice", TableId::Devices, "Address,DALI_ID_DEVICE\r\n0,1\r\n1,1\r\n\r\n01,0\r\n",
         "Error!!! Line 5, column Address: the number is given twice, first on line 3"},
        {"an address left out", TableId::Devices,
         [] {
             std::string csv = "Address,DALI_ID_DEVICE\r\n";
             for (int n = 0; n < 64; ++n)
                 if (n != 17) csv += std::to_string(n) + ",1\r\n";
             return csv;
         }(),
         "Error!!! No row of the file has the number 17 in the column Address"},
        {"two Address columns", TableId::Devices, "Address,DALI_ID_DEVICE,address\r\n",
         "Error!!! Line 1: column given twice: address"},
        // The rule tables' row number.
        {"row 0", TableId::Functions, "Row,Function\r\n0,Set Out\r\n",
         "Error!!! Line 2, column Row: the number must be a whole number from 1 to 250"},
        {"a row past the table", TableId::Read, "Row,Slave_ID,Enable\r\n1,1,N\r\n513,1,N\r\n",
         "Error!!! Line 3, column Row: the number must be a whole number from 1 to 512"},
        {"a row number given twice", TableId::Access,
         "Row,DeviceSensor,Enable\r\n2,Device,N\r\n1,Device,N\r\n2,Sensor,N\r\n",
         "Error!!! Line 4, column Row: the number is given twice, first on line 2"},
        {"a row without its number", TableId::Write, "Slave_ID,Row,Enable\r\n1,1,N\r\n2,,N\r\n",
         "Error!!! Line 3, column Row: the cell cannot be empty in a row in use"},
        // Yes/no cells of the Modbus tables.
        {"Enable TRUE", TableId::Read, "Slave_ID,Enable\r\n1,N\r\n2,TRUE\r\n",
         "Error!!! Line 3, column Enable: the cell must be one of: Y, N"},
        {"Enable 1", TableId::Read, "Slave_ID,Enable\r\n1,1\r\n",
         "Error!!! Line 2, column Enable: the cell must be one of: Y, N"},
        {"Enable yes", TableId::Write, "Slave_ID,Enable\r\n1,yes\r\n",
         "Error!!! Line 2, column Enable: the cell must be one of: Y, N"},
        {"Swap maybe", TableId::Read, "Slave_ID,Enable,Swap\r\n1,N,maybe\r\n",
         "Error!!! Line 2, column Swap: the cell must be one of: Y, N"},
        {"Swap y, which the build takes as no", TableId::Write, "Slave_ID,Enable,Swap\r\n1,N,y\r\n",
         "Error!!! Line 2, column Swap: the cell must be one of: Y, N"},
        {"OnChange maybe", TableId::Write, "Slave_ID,Enable,OnChange\r\n1,N,maybe\r\n",
         "Error!!! Line 2, column OnChange: the cell must be one of: Y, N"},
        {"OnCMD maybe", TableId::Write, "Slave_ID,Enable,OnCMD\r\n1,N,N\r\n2,N,maybe\r\n",
         "Error!!! Line 3, column OnCMD: the cell must be one of: Y, N"},
        {"a row with content but no key", TableId::Read, "Slave_ID,Mnemonic\r\n1,a\r\n ,b\r\n2,c\r\n",
         "Error!!! Line 3, column Slave_ID: the cell cannot be empty in a row in use"},
        {"a control character", TableId::Functions, "Function,Mnemonic\r\nSet Out,bell\x07\r\n",
         "Error!!! Line 2, column Mnemonic: the cell holds a control character that the project file cannot "
         "keep"},
        {"an open quote", TableId::Read, "Slave_ID,Mnemonic\r\n1,ok\r\n2,\"never closed\r\n",
         "Error!!! Line 3: the text is not well-formed CSV (check the quotes)"},
        {"a stray quote", TableId::Read, "Slave_ID,Mnemonic\r\n1,a\"b\r\n",
         "Error!!! Line 2: the text is not well-formed CSV (check the quotes)"},
        {"more cells than the header", TableId::Read, "Slave_ID,Mnemonic\r\n1,a,\r\n2,b,c\r\n",
         "Error!!! Line 3: the row has more cells than the header"},
        {"no header", TableId::Read, "\r\n\r\n",
         "Error!!! The file is empty: the first row must name the columns"},
        {"too large", TableId::Read, std::string(Max_Exchange_Bytes + 1, 'a'),
         "Error!!! The text is larger than 8388608 bytes"},
    };
    ProjectTables current = test::full_odd_tables();
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const Imported got = import(c.table, c.bytes, current);
        EXPECT_FALSE(got.tables);
        EXPECT_EQ(got.refusal, c.message);
    }
}

TEST(TableExchange, AccessRulesAreCheckedAgainstTheFunctionRulesInUse) {
    const std::string csv =
        "DeviceSensor,Type,ChannelNumber,Instance,Command,TimeSend,TimeOut,Position,Function\r\n"
        "Sensor,Push Button,1,0,0,0,0,0,3 - pump\r\n";
    ProjectTables two;
    two.rules.functions[0][Fun_Function] = "Set Out";
    two.rules.functions[1][Fun_Function] = "Set Out";  // no Condition: the function table fails its own check
    EXPECT_EQ(import(TableId::Access, csv, two).refusal,
              "Error!!! File line 2 (table row 1), column Function: Set Access - Error Row 1!! Function Must "
              "be between 0 and 2");
    two.rules.functions[2][Fun_Function] = "Dim Up";
    EXPECT_TRUE(import(TableId::Access, csv, two).tables);
}

// ---- rows through the clipboard ----

TEST(TableExchange, RowsAsTsvPasteBackWithHiddenFields) {
    ProjectTables src = test::full_odd_tables();
    const TableSpec& w = table_spec(TableId::Write);
    const std::string tsv = rows_as_tsv(w, src, {4, 3, 10});
    ProjectTables dst;
    dst.modbus.write[20][WrSlaveID] = "9";
    const Pasted got = paste_tsv(w, tsv, 19, dst, english());
    ASSERT_TRUE(got.tables) << got.refusal;
    EXPECT_EQ(got.rows, 3);
    EXPECT_TRUE(got.overwrites);
    EXPECT_EQ(got.tables->modbus.write[19], src.modbus.write[4]);
    EXPECT_EQ(got.tables->modbus.write[20], src.modbus.write[3]);
    EXPECT_EQ(got.tables->modbus.write[21], src.modbus.write[10]);
    EXPECT_FALSE(got.tables->modbus.write[22].in_use());
}

TEST(TableExchange, PasteTakesCellsInTableOrderAndRefusesWhatDoesNotFit) {
    const TableSpec& f = table_spec(TableId::Functions);
    ProjectTables empty;
    // A spreadsheet's copy: no quotes around a cell with a quote, a header row, an empty row.
    Pasted got = paste_tsv(f,
                           "Function\tCondition\tValue\tChannel\tVal\tNext_Function\tMnemonic\n"
                           "Set Out\tNo Condition\t1,5\tDALI Group 2\t10\t0\t5\" pipe\n"
                           "\t\t\t\t\t\t\n"
                           "Toggle\tNo Condition\t0\tDALI Broadcast\t\t\t\n",
                           248 - 2, empty, english());
    ASSERT_TRUE(got.tables) << got.refusal;
    EXPECT_FALSE(got.overwrites);
    EXPECT_EQ(got.rows, 3);
    const auto& fun = got.tables->rules.functions;
    EXPECT_EQ(fun[246][Fun_Mnemonic], "5\" pipe");
    EXPECT_EQ(fun[246][Fun_Channel], "DALI Group 2");
    EXPECT_FALSE(fun[247].in_use());
    EXPECT_EQ(fun[248][Fun_Function], "Toggle");

    EXPECT_EQ(paste_tsv(f, "Set Out\tNo Condition\n", 0, empty, english()).refusal,
              "Error!!! The rows do not fit the table: each row must have 7 cells, in this order: Function, "
              "Condition, Value, Channel, Val, Next_Function, Mnemonic");
    EXPECT_EQ(paste_tsv(f, rows(3, "a\tb\tc\td\te\tf\tg\n"), 248, empty, english()).refusal,
              "Error!!! The 3 rows from row 249 go past the last row of the table, 250");
    EXPECT_EQ(paste_tsv(f, "\n\n", 0, empty, english()).refusal,
              "Error!!! The clipboard holds no rows to paste");
    EXPECT_EQ(paste_tsv(table_spec(TableId::Devices), "yes\t0\tNone\n", 0, empty, english()).refusal,
              "Error!!! Line 1, column DALI_ID_DEVICE: the cell must be one of: 1, 0");
}

// The message counts every row given, however many there are.
TEST(TableExchange, PastePastTheEndCountsTheRowsGiven) {
    const TableSpec& r = table_spec(TableId::Read);
    ProjectTables empty;
    for (int n : {3, 600, 5000}) {
        SCOPED_TRACE(n);
        const std::string tsv = rows(n, "Y\t1\tCoil Status\t0\t1\t100\t0\t0\t0\tN\tx\n");
        EXPECT_EQ(paste_tsv(r, tsv, 510, empty, english()).refusal,
                  "Error!!! The " + std::to_string(n) +
                      " rows from row 511 go past the last row of the table, 512");
        EXPECT_EQ(paste_tsv(r,
                            "Enable\tSlave_"
                            "ID\tType\tAddress\tNPoint\tPollTime\tMaxError\tPosition\tBit\tSwap\tMnemonic\n" +
                                tsv,
                            510, empty, english())
                      .refusal,
                  "Error!!! The " + std::to_string(n) +
                      " rows from row 511 go past the last row of the table, 512");
    }
}

TEST(TableExchange, PasteRefusesAYesNoCellOfTheModbusTables) {
    const TableSpec& w = table_spec(TableId::Write);
    ProjectTables empty;
    const std::string ok = "N\t1\tCoil Status\t0\t1\t100\tY\tN\t0\t0\t0\tN\tx\n";
    EXPECT_TRUE(paste_tsv(w, ok + " y \t1\t\t\t\t\t\t\t\t\t\t\t\n", 0, empty, english()).tables);
    EXPECT_EQ(paste_tsv(w, ok + "TRUE\t1\t\t\t\t\t\t\t\t\t\t\t\n", 0, empty, english()).refusal,
              "Error!!! Line 2, column Enable: the cell must be one of: Y, N");
    EXPECT_EQ(paste_tsv(w, ok + "N\t1\t\t\t\t\tmaybe\t\t\t\t\t\t\n", 0, empty, english()).refusal,
              "Error!!! Line 2, column OnChange: the cell must be one of: Y, N");
}

// Rows copied out of an exported file, its header with them: the key column is left out and
// the rows go where they are pasted, not to the numbers they carry.
TEST(TableExchange, PasteOfAnExportedFilesRowsLeavesTheKeyOut) {
    const TableSpec& f = table_spec(TableId::Functions);
    const Pasted got = paste_tsv(f,
                                 "Row\tFunction\tCondition\tValue\tChannel\tVal\tNext_Function\tMnemonic\n"
                                 "7\tToggle\tNo Condition\t0\tDALI Broadcast\t\t\tseven\n",
                                 1, ProjectTables{}, english());
    ASSERT_TRUE(got.tables) << got.refusal;
    EXPECT_EQ(got.tables->rules.functions[1][Fun_Mnemonic], "seven");
    EXPECT_FALSE(got.tables->rules.functions[6].in_use());
}

TEST(TableExchange, DelimiterIsTheCommonestOnTheFirstLineOutsideQuotes) {
    EXPECT_EQ(detect_delimiter("a,b,c\n1;2;3;4;5"), ',');
    EXPECT_EQ(detect_delimiter("\"a,b,c\";d;e"), ';');
    EXPECT_EQ(detect_delimiter("a\tb\tc"), '\t');
    EXPECT_EQ(detect_delimiter("Slave_ID"), ',');
    EXPECT_EQ(detect_delimiter("\"x\ny,z,w\";v"), ';');
}

TEST(TableExchange, TablesByCommandLineName) {
    for (const char* n : {"devices", "access", "functions", "modbus-read", "modbus-write"})
        ASSERT_NE(table_spec_named(n), nullptr) << n;
    EXPECT_EQ(table_spec_named("read"), nullptr);
    EXPECT_EQ(table_spec_named("modbus-write")->id, TableId::Write);
}

}  // namespace

namespace {

// The grid column of the exchanged column named `name`.
int grid_column(const TableSpec& table_desc, const std::string& name) {
    for (std::size_t c = 1; c < table_desc.columns.size(); ++c)
        if (table_desc.columns[c].exchange_name() == name) return static_cast<int>(c);
    return 0;
}

}  // namespace

TEST(TableExchange, OneRowPastedIntoSeveralSelectedFillsEach) {
    const TableSpec& f = table_spec(TableId::Functions);
    ProjectTables current;
    current.rules.functions[5][Fun_Function] = "Set Out";
    const Pasted got = paste_tsv(f, "Toggle\tNo Condition\t0\tDALI Broadcast\t\t\tlamp\n",
                                 PasteTarget{3, 3, 1}, current, english());
    ASSERT_TRUE(got.tables) << got.refusal;
    EXPECT_TRUE(got.overwrites);
    const auto& fun = got.tables->rules.functions;
    for (int r : {3, 4, 5}) {
        EXPECT_EQ(fun[r][Fun_Function], "Toggle") << r;
        EXPECT_EQ(fun[r][Fun_Mnemonic], "lamp") << r;
    }
    EXPECT_FALSE(fun[2].in_use());
    EXPECT_FALSE(fun[6].in_use());
}

TEST(TableExchange, ASingleColumnPastesIntoTheCurrentColumnKeepingTheOtherCells) {
    const TableSpec& f = table_spec(TableId::Functions);
    ProjectTables current;
    current.rules.functions[0][Fun_Function] = "Toggle";
    current.rules.functions[0][Fun_Condition] = "No Condition";
    current.rules.functions[0][Fun_Mnemonic] = "old";
    const int mnemonic = grid_column(f, "Mnemonic");
    Pasted got = paste_tsv(f, "first\nsecond\n", PasteTarget{0, 1, mnemonic}, current, english());
    ASSERT_TRUE(got.tables) << got.refusal;
    EXPECT_EQ(got.rows, 2);
    const auto& fun = got.tables->rules.functions;
    EXPECT_EQ(fun[0][Fun_Function], "Toggle");
    EXPECT_EQ(fun[0][Fun_Mnemonic], "first");
    EXPECT_EQ(fun[1][Fun_Mnemonic], "second");
    EXPECT_FALSE(fun[2].in_use());

    // One cell into several selected rows: each of them.
    got = paste_tsv(f, "same\n", PasteTarget{4, 3, mnemonic}, current, english());
    ASSERT_TRUE(got.tables) << got.refusal;
    for (int r : {4, 5, 6}) EXPECT_EQ(got.tables->rules.functions[r][Fun_Mnemonic], "same") << r;
    EXPECT_EQ(got.tables->rules.functions[7][Fun_Mnemonic], "");
    // Without a column to go to, a single column does not fit the table.
    EXPECT_FALSE(paste_tsv(f, "same\n", PasteTarget{4, 1, 0}, current, english()).tables);
}
