#include "platform/modbus_slave_port.h"

#include <modbus.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "modbus/bench_slave.h"
#include "platform/serial_access.h"

namespace varnisto {

struct ModbusSlavePort::Impl {
    modbus_t* ctx = nullptr;
    ~Impl() {
        if (!ctx) return;
        serial_access::release(ctx);
        modbus_close(ctx);
        modbus_free(ctx);
    }
};

ModbusSlavePort::ModbusSlavePort(std::unique_ptr<Impl> impl, SerialSettings settings)
    : impl_(std::move(impl)), settings_(std::move(settings)) {}

ModbusSlavePort::~ModbusSlavePort() = default;

std::unique_ptr<ModbusSlavePort> ModbusSlavePort::open(const SerialSettings& settings, PortError& error) {
    auto impl = std::make_unique<Impl>();
    impl->ctx = serial_access::open_rtu(settings, error);
    if (!impl->ctx) return nullptr;
    // The response time-out serves only the wait that follows a request (see receive).
    modbus_set_response_timeout(impl->ctx, 0, 1000);
    return std::unique_ptr<ModbusSlavePort>(new ModbusSlavePort(std::move(impl), settings));
}

SlaveReceive ModbusSlavePort::receive(int wait_ms) {
    modbus_t* ctx = impl_->ctx;
    const int wait = wait_ms < 1 ? 1 : wait_ms > 10000 ? 10000 : wait_ms;
    modbus_set_indication_timeout(ctx, static_cast<std::uint32_t>(wait / 1000),
                                  static_cast<std::uint32_t>(wait % 1000) * 1000);
    std::array<std::uint8_t, MODBUS_RTU_MAX_ADU_LENGTH> frame{};
    errno = 0;
    const int rc = modbus_receive(ctx, frame.data());
    const int error = errno;
    SlaveReceive r;
    std::size_t length = 0;
    if (rc == 0) {
        // libmodbus serves one slave ID (none here): it read the whole request of "another"
        // slave, left its CRC to us, and would now read the next frame as that slave's answer.
        // Its short wait for that answer passes at once (the master waits for ours), and the
        // next request is read as a request again.
        std::array<std::uint8_t, MODBUS_RTU_MAX_ADU_LENGTH> ignored{};
        modbus_receive(ctx, ignored.data());
        length = rtu_request_length(frame).value_or(frame.size() + 1);
        if (length > frame.size() || !rtu_crc_matches(std::span(frame).first(length))) {
            modbus_flush(ctx);
            r.kind = SlaveReceive::Kind::BadCrc;
            r.dropped.assign(frame.begin(),
                             frame.begin() + static_cast<std::ptrdiff_t>(std::min(length, frame.size())));
            return r;
        }
    } else if (rc > 0) {
        length = static_cast<std::size_t>(rc);  // a broadcast, its CRC checked
    } else if (error == ETIMEDOUT || error == EINTR) {
        return r;
    } else if (error == EMBBADCRC) {
        modbus_flush(ctx);
        r.kind = SlaveReceive::Kind::BadCrc;
        return r;
    } else if (error == EMBBADDATA) {
        modbus_flush(ctx);
        r.kind = SlaveReceive::Kind::BadFrame;
        return r;
    } else {
        r.kind = SlaveReceive::Kind::Lost;
        r.message = modbus_strerror(error);
        return r;
    }
    r.kind = SlaveReceive::Kind::Request;
    r.slave = frame[0];
    r.pdu.assign(frame.begin() + 1, frame.begin() + static_cast<std::ptrdiff_t>(length - 2));
    return r;
}

bool ModbusSlavePort::reply(std::uint8_t slave, std::span<const std::uint8_t> pdu) {
    if (pdu.empty() || pdu.size() > MODBUS_MAX_PDU_LENGTH) return false;
    std::array<std::uint8_t, MODBUS_MAX_PDU_LENGTH + 1> raw{};
    raw[0] = slave;
    std::copy(pdu.begin(), pdu.end(), raw.begin() + 1);
    return modbus_send_raw_request(impl_->ctx, raw.data(), static_cast<int>(pdu.size() + 1)) > 0;
}

}  // namespace varnisto
