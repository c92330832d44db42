/*
 * Checks the validation of the general parameters, which stops at the first rule broken and
 * returns its string table entry with the message, or nothing when all rules hold. Each case
 * starts from default parameters, which pass, applies one small change and names the entry
 * expected. Cases that break several rules at once pin down the order in which the rules are
 * tried. A separate test shows that the message text is looked up when the check runs.
 */
#include <gtest/gtest.h>

#include <functional>

#include "params/par_gen_check.h"

using namespace varnisto;

namespace {

struct CheckCase {
    // Also becomes the test name through the generator at the end of the suite, so it must be
    // unique and use only letters, digits and underscores.
    const char* label;
    // Edits a fresh default ParGen, so a case lists only the fields that differ and stays
    // independent of the others.
    std::function<void(ParGen&)> change;
    // Byte fields have consecutive entries: 469 to 472 for the address, 473 to 476 for the mask,
    // 477 to 480 for the gateway. A bad third address byte is 469 + 2 = 471.
    int entry;  // 0: the check passes
};

// GoogleTest finds this by argument type and prints the label in place of the raw bytes of the
// struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.label; }

class ParGenCheck : public ::testing::TestWithParam<CheckCase> {};

}  // namespace

TEST_P(ParGenCheck, FirstFailure) {
    const CheckCase& c = GetParam();
    StringTable texts;
    ParGen p;
    c.change(p);
    // The rules run in the order address, mask, gateway, stop bits with parity, Modbus timeout,
    // cyclic time, console port, DALI timeout. With a bad fourth address byte, a bad mask and port
    // 10000 together, 472 is returned.
    auto failure = Controllo_Dati(p, texts);
    if (c.entry == 0) {
        // The streamed part is evaluated only when the expectation fails, so the optional is not
        // dereferenced while empty.
        EXPECT_FALSE(failure.has_value()) << failure->text;
    } else {
        // ASSERT rather than EXPECT, because the lines below dereference the result.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->entry, c.entry);
        EXPECT_EQ(failure->text, texts[c.entry]);
    }
}

// Limits are tried on both sides: 255 and 256 for a byte, 100000 and 100001 for the Modbus
// timeout, 10000 and 10001 for the cyclic time, 3600000 and 3600001 for the DALI timeout. The port
// takes 0 to 65535 except 10000, compared as a number, so "010000" fails as well. Leading zeros
// and a leading blank are accepted, while empty text, letters and fractions are not. The gateway
// and the DALI timeout are tested only while their flags are set, and an unselected list (-1)
// passes.
INSTANTIATE_TEST_SUITE_P(
    Rules, ParGenCheck,
    ::testing::Values(
        CheckCase{"defaults_pass", [](ParGen&) {}, 0},
        CheckCase{"ip_bounds_pass", [](ParGen& p) { p.MTCPs_IP = {"0", "255", "010", " 7"}; }, 0},
        CheckCase{"ip1_256", [](ParGen& p) { p.MTCPs_IP[0] = "256"; }, 469},
        CheckCase{"ip2_negative", [](ParGen& p) { p.MTCPs_IP[1] = "-1"; }, 470},
        CheckCase{"ip3_empty", [](ParGen& p) { p.MTCPs_IP[2] = ""; }, 471},
        CheckCase{"ip4_letters", [](ParGen& p) { p.MTCPs_IP[3] = "1a"; }, 472},
        CheckCase{"ip1_with_dot_swallowed", [](ParGen& p) { p.MTCPs_IP[0] = "192168"; }, 469},
        CheckCase{"sm1", [](ParGen& p) { p.MTCPs_SUB[0] = "300"; }, 473},
        CheckCase{"sm2", [](ParGen& p) { p.MTCPs_SUB[1] = "x"; }, 474},
        CheckCase{"sm3", [](ParGen& p) { p.MTCPs_SUB[2] = "1.5"; }, 475},
        CheckCase{"sm4", [](ParGen& p) { p.MTCPs_SUB[3] = "256"; }, 476},
        CheckCase{"non_contiguous_mask_and_zero_address_pass",
                  [](ParGen& p) { p.MTCPs_IP = {"0", "0", "0", "0"}; p.MTCPs_SUB = {"0", "255", "0", "255"}; }, 0},
        CheckCase{"gateway_not_tested_while_clear", [](ParGen& p) { p.MTCPs_GAT = {"300", "abc", "", "-5"}; }, 0},
        CheckCase{"gat1", [](ParGen& p) { p.MTCPs_EN_GAT = true; p.MTCPs_GAT[0] = "300"; }, 477},
        CheckCase{"gat2", [](ParGen& p) { p.MTCPs_EN_GAT = true; p.MTCPs_GAT[1] = "256"; }, 478},
        CheckCase{"gat3", [](ParGen& p) { p.MTCPs_EN_GAT = true; p.MTCPs_GAT[2] = "a"; }, 479},
        CheckCase{"gat4", [](ParGen& p) { p.MTCPs_EN_GAT = true; p.MTCPs_GAT[3] = ""; }, 480},
        CheckCase{"gat_first_bad_byte_reported",
                  [](ParGen& p) { p.MTCPs_EN_GAT = true; p.MTCPs_GAT = {"1", "999", "999", "999"}; }, 478},
        CheckCase{"two_stop_bits_with_none", [](ParGen& p) { p.ModbusM_STOPBITS = 1; p.ModbusM_PARITY = 0; }, 0},
        CheckCase{"two_stop_bits_with_odd", [](ParGen& p) { p.ModbusM_STOPBITS = 1; p.ModbusM_PARITY = 1; }, 1286},
        CheckCase{"two_stop_bits_with_even", [](ParGen& p) { p.ModbusM_STOPBITS = 1; p.ModbusM_PARITY = 2; }, 1286},
        CheckCase{"one_stop_bit_with_even", [](ParGen& p) { p.ModbusM_PARITY = 2; }, 0},
        CheckCase{"unselected_lists_pass",
                  [](ParGen& p) { p.ModbusM_STOPBITS = -1; p.ModbusM_PARITY = -1; p.ModbusM_BAUDRATE = -1; }, 0},
        CheckCase{"timeout_100000", [](ParGen& p) { p.ModbusM_TIMEOUT = "100000"; }, 0},
        CheckCase{"timeout_0", [](ParGen& p) { p.ModbusM_TIMEOUT = "0"; }, 0},
        CheckCase{"timeout_100001", [](ParGen& p) { p.ModbusM_TIMEOUT = "100001"; }, 1287},
        CheckCase{"timeout_text", [](ParGen& p) { p.ModbusM_TIMEOUT = "1s"; }, 1287},
        CheckCase{"cyclic_10000", [](ParGen& p) { p.ModbusM_CYCLIC = "10000"; }, 0},
        CheckCase{"cyclic_10001", [](ParGen& p) { p.ModbusM_CYCLIC = "10001"; }, 1288},
        CheckCase{"cyclic_negative", [](ParGen& p) { p.ModbusM_CYCLIC = "-1"; }, 1288},
        CheckCase{"port_0", [](ParGen& p) { p.DALI_CONSOLE_PORT = "0"; }, 0},
        CheckCase{"port_9999", [](ParGen& p) { p.DALI_CONSOLE_PORT = "9999"; }, 0},
        CheckCase{"port_10000", [](ParGen& p) { p.DALI_CONSOLE_PORT = "10000"; }, 466},
        CheckCase{"port_010000", [](ParGen& p) { p.DALI_CONSOLE_PORT = "010000"; }, 466},
        CheckCase{"port_10001", [](ParGen& p) { p.DALI_CONSOLE_PORT = "10001"; }, 0},
        CheckCase{"port_65535", [](ParGen& p) { p.DALI_CONSOLE_PORT = "65535"; }, 0},
        CheckCase{"port_65536", [](ParGen& p) { p.DALI_CONSOLE_PORT = "65536"; }, 466},
        CheckCase{"port_empty", [](ParGen& p) { p.DALI_CONSOLE_PORT = ""; }, 466},
        CheckCase{"dali_timeout_text_while_clear", [](ParGen& p) { p.DALI_TIMEOUT = "abc"; }, 0},
        CheckCase{"dali_timeout_text_while_set", [](ParGen& p) { p.DALI_SWITCH_OFF = true; p.DALI_TIMEOUT = "abc"; }, 557},
        CheckCase{"dali_timeout_3600000", [](ParGen& p) { p.DALI_SWITCH_OFF = true; p.DALI_TIMEOUT = "3600000"; }, 0},
        CheckCase{"dali_timeout_3600001", [](ParGen& p) { p.DALI_SWITCH_OFF = true; p.DALI_TIMEOUT = "3600001"; }, 557},
        CheckCase{"huge_number_is_out_of_range", [](ParGen& p) { p.ModbusM_TIMEOUT = "99999999999999999999999"; }, 1287},
        CheckCase{"order_ip_before_mask",
                  [](ParGen& p) { p.MTCPs_IP[3] = "x"; p.MTCPs_SUB[0] = "x"; p.DALI_CONSOLE_PORT = "10000"; }, 472},
        CheckCase{"order_mask_before_gateway",
                  [](ParGen& p) { p.MTCPs_SUB[3] = "x"; p.MTCPs_EN_GAT = true; p.MTCPs_GAT[0] = "x"; }, 476},
        CheckCase{"order_gateway_before_stop_bits",
                  [](ParGen& p) { p.MTCPs_EN_GAT = true; p.MTCPs_GAT[3] = "x"; p.ModbusM_STOPBITS = 1; p.ModbusM_PARITY = 1; }, 480},
        CheckCase{"order_stop_bits_before_timeout",
                  [](ParGen& p) { p.ModbusM_STOPBITS = 1; p.ModbusM_PARITY = 1; p.ModbusM_TIMEOUT = "x"; }, 1286},
        CheckCase{"order_timeout_before_cyclic", [](ParGen& p) { p.ModbusM_TIMEOUT = "x"; p.ModbusM_CYCLIC = "x"; }, 1287},
        CheckCase{"order_cyclic_before_port", [](ParGen& p) { p.ModbusM_CYCLIC = "x"; p.DALI_CONSOLE_PORT = "x"; }, 1288},
        CheckCase{"order_port_before_dali_timeout",
                  [](ParGen& p) { p.DALI_CONSOLE_PORT = "x"; p.DALI_SWITCH_OFF = true; p.DALI_TIMEOUT = "x"; }, 466}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

TEST(ParGenCheckTexts, MessageComesFromTheTableAtCheckTime) {
    StringTable texts;
    EXPECT_EQ(texts[1286], "Error Modbus Master!! Two Stop Bits can be selected only with None Parity");
    // Replaces the text after the table was built; a message kept from earlier would still be the
    // default one.
    texts.set(466, "Porta errata");
    ParGen p;
    p.DALI_CONSOLE_PORT = "10000";
    // Comparing the whole CheckFailure covers entry and text together.
    EXPECT_EQ(Controllo_Dati(p, texts), (CheckFailure{466, "Porta errata"}));
}
