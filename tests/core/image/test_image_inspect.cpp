/*
 * Checks the decoding of a finished image into an ImageReport and the text and JSON written from
 * that report. The golden folder is built into bytes, inspect_image decodes them, and the
 * expectations are the values that went into the build. Other tests change single bytes or the
 * size first. A damaged image still gives a report: size_ok, checksum_ok and notes carry the
 * verdict, and both writers must cope with it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "image_fixtures.h"

using namespace varnisto;
using namespace varnisto::image;

namespace {

// Builds anew on each call and returns the bytes by value, so a test may change its copy freely.
std::vector<std::uint8_t> full_image() {
    return Build_Image(ImageFiles::in_folder(test::fixtures_dir() / "image_full")).image;
}

std::string shown(const ImageReport& r, const std::string& name) {
    for (const FieldValue& f : r.fields) {
        if (f.name == name) return f.shown;
    }
    // A misspelt or missing field gives this text, so the comparison fails with a message that
    // says why.
    return "(no such field)";
}

}  // namespace

TEST(ImageInspect, ShowsBackWhatTheBuildPutIn) {
    ImageReport r = inspect_image(full_image());
    ASSERT_TRUE(r.valid());
    // notes.front() is reached only when the expectation fails, because gtest evaluates the
    // streamed part just then; the vector is not empty in that case.
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    EXPECT_EQ(r.fields.size(), 22u);
    EXPECT_EQ(shown(r, "IP_Address"), "10.1.2.30");
    EXPECT_EQ(shown(r, "Gateway"), "10.1.0.1");
    EXPECT_EQ(shown(r, "Baud_Rate"), "19200");
    // The enabled rules sit at positions 4, 10 and 0, and the end is one past the highest, so 11.
    EXPECT_EQ(shown(r, "Rule_Position_End"), "11");
    EXPECT_EQ(shown(r, "DALI_Options"), "0x00020000");

    ASSERT_EQ(r.requests.size(), 5u);
    // Record 4 is the second write: the three enabled reads take records 0 to 2 and the writes
    // follow them.
    EXPECT_EQ(r.requests[4].request.Modbus_Function, 15);
    // 0x15 is 0x01, 0x04 and 0x10 together, which the text report spells out as on change, swap
    // and on command.
    EXPECT_EQ(r.requests[4].request.Request_Flags, 0x15);
    EXPECT_EQ(r.requests[1].request.Bit, 3);

    ASSERT_EQ(r.rules.size(), 3u);
    const DaliRule& button = r.rules[0].rule;
    // The key packs the fields checked below: 3 for the instance, 5 << 8 for the channel, 1 << 14
    // for the type, 1 << 18 for a sensor and 1 << 29 for the flags add up to 0x20044503.
    EXPECT_EQ(r.rules[0].key, 0x20044503u);
    EXPECT_EQ(button.Instance, 3);
    EXPECT_EQ(button.Channel, 5);
    EXPECT_EQ(button.Type, 1);
    EXPECT_EQ(button.Sensor, 1);
    EXPECT_EQ(button.Rule_Flags, 1);
    // Event starts at bit 19 of the key, so in 0x0014C701 the value 2 shows as 0x00100000.
    EXPECT_EQ(r.rules[2].rule.Event, 2);
    EXPECT_EQ(r.rules[2].rule.TimeOut, 60000u);

    ASSERT_EQ(r.functions.size(), 4u);
    // Function records count from 1, because rules use function number 0 for "None".
    EXPECT_EQ(r.functions[0].record, 1u);
    // 2.5 has an exact float form, so plain equality is enough here.
    EXPECT_EQ(r.functions[2].function.Value, 2.5f);
    EXPECT_EQ(r.functions[3].function.Channel_Code, 80);

    // 0x8009 splits into 0x8000 enabled, 0x0001 start_break and 0x0008 recall_min_max. Entry 12
    // holds 0x000C, which is min_max and recall_min_max without the enabled bit, so names are
    // given for a disabled device too.
    EXPECT_EQ(device_flag_names(r.device_flags[63]),
              (std::vector<std::string>{"enabled", "start_break", "recall_min_max"}));
    EXPECT_EQ(device_flag_names(r.device_flags[12]), (std::vector<std::string>{"min_max", "recall_min_max"}));
}

TEST(ImageInspect, TextAndJsonNameTheDecodedValues) {
    ImageReport r = inspect_image(full_image());
    std::string text = report_text(r, "bank.bin");
    for (const char* part :
         {"Checksum: stored", "(matches)", "IP_Address            10.1.2.30", "Modbus requests in use: 5",
          "#4: function 15", "on change, swap, on command",
          "key 0x20044503 (sensor, type 1 Push Button, channel 5, instance 3",
          "#1: Set Out (17), When Equal to Value (1), value 2, DALI Group 3 (66), val 254, next 2",
          "device 63: 0x8009 enabled, start_break, recall_min_max"}) {
        // On failure both the part looked for and the whole report are printed.
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    std::string json = report_json(r, "bank.bin");
    // JSON numbers are decimal: 537150723 is the key 0x20044503, and 32788 is the flag word 0x8014
    // of device 5.
    for (const char* part :
         {"\"size_ok\":true", "\"IP_Address\":\"10.1.2.30\"", "\"Baud_Rate\":19200", "\"Rule_Key\":537150723",
          "\"Function\":\"Toggle\"", "\"Value\":2.5", "\"Channel\":\"DALI Broadcast\"",
          "{\"entry\":5,\"flags\":32788,\"names\":[\"enabled\",\"min_max\",\"recall_old_value\"]}",
          "\"notes\":[]"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    }
}

// The JSON is what a JSON reader takes: quotes escaped, a file name that is not UTF-8 mended,
// values as numbers.
TEST(ImageInspect, JsonReadsBackWithAJsonReader) {
    ImageReport r = inspect_image(full_image());
    const nlohmann::json j = nlohmann::json::parse(report_json(r, "we\"ird\\\xFF.bin"));
    // The byte 0xFF can't occur in UTF-8, so it comes back as the replacement character U+FFFD,
    // which is EF BF BD.
    EXPECT_EQ(j["file"], "we\"ird\\\xEF\xBF\xBD.bin");
    EXPECT_EQ(j["parameters"]["IP_Address"], "10.1.2.30");
    EXPECT_EQ(j["parameters"]["Baud_Rate"], 19200);
    EXPECT_EQ(j["requests"].size(), 5u);
    bool found = false;
    for (const auto& f : j["functions"]) found = found || f["Value"] == 2.5;
    EXPECT_TRUE(found);
}

TEST(ImageInspect, WrongSizeIsNotDecoded) {
    // No bytes at all, one too few and one too many: the only accepted size is 43264.
    for (std::size_t size : {0u, 43263u, 43265u}) {
        std::vector<std::uint8_t> bytes(size, 0);
        ImageReport r = inspect_image(bytes);
        EXPECT_FALSE(r.size_ok) << size;
        EXPECT_FALSE(r.valid()) << size;
        EXPECT_NE(report_text(r, "f").find("NOT a configuration image"), std::string::npos);
        EXPECT_NE(report_json(r, "f").find("\"size_ok\":false"), std::string::npos);
    }
}

TEST(ImageInspect, ChecksumCoversTheParameterBlockOnly) {
    std::vector<std::uint8_t> bytes = full_image();
    // Turns the first IP byte from 10 into 11, so the sum of the block is one more than the stored
    // checksum.
    bytes[32768 + 40] ^= 1;  // IP byte
    ImageReport changed_block = inspect_image(bytes);
    EXPECT_FALSE(changed_block.checksum_ok);
    EXPECT_NE(report_text(changed_block, "f").find("DOES NOT MATCH"), std::string::npos);

    bytes = full_image();
    // Only records 0 to 4 are in use. The request table lies outside the summed block, so the
    // checksum still matches and a note is the one sign of the stray byte.
    bytes[32 * 9 + 8] = 7;  // a request record past Request_Count
    ImageReport changed_table = inspect_image(bytes);
    EXPECT_TRUE(changed_table.checksum_ok);
    ASSERT_EQ(changed_table.notes.size(), 1u);
    EXPECT_NE(changed_table.notes[0].find("request records after the ones in use"), std::string::npos);
}

TEST(ImageInspect, ConstantsThatDifferAreNoted) {
    std::vector<std::uint8_t> bytes = full_image();
    bytes[32768 + 405] = 0;  // the constant 38400 (0x9600) loses its high byte
    ImageReport r = inspect_image(bytes);
    ASSERT_FALSE(r.notes.empty());
    // The note gives the start of the constant, 404, and not the changed byte at 405.
    EXPECT_NE(r.notes[0].find("offset 404 holds 0"), std::string::npos) << r.notes[0];
}
