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
                      IntCase{"-99999999999999999999", false, 0}));
