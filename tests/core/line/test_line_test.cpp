// g++ 12 warns falsely (-Wrestrict) on short std::string + chains at -O3.
#pragma GCC diagnostic ignored "-Wrestrict"
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "line/line_test.h"
#include "modbus_rows.h"

using namespace varnisto;

namespace {

// A line that answers every request from its script and keeps what it was asked.
class ScriptedLine : public ModbusMaster {
public:
    std::vector<std::string> asked;
    std::vector<std::vector<std::uint16_t>> written;
    Reply next;
    std::function<void()> on_request;

    Reply read(int slave, int function, int address, int count) override {
        asked.push_back(std::to_string(slave) + " " + std::to_string(function) + " " +
                        std::to_string(address) + " " + std::to_string(count));
        if (on_request) on_request();
        Reply r = next;
        if (r.kind == ReplyKind::Answered && (function == 3 || function == 4))
            r.registers.assign(static_cast<std::size_t>(count), 0x1234);
        if (r.kind == ReplyKind::Answered && (function == 1 || function == 2))
            r.bits.assign(static_cast<std::size_t>(count), 1);
        return r;
    }
    Reply write(int slave, int function, int address, const std::vector<std::uint16_t>& registers,
                const std::vector<std::uint8_t>& bits) override {
        asked.push_back(std::to_string(slave) + " " + std::to_string(function) + " " +
                        std::to_string(address) + " " + std::to_string(registers.size() + bits.size()));
        std::vector<std::uint16_t> values(registers);
        for (std::uint8_t b : bits) values.push_back(b);
        written.push_back(values);
        return next;
    }
};

ModbusTables table(std::vector<test::ModbusRow> reads, std::vector<test::ModbusRow> writes = {}) {
    ModbusTables t;
    for (std::size_t i = 0; i < reads.size(); ++i) t.read[i] = test::as_read_rule(reads[i]);
    for (std::size_t i = 0; i < writes.size(); ++i) t.write[i] = test::as_write_rule(writes[i]);
    return t;
}

std::vector<RowResult> run(ScriptedLine& line, const ModbusTables& t, const LineTestOptions& o,
                           LineTestSummary* summary = nullptr) {
    std::vector<RowResult> got;
    const LineTestSummary s =
        run_line_test(line, plan_line_test(t), o, [&](const RowResult& r) { got.push_back(r); });
    if (summary) *summary = s;
    return got;
}

}  // namespace

TEST(LinePlan, RowsInUseBecomeTheRequestsTheConverterWouldSend) {
    ModbusTables t = table({test::modbus_row({{"type", "Coil Status"}, {"npoint", "16"}}),
                            test::modbus_row({{"type", "Input Register"}, {"address", "7"}}),
                            test::modbus_row({{"slave", "248"}}), test::modbus_row({{"npoint", "126"}}),
                            test::modbus_row({{"address", "65536"}})},
                           {test::modbus_row({{"npoint", "1"}}), test::modbus_row({{"npoint", "4"}}),
                            test::modbus_row({{"type", "Coil Status"}, {"npoint", "1"}}),
                            test::modbus_row({{"type", "Coil Status"}, {"npoint", "9"}})});
    t.read[0][RdSwap] = "Y";
    t.read[1][RdSwap] = "y";  // the converter swaps only for "Y" exactly
    const std::vector<PlannedRequest> plan = plan_line_test(t);
    ASSERT_EQ(plan.size(), 9u);
    struct Expected {
        TableId table;
        int row, function, address, count;
        bool swap;
        const char* problem;
    };
    const std::vector<Expected> expected{
        {TableId::Read, 1, 1, 0, 16, true, ""},
        {TableId::Read, 2, 4, 7, 1, false, ""},
        {TableId::Read, 3, 3, 0, 1, false, "Slave ID must be between 1 and 247"},
        {TableId::Read, 4, 3, 0, 0, false, "NPoint must be between 1 and 125"},
        {TableId::Read, 5, 3, 0, 1, false, "Address must be between 0 and 65535"},
        {TableId::Write, 1, 6, 0, 1, false, ""},
        {TableId::Write, 2, 16, 0, 4, false, ""},
        {TableId::Write, 3, 5, 0, 1, false, ""},
        {TableId::Write, 4, 15, 0, 9, false, ""},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        EXPECT_EQ(plan[i].id, (LineRow{e.table, e.row}));
        EXPECT_EQ(plan[i].function, e.function);
        EXPECT_EQ(plan[i].address, e.address);
        EXPECT_EQ(plan[i].count, e.count);
        EXPECT_EQ(plan[i].swap, e.swap);
        EXPECT_EQ(plan[i].problem, e.problem);
    }
}

TEST(LineRun, ReadsGoInTableOrderWritesOnlyWhenAllowedAndBadRowsNever) {
    const ModbusTables t =
        table({test::modbus_row({{"npoint", "2"}}), test::modbus_row({{"enable", "N"}}),
               test::modbus_row({{"slave", "0"}}), test::modbus_row({{"slave", "3"}, {"address", "9"}})},
              {test::modbus_row({{"address", "5"}, {"npoint", "2"}}),
               test::modbus_row({{"type", "Coil Status"}, {"address", "6"}})});
    ScriptedLine line;
    line.next.kind = ReplyKind::Answered;
    LineTestSummary s;
    std::vector<RowResult> got = run(line, t, {}, &s);
    EXPECT_EQ(line.asked, (std::vector<std::string>{"1 3 0 2", "3 3 9 1"}));
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[1].outcome, RowOutcome::Skipped);
    EXPECT_EQ(got[2].outcome, RowOutcome::Invalid);
    EXPECT_EQ(got[4].outcome, RowOutcome::Skipped);
    EXPECT_EQ(got[5].outcome, RowOutcome::Skipped);
    EXPECT_EQ(s.failed_rows, (std::vector<LineRow>{{TableId::Read, 3}}));
    EXPECT_EQ(s.answered_slaves, (std::vector<int>{1, 3}));

    LineTestOptions o;
    o.allow_writes = true;
    o.values[{TableId::Write, 1}] = 300;
    o.rows = {{TableId::Write, 1}, {TableId::Write, 2}};
    line.asked.clear();
    got = run(line, t, o);
    EXPECT_EQ(line.asked, (std::vector<std::string>{"1 16 5 2", "1 5 6 1"}));
    // The value as given on every point, Swap or not; 0 when none is given.
    EXPECT_EQ(line.written, (std::vector<std::vector<std::uint16_t>>{{300, 300}, {0}}));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].value, 300);
    EXPECT_EQ(got[1].value, 0);
}

TEST(LineRun, AnswersCarrySwapAndFailuresTheirKind) {
    ModbusTables t = table({test::modbus_row({{"npoint", "2"}}), test::modbus_row({{"npoint", "2"}}),
                            test::modbus_row({{"type", "Input Status"}, {"npoint", "3"}})});
    t.read[1][RdSwap] = "Y";
    ScriptedLine line;
    line.next.kind = ReplyKind::Answered;
    std::vector<RowResult> got = run(line, t, {});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].registers, (std::vector<std::uint16_t>{0x1234, 0x1234}));
    EXPECT_EQ(got[1].registers, (std::vector<std::uint16_t>{0x3412, 0x3412}));
    EXPECT_EQ(got[2].bits, (std::vector<std::uint8_t>{1, 1, 1}));

    struct Case {
        ReplyKind kind;
        RowOutcome outcome;
        int code;
        const char* message;
    };
    for (const Case& c :
         {Case{ReplyKind::Exception, RowOutcome::Exception, 1, "illegal function"},
          Case{ReplyKind::Exception, RowOutcome::Exception, 11, "gateway target device failed to respond"},
          Case{ReplyKind::Exception, RowOutcome::Exception, 9, "exception 9"},
          Case{ReplyKind::Timeout, RowOutcome::Timeout, 0, "no answer within the time-out"},
          Case{ReplyKind::BadCrc, RowOutcome::BadCrc, 0, "the answer's CRC does not match"}}) {
        line.next = {};
        line.next.kind = c.kind;
        line.next.exception = c.code;
        LineTestSummary s;
        LineTestOptions o;
        o.rows = {{TableId::Read, 1}};
        got = run(line, t, o, &s);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].outcome, c.outcome);
        EXPECT_EQ(got[0].exception, c.code);
        EXPECT_EQ(got[0].message, c.message);
        EXPECT_TRUE(got[0].failed());
        // A slave that refuses is there all the same.
        EXPECT_EQ(s.answered_slaves,
                  c.kind == ReplyKind::Exception ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST(LineRun, TheStopFlagEndsTheRunBeforeTheNextRequest) {
    const ModbusTables t = table(std::vector<test::ModbusRow>(10, test::modbus_row({})));
    ScriptedLine line;
    line.next.kind = ReplyKind::Timeout;
    std::atomic<bool> stop{false};
    line.on_request = [&] { stop = line.asked.size() == 3; };
    LineTestOptions o;
    o.stop = &stop;
    LineTestSummary s;
    const std::vector<RowResult> got = run(line, t, o, &s);
    EXPECT_EQ(line.asked.size(), 3u);
    EXPECT_EQ(got.size(), 3u);
    EXPECT_TRUE(s.stopped);

    stop = false;
    line.asked.clear();
    line.on_request = [&] { stop = line.asked.size() == 2; };
    const ScanSummary scan = scan_slaves(line, 1, 247, &stop, nullptr);
    EXPECT_EQ(line.asked, (std::vector<std::string>{"1 3 0 1", "2 3 0 1"}));
    EXPECT_TRUE(scan.stopped);
    EXPECT_EQ(scan.asked, 2);
}

TEST(LineSettings, TheConfigurationsLineIsTheTestsLine) {
    ParGen p;
    p.ModbusM_BAUDRATE = 3;  // 9600
    p.ModbusM_PARITY = 2;    // EVEN
    p.ModbusM_STOPBITS = 1;  // 2 stop bits
    p.ModbusM_TIMEOUT = "250";
    const SerialSettings s = line_settings(p, "/dev/ttyUSB0");
    EXPECT_EQ(s.device, "/dev/ttyUSB0");
    EXPECT_EQ(s.text(), "9600 8E2");
    EXPECT_EQ(s.response_timeout_ms, 250);
    p.ModbusM_PARITY = 7;  // no such item: opening refuses it
    EXPECT_EQ(line_settings(p, "x").parity, '?');
    PortError e;
    EXPECT_EQ(ModbusPort::open(line_settings(p, "x"), e), nullptr);
    EXPECT_EQ(e.problem, PortProblem::BadSettings);
}
