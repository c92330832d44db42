#pragma GCC diagnostic ignored "-Wrestrict"
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "modbus/bench_slave.h"
#include "modbus_rows.h"
#include "test_files.h"

using namespace varnisto;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Outcome = BenchAnswer::Outcome;

ModbusTables tables_of(std::initializer_list<test::ModbusRow> reads,
                       std::initializer_list<test::ModbusRow> writes) {
    ModbusTables t;
    std::size_t i = 0;
    for (const test::ModbusRow& r : reads) t.read[i++] = test::as_read_rule(r);
    i = 0;
    for (const test::ModbusRow& r : writes) t.write[i++] = test::as_write_rule(r);
    return t;
}

test::ModbusRow row(std::initializer_list<std::pair<const char*, const char*>> fields) {
    return test::modbus_row(fields);
}

// Slave 1: holding 100-102 (read) and 200 (write), input registers 10-11, coils 0-9 (read
// 0-7, write 8-9), discrete inputs 20-23; slave 7: holding 0.
BenchSlaves bench() {
    return BenchSlaves::from_tables(
        tables_of({row({{"address", "100"}, {"npoint", "3"}}),
                   row({{"type", "Input Register"}, {"address", "10"}, {"npoint", "2"}}),
                   row({{"type", "Coil Status"}, {"address", "0"}, {"npoint", "8"}, {"bit", "0"}}),
                   row({{"type", "Input Status"}, {"address", "20"}, {"npoint", "4"}, {"bit", "0"}}),
                   row({{"slave", "7"}, {"address", "0"}})},
                  {row({{"address", "200"}}),
                   row({{"type", "Coil Status"}, {"address", "8"}, {"npoint", "2"}, {"bit", "0"}})}));
}

TEST(BenchSlaveTables, ServesTheEnabledRowsInUseOfBothTablesInTheSpaceOfTheirFunction) {
    const BenchSlaves s = BenchSlaves::from_tables(tables_of(
        {row({{"address", "100"}, {"npoint", "2"}}),
         row({{"slave", "2"}, {"type", " coil status "}, {"address", "5"}, {"npoint", "3"}, {"bit", "0"}}),
         row({{"slave", "3"}, {"enable", "N"}, {"address", "1"}}),       // disabled: never sent
         row({{"slave", "4"}, {"type", "Anything"}, {"address", "9"}}),  // the builder reads input registers
         row({{"slave", "5"}, {"address", "x"}}),                        // refused by the check
         row({{"slave", "6"}, {"address", "65535"}, {"npoint", "3"}}),   // cut at the last address
         row({{"slave", ""}}),                                           // the end of the rows in use
         row({{"slave", "8"}, {"address", "1"}})},
        {row({{"slave", "9"}, {"address", "300"}, {"npoint", "2"}}),
         row({{"slave", "9"}, {"type", "Coil Status"}, {"address", "300"}, {"bit", "0"}})}));
    EXPECT_EQ(s.slave_ids(), (std::vector<int>{1, 2, 4, 6, 9}));
    EXPECT_EQ(s.summary(),
              (std::vector<std::string>{"slave 1: holding registers 100-101", "slave 2: coils 5-7",
                                        "slave 4: input registers 9", "slave 6: holding registers 65535",
                                        "slave 9: coils 300", "slave 9: holding registers 300-301"}));
    EXPECT_EQ(s.value(1, DataSpace::HoldingRegisters, 101), std::uint16_t{0});
    EXPECT_FALSE(s.serves(1, DataSpace::InputRegisters, 100));
    EXPECT_FALSE(s.serves(1, DataSpace::HoldingRegisters, 102));
    EXPECT_FALSE(s.has_slave(3));
    EXPECT_FALSE(s.has_slave(8));
}

struct RequestCase {
    const char* name;
    std::uint8_t slave;
    Bytes pdu;
    Outcome outcome;
    Bytes reply;
};

std::ostream& operator<<(std::ostream& os, const RequestCase& c) { return os << c.name; }

class BenchSlaveRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(BenchSlaveRequests, AnswerAsTheSlaveWould) {
    const RequestCase& c = GetParam();
    BenchSlaves s = bench();
    s.set_value(1, DataSpace::HoldingRegisters, 100, 0x1234);
    s.set_value(1, DataSpace::HoldingRegisters, 102, 7);
    s.set_value(1, DataSpace::InputRegisters, 11, 65535);
    for (int a : {0, 2, 7}) s.set_value(1, DataSpace::Coils, static_cast<std::uint16_t>(a), 1);
    s.set_value(1, DataSpace::DiscreteInputs, 23, 1);
    const BenchAnswer a = s.answer(c.slave, c.pdu);
    EXPECT_EQ(a.outcome, c.outcome);
    EXPECT_EQ(a.reply, c.reply);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BenchSlaveRequests,
    ::testing::Values(
        RequestCase{"read_holding", 1, {3, 0, 100, 0, 3}, Outcome::Answered, {3, 6, 0x12, 0x34, 0, 0, 0, 7}},
        RequestCase{"read_input_registers", 1, {4, 0, 10, 0, 2}, Outcome::Answered, {4, 4, 0, 0, 0xFF, 0xFF}},
        RequestCase{
            "read_coils_packed_low_bit_first", 1, {1, 0, 0, 0, 10}, Outcome::Answered, {1, 2, 0x85, 0}},
        RequestCase{"read_discrete_inputs", 1, {2, 0, 20, 0, 4}, Outcome::Answered, {2, 1, 0x08}},
        RequestCase{"another_slave_stays_silent", 2, {3, 0, 100, 0, 1}, Outcome::Ignored, {}},
        RequestCase{"broadcast_stays_silent", 0, {6, 0, 100, 0, 1}, Outcome::Ignored, {}},
        RequestCase{"range_past_the_served_points", 1, {3, 0, 101, 0, 3}, Outcome::Exception, {0x83, 2}},
        RequestCase{"address_of_another_slave", 7, {3, 0, 100, 0, 1}, Outcome::Exception, {0x83, 2}},
        RequestCase{"holding_address_read_as_input", 1, {4, 0, 100, 0, 1}, Outcome::Exception, {0x84, 2}},
        RequestCase{"coil_address_read_as_input", 1, {2, 0, 0, 0, 1}, Outcome::Exception, {0x82, 2}},
        RequestCase{"range_past_65535", 1, {3, 0xFF, 0xFF, 0, 2}, Outcome::Exception, {0x83, 2}},
        RequestCase{"no_points", 1, {3, 0, 100, 0, 0}, Outcome::Exception, {0x83, 3}},
        RequestCase{
            "more_registers_than_a_frame_holds", 1, {3, 0, 100, 0, 126}, Outcome::Exception, {0x83, 3}},
        RequestCase{"more_bits_than_a_frame_holds", 1, {1, 0, 0, 0x07, 0xD1}, Outcome::Exception, {0x81, 3}},
        RequestCase{"unsupported_function", 1, {7}, Outcome::Exception, {0x87, 1}},
        RequestCase{
            "mask_write_unsupported", 1, {22, 0, 100, 0xFF, 0xFF, 0, 0}, Outcome::Exception, {0x96, 1}},
        RequestCase{"truncated_read", 1, {3, 0, 100}, Outcome::Exception, {0x83, 3}},
        RequestCase{"read_with_bytes_behind", 1, {3, 0, 100, 0, 1, 9}, Outcome::Exception, {0x83, 3}},
        RequestCase{
            "single_coil_value_neither_on_nor_off", 1, {5, 0, 8, 0x12, 0x34}, Outcome::Exception, {0x85, 3}},
        RequestCase{
            "single_register_echoed", 1, {6, 0, 200, 0xAB, 0xCD}, Outcome::Answered, {6, 0, 200, 0xAB, 0xCD}},
        RequestCase{"single_register_not_served", 1, {6, 0, 201, 0, 1}, Outcome::Exception, {0x86, 2}},
        RequestCase{"multiple_registers",
                    1,
                    {16, 0, 100, 0, 2, 4, 0, 1, 0, 2},
                    Outcome::Answered,
                    {16, 0, 100, 0, 2}},
        RequestCase{"multiple_registers_byte_count_wrong",
                    1,
                    {16, 0, 100, 0, 2, 3, 0, 1, 0},
                    Outcome::Exception,
                    {0x90, 3}},
        RequestCase{"multiple_registers_byte_count_past_the_data",
                    1,
                    {16, 0, 100, 0, 2, 4, 0, 1},
                    Outcome::Exception,
                    {0x90, 3}},
        RequestCase{"multiple_coils", 1, {15, 0, 8, 0, 2, 1, 0x02}, Outcome::Answered, {15, 0, 8, 0, 2}}));

TEST(BenchSlaveWrites, AreStoredAndReadBackAndAWriteNotServedChangesNothing) {
    BenchSlaves s = bench();
    EXPECT_EQ(s.answer(1, Bytes{16, 0, 100, 0, 3, 6, 0, 1, 0xFF, 0xFE, 0, 3}).outcome, Outcome::Answered);
    EXPECT_EQ(s.answer(1, Bytes{3, 0, 100, 0, 3}).reply, (Bytes{3, 6, 0, 1, 0xFF, 0xFE, 0, 3}));
    // Holding register 200 is named by the write table only; a read reaches it all the same.
    EXPECT_EQ(s.answer(1, Bytes{6, 0, 200, 0x01, 0x02}).values, (std::vector<std::uint16_t>{0x0102}));
    EXPECT_EQ(s.answer(1, Bytes{3, 0, 200, 0, 1}).reply, (Bytes{3, 2, 1, 2}));
    // Coils 8-9 come from the write table, 0-7 from the read table: one range of ten.
    EXPECT_EQ(s.answer(1, Bytes{5, 0, 9, 0xFF, 0x00}).outcome, Outcome::Answered);
    EXPECT_EQ(s.answer(1, Bytes{15, 0, 0, 0, 3, 1, 0x05}).values, (std::vector<std::uint16_t>{1, 0, 1}));
    EXPECT_EQ(s.answer(1, Bytes{1, 0, 0, 0, 10}).reply, (Bytes{1, 2, 0x05, 0x02}));
    EXPECT_EQ(s.answer(1, Bytes{5, 0, 9, 0x00, 0x00}).values, (std::vector<std::uint16_t>{0}));
    EXPECT_EQ(s.value(1, DataSpace::Coils, 9), std::uint16_t{0});

    // 101-103: 103 is not served, so 101 and 102 keep their values.
    const BenchAnswer refused = s.answer(1, Bytes{16, 0, 101, 0, 3, 6, 0, 9, 0, 9, 0, 9});
    EXPECT_EQ(refused.reply, (Bytes{0x90, 2}));
    EXPECT_EQ(s.value(1, DataSpace::HoldingRegisters, 101), std::uint16_t{0xFFFE});
    EXPECT_EQ(s.value(1, DataSpace::HoldingRegisters, 102), std::uint16_t{3});
    // Another slave's write is not taken either.
    EXPECT_EQ(s.answer(2, Bytes{6, 0, 100, 0, 5}).outcome, Outcome::Ignored);
    EXPECT_EQ(s.answer(7, Bytes{6, 0, 100, 0, 5}).reply, (Bytes{0x86, 2}));
    EXPECT_EQ(s.value(1, DataSpace::HoldingRegisters, 100), std::uint16_t{1});
}

TEST(BenchSlaveRequests, AnyBytesGetAReplyThatFitsAFrameOrNone) {
    BenchSlaves s = bench();
    std::mt19937 random(31);
    for (int i = 0; i < 20000; ++i) {
        Bytes pdu(random() % 12);
        for (auto& b : pdu) b = static_cast<std::uint8_t>(random() % 4 == 0 ? random() % 24 : random() % 256);
        if (!pdu.empty() && i % 2) pdu[0] = static_cast<std::uint8_t>(1 + random() % 16);
        const BenchAnswer a = s.answer(static_cast<std::uint8_t>(random() % 3), pdu);
        if (a.outcome == Outcome::Ignored) {
            EXPECT_TRUE(a.reply.empty());
            continue;
        }
        ASSERT_GE(a.reply.size(), 2u);
        EXPECT_LE(a.reply.size(), 253u);
        EXPECT_EQ(a.reply[0] & 0x7F, pdu[0] & 0x7F);
        EXPECT_EQ(a.outcome == Outcome::Exception, (a.reply[0] & 0x80) != 0);
    }
}

TEST(BenchSlaveLog, NamesTheRequestAndWhatWasDone) {
    BenchSlaves s = bench();
    s.set_value(1, DataSpace::HoldingRegisters, 101, 42);
    EXPECT_EQ(bench_log_line(s.answer(1, Bytes{3, 0, 100, 0, 2})),
              "slave 1, function 3 (read holding registers), address 100, count 2: answered 0 42");
    EXPECT_EQ(bench_log_line(s.answer(1, Bytes{16, 0, 100, 0, 2, 4, 0, 5, 0, 6})),
              "slave 1, function 16 (write multiple registers), address 100, count 2: written 5 6");
    EXPECT_EQ(bench_log_line(s.answer(1, Bytes{4, 0, 100, 0, 1})),
              "slave 1, function 4 (read input registers), address 100, count 1: exception 2 (illegal data "
              "address)");
    EXPECT_EQ(bench_log_line(s.answer(1, Bytes{43, 14, 1, 0})),
              "slave 1, function 43 (unsupported): exception 1 (illegal function)");
    EXPECT_EQ(bench_log_line(s.answer(9, Bytes{3, 0, 0, 0, 1})),
              "slave 9, function 3 (read holding registers), address 0, count 1: ignored, no such slave");
    EXPECT_EQ(bench_log_line(s.answer(0, Bytes{6, 0, 100, 0, 1})),
              "slave 0, function 6 (write single register), address 100, count 1: ignored, a broadcast");
    EXPECT_EQ(bench_log_line(s.answer(1, Bytes{1, 0, 0, 0, 10}), 4),
              "slave 1, function 1 (read coils), address 0, count 10: answered 0 0 0 0 ... (6 more)");
}

struct ValuesCase {
    const char* name;
    const char* csv;
    const char* refusal;  // "" when taken
};

std::ostream& operator<<(std::ostream& os, const ValuesCase& c) { return os << c.name; }

class BenchValues : public ::testing::TestWithParam<ValuesCase> {};

TEST_P(BenchValues, AreTakenWholeOrRefusedNamingTheLine) {
    const ValuesCase& c = GetParam();
    BenchSlaves s = bench();
    const std::optional<std::string> refusal = load_bench_values(s, c.csv);
    EXPECT_EQ(refusal.value_or(""), c.refusal);
    if (refusal) {
        // A refused file sets nothing, not even the rows before the bad one.
        EXPECT_EQ(s.value(1, DataSpace::HoldingRegisters, 100), std::uint16_t{0});
    } else {
        EXPECT_EQ(s.value(1, DataSpace::HoldingRegisters, 100), std::uint16_t{1234});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BenchValues,
    ::testing::Values(
        ValuesCase{"header", "Slave,Type,Address,Value\r\n1,Holding Register,100,1234\r\n", ""},
        ValuesCase{"header_in_another_order_and_spelling",
                   "value;ADDRESS; slave_ ;type\n1234;100;1;holding register\n", ""},
        ValuesCase{"no_header", "1,Holding Register,100,1234\n\n1,Coil Status,3,1\n", ""},
        ValuesCase{"utf8_bom",
                   "\xEF\xBB\xBF"
                   "1,Holding Register,100,1234\n",
                   ""},
        ValuesCase{"unknown_column", "Slave,Type,Address,Value,Unit\n",
                   "line 1: unknown column \"Unit\" (the columns are Slave, Type, Address, Value)"},
        ValuesCase{"missing_column", "Slave,Type,Value\n", "line 1: column Address is missing"},
        ValuesCase{"column_twice", "Slave,Type,Address,Value,slave\n", "line 1: column Slave given twice"},
        ValuesCase{"bad_slave", "1,Holding Register,100,1234\n0,Holding Register,100,1\n",
                   "line 2: the slave \"0\" is not a number from 1 to 247"},
        ValuesCase{"bad_type", "1,Holding Register,100,1234\n1,Holding,100,1\n",
                   "line 2: the type \"Holding\" is none of Coil Status, Input Status, Holding Register, "
                   "Input Register"},
        ValuesCase{"bad_address", "1,Holding Register,100,1234\n1,Holding Register,65536,1\n",
                   "line 2: the address \"65536\" is not a number from 0 to 65535"},
        ValuesCase{"register_value_too_large", "1,Holding Register,100,1234\n1,Holding Register,101,65536\n",
                   "line 2: the value \"65536\" of a register is not a number from -32768 to 65535"},
        ValuesCase{"register_value_too_small", "1,Holding Register,100,1234\n1,Holding Register,101,-32769\n",
                   "line 2: the value \"-32769\" of a register is not a number from -32768 to 65535"},
        ValuesCase{"bit_value", "1,Holding Register,100,1234\n1,Coil Status,3,2\n",
                   "line 2: the value \"2\" of a bit is neither 0 nor 1"},
        ValuesCase{"point_not_served", "1,Holding Register,100,1234\n\n1,Input Register,100,5\n",
                   "line 3: slave 1 has no input registers address 100 in the tables"},
        ValuesCase{"slave_not_served", "1,Holding Register,100,1234\n2,Holding Register,100,5\n",
                   "line 2: slave 2 has no holding registers address 100 in the tables"},
        ValuesCase{"point_twice", "1,Holding Register,100,1234\n1, holding register ,100,5\n",
                   "line 2: this point was given a value before, on line 1"},
        ValuesCase{"cell_outside_the_columns", "1,Holding Register,100,1234,9\n",
                   "line 1: a cell outside the columns Slave, Type, Address, Value"},
        ValuesCase{"open_quote", "1,Holding Register,100,1234\n1,\"Holding Register,101,5\n",
                   "line 2: not a CSV row (a quote is not closed or stray)"}));

TEST(BenchValues, SetRegistersBitsAndNegativeRegistersAsTwosComplement) {
    BenchSlaves s = bench();
    EXPECT_EQ(load_bench_values(s,
                                "Slave,Type,Address,Value\n"
                                "1,Holding Register,101,-1\n"
                                "1,Input Register,10,-32768\n"
                                "1,Input Status,22,1\n"
                                "7,Holding Register,0,65535\n"),
              std::nullopt);
    EXPECT_EQ(s.answer(1, Bytes{3, 0, 100, 0, 2}).reply, (Bytes{3, 4, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(s.answer(1, Bytes{4, 0, 10, 0, 1}).reply, (Bytes{4, 2, 0x80, 0}));
    EXPECT_EQ(s.answer(1, Bytes{2, 0, 20, 0, 4}).reply, (Bytes{2, 1, 0x04}));
    EXPECT_EQ(s.answer(7, Bytes{3, 0, 0, 0, 1}).reply, (Bytes{3, 2, 0xFF, 0xFF}));
}

TEST(BenchValues, AFileThatIsNotARegularFileIsRefusedByName) {
    test::TempDir dir;
    BenchSlaves s = bench();
    const std::string error = test::error_of([&] { load_bench_values_file(s, dir.path()); });
    EXPECT_NE(error.find(dir.path().filename().string()), std::string::npos) << error;
    test::write_text(dir / "values.csv", "1,Holding Register,102,9\n");
    EXPECT_EQ(load_bench_values_file(s, dir / "values.csv"), std::nullopt);
    EXPECT_EQ(s.value(1, DataSpace::HoldingRegisters, 102), std::uint16_t{9});
}

TEST(RtuFraming, CrcAndRequestLengthsAsOnTheLine) {
    // A read of ten holding registers of slave 1, as Modbus documents show it.
    const Bytes frame{1, 3, 0, 0, 0, 10, 0xC5, 0xCD};
    EXPECT_EQ(modbus_crc16(std::span(frame).first(6)), 0xCDC5);
    EXPECT_TRUE(rtu_crc_matches(frame));
    Bytes bad = frame;
    bad[5] = 11;
    EXPECT_FALSE(rtu_crc_matches(bad));
    EXPECT_FALSE(rtu_crc_matches(Bytes{1, 3, 0}));

    EXPECT_EQ(rtu_request_length(frame), std::size_t{8});
    EXPECT_EQ(rtu_request_length(Bytes{1}), std::nullopt);
    EXPECT_EQ(rtu_request_length(Bytes{1, 16, 0, 100, 0, 2}), std::nullopt);  // the byte count is yet to come
    EXPECT_EQ(rtu_request_length(Bytes{1, 16, 0, 100, 0, 2, 4}), std::size_t{13});
    EXPECT_EQ(rtu_request_length(Bytes{1, 15, 0, 0, 0, 10, 2}), std::size_t{11});
    EXPECT_EQ(rtu_request_length(Bytes{1, 22}), std::size_t{10});
    EXPECT_EQ(rtu_request_length(Bytes{1, 23, 0, 0, 0, 1, 0, 0, 0, 1, 2}), std::size_t{15});
    EXPECT_EQ(rtu_request_length(Bytes{1, 17}), std::size_t{4});
}

}  // namespace
