// The words of the two DALI files, and the places where the dialog and the image builder read
// the same stored value on purpose in different ways: each pair is pinned here, so that
// neither reading is "fixed" into the other by accident.
#include <gtest/gtest.h>

#include "formats/dali2_access_format.h"
#include "formats/dali_access_format.h"
#include "image/image_layout.h"

using namespace varnisto;

TEST(DaliAccessWords, ElementNamesRoundTripAndOtherNamesAreNotDevices) {
    for (int n : {0, 9, 10, 63}) {
        for (int k = 0; k < dali_access::Device_Element_Count; ++k) {
            const auto e = static_cast<dali_access::DeviceElement>(k);
            const std::string name = dali_access::element_name(n, e);
            const auto parsed = dali_access::parse_element_name(name);
            ASSERT_TRUE(parsed.has_value()) << name;
            EXPECT_EQ(parsed->device, n) << name;
            EXPECT_EQ(parsed->element, e) << name;
        }
    }
    EXPECT_EQ(dali_access::element_name(7, dali_access::Min_Max_Value), "DALI_ID_DEVICE_7_MIN_MAN_VALUE");
    for (const char* other :
         {"DALI_ID_DEVICE_", "DALI_ID_DEVICE_05", "DALI_ID_DEVICE_64", "DALI_ID_DEVICE_100",
          "DALI_ID_DEVICE_5_MIN_MAX_VALUE", "DALI_ID_DEVICE_5_", "dali_id_device_5", "X"}) {
        EXPECT_FALSE(dali_access::parse_element_name(other).has_value()) << other;
    }
}

TEST(DaliAccessWords, RecallLevelReadsAsATextInTheDialogAndAsAFlagInTheBuilder) {
    struct Case {
        const char* stored;
        const char* dialog;
        std::uint16_t flag;
    };
    const Case cases[] = {
        {"None", "None", 0},
        {"Recall Min-Max Level for Switch", "Recall Min-Max Level for Switch", image::Device_Recall_Min_Max},
        {"Recall Old Value Level for Switch", "Recall Old Value Level for Switch",
         image::Device_Recall_Old_Value},
        {"recall min-max level for switch", "None", 0},
        {"Recall Old Value Level for Switch ", "None", 0},
        {"", "None", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dali_access::dialog_recall_level(c.stored), c.dialog) << c.stored;
        EXPECT_EQ(dali_access::builder_recall_flag(c.stored), c.flag) << c.stored;
    }
    EXPECT_EQ(dali_access::builder_dimming_flag("Start Break"), image::Device_Start_Break);
    EXPECT_EQ(dali_access::builder_dimming_flag("Normal"), 0);
    EXPECT_EQ(dali_access::builder_dimming_flag("start break"), 0);
}

TEST(Dali2AccessWords, EnableIsYesUnlessNInTheDialogButTakenOnlyForYInTheBuilder) {
    struct Case {
        const char* stored;
        bool dialog;
        bool builder;
    };
    for (const Case& c : {Case{"Y", true, true}, Case{"N", false, false}, Case{"n", true, false},
                          Case{"y", true, false}, Case{" Y", true, false}, Case{"", true, false}}) {
        EXPECT_EQ(dali2_access::dialog_rule_enabled(c.stored), c.dialog) << '"' << c.stored << '"';
        EXPECT_EQ(dali2_access::builder_rule_taken(c.stored), c.builder) << '"' << c.stored << '"';
    }
}

TEST(Dali2AccessWords, DevSenTypeListsAndKinds) {
    // The grid offers a Type list only for the exact texts; the check takes anything but a
    // trimmed "Device" as a sensor; the builder anything but an exact "Sensor" as a device.
    EXPECT_EQ(dali2_access::grid_types("Sensor").size(), 7u);
    EXPECT_EQ(dali2_access::grid_types("Device").size(), 10u);
    EXPECT_TRUE(dali2_access::grid_types(" Device").empty());
    EXPECT_TRUE(dali2_access::dialog_is_device(" Device "));
    EXPECT_FALSE(dali2_access::dialog_is_device("device"));
    EXPECT_TRUE(dali2_access::builder_is_sensor("Sensor"));
    EXPECT_FALSE(dali2_access::builder_is_sensor(" Sensor"));
    EXPECT_FALSE(dali2_access::builder_is_sensor("sensor"));
    EXPECT_EQ(dali2_access::builder_type_code(true, "Relative Input"), 6);
    EXPECT_EQ(dali2_access::builder_type_code(false, "Sequencer"), 9);
    EXPECT_EQ(dali2_access::builder_type_code(false, "Push Button"), 0);
    EXPECT_EQ(dali2_access::builder_type_code(true, "push button"), 0);
}

TEST(Dali2AccessWords, FunctionNumberOfAnAccessRule) {
    struct Case {
        const char* stored;
        const char* dialog;  // the text the check reads as the number
        std::uint32_t builder;
    };
    for (const Case& c :
         {Case{"7 - Dim hall", "7", 7}, Case{"7", "7", 0}, Case{" 3 ", "3", 0}, Case{"12 - ", "12", 12},
          Case{"0 - None", "0", 0}, Case{"x - y", "x", 0}, Case{" 5 - a", "5", 0}}) {
        EXPECT_EQ(dali2_access::dialog_function_number(c.stored), c.dialog) << c.stored;
        EXPECT_EQ(dali2_access::builder_function_number(c.stored), c.builder) << c.stored;
    }
}

TEST(Dali2AccessWords, EventValueOfAFunctionRule) {
    // The check trims the text and asks for the event's Condition; the builder takes the exact
    // text, else a number, 1.0 when it does not read.
    EXPECT_EQ(dali2_access::dialog_value_condition(" Vacant "), "NAND Logic with Value");
    EXPECT_EQ(dali2_access::dialog_value_condition("Button Stuck"), "When Equal to Value");
    EXPECT_EQ(dali2_access::dialog_value_condition("Still Occupied"), "AND Logic with Value");
    EXPECT_FALSE(dali2_access::dialog_value_condition("12,5").has_value());
    EXPECT_FALSE(dali2_access::event_condition(" Vacant").has_value());
    EXPECT_EQ(dali2_access::builder_function_value("Vacant", '.'), 2.0f);
    EXPECT_EQ(dali2_access::builder_function_value(" Vacant ", '.'), 1.0f);
    EXPECT_EQ(dali2_access::builder_function_value("2,5", ','), 2.5f);
    EXPECT_EQ(dali2_access::builder_function_value("abc", '.'), 1.0f);
}

TEST(Dali2AccessWords, EventGroupsGiveTheirConditions) {
    int equal = 0, nand = 0, and_ = 0;
    for (const dali2_access::EventText& e : dali2_access::events) {
        const auto c = dali2_access::event_condition(e.text);
        ASSERT_TRUE(c.has_value()) << e.text;
        equal += *c == "When Equal to Value";
        nand += *c == "NAND Logic with Value";
        and_ += *c == "AND Logic with Value";
    }
    EXPECT_EQ(equal, 9);
    EXPECT_EQ(nand, 3);
    EXPECT_EQ(and_, 5);
    // The rule events are the button events, by the same numbers as their values.
    ASSERT_EQ(dali2_access::rule_events.size(), 9u);
    EXPECT_EQ(dali2_access::rule_events.back().text, "Button Stuck");
    EXPECT_EQ(dali2_access::rule_events.back().code, 15);
}

TEST(Dali2AccessWords, RuleEventByNameOrTypedNumber) {
    EXPECT_EQ(dali2_access::builder_rule_event("Long Press Stop"), 12);
    EXPECT_EQ(dali2_access::builder_rule_event("1023"), 1023);
    EXPECT_EQ(dali2_access::builder_rule_event("65537"), 1);   // 16 bits kept
    EXPECT_EQ(dali2_access::builder_rule_event("Vacant"), 0);  // a sensor value, not a rule event
    EXPECT_EQ(dali2_access::builder_num_bytes_flags("2"), 1);
    EXPECT_EQ(dali2_access::builder_num_bytes_flags(" 2 "), 1);
    EXPECT_EQ(dali2_access::builder_num_bytes_flags("1"), 0);
    EXPECT_EQ(dali2_access::builder_num_bytes_flags("two"), 0);
}

TEST(Dali2AccessWords, ChannelsByExactNameAndByTheWordsTheBuilderLooksFor) {
    const auto channels = dali2_access::channel_codes();
    ASSERT_EQ(channels.size(), 81u);
    for (const TextCode& c : channels) {
        EXPECT_EQ(dali2_access::builder_channel_code(c.text), c.code) << c.text;
        EXPECT_EQ(dali2_access::channel_name(c.code), c.text);
    }
    EXPECT_EQ(code_of(channels, "DALI Group 16"), 79);
    EXPECT_EQ(dali2_access::channel_name(81), "");
    EXPECT_EQ(dali2_access::builder_channel_code("see DALI Channel 12"), 12);
    EXPECT_EQ(dali2_access::builder_channel_code("DALI Group x"), 64);
    EXPECT_EQ(dali2_access::builder_channel_code("DALI Broadcast!"), 80);
    EXPECT_EQ(dali2_access::builder_channel_code("dali channel 3"), 0);
}
