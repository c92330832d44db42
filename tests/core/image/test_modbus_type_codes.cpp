// Every Type a Modbus table's list offers, from the grid to the image and back through inspect.
#include <gtest/gtest.h>

#include <set>

#include "image_fixtures.h"
#include "lang/string_table.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"

using namespace varnisto;
using namespace varnisto::image;

namespace {

struct TypeCode {
    std::string type;
    int single;   // function with NPoint 1
    int several;  // function with NPoint above 1
};

// What the converter expects for each Type: Modbus functions 1-4 read, 5/15 and 6/16 write.
const std::vector<TypeCode> Read_Codes = {
    {"Coil Status", 1, 1}, {"Input Status", 2, 2}, {"Holding Register", 3, 3}, {"Input Register", 4, 4}};
const std::vector<TypeCode> Write_Codes = {{"Coil Status", 5, 15}, {"Holding Register", 6, 16}};

std::set<std::string> types_of(const std::vector<TypeCode>& codes) {
    std::set<std::string> s;
    for (const TypeCode& c : codes) s.insert(c.type);
    return s;
}

int expected(const std::vector<TypeCode>& codes, const std::string& type, bool several) {
    for (const TypeCode& c : codes) {
        if (c.type == type) return several ? c.several : c.single;
    }
    return -1;
}

// Fills grid row `row` as a user would: the Type chosen from the list, the other fields valid
// for it (bit types get a start bit, points stay inside the data area).
void put_rule(Grid& g, int row, const std::string& type, const std::string& npoint, bool write) {
    auto set = [&](int read_column, int write_column, std::string text) {
        g.set_text(row, write ? write_column : read_column, std::move(text));
    };
    set(RdEnable, WrEnable, "Y");
    set(RdSlaveID, WrSlaveID, std::to_string(row));
    set(RdType, WrType, type);
    set(RdAddress, WrAddress, "100");
    set(RdNPoint, WrNPoint, npoint);
    set(RdPollTime, WrPollTime, "1000");
    set(RdMaxError, WrMaxError, "3");
    set(RdPosition, WrPosition, std::to_string(4 * row));
    set(RdBit, WrBit, "0");
    set(RdSwap, WrSwap, "N");
    if (write) {
        g.set_text(row, WrOnChange, "N");
        g.set_text(row, WrOnCMD, "N");
    }
}

}  // namespace

TEST(ModbusTypeCodes, EveryListedTypeBuildsToItsFunctionAndInspectNamesIt) {
    const StringTable texts;
    Grid read = make_read_table(texts);
    Grid write = make_write_table(texts);
    const std::vector<std::string> read_types = read.list_items(1, RdType);
    const std::vector<std::string> write_types = write.list_items(1, WrType);
    // A list text without a code here, or a code whose text the list lost, fails at once.
    ASSERT_EQ(std::set<std::string>(read_types.begin(), read_types.end()), types_of(Read_Codes));
    ASSERT_EQ(std::set<std::string>(write_types.begin(), write_types.end()), types_of(Write_Codes));

    struct Expected {
        std::string type;
        int function;
    };
    std::vector<Expected> records;
    int row = 0;
    for (const std::string& type : read_types) {
        put_rule(read, ++row, type, "2", false);
        records.push_back({type, expected(Read_Codes, type, false)});
    }
    row = 0;
    for (const std::string& type : write_types) {
        for (const char* npoint : {"1", "2"}) {
            put_rule(write, ++row, type, npoint, true);
            records.push_back({type, expected(Write_Codes, type, std::string(npoint) != "1")});
        }
    }

    // The dialog's OK: collect, check, save; then the build reads what it saved.
    const ModbusTables tables{collect_read_grid(read), collect_write_grid(write)};
    const auto failure = Controllo_dati(tables, texts);
    ASSERT_FALSE(failure) << failure->text;
    test::TempDir folder;
    Save_Modbus_Access(folder / "ModbusM_SetAccess.xml", tables);
    const BuildResult built = Build_Image(ImageFiles::in_folder(folder.path()));
    const ImageReport report = inspect_image(built.image);
    ASSERT_TRUE(report.valid());
    ASSERT_EQ(report.requests.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const InspectedRequest& q = report.requests[i];
        EXPECT_EQ(int{q.request.Modbus_Function}, records[i].function) << i << " " << records[i].type;
        EXPECT_EQ(q.type, records[i].type) << i;
    }
}

TEST(ModbusTypeCodes, InspectNamesOnlyTheFunctionsTheBuilderWrites) {
    const std::set<int> written = {1, 2, 3, 4, 5, 6, 15, 16};
    test::TempDir folder;
    test::write_text(folder / "ModbusM_SetAccess.xml", test::modbus_file({test::read_rule()}, {}));
    std::vector<std::uint8_t> image = Build_Image(ImageFiles::in_folder(folder.path())).image;
    for (int f = 0; f < 256; ++f) {
        image[9] = static_cast<std::uint8_t>(f);  // Modbus_Function of record 0
        const ImageReport report = inspect_image(image);
        ASSERT_EQ(report.requests.size(), 1u);
        EXPECT_EQ(report.requests[0].type.empty(), written.count(f) == 0) << f;
    }
}
