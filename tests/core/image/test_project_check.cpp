// The check of a folder says what each dialog's OK does: an empty row above rows in use is the
// refusal the dialog gives, in its words, on that dialog's line.
// GCC 12 warns wrongly about std::string concatenation at -O3 (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/project_check.h"
#include "project_file_texts.h"
#include "test_files.h"

using namespace varnisto;
using namespace varnisto::image;

namespace {

using test::Access_Row;
using test::dali2;
using test::Function_Row;
using test::modbus;
using test::request;

std::string refusal(const std::string& tab, int row) {
    return tab + " - Error Row " + std::to_string(row) +
           "!! The row is empty, so the rows below it would be lost: fill it in or delete it";
}

TEST(ProjectCheck, AnEmptyRowAboveRowsInUseIsTheDialogsRefusal) {
    const std::string empty_access = "<row Enable=\"N\" DeviceSensor=\"\"/>";
    const std::string empty_request = "<row Enable=\"N\" Slave_ID=\" \"/>";
    const struct {
        const char* name;
        const char* file;
        std::string content;
        std::size_t dialog;  // 1 DALI, 2 Modbus
        std::string failure;
        bool build_stops;
    } cases[] = {
        {"access", "DALI2_Access.xml", dali2(empty_access + Access_Row, Function_Row), 1,
         refusal("Set Access", 1), false},
        {"functions", "DALI2_Access.xml",
         dali2(Access_Row, Function_Row + "<row Function=\" \"/>" + Function_Row), 1, refusal("Functions", 2),
         false},
        // Both tables have a gap: the first tab's is told, as OK shows that tab.
        {"access_and_functions", "DALI2_Access.xml",
         dali2(Access_Row + Access_Row + empty_access + Access_Row, "<row Function=\"\"/>" + Function_Row), 1,
         refusal("Set Access", 3), false},
        // The row below the gap has a Slave_ID the build cannot read: the build stops on it.
        {"read", "ModbusM_SetAccess.xml", modbus(empty_request + request("x"), ""), 2,
         refusal("Modbus Read", 1), true},
        {"write", "ModbusM_SetAccess.xml", modbus(request("1"), request("1") + empty_request + request("2")),
         2, refusal("Modbus Write", 2), false},
    };
    const StringTable texts;
    for (const auto& c : cases) {
        test::TempDir dir;
        test::write_text(dir / c.file, c.content);
        const ProjectCheck r = check_project(ImageFiles::in_folder(dir.path()), texts);
        for (std::size_t d = 0; d < r.dialogs.dialogs.size(); ++d) {
            const std::optional<std::string> want =
                d == c.dialog ? std::optional<std::string>(c.failure) : std::nullopt;
            EXPECT_EQ(r.dialogs.dialogs[d].failure, want) << c.name << " " << r.dialogs.dialogs[d].name;
        }
        EXPECT_EQ(r.build_stop.has_value(), c.build_stops) << c.name << " " << r.build_stop.value_or("");
        // No line claims the dialog passes over these rows, nor that the build sends what stops it.
        for (const std::string& w : r.warnings) {
            EXPECT_EQ(w.find("neither checks nor keeps"), std::string::npos) << c.name << ": " << w;
            EXPECT_EQ(w.find("sends the request"), std::string::npos) << c.name << ": " << w;
        }
    }
}

// Rows past the rows in use with nothing below them are what the dialog leaves out, not a gap.
TEST(ProjectCheck, RowsPastTheRowsInUseAreNoRefusal) {
    const StringTable texts;
    test::TempDir dir;
    test::write_text(dir / "DALI2_Access.xml",
                     dali2(Access_Row + "<row Enable=\"N\" DeviceSensor=\" \"/>", Function_Row + "<row/>"));
    test::write_text(dir / "ModbusM_SetAccess.xml", modbus(request("1") + "<row Slave_ID=\"\"/>", ""));
    const ProjectCheck r = check_project(ImageFiles::in_folder(dir.path()), texts);
    EXPECT_TRUE(r.dialogs.passed()) << r.dialogs.dialogs[1].failure.value_or("") << "\n"
                                    << r.dialogs.dialogs[2].failure.value_or("");
}

}  // namespace
