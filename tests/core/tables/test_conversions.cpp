/*
 * Checks the conversions from typed text to IP address parts, to a float and to a canonical IPv4
 * string, and the choice of the decimal separator from the locale. Most checks are tables of an
 * input with its expected result, where refused inputs matter as much as accepted ones. The two
 * address functions differ on purpose in strictness: Check_IP_Address allows blanks around a part,
 * while canonical_ipv4 refuses them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tables/conversions.h"

using namespace varnisto;

// An invalid case gives {} for parts, which leaves null pointers, so parts may be read only when
// valid is true.
struct IpCase {
    const char* text;
    bool valid;
    std::array<const char*, 4> parts;
};

void PrintTo(const IpCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

class IpAddress : public ::testing::TestWithParam<IpCase> {};

TEST_P(IpAddress, Splits) {
    const IpCase& c = GetParam();
    IpCheck r = Check_IP_Address(c.text);
    EXPECT_EQ(r.valid, c.valid) << c.text;
    if (c.valid) {
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.parts[i], c.parts[i]);
    }
}

// Blanks around a part are dropped before it is read, but a part of blanks alone counts as empty
// and makes the address invalid.
INSTANTIATE_TEST_SUITE_P(
    Cases, IpAddress,
    ::testing::Values(IpCase{"192.168.2.205", true, {"192", "168", "2", "205"}},
                      IpCase{"  192 . 168 .2 . 205  ", true, {"192", "168", "2", "205"}},
                      IpCase{"0.0.0.0", true, {"0", "0", "0", "0"}},
                      IpCase{"255.255.255.255", true, {"255", "255", "255", "255"}},
                      IpCase{"1.2.3.4.5", false, {}}, IpCase{"1.2.3", false, {}},
                      IpCase{"256.0.0.1", false, {}}, IpCase{"1.2.3.-1", false, {}},
                      IpCase{"a.b.c.d", false, {}}, IpCase{"", false, {}}, IpCase{"1..2.3", false, {}},
                      // an empty part, in each place, is no number
                      IpCase{".1.2.3", false, {}}, IpCase{"1.2..3", false, {}}, IpCase{"1.2.3.", false, {}},
                      IpCase{"1.2.3. ", false, {}}, IpCase{" . . . ", false, {}},
                      // 256 is one past the largest part, in each place
                      IpCase{"0.256.0.1", false, {}}, IpCase{"0.0.256.1", false, {}},
                      IpCase{"0.0.0.256", false, {}}, IpCase{"255.255.255.256", false, {}}));

// When valid is false, value is still checked: a text that cannot be read must give 1.0.
struct FloatCase {
    const char* text;
    char sep;
    bool valid;
    float value;
};

class TextToFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(TextToFloat, Reads) {
    const FloatCase& c = GetParam();
    FloatRead r = Text_To_Float(c.text, c.sep);
    EXPECT_EQ(r.valid, c.valid) << c.text << " sep " << c.sep;
    EXPECT_FLOAT_EQ(r.value, c.value) << c.text;
}

// Point and comma are both accepted whichever separator is passed, so "1,5" with '.' is 1.5. The
// whole text must be one number, which rules out "1a" and "1e", and "1e99" is refused because it
// does not fit a float.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToFloat,
    ::testing::Values(FloatCase{"1.5", ',', true, 1.5f}, FloatCase{"1,5", ',', true, 1.5f},
                      FloatCase{"1.5", '.', true, 1.5f}, FloatCase{"1,5", '.', true, 1.5f},
                      FloatCase{"12,5", '.', true, 12.5f}, FloatCase{" -3 ", '.', true, -3.0f},
                      FloatCase{"2e3", '.', true, 2000.0f}, FloatCase{".5", '.', true, 0.5f},
                      FloatCase{"abc", ',', false, 1.0f}, FloatCase{"1a", '.', false, 1.0f},
                      FloatCase{"", '.', false, 1.0f}, FloatCase{"1.2.3", '.', false, 1.0f},
                      FloatCase{"1e", '.', false, 1.0f}, FloatCase{"1e99", '.', false, 1.0f},
                      FloatCase{".", '.', false, 1.0f}));

#ifdef _WIN32
TEST(DecimalSeparator, FollowsLocaleEnvironment) {
    GTEST_SKIP() << "the locale comes from the user's regional settings on Windows, not from LC_ALL";
}
#else
TEST(DecimalSeparator, FollowsLocaleEnvironment) {
    const char* old = std::getenv("LC_ALL");
    // The value is copied because the pointer from getenv may no longer be valid after setenv
    // changes the variable.
    std::string saved = old ? old : "";
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Get_Decimal_Separator(), '.');
    // A locale that cannot be loaded falls back to the comma.
    ::setenv("LC_ALL", "xx_NOWHERE.invalid", 1);
    EXPECT_EQ(Get_Decimal_Separator(), ',');
    // The environment belongs to the whole process, so it is put back for later tests; a variable
    // that was not set is removed rather than set to an empty text.
    if (old)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}
#endif

// The address the update goes to is read as four decimal numbers and nothing else: a system
// resolver would take "010" for octal 8 and a name for a DNS query.
TEST(CanonicalIpv4, DecimalOnly) {
    struct Case {
        const char* text;
        std::optional<std::string> canonical;
    };
    // Leading zeros are dropped without changing the base, so "010" gives 10 and "000255" still
    // fits. The twenty-digit part would overflow a 64-bit integer and must be refused, not wrapped
    // into the range 0 to 255.
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.0.0.010", "127.0.0.10"},
        {"10.00.00.010", "10.0.0.10"},
        {"192.168.002.205", "192.168.2.205"},
        {"0.0.0.0", "0.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"000255.0.0.1", "255.0.0.1"},
        {"256.0.0.1", std::nullopt},
        {"1.2.3.256", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..3.4", std::nullopt},
        {"1.2.3.", std::nullopt},
        {".1.2.3", std::nullopt},
        {"0x7f.0.0.1", std::nullopt},
        {"2130706433", std::nullopt},
        {"localhost", std::nullopt},
        {"device.example", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {"+1.2.3.4", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999.0.0.1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(canonical_ipv4(c.text), c.canonical) << c.text;
}
