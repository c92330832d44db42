/*
 * Checks how the general parameters are read from and written to ParGen.xml. Reading is lenient:
 * it starts from the defaults and overrides a field only where a direct child of the root has a
 * usable value, leaving range checks to others. Writing is strict: it produces the 25 elements in
 * fixed order followed by a version comment, and drops whatever else the file held. The reading
 * rules run as parameterised cases on XML text in memory, while the file tests cover missing,
 * malformed and unwritable paths and full round trips.
 */
#include <gtest/gtest.h>

#include <functional>

#include "params/par_gen.h"
#include "test_files.h"
#include "util/errors.h"
#include "util/xml.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

struct ReadCase {
    const char* label;
    // A full document, not a fragment, since some cases vary the root or put a comment before it.
    std::string xml;
    // Applied to a default ParGen, so a field the case does not mention is expected to keep its
    // default.
    std::function<void(ParGen&)> expect;  // turns the defaults into the expected set
};

// Makes GoogleTest show the label when a case fails, not the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class ParGenReading : public ::testing::TestWithParam<ReadCase> {};

// Wraps a body in the usual root and trailing comment, so a case needs to give only the elements
// it is about.
std::string in_root(const std::string& body) {
    return "<Par_Gen>" + body + "</Par_Gen><!--SW_VERSION = 1.101-->";
}

// The exact bytes of a saved default set, without line breaks or an XML declaration. A change to a
// default value, to the element order or to the version comment must be made here too.
const char* const defaults_xml =
    "<Par_Gen><MTCPs_IP1>192</MTCPs_IP1><MTCPs_IP2>168</MTCPs_IP2><MTCPs_IP3>0</MTCPs_IP3>"
    "<MTCPs_IP4>10</MTCPs_IP4><MTCPs_SUB1>255</MTCPs_SUB1><MTCPs_SUB2>255</MTCPs_SUB2>"
    "<MTCPs_SUB3>255</MTCPs_SUB3><MTCPs_SUB4>0</MTCPs_SUB4><MTCPs_EN_GAT>0</MTCPs_EN_GAT>"
    "<MTCPs_GAT1>192</MTCPs_GAT1><MTCPs_GAT2>168</MTCPs_GAT2><MTCPs_GAT3>0</MTCPs_GAT3>"
    "<MTCPs_GAT4>1</MTCPs_GAT4><ModbusM_SERIAL>0</ModbusM_SERIAL><ModbusM_BAUDRATE>7</ModbusM_BAUDRATE>"
    "<ModbusM_PARITY>0</ModbusM_PARITY><ModbusM_STOPBITS>0</ModbusM_STOPBITS>"
    "<ModbusM_TIMEOUT>1000</ModbusM_TIMEOUT><ModbusM_CYCLIC>100</ModbusM_CYCLIC>"
    "<ModbusM_DALI_MAP>0</ModbusM_DALI_MAP><DALI_CONSOLE_PORT>10001</DALI_CONSOLE_PORT>"
    "<DALI_SWITCH_OFF>0</DALI_SWITCH_OFF><DALI_TIMEOUT>0</DALI_TIMEOUT>"
    "<DALI_DISABLE_SCAN>0</DALI_DISABLE_SCAN><DALI_ENABLE_DALI_2>0</DALI_ENABLE_DALI_2></Par_Gen>"
    "<!--SW_VERSION = 1.101-->";

}  // namespace

TEST_P(ParGenReading, FieldByField) {
    const ReadCase& c = GetParam();
    ParGen expected;
    c.expect(expected);
    // The file name handed over here is only a label for the parser; no file is opened. Comparing
    // whole sets also catches a field changed by mistake.
    EXPECT_EQ(read_par_gen(load_xml_text(c.xml, "ParGen.xml")), expected);
}

// The three kinds of field fall back differently. Text is taken as it stands, a flag is set only
// by "1", and a list index that is no integer gives the default. A number too large for int, such
// as 99999999999, is not the default but -1, no selection.
INSTANTIATE_TEST_SUITE_P(
    Rules, ParGenReading,
    ::testing::Values(
        ReadCase{"empty_root_gives_defaults", in_root(""), [](ParGen&) {}},
        ReadCase{"root_of_another_name", "<Other><MTCPs_IP1>10</MTCPs_IP1></Other>",
                 [](ParGen& p) { p.MTCPs_IP[0] = "10"; }},
        ReadCase{"elements_in_another_order_and_extras",
                 in_root("<Extra>1</Extra><DALI_TIMEOUT>55</DALI_TIMEOUT><MTCPs_IP4>7</MTCPs_IP4>"
                         "<Nested><MTCPs_IP1>1</MTCPs_IP1></Nested>"),
                 [](ParGen& p) {
                     // MTCPs_IP1 stays at its default because the one in the input sits inside
                     // Nested, and only direct children of the root are read.
                     p.DALI_TIMEOUT = "55";
                     p.MTCPs_IP[3] = "7";
                 }},
        ReadCase{"first_of_two_same_elements",
                 in_root("<MTCPs_SUB2>1</MTCPs_SUB2><MTCPs_SUB2>2</MTCPs_SUB2>"),
                 [](ParGen& p) { p.MTCPs_SUB[1] = "1"; }},
        ReadCase{
            "missing_element_falls_back_alone",
            in_root("<MTCPs_IP1>10</MTCPs_IP1><MTCPs_IP3>30</MTCPs_IP3><ModbusM_CYCLIC>5</ModbusM_CYCLIC>"),
            [](ParGen& p) {
                // IP2 is absent between two given bytes and keeps "168": the fallback works per
                // element, not for the whole address.
                p.MTCPs_IP[0] = "10";
                p.MTCPs_IP[2] = "30";
                p.ModbusM_CYCLIC = "5";
            }},
        ReadCase{
            "edit_text_unchanged",
            in_root("<MTCPs_IP1>010</MTCPs_IP1><MTCPs_GAT1>300</MTCPs_GAT1><ModbusM_TIMEOUT> 12 "
                    "</ModbusM_TIMEOUT>"
                    "<DALI_TIMEOUT>abc</DALI_TIMEOUT><DALI_CONSOLE_PORT></DALI_CONSOLE_PORT><MTCPs_IP2/>"),
            [](ParGen& p) {
                // Nothing is trimmed, normalised or validated while reading, so "300" and "abc"
                // come through for the later check to judge.
                p.MTCPs_IP[0] = "010";
                p.MTCPs_GAT[0] = "300";
                p.ModbusM_TIMEOUT = " 12 ";
                p.DALI_TIMEOUT = "abc";
                // An element that is present but empty gives empty text; only an absent one gives
                // the default.
                p.DALI_CONSOLE_PORT = "";
                p.MTCPs_IP[1] = "";
            }},
        ReadCase{"flags_set_only_by_exactly_1",
                 in_root("<MTCPs_EN_GAT>1</MTCPs_EN_GAT><ModbusM_DALI_MAP>true</ModbusM_DALI_MAP>"
                         "<DALI_SWITCH_OFF> 1</DALI_SWITCH_OFF><DALI_DISABLE_SCAN>1</DALI_DISABLE_SCAN>"
                         "<DALI_ENABLE_DALI_2>01</DALI_ENABLE_DALI_2>"),
                 [](ParGen& p) {
                     // The other three flags stay clear: "true", " 1" and "01" are not exactly
                     // "1".
                     p.MTCPs_EN_GAT = true;
                     p.DALI_DISABLE_SCAN = true;
                 }},
        ReadCase{"flag_read_as_clear_over_a_set_default_value",
                 in_root("<DALI_ENABLE_DALI_2>Y</DALI_ENABLE_DALI_2>"), [](ParGen&) {}},
        ReadCase{"list_text_not_integer_gives_default",
                 in_root("<ModbusM_BAUDRATE>abc</ModbusM_BAUDRATE><ModbusM_SERIAL>1.0</ModbusM_SERIAL>"
                         "<ModbusM_PARITY></ModbusM_PARITY><ModbusM_STOPBITS>x1</ModbusM_STOPBITS>"),
                 [](ParGen&) {}},
        ReadCase{"list_index_without_range_check",
                 in_root("<ModbusM_BAUDRATE>9</ModbusM_BAUDRATE><ModbusM_SERIAL>1</ModbusM_SERIAL>"
                         "<ModbusM_PARITY>-4</ModbusM_PARITY><ModbusM_STOPBITS> 1 </ModbusM_STOPBITS>"),
                 [](ParGen& p) {
                     // Index 9 lies beyond the baud list but is kept as read; shown_list_index
                     // handles it when the list is displayed.
                     p.ModbusM_BAUDRATE = 9;
                     p.ModbusM_SERIAL = 1;
                     p.ModbusM_PARITY = -4;
                     // Blanks around an integer are tolerated in list fields, so " 1 " counts as
                     // 1.
                     p.ModbusM_STOPBITS = 1;
                 }},
        ReadCase{"list_index_beyond_int_shows_nothing",
                 in_root("<ModbusM_BAUDRATE>99999999999</ModbusM_BAUDRATE>"),
                 [](ParGen& p) { p.ModbusM_BAUDRATE = -1; }},
        ReadCase{"comment_before_root", "<!-- note --><Par_Gen><MTCPs_IP4>44</MTCPs_IP4></Par_Gen>",
                 [](ParGen& p) { p.MTCPs_IP[3] = "44"; }}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

TEST(ParGenFile, MissingFileGivesDefaults) {
    test::TempDir dir;
    EXPECT_EQ(Load_ParGen(dir / "ParGen.xml"), ParGen{});
}

TEST(ParGenFile, NotWellFormedIsAnErrorNamingTheFile) {
    test::TempDir dir;
    // The end tag does not match its start tag, which makes the document malformed rather than
    // merely incomplete.
    test::write_text(dir / "ParGen.xml", "<Par_Gen><MTCPs_IP1>1</MTCPs_IP2></Par_Gen>");
    try {
        Load_ParGen(dir / "ParGen.xml");
        FAIL() << "no error";
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find("ParGen.xml"), std::string::npos) << e.what();
    }
    // A folder where the file should be cannot be read either.
    fs::create_directory(dir / "sub");
    // The path exists here, so this must not be taken for the missing file case that quietly gives
    // defaults.
    fs::create_directory(dir / "sub" / "ParGen.xml");
    EXPECT_THROW(Load_ParGen(dir / "sub" / "ParGen.xml"), VarnistoError);
}

TEST(ParGenFile, DefaultsWriteExactlyInElementOrderWithCommentAfterRoot) {
    test::TempDir dir;
    Save_ParGen(ParGen{}, dir / "ParGen.xml");
    EXPECT_EQ(test::read_text(dir / "ParGen.xml"), defaults_xml);
}

TEST(ParGenFile, EncodingsOfListsAndFlags) {
    ParGen p;
    p.ModbusM_SERIAL = 1;
    // No selection is written as -1 and not left out; a missing element would read back as the
    // default index.
    p.ModbusM_BAUDRATE = -1;
    p.ModbusM_PARITY = 2;
    p.MTCPs_EN_GAT = true;
    p.DALI_ENABLE_DALI_2 = true;
    pugi::xml_document doc;
    // Builds the document in memory, so the encodings are checked without touching the disk.
    build_par_gen_document(p, doc);
    std::string s = xml_to_string(doc);
    EXPECT_NE(s.find("<ModbusM_SERIAL>1</ModbusM_SERIAL>"), std::string::npos);
    EXPECT_NE(s.find("<ModbusM_BAUDRATE>-1</ModbusM_BAUDRATE>"), std::string::npos);
    EXPECT_NE(s.find("<ModbusM_PARITY>2</ModbusM_PARITY>"), std::string::npos);
    EXPECT_NE(s.find("<MTCPs_EN_GAT>1</MTCPs_EN_GAT>"), std::string::npos);
    EXPECT_NE(s.find("<DALI_ENABLE_DALI_2>1</DALI_ENABLE_DALI_2>"), std::string::npos);
    // Exactly the 25 elements in order, nothing else under the root.
    std::vector<std::string> names;
    for (auto c : document_root(doc).children()) names.push_back(c.name());
    // Compares against the shared name list, so an added, lost or moved element fails here.
    EXPECT_EQ(names, std::vector<std::string>(ParGen_Element_Names.begin(), ParGen_Element_Names.end()));
    EXPECT_EQ(names.size(), 25u);
}

TEST(ParGenFile, AnyTypedTextReadsBackUnchanged) {
    test::TempDir dir;
    ParGen p;
    // Leading, trailing and empty text must each survive, as the fields hold what was typed.
    p.MTCPs_IP = {"010", " 1", "2 ", ""};
    // pugixml drops text made only of blanks unless told to keep it, so the first two values test
    // the parse options. The other two need their markup characters escaped on writing.
    p.MTCPs_SUB = {" ", "  ", "a<b&c>\"'", "]]>"};
    // Covers non-ASCII text, a control character that XML 1.0 does not allow, and text that looks
    // like a comment.
    p.MTCPs_GAT = {"300", "Ünïcødé €", "\x01", "<!-- -->"};
    // Must return as these five characters: the ampersand is escaped on saving and unescaped just
    // once on loading.
    p.ModbusM_TIMEOUT = "&amp;";
    p.DALI_TIMEOUT = "abc";
    p.DALI_DISABLE_SCAN = true;
    p.ModbusM_STOPBITS = 1;
    Save_ParGen(p, dir / "ParGen.xml");
    EXPECT_EQ(Load_ParGen(dir / "ParGen.xml"), p);
}

TEST(ParGenFile, RewriteDiscardsOtherContent) {
    test::TempDir dir;
    // Foreign root, unknown child and a second top-level element: the load picks only MTCPs_IP1
    // out of it.
    test::write_text(dir / "ParGen.xml", "<Old><Extra>1</Extra><MTCPs_IP1>9</MTCPs_IP1></Old><Second/>");
    ParGen p = Load_ParGen(dir / "ParGen.xml");
    EXPECT_EQ(p.MTCPs_IP[0], "9");
    // Puts the one differing field back to its default, so the saved file can be compared with
    // defaults_xml and any leftover of the old content would show.
    p.MTCPs_IP[0] = "192";
    Save_ParGen(p, dir / "ParGen.xml");
    EXPECT_EQ(test::read_text(dir / "ParGen.xml"), defaults_xml);
}

TEST(ParGenFile, FailedSaveIsReportedAndKeepsTheOldFile) {
    test::TempDir dir;
    // The configuration folder was removed: there is nowhere to write.
    EXPECT_THROW(Save_ParGen(ParGen{}, dir / "gone" / "ParGen.xml"), VarnistoError);
    // A folder stands where the file should be.
    fs::create_directory(dir / "ParGen.xml");
    // Gives the folder some content, so the test can tell that the failed save did not remove or
    // replace it.
    test::write_text(dir / "ParGen.xml" / "keep", "k");
    EXPECT_THROW(Save_ParGen(ParGen{}, dir / "ParGen.xml"), VarnistoError);
    EXPECT_EQ(test::read_text(dir / "ParGen.xml" / "keep"), "k");
}

TEST(ParGenLists, ShownIndexOutsideTheListIsNoSelection) {
    // The baud list has 8 items, so 7 is the last valid index and 8 is the first that shows as no
    // selection.
    EXPECT_EQ(shown_list_index(7, static_cast<int>(Baud_Items.size())), 7);
    EXPECT_EQ(shown_list_index(8, static_cast<int>(Baud_Items.size())), -1);
    EXPECT_EQ(shown_list_index(0, static_cast<int>(Serial_Items.size())), 0);
    EXPECT_EQ(shown_list_index(-1, static_cast<int>(Serial_Items.size())), -1);
    // Any negative index becomes -1, not just -1 itself, which matters because reading keeps
    // values such as -4.
    EXPECT_EQ(shown_list_index(-4, static_cast<int>(Parity_Items.size())), -1);
}
