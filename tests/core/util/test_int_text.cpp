#include <gtest/gtest.h>

#include "util/int_text.h"

using varnisto::parse_integer;

struct IntCase {
    const char* text;
    bool ok;
    std::int64_t value;
};

class IntText : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntText, Reads) {
    const IntCase& c = GetParam();
    auto v = parse_integer(c.text);
    ASSERT_EQ(v.has_value(), c.ok) << "text: \"" << c.text << "\"";
    if (c.ok) {
        EXPECT_EQ(*v, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntText,
    ::testing::Values(IntCase{"0", true, 0}, IntCase{"010", true, 10}, IntCase{" 5 ", true, 5},
                      IntCase{"\t7\r\n", true, 7}, IntCase{"-1", true, -1}, IntCase{"+42", true, 42},
                      IntCase{"", false, 0}, IntCase{"   ", false, 0}, IntCase{"-", false, 0},
                      IntCase{"+", false, 0}, IntCase{"0x10", false, 0}, IntCase{"1 2", false, 0},
                      IntCase{"1.0", false, 0}, IntCase{"abc", false, 0}, IntCase{"12a", false, 0},
                      IntCase{"- 1", false, 0}, IntCase{"9223372036854775807", true, INT64_MAX},
                      IntCase{"-9223372036854775808", true, INT64_MIN},
                      IntCase{"9223372036854775808", false, 0}, IntCase{"99999999999999999999", false, 0},
                      IntCase{"-99999999999999999999", false, 0},
                      IntCase{"123456789012345678", true, 123456789012345678},
                      IntCase{"1234567890123456789", true, 1234567890123456789},
                      IntCase{"-1234567890123456789", true, -1234567890123456789},
                      IntCase{"000000000000000000000042", true, 42},
                      IntCase{" 1234567890123456789 ", true, 1234567890123456789}, IntCase{"-0", true, 0},
                      IntCase{"+-1", false, 0}, IntCase{"--1", false, 0}, IntCase{"12 ", true, 12},
                      IntCase{" 12", true, 12}, IntCase{"12\x01", true, 12}, IntCase{"12\x7f", false, 0},
                      IntCase{"\xd9\xa1", false, 0}, IntCase{"1\xc2\xa0", false, 0},
                      IntCase{"-9223372036854775809", false, 0}));

// The reading of a C string is the reading of the same text as a view, whatever the text.
TEST_P(IntText, CStringReadsAsTheView) {
    const IntCase& c = GetParam();
    EXPECT_EQ(parse_integer(c.text), parse_integer(std::string_view(c.text))) << "text: \"" << c.text << "\"";
    EXPECT_EQ(varnisto::parse_integer_or(c.text, -7),
              varnisto::parse_integer_or(std::string_view(c.text), -7));
}

TEST(IntTextCString, NullIsNotANumber) {
    EXPECT_FALSE(parse_integer(static_cast<const char*>(nullptr)).has_value());
    EXPECT_EQ(varnisto::parse_integer_or(static_cast<const char*>(nullptr), 3), 3);
}
