/*
 * Checks that bad project files stop the image build with a useful message, and that saving an
 * image never costs the user the earlier one. The parameterized StopTest writes one faulty file
 * into an empty folder, builds from it and looks for the expected words in the error. The
 * ImageSave tests build from good input first, then save to blocked places or break the input and
 * compare what is on disk. Every failure is expected as a VarnistoError.
 */
#include <gtest/gtest.h>

#include "app/shared_state.h"
#include "image_fixtures.h"
#include "util/errors.h"

using namespace varnisto;
using namespace varnisto::image;
using test::Attrs;
using test::omit;

// A content that stops the build: the file it is in and the words the message must carry.
struct StopCase {
    // Becomes the test name through the lambda at the end of the suite, so it must be unique and
    // hold only letters, digits and underscores.
    const char* label;
    const char* file;
    std::string content;
    // Every part must occur in the message, in whatever order, so the cases do not depend on its
    // full wording.
    std::vector<std::string> message_parts;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of StopCase. It
// prints the label in place of the raw bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.label; }

class StopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopTest, BuildStopsNamingTheFileTheRowAndWhatIsMissing) {
    const StopCase& c = GetParam();
    // The folder holds only the faulty file. The other files being absent is not what stops the
    // build, since the ImageSave tests build from an empty folder without an error.
    test::TempDir dir;
    test::write_text(dir / c.file, c.content);
    try {
        Build_Image(ImageFiles::in_folder(dir.path()));
        // Without this line a build that accepts the bad content would pass the test, because the
        // checks sit in the catch block.
        FAIL() << "the build went through";
    } catch (const VarnistoError& e) {
        std::string text = e.what();
        // The full path is expected, not just the file name, so the user can tell which
        // configuration is at fault.
        EXPECT_NE(text.find((dir / c.file).string()), std::string::npos) << text;
        for (const std::string& part : c.message_parts) EXPECT_NE(text.find(part), std::string::npos) << text;
    }
}

namespace {

// The other section is present but empty, so the row under test is the only possible cause of the
// stop. The same holds for writes and rules.
std::string reads(const std::vector<Attrs>& list) { return test::modbus_file(list, {}); }
std::string writes(const std::vector<Attrs>& list) { return test::modbus_file({}, list); }
Attrs read_with(const Attrs& changes) { return test::with(test::read_rule(), changes); }
Attrs write_with(const Attrs& changes) { return test::with(test::write_rule(), changes); }
std::string rules(const std::vector<Attrs>& list) { return test::dali2_file({}, list); }
Attrs rule_with(const Attrs& changes) { return test::with(test::access_rule(), changes); }

}  // namespace

// Row numbers count from 1 within their section and include disabled rows. In
// rule_without_function the first row has Enable N and the fault is still reported as row 2, and
// coil_row_with_empty_bit expects row 3 after two disabled rows. The disabled rows guard against a
// count of enabled rows only, which would give 1 in both cases. Cases that list just an attribute
// name, such as read_polltime_missing, leave the rest of the wording open.
INSTANTIATE_TEST_SUITE_P(
    ImageBuild, StopTest,
    ::testing::Values(
        StopCase{"pargen_not_well_formed",
                 "ParGen.xml",
                 "<Par_Gen><MTCPs_IP1>1</Par_Gen>",
                 {"not a valid XML file", "line 1"}},
        StopCase{"dali_access_not_well_formed", "DALI_Access.xml", "<DALI_Access>", {"not a valid XML file"}},
        StopCase{"modbus_empty_file", "ModbusM_SetAccess.xml", "", {"not a valid XML file"}},
        StopCase{"dali2_without_root",
                 "DALI2_Access.xml",
                 "<Other><DALI2_SetAccess_Rules/><DALI2_Functions_Rules/></Other>",
                 {"\"DALI2_Access\" is missing"}},
        StopCase{"dali2_without_rule_section",
                 "DALI2_Access.xml",
                 "<DALI2_Access><DALI2_Functions_Rules/></DALI2_Access>",
                 {"\"DALI2_SetAccess_Rules\" is missing"}},
        StopCase{"dali2_without_function_section",
                 "DALI2_Access.xml",
                 "<DALI2_Access><DALI2_SetAccess_Rules/></DALI2_Access>",
                 {"\"DALI2_Functions_Rules\" is missing"}},
        StopCase{"rule_without_function",
                 "DALI2_Access.xml",
                 rules({rule_with({{"Enable", "N"}}), rule_with({{"Function", omit}})}),
                 {"DALI2_SetAccess_Rules row 2", "\"Function\" is missing"}},
        StopCase{"sensor_rule_without_numbytes",
                 "DALI2_Access.xml",
                 rules({rule_with({{"NumBytes", omit}})}),
                 {"DALI2_SetAccess_Rules row 1", "\"NumBytes\" is missing"}},
        StopCase{"modbus_without_read_section",
                 "ModbusM_SetAccess.xml",
                 "<EtherNetIP_to_Modbus><Modbus_Write/></EtherNetIP_to_Modbus>",
                 {"\"Modbus_Read\" is missing"}},
        StopCase{"modbus_without_write_section",
                 "ModbusM_SetAccess.xml",
                 "<EtherNetIP_to_Modbus><Modbus_Read/></EtherNetIP_to_Modbus>",
                 {"\"Modbus_Write\" is missing"}},
        StopCase{"read_slave_missing",
                 "ModbusM_SetAccess.xml",
                 reads({read_with({}), read_with({{"Slave_ID", omit}})}),
                 {"Modbus_Read row 2", "\"Slave_ID\" is missing"}},
        StopCase{"read_address_not_a_number",
                 "ModbusM_SetAccess.xml",
                 reads({read_with({{"Address", "ten"}})}),
                 {"Modbus_Read row 1", "\"Address\" is not a number", "\"ten\""}},
        StopCase{"read_npoint_empty",
                 "ModbusM_SetAccess.xml",
                 reads({read_with({{"NPoint", ""}})}),
                 {"Modbus_Read row 1", "\"NPoint\" is not a number"}},
        StopCase{"read_type_missing",
                 "ModbusM_SetAccess.xml",
                 reads({read_with({{"Type", omit}})}),
                 {"Modbus_Read row 1", "\"Type\" is missing"}},
        StopCase{"read_polltime_missing",
                 "ModbusM_SetAccess.xml",
                 reads({read_with({{"PollTime", omit}})}),
                 {"Modbus_Read row 1", "\"PollTime\""}},
        StopCase{"read_maxerror_missing",
                 "ModbusM_SetAccess.xml",
                 reads({read_with({{"MaxError", omit}})}),
                 {"Modbus_Read row 1", "\"MaxError\""}},
        StopCase{"read_position_missing",
                 "ModbusM_SetAccess.xml",
                 reads({read_with({{"Position", omit}})}),
                 {"Modbus_Read row 1", "\"Position\""}},
        StopCase{"coil_row_with_empty_bit",
                 "ModbusM_SetAccess.xml",
                 reads({read_with({{"Enable", "N"}}), read_with({{"Enable", "N"}}),
                        read_with({{"Type", "Coil Status"}})}),
                 {"Modbus_Read row 3", "\"Bit\" is not a number"}},
        StopCase{"write_on_change_missing",
                 "ModbusM_SetAccess.xml",
                 writes({write_with({{"OnChange", omit}})}),
                 {"Modbus_Write row 1", "\"OnChange\" is missing"}},
        StopCase{"write_coil_bit_missing",
                 "ModbusM_SetAccess.xml",
                 writes({write_with({}), write_with({{"Type", "Coil Status"}, {"Bit", omit}})}),
                 {"Modbus_Write row 2", "\"Bit\" is missing"}}),
    [](const auto& p) { return std::string(p.param.label); });

// The folder starts empty, so this also shows that an image can be built with no project files and
// that Save_Image creates bin itself.
TEST(ImageSave, SavesIntoBinMakingItWhenMissing) {
    test::TempDir dir;
    BuildResult r = Build_Image(ImageFiles::in_folder(dir.path()));
    Save_Image(dir.path(), r.image);
    std::string saved = test::read_text(dir / "bin" / "bank.bin");
    // This must stop the test on a mismatch, because the comparison below takes its length from
    // saved alone and would otherwise read the image by a wrong count.
    ASSERT_EQ(saved.size(), 43264u);
    // Plain char may be signed, in which case byte 0xFF reads as -1 and would not equal 255. The
    // cast brings both sides to the same unsigned range.
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), r.image.begin(),
                           [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
}

TEST(ImageSave, FailuresAreReportedAndLeaveTheOldImage) {
    test::TempDir dir;
    BuildResult r = Build_Image(ImageFiles::in_folder(dir.path()));
    // A file where the bin folder should be.
    test::write_text(dir / "bin", "not a folder");
    // With a plain file named bin in the way, the folder cannot be created, and this has to
    // surface as an error of the program's own type, not as a filesystem exception.
    EXPECT_THROW(Save_Image(dir.path(), r.image), VarnistoError);
    // A folder where bank.bin should be.
    test::TempDir other;
    // Here bin itself is fine and only the final name is taken, so the failure comes at a later
    // step than in the first half.
    std::filesystem::create_directories(other / "bin" / "bank.bin");
    try {
        Save_Image(other.path(), r.image);
        FAIL() << "no error";
    } catch (const VarnistoError& e) {
        // The message must name the target, so the user knows which path is blocked.
        EXPECT_NE(std::string(e.what()).find("bank.bin"), std::string::npos) << e.what();
    }
    // The failed save must not have removed or replaced what stood at the target name.
    EXPECT_TRUE(std::filesystem::is_directory(other / "bin" / "bank.bin"));
}

TEST(ImageSave, StoppedBuildLeavesTheEarlierImageUntouched) {
    test::TempDir dir;
    SharedState state;
    state.Conf_Path = dir.path();
    state.Set_Files();
    // A valid file makes the first build succeed, so there is an earlier image to protect.
    test::write_text(dir / "ParGen.xml", "<Par_Gen><MTCPs_IP1>10</MTCPs_IP1></Par_Gen>");
    BuildResult first = build_and_save_image(state);
    EXPECT_EQ(first.image.size(), 43264u);
    // Taken before the input is broken. The later comparison is by content, so a rewrite with
    // different bytes would be noticed.
    std::string before = test::read_text(dir / "bin" / "bank.bin");
    // This is the content of the modbus_without_write_section case, known to stop the build. The
    // ParGen file stays valid, so the stop comes from this file alone.
    test::write_text(dir / "ModbusM_SetAccess.xml",
                     "<EtherNetIP_to_Modbus><Modbus_Read/></EtherNetIP_to_Modbus>");
    EXPECT_THROW(build_and_save_image(state), VarnistoError);
    EXPECT_EQ(test::read_text(dir / "bin" / "bank.bin"), before);
    int entries = 0;
    // Each regular file adds 1 and a folder adds 0, so the expected total of 1 is bank.bin alone.
    for (const auto& e : std::filesystem::directory_iterator(dir / "bin")) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);  // no temporary left behind
}

// The state is left as constructed, with neither Conf_Path nor Set_Files applied, and the call
// must throw instead of saving to some default place.
TEST(ImageSave, NoActiveConfigurationIsRefused) {
    SharedState state;
    EXPECT_THROW(build_and_save_image(state), VarnistoError);
}
