#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "dali/device_table.h"
#include "test_files.h"
#include "util/errors.h"

using namespace varnisto;

namespace {

DeviceTable varied_table() {
    DeviceTable t;
    for (int n = 0; n < DALI_Device_Count; ++n) {
        DaliDevice& d = t[static_cast<size_t>(n)];
        d.Enabled = n % 3 == 0;
        d.Min_Max_Value = n % 2 == 1;
        d.Recall_Level = std::string(Recall_Level_Names[static_cast<size_t>(n % 3)]);
    }
    return t;
}

}  // namespace

TEST(CheckReCallLevel, KeepsOnlyTheTwoRecallTextsExactly) {
    EXPECT_EQ(Check_ReCall_Level("Recall Min-Max Level for Switch"), "Recall Min-Max Level for Switch");
    EXPECT_EQ(Check_ReCall_Level("Recall Old Value Level for Switch"), "Recall Old Value Level for Switch");
    EXPECT_EQ(Check_ReCall_Level("None"), "None");
    EXPECT_EQ(Check_ReCall_Level(""), "None");
    EXPECT_EQ(Check_ReCall_Level("recall min-max level for switch"), "None");
    EXPECT_EQ(Check_ReCall_Level("Recall Old Value Level for Switch "), "None");
}

TEST(DeviceTable, WrittenFileReadsBackTheSame) {
    test::TempDir dir;
    const DeviceTable t = varied_table();
    write_device_table(t, dir / "DALI_Access.xml");
    EXPECT_EQ(read_device_table(dir / "DALI_Access.xml"), t);
}

TEST(DeviceTable, WrittenFileHas192ElementsInOrderAndNoDimmingMode) {
    DeviceTable t = varied_table();
    t[4].Dimming_Mode = "Start Break";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(device_table_xml(t).c_str(), pugi::parse_default | pugi::parse_comments));
    pugi::xml_node root = doc.first_child();
    EXPECT_STREQ(root.name(), "DALI_Access");
    ASSERT_EQ(root.next_sibling().type(), pugi::node_comment);
    EXPECT_STREQ(root.next_sibling().value(), "SW_VERSION = 1.101");
    std::vector<std::string> names;
    for (pugi::xml_node c : root.children()) names.emplace_back(c.name());
    ASSERT_EQ(names.size(), 192u);
    for (int n = 0; n < 64; ++n) {
        const std::string base = "DALI_ID_DEVICE_" + std::to_string(n);
        EXPECT_EQ(names[static_cast<size_t>(3 * n)], base);
        EXPECT_EQ(names[static_cast<size_t>(3 * n + 1)], base + "_MIN_MAN_VALUE");
        EXPECT_EQ(names[static_cast<size_t>(3 * n + 2)], base + "_RECALL_LEVEL");
    }
    EXPECT_EQ(device_table_xml(t).find("DIMMING"), std::string::npos);
    EXPECT_STREQ(root.child("DALI_ID_DEVICE_3").text().get(), "1");
    EXPECT_STREQ(root.child("DALI_ID_DEVICE_4").text().get(), "0");
    EXPECT_STREQ(root.child("DALI_ID_DEVICE_1_MIN_MAN_VALUE").text().get(), "1");
    EXPECT_STREQ(root.child("DALI_ID_DEVICE_2_RECALL_LEVEL").text().get(),
                 "Recall Old Value Level for Switch");
}

TEST(DeviceTable, MissingFileGivesDefaults) {
    test::TempDir dir;
    const DeviceTable t = read_device_table(dir / "none.xml");
    for (const DaliDevice& d : t) {
        EXPECT_FALSE(d.Enabled);
        EXPECT_FALSE(d.Min_Max_Value);
        EXPECT_EQ(d.Recall_Level, "None");
        EXPECT_EQ(d.Dimming_Mode, "Normal");
    }
}

TEST(DeviceTable, OnlyOneElementEnablesThatDeviceAndLeavesDefaults) {
    test::TempDir dir;
    test::write_text(dir / "d.xml", "<Other><DALI_ID_DEVICE_5>1</DALI_ID_DEVICE_5></Other>");
    const DeviceTable t = read_device_table(dir / "d.xml");
    for (int n = 0; n < 64; ++n) {
        const DaliDevice& d = t[static_cast<size_t>(n)];
        EXPECT_EQ(d.Enabled, n == 5) << n;
        EXPECT_EQ(d.Min_Max_Value, Default_Min_Max_Value);
        EXPECT_EQ(d.Recall_Level, Default_Recall_Level);
    }
}

TEST(DeviceTable, OnlyExactTextsCount) {
    test::TempDir dir;
    test::write_text(
        dir / "d.xml",
        "<DALI_Access>"
        "<DALI_ID_DEVICE_0>Y</DALI_ID_DEVICE_0>"
        "<DALI_ID_DEVICE_1> 1</DALI_ID_DEVICE_1>"
        "<DALI_ID_DEVICE_2>true</DALI_ID_DEVICE_2>"
        "<DALI_ID_DEVICE_3>1</DALI_ID_DEVICE_3>"
        "<DALI_ID_DEVICE_3_MIN_MAN_VALUE>1</DALI_ID_DEVICE_3_MIN_MAN_VALUE>"
        "<DALI_ID_DEVICE_4_MIN_MAN_VALUE>Y</DALI_ID_DEVICE_4_MIN_MAN_VALUE>"
        "<DALI_ID_DEVICE_4_MIN_MAX_VALUE>1</DALI_ID_DEVICE_4_MIN_MAX_VALUE>"
        "<DALI_ID_DEVICE_7_RECALL_LEVEL>recall min-max level for switch</DALI_ID_DEVICE_7_RECALL_LEVEL>"
        "<DALI_ID_DEVICE_8_RECALL_LEVEL>Recall Old Value Level for Switch</DALI_ID_DEVICE_8_RECALL_LEVEL>"
        "</DALI_Access><!--SW_VERSION = 1.101-->");
    const DeviceTable t = read_device_table(dir / "d.xml");
    EXPECT_FALSE(t[0].Enabled);
    EXPECT_FALSE(t[1].Enabled);
    EXPECT_FALSE(t[2].Enabled);
    EXPECT_TRUE(t[3].Enabled);
    EXPECT_TRUE(t[3].Min_Max_Value);
    EXPECT_FALSE(t[4].Min_Max_Value);
    EXPECT_EQ(t[7].Recall_Level, "None");
    EXPECT_EQ(t[8].Recall_Level, "Recall Old Value Level for Switch");
}

TEST(DeviceTable, TheFirstElementOfANameCountsInAnyOrder) {
    test::TempDir dir;
    test::write_text(dir / "d.xml",
                     "<DALI_Access>"
                     "<DALI_ID_DEVICE_9_RECALL_LEVEL>Recall Old Value Level for Switch"
                     "</DALI_ID_DEVICE_9_RECALL_LEVEL>"
                     "<!-- a comment between -->"
                     "<DALI_ID_DEVICE_9>1</DALI_ID_DEVICE_9>"
                     "<DALI_ID_DEVICE_9>0</DALI_ID_DEVICE_9>"
                     "<DALI_ID_DEVICE_2>0</DALI_ID_DEVICE_2>"
                     "<DALI_ID_DEVICE_2>1</DALI_ID_DEVICE_2>"
                     "<DALI_ID_DEVICE_9_RECALL_LEVEL>None</DALI_ID_DEVICE_9_RECALL_LEVEL>"
                     "</DALI_Access>");
    const DeviceTable t = read_device_table(dir / "d.xml");
    EXPECT_TRUE(t[9].Enabled);
    EXPECT_FALSE(t[2].Enabled);
    EXPECT_EQ(t[9].Recall_Level, "Recall Old Value Level for Switch");
}

TEST(DeviceTable, BrokenFileIsAnErrorNamingIt) {
    test::TempDir dir;
    test::write_text(dir / "DALI_Access.xml", "<DALI_Access><DALI_ID_DEVICE_0>1</DALI_Access>");
    try {
        read_device_table(dir / "DALI_Access.xml");
        FAIL() << "no error";
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find("DALI_Access.xml"), std::string::npos);
    }
}

TEST(DeviceTable, FailedSaveIsAnErrorAndKeepsNothingHalfWritten) {
    test::TempDir dir;
    EXPECT_THROW(write_device_table(varied_table(), dir / "missing" / "DALI_Access.xml"), VarnistoError);
    std::filesystem::create_directory(dir / "DALI_Access.xml");
    EXPECT_THROW(write_device_table(varied_table(), dir / "DALI_Access.xml"), VarnistoError);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "DALI_Access.xml"));
}
