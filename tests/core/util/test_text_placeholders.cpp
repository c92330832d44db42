#include <gtest/gtest.h>

#include "util/text.h"

namespace varnisto {
namespace {

TEST(FillPlaceholders, ReplacesInOrderAndLeavesTheRest) {
    struct Case {
        const char* text;
        std::initializer_list<std::string_view> values;
        const char* expected;
    };
    const Case cases[] = {
        {"Port %s is busy", {"/dev/ttyUSB0"}, "Port /dev/ttyUSB0 is busy"},
        {"%s: %s", {"COM3", "no answer"}, "COM3: no answer"},
        {"%s and %s", {"one"}, "one and %s"},              // fewer values than placeholders
        {"no placeholder", {"unused"}, "no placeholder"},  // more values than placeholders
        {"100% %s", {"done"}, "100% done"},                // a lone % stays
        {"ends in %", {"x"}, "ends in %"},
        {"%s", {"%s"}, "%s"},  // a value is not filled again
    };
    for (const Case& c : cases) EXPECT_EQ(fill_placeholders(c.text, c.values), c.expected) << c.text;
}

}  // namespace
}  // namespace varnisto
