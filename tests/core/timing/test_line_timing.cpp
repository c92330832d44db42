#include <gtest/gtest.h>

#include "lang/string_table.h"
#include "modbus_rows.h"
#include "timing/line_timing.h"

using namespace varnisto;

namespace {

SerialLine line(std::uint32_t baud, char parity, int stop) {
    SerialLine l;
    l.baud = baud;
    l.parity = parity != 'N';
    l.parity_letter = parity;
    l.stop_bits = stop;
    l.timeout_ms = 1000;
    return l;
}

struct FrameCase {
    std::uint8_t function;
    int npoint;
    int request;
    int response;
};

struct TransactionCase {
    const char* name;
    std::uint32_t baud;
    char parity;
    int stop;
    std::uint8_t function;
    int npoint;
    double response_ms;
    double expected_ms;  // worked out by hand from the frame lengths
};

std::ostream& operator<<(std::ostream& os, const TransactionCase& c) { return os << c.name; }

class Transaction : public ::testing::TestWithParam<TransactionCase> {};

}  // namespace

TEST(FrameBytes, EveryFunctionCode) {
    const FrameCase cases[] = {
        {1, 1, 8, 6},    {1, 8, 8, 6},      {1, 9, 8, 7},     {2, 20, 8, 8},   {2, 2000, 8, 255},
        {3, 1, 8, 7},    {3, 10, 8, 25},    {3, 125, 8, 255}, {4, 62, 8, 129}, {5, 1, 8, 8},
        {6, 1, 8, 8},    {15, 1, 10, 8},    {15, 10, 11, 8},  {15, 16, 11, 8}, {16, 1, 11, 8},
        {16, 10, 29, 8}, {16, 123, 255, 8}, {7, 1, 0, 0},
    };
    for (const FrameCase& c : cases) {
        const FrameBytes f = frame_bytes(c.function, c.npoint);
        EXPECT_EQ(f.request, c.request) << int(c.function) << " x " << c.npoint;
        EXPECT_EQ(f.response, c.response) << int(c.function) << " x " << c.npoint;
    }
}

TEST(SerialLineTiming, CharactersAndSilences) {
    EXPECT_EQ(line(9600, 'N', 1).character_bits(), 10);
    EXPECT_EQ(line(9600, 'E', 1).character_bits(), 11);
    EXPECT_EQ(line(9600, 'N', 2).character_bits(), 11);
    EXPECT_EQ(line(9600, 'O', 2).character_bits(), 12);
    EXPECT_NEAR(line(9600, 'E', 1).character_ms(), 1.145833, 1e-5);
    EXPECT_NEAR(line(9600, 'E', 1).silence_ms(), 4.010417, 1e-5);
    EXPECT_NEAR(line(19200, 'N', 1).silence_ms(), 1.822917, 1e-5);  // still 3.5 characters at 19200
    EXPECT_DOUBLE_EQ(line(38400, 'N', 1).silence_ms(), 1.75);
    EXPECT_DOUBLE_EQ(line(115200, 'E', 2).silence_ms(), 1.75);
    EXPECT_EQ(line(9600, 'E', 1).text(), "9600 8E1");
}

TEST_P(Transaction, MatchesTheWorkedFigure) {
    const TransactionCase& c = GetParam();
    const SerialLine l = line(c.baud, c.parity, c.stop);
    EXPECT_NEAR(transaction_ms(l, frame_bytes(c.function, c.npoint), c.response_ms), c.expected_ms, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Transaction,
    ::testing::Values(TransactionCase{"ten_holding_9600_8N1", 9600, 'N', 1, 3, 10, 30, 71.667},
                      TransactionCase{"ten_holding_9600_8E1", 9600, 'E', 1, 3, 10, 30, 75.833},
                      TransactionCase{"sixty_two_inputs_1200_8E1", 1200, 'E', 1, 4, 62, 20, 1340.0},
                      TransactionCase{"write_registers_115200_8N1", 115200, 'N', 1, 16, 10, 20, 26.712},
                      TransactionCase{"coils_19200_8O2", 19200, 'O', 2, 1, 20, 20, 34.375},
                      TransactionCase{"write_coils_38400_8N2", 38400, 'N', 2, 15, 10, 20, 28.943},
                      TransactionCase{"write_coil_4800_8N1", 4800, 'N', 1, 5, 1, 20, 67.917},
                      TransactionCase{"write_register_2400_8E2", 2400, 'E', 2, 6, 1, 20, 135.0},
                      TransactionCase{"inputs_57600_8E1", 57600, 'E', 1, 2, 8, 20, 26.174},
                      TransactionCase{"full_read_9600_8N1", 9600, 'N', 1, 4, 125, 20, 301.25}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Transaction, TenHoldingRegistersAtNinetySixHundredTakeAboutSeventyThreeMs) {
    for (char parity : {'N', 'E'}) {
        const double t = transaction_ms(line(9600, parity, 1), frame_bytes(3, 10), 30);
        EXPECT_NEAR(t, 73, 3) << parity;
    }
}

TEST(Transaction, TheAnswerOfSixtyTwoRegistersAt1200AloneTakesAbout1Point18s) {
    const SerialLine l = line(1200, 'E', 1);
    EXPECT_NEAR(frame_bytes(4, 62).response * l.character_ms(), 1182.5, 0.1);
}

TEST(DaliQuery, SixteenAndTwentyFourBitFrames) {
    EXPECT_NEAR(dali_query_ms(false), 46.7, 0.05);
    EXPECT_NEAR(dali_query_ms(true), 53.3, 0.05);
}

TEST(RoundRobin, KnownAnswers) {
    // Five values of 200 ms that each take 50 ms: the line gives each one every 250 ms.
    std::vector<double> p = round_robin_periods({{50, 200}, {50, 200}, {50, 200}, {50, 200}, {50, 200}});
    for (double v : p) EXPECT_NEAR(v, 250, 1e-9);
    // Room for all: each keeps its period; a slot that is not periodic gets none.
    p = round_robin_periods({{10, 100}, {10, 100}, {10, 100}, {30, 0}});
    EXPECT_EQ(p, (std::vector<double>{100, 100, 100, 0}));
    // A light request keeps its period; the two heavy ones share what it leaves.
    p = round_robin_periods({{10, 1000}, {100, 100}, {100, 100}});
    EXPECT_NEAR(p[0], 1000, 1e-9);
    EXPECT_NEAR(p[1], 200 / 0.99, 1e-9);
    EXPECT_NEAR(p[2], 200 / 0.99, 1e-9);
    // One request that asks for more than the line: it gets one turn after the other.
    p = round_robin_periods({{150, 100}});
    EXPECT_NEAR(p[0], 150, 1e-9);
    // A slow request never gets a period shorter than it asks for.
    p = round_robin_periods({{100, 100}, {100, 100}, {10, 150}});
    EXPECT_NEAR(p[0], 210, 1e-9);
    EXPECT_NEAR(p[2], 210, 1e-9);
}

namespace {

// 9600 8E1, TimeOut 1000, Cyclic Delay 100.
ParGen line_9600_8E1() {
    ParGen p;
    p.ModbusM_BAUDRATE = 3;
    p.ModbusM_PARITY = 2;
    p.ModbusM_STOPBITS = 0;
    p.ModbusM_TIMEOUT = "1000";
    p.ModbusM_CYCLIC = "100";
    return p;
}

// Five reads of ten holding registers each every 200 ms, slaves 1 to 5.
ModbusTables five_reads() {
    ModbusTables t;
    for (int i = 0; i < 5; ++i) {
        const std::string slave = std::to_string(i + 1);
        t.read[static_cast<size_t>(i)] = test::as_read_rule(
            test::modbus_row({{"slave", slave.c_str()}, {"npoint", "10"}, {"poll", "200"}}));
    }
    return t;
}

}  // namespace

TEST(Estimate, SharesTheLineAmongTheEnabledReadsInUse) {
    ModbusTables t = five_reads();
    t.read[5] = test::as_read_rule(test::modbus_row({{"enable", "N"}, {"npoint", "10"}, {"poll", "200"}}));
    // Below a blank row: not sent.
    t.read[7] = test::as_read_rule(test::modbus_row({{"npoint", "10"}, {"poll", "200"}}));
    // A write sent only on change: not in the load.
    t.write[0] = test::as_write_rule(test::modbus_row({{"poll", "0"}}));
    const LineTiming e = estimate_line_timing(line_9600_8E1(), t, RuleTables{});
    ASSERT_EQ(e.requests.size(), 6u);
    EXPECT_EQ(e.reads, 5);
    const double slot = 75.833 - 10 + 100;  // 20 ms response time, Cyclic Delay
    EXPECT_NEAR(e.requests[0].slot_ms, slot, 0.01);
    EXPECT_NEAR(e.read_pass_ms, 5 * slot, 0.05);
    EXPECT_NEAR(e.load, 5 * slot / 200, 1e-3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(e.requests[static_cast<size_t>(i)].achieved_ms, 5 * slot, 0.05);
        EXPECT_FALSE(e.requests[static_cast<size_t>(i)].keeps());
    }
    EXPECT_TRUE(e.requests[5].write);
    EXPECT_TRUE(e.requests[5].keeps());
    EXPECT_EQ(e.slow_reads(), 5);
    EXPECT_EQ(e.dead_slave, 1);
    EXPECT_NEAR(e.dead_pass_ms, 5 * slot + 1000 - (slot - 100), 0.05);
    EXPECT_EQ(timing_status(e, StringTable()),
              "Read pass 0.83 s at 9600 8E1, line load 414.6 %; 5 requests slower than their Poll Time");
}

TEST(Estimate, Warnings) {
    ParGen p = line_9600_8E1();
    p.ModbusM_BAUDRATE = 0;  // 1200
    ModbusTables t;
    t.read[0] = test::as_read_rule(
        test::modbus_row({{"type", "Input Register"}, {"npoint", "62"}, {"poll", "60000"}}));
    const StringTable texts;
    LineTiming e = estimate_line_timing(p, t, RuleTables{});
    std::vector<std::string> w = timing_warnings(e, texts);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(
        w[0],
        "Warning! [Line timing] [Modbus Read] Row 1: the transaction takes 1340.0 ms, longer than the Modbus "
        "TimeOut of 1000 ms: it can never succeed");
    EXPECT_TRUE(timing_notes(e, texts).empty());

    e = estimate_line_timing(line_9600_8E1(), five_reads(), RuleTables{});
    w = timing_warnings(e, texts, 2);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(
        w[0],
        "Warning! [Line timing] [Modbus Read] Row 1: the Poll Time of 200 ms cannot be kept on this line, it "
        "gets about 829.2 ms");
    EXPECT_EQ(w[2], "Warning! [Line timing] ... and 3 more of the same");
    EXPECT_EQ(w[3],
              "Warning! [Line timing] The Modbus line is loaded 414.6 %: it cannot keep the Poll Times");

    // 85 %: a warning of little room, no read slow.
    ModbusTables one;
    one.read[0] = test::as_read_rule(test::modbus_row({{"npoint", "10"}, {"poll", "195"}}));
    e = estimate_line_timing(line_9600_8E1(), one, RuleTables{});
    w = timing_warnings(e, texts);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0],
              "Warning! [Line timing] The Modbus line is loaded 85.0 %: little room is left for retries");

    // The defaults: 115200 NONE 1 stop bit, a note only.
    e = estimate_line_timing(ParGen{}, one, RuleTables{});
    EXPECT_TRUE(timing_warnings(e, texts).empty());
    ASSERT_EQ(timing_notes(e, texts).size(), 1u);
    EXPECT_NE(timing_notes(e, texts)[0].find("10-bit characters"), std::string::npos);
}

TEST(Estimate, DaliRulesBeyondTheBus) {
    RuleTables r;
    for (int i = 0; i < 3; ++i) {
        AccessRule& a = r.access[static_cast<size_t>(i)];
        a[Acc_DeviceSensor] = i == 0 ? "Sensor" : "Device";
        a[Acc_TimeSend] = "100";
    }
    r.access[3][Acc_DeviceSensor] = "Device";
    r.access[3][Acc_TimeSend] = "100";
    r.access[3].Enable = false;
    const LineTiming e = estimate_line_timing(ParGen{}, ModbusTables{}, r);
    ASSERT_EQ(e.dali.size(), 3u);
    EXPECT_TRUE(e.dali[0].wide);
    EXPECT_FALSE(e.dali[1].wide);
    const double pass = 1000.0 * (64 + 56 + 56) / 1200;
    EXPECT_NEAR(e.dali_pass_ms, pass, 1e-6);
    EXPECT_NEAR(e.dali_load, pass / 100, 1e-9);
    EXPECT_EQ(e.slow_dali(), 3);
    const std::vector<std::string> w = timing_warnings(e, StringTable());
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(
        w[0],
        "Warning! [Line timing] [DALI] Access rule 1: the Time Send of 100 ms cannot be kept on the bus, it "
        "gets about 146.7 ms");
    EXPECT_EQ(w[3],
              "Warning! [Line timing] The DALI bus is loaded 146.7 %: its rules cannot keep their Time Send");
    EXPECT_EQ(timing_warnings(e, StringTable(), 20, false).size(), 0u);
}
