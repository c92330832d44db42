#include "platform/modbus_port.h"

#include <modbus.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "platform/serial_access.h"

namespace varnisto {

namespace {

// The bytes of one frame (an answer, or a request to the bench slave) after its first may take
// this long in all to come.
constexpr int Byte_Timeout_ms = 500;

Reply failed(int error, double elapsed_ms) {
    Reply r;
    r.response_ms = elapsed_ms;
    if (error > MODBUS_ENOBASE && error < MODBUS_ENOBASE + MODBUS_EXCEPTION_MAX) {
        r.kind = ReplyKind::Exception;
        r.exception = error - MODBUS_ENOBASE;
    } else if (error == EMBBADCRC) {
        r.kind = ReplyKind::BadCrc;
    } else if (error == ETIMEDOUT) {
        r.kind = ReplyKind::Timeout;
    } else {
        r.kind = ReplyKind::IoError;
        r.message = modbus_strerror(error);
    }
    return r;
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::string SerialSettings::text() const {
    std::string s = std::to_string(baud);
    s += ' ';
    s += std::to_string(data_bits);
    s += parity;
    s += std::to_string(stop_bits);
    return s;
}

std::string modbus_exception_name(int code) {
    static constexpr std::array<const char*, 12> names{"",
                                                       "illegal function",
                                                       "illegal data address",
                                                       "illegal data value",
                                                       "slave device failure",
                                                       "acknowledge",
                                                       "slave device busy",
                                                       "negative acknowledge",
                                                       "memory parity error",
                                                       "",
                                                       "gateway path unavailable",
                                                       "gateway target device failed to respond"};
    if (code > 0 && code < static_cast<int>(names.size()) && names[static_cast<std::size_t>(code)][0] != '\0')
        return names[static_cast<std::size_t>(code)];
    return "exception " + std::to_string(code);
}

bool supported_baud(std::uint32_t baud) {
    // The rates libmodbus sets on every platform; it would run any other at 9600 without a word.
    static constexpr std::array<std::uint32_t, 12> rates{110,  300,   600,   1200,  2400,   4800,
                                                         9600, 19200, 38400, 57600, 115200, 230400};
    for (std::uint32_t r : rates)
        if (r == baud) return true;
    return false;
}

struct ModbusPort::Impl {
    modbus_t* ctx = nullptr;
    const std::atomic<bool>* stop = nullptr;
    // A request was given up (stopped or timed out) while its answer might still come: it must
    // not wait in the port's buffer for the next program.
    bool answer_may_linger = false;
    ~Impl() {
        if (!ctx) return;
        if (answer_may_linger) modbus_flush(ctx);
        serial_access::release(ctx);
        modbus_close(ctx);
        modbus_free(ctx);
    }
};

namespace {

// A request as it goes on the line: the slave, the function, then `pdu` (the request's data).
struct Request {
    int slave = 0;
    int function = 0;
    int address = 0;
    int count = 0;  // registers or bits read or written (1 for functions 5 and 6)
    std::vector<std::uint8_t> pdu;
};

void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

int get16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

Reply io_error(std::string message, double elapsed_ms) {
    Reply r;
    r.kind = ReplyKind::IoError;
    r.message = std::move(message);
    r.response_ms = elapsed_ms;
    return r;
}

// A request not sent: its numbers cannot go on the line.
Reply refused(std::string message) { return io_error(std::move(message), 0); }

// The answer `adu` (`length` bytes with the CRC, which libmodbus checked) to `q`, taken apart
// with every length checked: a frame off the line may hold anything.
Reply parse_answer(const Request& q, const std::uint8_t* adu, int length, double elapsed_ms) {
    const int n = length - 2;  // without the CRC
    if (n < 2 || adu[0] != q.slave) return io_error(modbus_strerror(EMBBADSLAVE), elapsed_ms);
    const int function = adu[1];
    if (function == (q.function | 0x80)) {
        if (n != 3 || adu[2] == 0) return io_error(modbus_strerror(EMBBADEXC), elapsed_ms);
        Reply r;
        r.kind = ReplyKind::Exception;
        r.exception = adu[2];
        r.response_ms = elapsed_ms;
        return r;
    }
    if (function >= 0x80) return io_error(modbus_strerror(EMBBADEXC), elapsed_ms);
    if (function != q.function) return io_error("the answer is to another function", elapsed_ms);
    Reply r;
    r.response_ms = elapsed_ms;
    if (q.function == 1 || q.function == 2 || q.function == 3 || q.function == 4) {
        const bool bits = q.function <= 2;
        const int bytes = bits ? (q.count + 7) / 8 : 2 * q.count;
        if (n < 3 || adu[2] != bytes || n != 3 + bytes)
            return io_error("the answer's byte count does not match the request", elapsed_ms);
        const std::uint8_t* data = adu + 3;
        for (int i = 0; i < q.count; ++i) {
            if (bits)
                r.bits.push_back(static_cast<std::uint8_t>((data[i / 8] >> (i % 8)) & 1));
            else
                r.registers.push_back(static_cast<std::uint16_t>(get16(data + 2 * i)));
        }
    } else {
        // A write's confirmation: its address, and for 15 and 16 the number of points, as sent.
        if (n != 6 || get16(adu + 2) != q.address ||
            ((q.function == 15 || q.function == 16) && get16(adu + 4) != q.count))
            return io_error("the confirmation does not match the write", elapsed_ms);
    }
    r.kind = ReplyKind::Answered;
    return r;
}

// Waiting for an answer goes in slices this long, the stop flag checked between them.
constexpr std::chrono::microseconds Slice{50'000};
constexpr std::chrono::microseconds Shortest_Slice{1'000};

// Sends `q` and waits for its answer: for its first byte at most `timeout_ms` in all, in
// slices, until the stop flag is set; then for each further byte at most the byte time-out.
// A slice that ends without a byte has read nothing (libmodbus reads only once select, or
// ReadFile on Windows, has a byte), so the next slice misses no answer.
Reply exchange(modbus_t* ctx, const std::atomic<bool>* stop, bool& answer_may_linger, int timeout_ms,
               const Request& q) {
    if (modbus_set_slave(ctx, q.slave) != 0) return refused(modbus_strerror(errno));
    std::vector<std::uint8_t> raw{static_cast<std::uint8_t>(q.slave), static_cast<std::uint8_t>(q.function)};
    raw.insert(raw.end(), q.pdu.begin(), q.pdu.end());
    // A late answer to an earlier request must not pass for this one's.
    modbus_flush(ctx);
    const auto start = std::chrono::steady_clock::now();
    if (modbus_send_raw_request(ctx, raw.data(), static_cast<int>(raw.size())) < 0)
        return failed(errno, since(start));
    const auto deadline = start + std::chrono::milliseconds(timeout_ms);
    std::array<std::uint8_t, MODBUS_MAX_ADU_LENGTH> adu{};
    // Bounded in count as well as in time: each slice lasts at least the shortest one.
    const int max_slices = timeout_ms * 1000 / static_cast<int>(Shortest_Slice.count()) + 2;
    for (int slice = 0; slice < max_slices; ++slice) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        const auto wait = std::clamp(left, Shortest_Slice, Slice);
        modbus_set_response_timeout(ctx, 0, static_cast<std::uint32_t>(wait.count()));
        // No answer comes from address 0: still 0 after a time-out, no byte was read.
        adu[0] = 0;
        const int rc = modbus_receive_confirmation(ctx, adu.data());
        const int error = errno;
        const double elapsed = since(start);
        if (rc >= 0) return parse_answer(q, adu.data(), rc, elapsed);
        // An error, or an answer that began and broke off for longer than the byte time-out.
        if (error != ETIMEDOUT || adu[0] != 0) return failed(error, elapsed);
        answer_may_linger = true;
        if (stop != nullptr && stop->load()) {
            Reply r;
            r.kind = ReplyKind::Stopped;
            r.response_ms = elapsed;
            return r;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    return failed(ETIMEDOUT, since(start));
}

}  // namespace

ModbusPort::ModbusPort(std::unique_ptr<Impl> impl, SerialSettings settings)
    : impl_(std::move(impl)), settings_(std::move(settings)) {}

ModbusPort::~ModbusPort() = default;

modbus_t* serial_access::open_rtu(const SerialSettings& settings, PortError& error) {
    auto bad = [&](const std::string& what) -> modbus_t* {
        error = {PortProblem::BadSettings, what};
        return nullptr;
    };
    if (settings.device.empty()) return bad("no port was given");
    if (!supported_baud(settings.baud))
        return bad("the baud rate " + std::to_string(settings.baud) + " is not supported");
    if (settings.parity != 'N' && settings.parity != 'E' && settings.parity != 'O')
        return bad(std::string("the parity must be N, E or O"));
    if (settings.data_bits < 5 || settings.data_bits > 8) return bad("the data bits must be 5 to 8");
    if (settings.stop_bits != 1 && settings.stop_bits != 2) return bad("the stop bits must be 1 or 2");
    if (std::optional<PortError> e = before_connect(settings)) {
        error = *e;
        return nullptr;
    }
    modbus_t* ctx = modbus_new_rtu(device_name(settings.device).c_str(), static_cast<int>(settings.baud),
                                   settings.parity, settings.data_bits, settings.stop_bits);
    if (!ctx) return bad("the line settings " + settings.text() + " cannot be used");
    modbus_set_byte_timeout(ctx, 0, Byte_Timeout_ms * 1000);
    if (modbus_connect(ctx) != 0) {
        error = connect_failed(settings, last_error());
        modbus_free(ctx);
        return nullptr;
    }
    if (std::optional<PortError> e = claim(ctx, settings)) {
        error = *e;
        // Not ours to release: close without touching the other program's hold.
        modbus_close(ctx);
        modbus_free(ctx);
        return nullptr;
    }
    return ctx;
}

std::unique_ptr<ModbusPort> ModbusPort::open(const SerialSettings& settings, PortError& error) {
    if (settings.response_timeout_ms < 1 || settings.response_timeout_ms > 100000) {
        error = {PortProblem::BadSettings, "the response time-out must be 1 to 100000 ms"};
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->ctx = serial_access::open_rtu(settings, error);
    if (!impl->ctx) return nullptr;
    const auto timeout = static_cast<std::uint32_t>(settings.response_timeout_ms);
    modbus_set_response_timeout(impl->ctx, timeout / 1000, (timeout % 1000) * 1000);
    return std::unique_ptr<ModbusPort>(new ModbusPort(std::move(impl), settings));
}

void ModbusPort::set_stop(const std::atomic<bool>* stop) { impl_->stop = stop; }

Reply ModbusPort::read(int slave, int function, int address, int count) {
    Request q{slave, function, address, count, {}};
    const bool bits = function == 1 || function == 2;
    if (!bits && function != 3 && function != 4) return refused("the function must be 1, 2, 3 or 4");
    if (count < 1 || count > (bits ? MODBUS_MAX_READ_BITS : MODBUS_MAX_READ_REGISTERS))
        return refused(modbus_strerror(EMBMDATA));
    put16(q.pdu, address);
    put16(q.pdu, count);
    return exchange(impl_->ctx, impl_->stop, impl_->answer_may_linger, settings_.response_timeout_ms, q);
}

Reply ModbusPort::write(int slave, int function, int address, const std::vector<std::uint16_t>& registers,
                        const std::vector<std::uint8_t>& bits) {
    Request q{slave, function, address, 1, {}};
    put16(q.pdu, address);
    if (function == 5 && !bits.empty()) {
        put16(q.pdu, bits[0] ? 0xFF00 : 0);
    } else if (function == 6 && !registers.empty()) {
        put16(q.pdu, registers[0]);
    } else if (function == 15 && !bits.empty()) {
        if (bits.size() > MODBUS_MAX_WRITE_BITS) return refused(modbus_strerror(EMBMDATA));
        q.count = static_cast<int>(bits.size());
        put16(q.pdu, q.count);
        q.pdu.push_back(static_cast<std::uint8_t>((bits.size() + 7) / 8));
        for (std::size_t i = 0; i < bits.size(); i += 8) {
            std::uint8_t byte = 0;
            for (std::size_t b = 0; b < 8 && i + b < bits.size(); ++b)
                if (bits[i + b]) byte = static_cast<std::uint8_t>(byte | (1u << b));
            q.pdu.push_back(byte);
        }
    } else if (function == 16 && !registers.empty()) {
        if (registers.size() > MODBUS_MAX_WRITE_REGISTERS) return refused(modbus_strerror(EMBMDATA));
        q.count = static_cast<int>(registers.size());
        put16(q.pdu, q.count);
        q.pdu.push_back(static_cast<std::uint8_t>(2 * registers.size()));
        for (std::uint16_t v : registers) put16(q.pdu, v);
    } else {
        return refused("the function must be 5, 6, 15 or 16 with a value to write");
    }
    return exchange(impl_->ctx, impl_->stop, impl_->answer_may_linger, settings_.response_timeout_ms, q);
}

}  // namespace varnisto
