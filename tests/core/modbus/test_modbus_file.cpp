#include <gtest/gtest.h>

#include "formats/project_documents.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "test_files.h"
#include "util/errors.h"

using namespace varnisto;

namespace {

struct ModbusFile : ::testing::Test {
    ModbusTables t;
    // Must stay above the file path below: members are initialised in declaration order and that
    // path is built from this folder.
    test::TempDir dir;
    std::filesystem::path file = dir / "ModbusM_SetAccess.xml";
};

// Rows are numbered from 1, so the row with Slave_ID n is expected at table index n - 1 after
// loading. rows_xml("Modbus_Read", 2) gives a Modbus_Read element holding rows 1 and 2.
std::string rows_xml(const char* section, int n) {
    std::string s = std::string("<").append(section).append(">");
    for (int i = 1; i <= n; ++i) s.append("<row Slave_ID=\"").append(std::to_string(i)).append("\"/>");
    return s.append("</").append(section).append(">");
}

}  // namespace

TEST_F(ModbusFile, EmptyTablesWriteEmptySections) {
    Save_Modbus_Access(file, t);
    EXPECT_EQ(test::read_text(file),
              "<EtherNetIP_to_Modbus><Modbus_Read/><Modbus_Write/></EtherNetIP_to_Modbus><!--SW_VERSION = "
              "1.101-->");
}

TEST_F(ModbusFile, WritesRowsInUseWithEveryAttributeInOrder) {
    // Index 0 is a filler so that the array index equals the column number; the loops start at 1.
    // Each array needs one entry per column, or the loops read past its end.
    const char* rd[] = {"", "Y", "5", "Holding Register", "100", "4", "1000", "3", "120", "", "N", " lamp "};
    const char* wr[] = {"", "N", "7", "Coil Status", "1", "8", "0", "Y", "", "2", "1539", "0", "Y", ""};
    for (int c = 1; c < ReadColumnCount; ++c) t.read[0].texts[c] = rd[c];
    for (int c = 1; c < WriteColumnCount; ++c) t.write[0].texts[c] = wr[c];
    t.read[2][RdSlaveID] = "9";  // behind an empty Slave ID: not written
    Save_Modbus_Access(file, t);
    EXPECT_EQ(
        test::read_text(file),
        "<EtherNetIP_to_Modbus><Modbus_Read><row Enable=\"Y\" Slave_ID=\"5\" Type=\"Holding Register\" "
        "Address=\"100\" NPoint=\"4\" PollTime=\"1000\" MaxError=\"3\" Position=\"120\" Bit=\"\" Swap=\"N\" "
        "Mnemonic=\" lamp \"/></Modbus_Read><Modbus_Write><row Enable=\"N\" Slave_ID=\"7\" Type=\"Coil "
        "Status\" "
        "Address=\"1\" NPoint=\"8\" PollTime=\"0\" OnChange=\"Y\" OnCMD=\"\" MaxError=\"2\" "
        "Position=\"1539\" "
        "Bit=\"0\" Swap=\"Y\" Mnemonic=\"\"/></Modbus_Write></EtherNetIP_to_Modbus><!--SW_VERSION = "
        "1.101-->");

    ModbusTables t2;
    // A second set of tables, with a leftover in row 4, separates what the load delivers from what
    // the save was given.
    t2.read[4][RdSlaveID] = "stale";
    ModbusLoadReport rep = Load_Modbus_Access(file, t2);
    EXPECT_TRUE(rep.file_found);
    for (int c = 1; c < ReadColumnCount; ++c) EXPECT_EQ(t2.read[0].texts[c], rd[c]) << c;
    for (int c = 1; c < WriteColumnCount; ++c) EXPECT_EQ(t2.write[0].texts[c], wr[c]) << c;
    EXPECT_EQ(t2.read[4][RdSlaveID], "");  // cleared before loading
    EXPECT_EQ(t2.read[2][RdSlaveID], "");
    // A cleared row is not wholly blank: its Enable cell goes back to "Y".
    EXPECT_EQ(t2.read[1][RdEnable], "Y");
}

TEST_F(ModbusFile, ReadsAnyRootAndChildNamesMissingAttributesEmpty) {
    // The write section comes first and the root, x and item names are unknown, so only the
    // section names may steer the loading.
    test::write_text(
        file,
        "<?xml version=\"1.0\"?><Other><Modbus_Write><x Slave_ID=\"3\" OnCMD=\"Y\"/></Modbus_Write>"
        "<Modbus_Read><item Slave_ID=\"1\" Type=\"Coil Status\"/><row Slave_ID=\"2\"/></Modbus_Read>"
        "</Other><!--SW_VERSION = 1.101-->");
    Load_Modbus_Access(file, t);
    EXPECT_EQ(t.read[0][RdType], "Coil Status");
    // A missing Enable shows as enabled, as the image build takes such a row; other
    // missing attributes are empty cells.
    EXPECT_EQ(t.read[0][RdEnable], "Y");
    EXPECT_EQ(t.read[0][RdSwap], "");
    EXPECT_EQ(t.read[1][RdSlaveID], "2");
    EXPECT_EQ(t.write[0][WrSlaveID], "3");
    EXPECT_EQ(t.write[0][WrOnCMD], "Y");
    EXPECT_EQ(t.write[0][WrMnemonic], "");
    EXPECT_EQ(t.write[0][WrEnable], "Y");
    EXPECT_EQ(t.write[0][WrOnChange], "");
}

TEST_F(ModbusFile, MissingSectionLeavesItsTableCleared) {
    test::write_text(file,
                     "<EtherNetIP_to_Modbus>" + rows_xml("Modbus_Write", 2) + "</EtherNetIP_to_Modbus>");
    t.read[0][RdSlaveID] = "old";
    ModbusLoadReport rep = Load_Modbus_Access(file, t);
    EXPECT_EQ(t.read[0][RdSlaveID], "");
    EXPECT_EQ(t.read[0][RdEnable], "Y");
    EXPECT_EQ(t.write[1][WrSlaveID], "2");
    EXPECT_EQ(rep.read_rows_dropped, 0);

    // Loads into the same tables again, now without a write section, so the write rows of the
    // first load have to disappear.
    test::write_text(file, "<EtherNetIP_to_Modbus>" + rows_xml("Modbus_Read", 1) + "</EtherNetIP_to_Modbus>");
    Load_Modbus_Access(file, t);
    EXPECT_EQ(t.read[0][RdSlaveID], "1");
    EXPECT_EQ(t.write[0][WrSlaveID], "");
}

TEST_F(ModbusFile, RowsPast512AreNotLoadedAndReported) {
    // The tables hold 512 rows: 515 read rows leave 515 - 512 = 3 dropped, while 512 write rows
    // just fit, the last at index 511.
    test::write_text(file, "<EtherNetIP_to_Modbus>" + rows_xml("Modbus_Read", 515) +
                               rows_xml("Modbus_Write", 512) + "</EtherNetIP_to_Modbus>");
    ModbusLoadReport rep = Load_Modbus_Access(file, t);
    EXPECT_EQ(rep.read_rows_dropped, 3);
    EXPECT_EQ(rep.write_rows_dropped, 0);
    EXPECT_EQ(t.read[511][RdSlaveID], "512");
    EXPECT_EQ(t.write[511][WrSlaveID], "512");
}

TEST_F(ModbusFile, MissingFileClearsTablesWithoutReport) {
    t.read[0][RdSlaveID] =
        std::string("x");  // a one-character literal trips a false -Wrestrict of g++ 12 at -O3
    // A missing file is a normal result told by file_found, not an exception.
    ModbusLoadReport rep = Load_Modbus_Access(file, t);
    EXPECT_FALSE(rep.file_found);
    EXPECT_EQ(t.read[0][RdSlaveID], "");
}

TEST_F(ModbusFile, BrokenXmlThrowsNamingTheFile) {
    test::write_text(file, "<EtherNetIP_to_Modbus><Modbus_Read>");
    try {
        Load_Modbus_Access(file, t);
        // Reached only if the load did not throw; it records the failure and leaves the test.
        FAIL() << "no error";
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find("ModbusM_SetAccess.xml"), std::string::npos) << e.what();
    }
}

TEST_F(ModbusFile, FailedSaveThrowsAndKeepsOldFile) {
    test::write_text(file, "old");
    // The parent folder is never created, so the save has to throw instead of making it.
    std::filesystem::path missing = dir / "no_such_folder" / "ModbusM_SetAccess.xml";
    EXPECT_THROW(Save_Modbus_Access(missing, t), VarnistoError);
    // Second way to fail: the target path is already taken by a folder.
    std::filesystem::create_directory(dir / "a_folder");
    EXPECT_THROW(Save_Modbus_Access(dir / "a_folder", t), VarnistoError);
    EXPECT_EQ(test::read_text(file), "old");
}

// The documents of a command find the rows once; their tables are those the file gives, into
// tables that held other rows before (row numbers included), for every shape of file.
TEST_F(ModbusFile, TheDocumentsRowsLoadAsTheFile) {
    const std::string cases[] = {
        "<EtherNetIP_to_Modbus>" + rows_xml("Modbus_Read", 515) + rows_xml("Modbus_Write", 3) +
            "</EtherNetIP_to_Modbus>",
        "<Other><Modbus_Write><x Slave_ID=\"3\" OnCMD=\"Y\" Slave_ID=\"4\"/><!--c--><y Enable=\"N\"/>"
        "</Modbus_Write></Other>",
        "<EtherNetIP_to_Modbus/>",
        "<!--first--><Root><Modbus_Read/></Root>",
    };
    for (const std::string& xml : cases) {
        test::write_text(file, xml);
        ModbusTables from_file;
        const ModbusLoadReport want = Load_Modbus_Access(file, from_file);
        const ProjectDocuments docs = ProjectDocuments::read(ProjectFiles::in_folder(dir.path()));
        ModbusTables t2;
        t2.read[2].texts[0] = std::string("3");
        t2.write[1][WrSlaveID] = "stale";
        t2.read[88][RdMnemonic] = "stale";
        const ModbusLoadReport got = Load_Modbus_Access(docs, t2);
        EXPECT_EQ(got.file_found, want.file_found) << xml;
        EXPECT_EQ(got.read_rows_dropped, want.read_rows_dropped) << xml;
        EXPECT_EQ(got.write_rows_dropped, want.write_rows_dropped) << xml;
        EXPECT_TRUE(t2.read == from_file.read) << xml;
        EXPECT_TRUE(t2.write == from_file.write) << xml;
    }
    // No file: cleared tables, none found.
    std::filesystem::remove(file);
    const ProjectDocuments docs = ProjectDocuments::read(ProjectFiles::in_folder(dir.path()));
    t.read[0][RdSlaveID] = std::string("x");
    EXPECT_FALSE(Load_Modbus_Access(docs, t).file_found);
    EXPECT_TRUE(t.read == ModbusTables().read);
}
