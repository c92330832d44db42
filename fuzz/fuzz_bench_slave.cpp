// What reaches the bench slave from outside: a values file, and requests off the line. Must
// never crash or read past a frame; a reply always fits a frame and answers the function asked.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "modbus/bench_slave.h"

namespace {

// Slave 1: holding registers 0-124 and 65530-65535, input registers 0-9, coils 0-1999,
// discrete inputs 100-107; slave 247: holding register 1.
varnisto::BenchSlaves bench() {
    using namespace varnisto;
    ModbusTables t;
    auto row = [](ReadRule& r, const char* slave, const char* type, const char* address, const char* npoint) {
        r[RdSlaveID] = slave;
        r[RdType] = type;
        r[RdAddress] = address;
        r[RdNPoint] = npoint;
    };
    row(t.read[0], "1", "Holding Register", "0", "125");
    row(t.read[1], "1", "Holding Register", "65530", "6");
    row(t.read[2], "1", "Input Register", "0", "10");
    row(t.read[3], "1", "Coil Status", "0", "2000");
    row(t.read[4], "1", "Input Status", "100", "8");
    row(t.read[5], "247", "Holding Register", "1", "1");
    return BenchSlaves::from_tables(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace varnisto;
    static const BenchSlaves fresh = bench();
    BenchSlaves slaves = fresh;  // each input from the same start, so a finding replays
    const std::span<const std::uint8_t> bytes(data, size);
    if (size > 0 && data[0] == 'v') {
        load_bench_values(slaves, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
        return 0;
    }
    // Frames one after another, each as the line gives it: address, PDU, CRC.
    std::size_t at = 0;
    while (at < size) {
        const std::span<const std::uint8_t> rest = bytes.subspan(at);
        const std::size_t length = rtu_request_length(rest).value_or(rest.size());
        const std::span<const std::uint8_t> frame = rest.first(std::min(length, rest.size()));
        at += frame.size();
        if (frame.size() < 4) continue;
        rtu_crc_matches(frame);
        const BenchAnswer a = slaves.answer(frame[0], frame.subspan(1, frame.size() - 3));
        if (a.outcome == BenchAnswer::Outcome::Ignored) {
            if (!a.reply.empty()) std::abort();
            continue;
        }
        if (a.reply.size() < 2 || a.reply.size() > 253 || (a.reply[0] & 0x7F) != (frame[1] & 0x7F))
            std::abort();
        bench_log_line(a);
    }
    return 0;
}
