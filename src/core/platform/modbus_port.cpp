#include "platform/modbus_port.h"

#include <modbus.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "platform/serial_access.h"

namespace varnisto {

namespace {

// Reads and writes wait at most this long in all for the bytes of one answer after its first.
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
    ~Impl() {
        if (!ctx) return;
        serial_access::release(ctx);
        modbus_close(ctx);
        modbus_free(ctx);
    }
};

ModbusPort::ModbusPort(std::unique_ptr<Impl> impl, SerialSettings settings)
    : impl_(std::move(impl)), settings_(std::move(settings)) {}

ModbusPort::~ModbusPort() = default;

std::unique_ptr<ModbusPort> ModbusPort::open(const SerialSettings& settings, PortError& error) {
    auto bad = [&](const std::string& what) {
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
    if (settings.response_timeout_ms < 1 || settings.response_timeout_ms > 100000)
        return bad("the response time-out must be 1 to 100000 ms");
    if (std::optional<PortError> e = serial_access::before_connect(settings)) {
        error = *e;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->ctx =
        modbus_new_rtu(serial_access::device_name(settings.device).c_str(), static_cast<int>(settings.baud),
                       settings.parity, settings.data_bits, settings.stop_bits);
    if (!impl->ctx) return bad("the line settings " + settings.text() + " cannot be used");
    const auto timeout = static_cast<std::uint32_t>(settings.response_timeout_ms);
    modbus_set_response_timeout(impl->ctx, timeout / 1000, (timeout % 1000) * 1000);
    modbus_set_byte_timeout(impl->ctx, 0, Byte_Timeout_ms * 1000);
    if (modbus_connect(impl->ctx) != 0) {
        error = serial_access::connect_failed(settings, serial_access::last_error());
        modbus_free(impl->ctx);
        impl->ctx = nullptr;
        return nullptr;
    }
    if (std::optional<PortError> e = serial_access::claim(impl->ctx, settings)) {
        error = *e;
        // Not ours to release: close without touching the other program's hold.
        modbus_close(impl->ctx);
        modbus_free(impl->ctx);
        impl->ctx = nullptr;
        return nullptr;
    }
    return std::unique_ptr<ModbusPort>(new ModbusPort(std::move(impl), settings));
}

Reply ModbusPort::read(int slave, int function, int address, int count) {
    modbus_t* ctx = impl_->ctx;
    if (modbus_set_slave(ctx, slave) != 0) return failed(errno, 0);
    // A late answer to an earlier request must not pass for this one's.
    modbus_flush(ctx);
    Reply r;
    const auto start = std::chrono::steady_clock::now();
    int rc = -1;
    if (function == 1 || function == 2) {
        r.bits.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0);
        rc = function == 1 ? modbus_read_bits(ctx, address, count, r.bits.data())
                           : modbus_read_input_bits(ctx, address, count, r.bits.data());
    } else if (function == 3 || function == 4) {
        r.registers.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0);
        rc = function == 3 ? modbus_read_registers(ctx, address, count, r.registers.data())
                           : modbus_read_input_registers(ctx, address, count, r.registers.data());
    } else {
        errno = EINVAL;
    }
    const int error = errno;
    const double elapsed = since(start);
    if (rc < 0) return failed(error, elapsed);
    r.kind = ReplyKind::Answered;
    r.response_ms = elapsed;
    return r;
}

Reply ModbusPort::write(int slave, int function, int address, const std::vector<std::uint16_t>& registers,
                        const std::vector<std::uint8_t>& bits) {
    modbus_t* ctx = impl_->ctx;
    if (modbus_set_slave(ctx, slave) != 0) return failed(errno, 0);
    modbus_flush(ctx);
    const auto start = std::chrono::steady_clock::now();
    int rc = -1;
    errno = EINVAL;
    if (function == 5 && !bits.empty())
        rc = modbus_write_bit(ctx, address, bits[0]);
    else if (function == 15 && !bits.empty())
        rc = modbus_write_bits(ctx, address, static_cast<int>(bits.size()), bits.data());
    else if (function == 6 && !registers.empty())
        rc = modbus_write_register(ctx, address, registers[0]);
    else if (function == 16 && !registers.empty())
        rc = modbus_write_registers(ctx, address, static_cast<int>(registers.size()), registers.data());
    const int error = errno;
    const double elapsed = since(start);
    if (rc < 0) return failed(error, elapsed);
    Reply r;
    r.kind = ReplyKind::Answered;
    r.response_ms = elapsed;
    return r;
}

}  // namespace varnisto
