#pragma once
// The slave's side of a serial Modbus line (RTU), through libmodbus: requests for any slave ID
// received whole and checked, replies sent. Plain C++; modbus.h stays inside the implementation.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/modbus_port.h"

namespace varnisto {

// What one wait for a request gave.
struct SlaveReceive {
    enum class Kind {
        Request,   // a whole request with a good CRC: `slave` and `pdu`
        Nothing,   // no request within the wait (or an incomplete one, dropped)
        BadCrc,    // a frame whose CRC does not match, dropped with what followed it
        BadFrame,  // bytes that are no request (too long), dropped with what followed them
        Lost,      // the port failed: `message` says how; nothing more will come
    };
    Kind kind = Kind::Nothing;
    std::uint8_t slave = 0;
    std::vector<std::uint8_t> pdu;      // Request: function code and data
    std::vector<std::uint8_t> dropped;  // BadCrc: the frame as it came, CRC included
    std::string message;
};

// One serial port held open, exclusively (as ModbusPort), answering as slaves do. Closed by
// the destructor.
class ModbusSlavePort {
public:
    // Opens the port: nullptr and `error` filled when it does not exist, cannot be opened, is
    // held by another program, is not a serial device or the settings cannot be used.
    static std::unique_ptr<ModbusSlavePort> open(const SerialSettings& settings, PortError& error);
    ~ModbusSlavePort();
    ModbusSlavePort(const ModbusSlavePort&) = delete;
    ModbusSlavePort& operator=(const ModbusSlavePort&) = delete;

    const SerialSettings& settings() const { return settings_; }

    // Waits at most `wait_ms` (1..10000) for the first byte of a request, then for the rest
    // of it; every slave ID is taken (the caller decides which to answer).
    SlaveReceive receive(int wait_ms);
    // Sends `pdu` (function code and data, at most 253 bytes) as the reply of `slave`, with
    // its CRC. False when the port would not take it.
    bool reply(std::uint8_t slave, std::span<const std::uint8_t> pdu);

private:
    struct Impl;
    ModbusSlavePort(std::unique_ptr<Impl> impl, SerialSettings settings);
    std::unique_ptr<Impl> impl_;
    SerialSettings settings_;
};

}  // namespace varnisto
