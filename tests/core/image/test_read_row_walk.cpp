// One Modbus read row on its way from the grid to the image and back through inspect, unpack
// and diff: the read table's description and the request record's field table, which meet only in
// the project file's attribute names, must agree on every field.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "image/image_builder.h"
#include "image/image_diff.h"
#include "image/image_fields.h"
#include "image/image_inspect.h"
#include "image/image_unpack.h"
#include "lang/string_table.h"
#include "modbus/modbus_table_specs.h"
#include "tables/project_tables.h"
#include "test_files.h"

using namespace varnisto;
using namespace varnisto::image;
namespace fs = std::filesystem;

namespace {

// The row as typed, by the attribute its column is kept under.
const std::map<std::string, std::string> Typed = {
    {"Enable", "Y"},     {"Slave_ID", "17"},    {"Type", "Holding Register"},
    {"Address", "4660"}, {"NPoint", "3"},       {"PollTime", "250"},
    {"MaxError", "5"},   {"Position", "10"},    {"Bit", ""},  // a register type takes no start bit
    {"Swap", "Y"},       {"Mnemonic", "meter"},
};

// The grid column of the read table kept under `attribute`; -1 when none is.
int column_of(const TableSpec& table_desc, const std::string& attribute) {
    for (std::size_t c = 1; c < table_desc.columns.size(); ++c)
        if (table_desc.columns[c].attribute == attribute) return static_cast<int>(c);
    return -1;
}

// A site with the read table's first row as `row` gives, saved into `folder`.
void save_site(const fs::path& folder, const std::map<std::string, std::string>& row) {
    fs::create_directories(folder);
    for (const char* f : {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml"})
        fs::copy_file(test::fixtures_dir() / "image_full" / f, folder / f);
    const TableSpec& table_desc = read_table_spec();
    Grid grid = table_desc.make_grid();
    for (const auto& [attribute, text] : row) {
        const int c = column_of(table_desc, attribute);
        ASSERT_GE(c, 1) << attribute;
        grid.set_text(1, c, text);
    }
    ProjectTables tables;
    table_desc.collect(grid, tables);
    table_desc.save(folder, tables);
}

}  // namespace

TEST(ReadRowWalk, EveryFieldOfTheRecordComesFromTheColumnOfItsAttributeAndGoesBack) {
    const TableSpec& table_desc = read_table_spec();
    test::TempDir dir;
    save_site(dir / "a", Typed);
    const BuildResult built = Build_Image(ImageFiles::in_folder(dir / "a"));
    ASSERT_EQ(built.requests, 1u);
    const std::span<const std::uint8_t> record(built.image.data() + Request_Table_Offset,
                                               Request_Record_Size);

    // Out: each field that is read from an attribute holds that column's value.
    const std::map<RequestField, std::uint32_t> expected = {
        {RequestField::Position, 10},
        {RequestField::Bit, 0},
        {RequestField::PollTime, 250},
        {RequestField::Slave_ID, 17},
        {RequestField::Modbus_Function, 3},
        {RequestField::Address, 4660},
        {RequestField::NPoint, 3},
        {RequestField::MaxError, 5},
        {RequestField::Request_Flags, Request_Swap},
    };
    int walked = 0;
    for (const RequestDef& f : request_fields) {
        SCOPED_TRACE(f.name);
        if (f.source) {
            const std::string attribute = source_name(*f.source);
            EXPECT_GE(column_of(table_desc, attribute), 1)
                << "no column of the read table is kept under " << attribute;
        } else if (f.kind == Kind::Flags) {
            // Each bit from the column of its name; a read row has only Swap of the three.
            for (const FlagBit& bit : f.bits) {
                if (column_of(table_desc, bit.name) < 1) continue;
                EXPECT_EQ((get(record, f) & bit.mask) != 0, Typed.at(bit.name) == "Y") << bit.name;
            }
        } else {
            continue;  // computed by the writer
        }
        ++walked;
        ASSERT_TRUE(expected.count(f.handle)) << "a field this walk does not know";
        EXPECT_EQ(get(record, f), expected.at(f.handle));
    }
    EXPECT_EQ(walked, static_cast<int>(expected.size()));

    // Inspect decodes the same record through the same table.
    const ImageReport report = inspect_image(built.image);
    ASSERT_EQ(report.requests.size(), 1u);
    for (const RequestDef& f : request_fields)
        EXPECT_EQ(value_of(report.requests[0].request, f), get(record, f)) << f.name;

    // Back: unpack gives each column the text it was typed with; the Mnemonic is in no image.
    const UnpackResult unpacked = unpack_image(built.image, dir / "b");
    EXPECT_TRUE(unpacked.round_trip);
    ProjectTables back;
    table_desc.load(dir / "b", back);
    Grid grid = table_desc.make_grid();
    table_desc.fill(grid, back);
    for (const auto& [attribute, text] : Typed) {
        SCOPED_TRACE(attribute);
        EXPECT_EQ(grid.text(1, column_of(table_desc, attribute)), attribute == "Mnemonic" ? "" : text);
    }

    // Diff names a changed field by the title of its column in the dialog.
    std::map<std::string, std::string> moved = Typed;
    moved["Address"] = "4661";
    save_site(dir / "c", moved);
    const StringTable texts;
    const std::vector<DiffLine> lines =
        diff_configurations(load_diff_side(dir / "a"), load_diff_side(dir / "c"), texts);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].section, "modbus_read");
    EXPECT_EQ(
        lines[0].field,
        texts[table_desc.columns[static_cast<std::size_t>(column_of(table_desc, "Address"))].title_entry]);
    EXPECT_EQ(lines[0].a, "4660");
    EXPECT_EQ(lines[0].b, "4661");
}
