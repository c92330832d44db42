#pragma once
// The serial Modbus line (RTU) of the PC, through libmodbus: a port opened with its settings,
// one request at a time. Plain C++; modbus.h stays inside the implementation.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnisto {

// How a serial line runs.
struct SerialSettings {
    std::string device;  // "/dev/ttyUSB0"; on Windows "COM3"
    std::uint32_t baud = 9600;
    char parity = 'N';  // 'N', 'E' or 'O'
    int data_bits = 8;
    int stop_bits = 1;
    int response_timeout_ms = 1000;  // the wait for the first byte of an answer
    // "9600 8N1".
    std::string text() const;
};

// Why a port could not be opened.
enum class PortProblem { Missing, Permission, Busy, NotSerial, BadSettings, Other };

// A port that could not be opened, with a message naming it and the reason.
struct PortError {
    PortProblem problem = PortProblem::Other;
    std::string message;
};

// What one request got back.
enum class ReplyKind {
    Answered,   // a correct answer (a write: its confirmation)
    Exception,  // a Modbus exception response
    Timeout,    // no answer within the time-out
    BadCrc,     // an answer whose CRC does not match
    IoError,    // anything else: a malformed answer, another slave's, the port gone
};

struct Reply {
    ReplyKind kind = ReplyKind::IoError;
    std::vector<std::uint16_t> registers;  // functions 3 and 4
    std::vector<std::uint8_t> bits;        // functions 1 and 2: one 0 or 1 per point
    int exception = 0;                     // ReplyKind::Exception: its code
    std::string message;                   // ReplyKind::IoError: what went wrong
    double response_ms = 0;                // from the request sent to the answer read (or the give-up)
};

// The name of a Modbus exception code ("illegal data address"); "exception N" for a code
// without a name.
std::string modbus_exception_name(int code);

// A Modbus master's line: one request at a time, each waiting at most its time-out.
class ModbusMaster {
public:
    virtual ~ModbusMaster() = default;
    // Reads: function 1, 2 (`count` bits) or 3, 4 (`count` registers) from `slave`.
    virtual Reply read(int slave, int function, int address, int count) = 0;
    // Writes: function 5 (`bits[0]`), 15 (`bits`), 6 (`registers[0]`) or 16 (`registers`).
    virtual Reply write(int slave, int function, int address, const std::vector<std::uint16_t>& registers,
                        const std::vector<std::uint8_t>& bits) = 0;
};

// One serial port held open, exclusively: no other program that asks for exclusive access
// (TIOCEXCL or flock on Linux, any program on Windows) shares the line while it is open.
// Closed by the destructor.
class ModbusPort : public ModbusMaster {
public:
    // Opens the port: nullptr and `error` filled when it does not exist, cannot be opened, is
    // held by another program, is not a serial device or the settings cannot be used.
    static std::unique_ptr<ModbusPort> open(const SerialSettings& settings, PortError& error);
    ~ModbusPort() override;
    ModbusPort(const ModbusPort&) = delete;
    ModbusPort& operator=(const ModbusPort&) = delete;

    const SerialSettings& settings() const { return settings_; }

    // Waits at most the response time-out for the first byte of an answer.
    Reply read(int slave, int function, int address, int count) override;
    Reply write(int slave, int function, int address, const std::vector<std::uint16_t>& registers,
                const std::vector<std::uint8_t>& bits) override;

private:
    struct Impl;
    explicit ModbusPort(std::unique_ptr<Impl> impl, SerialSettings settings);
    std::unique_ptr<Impl> impl_;
    SerialSettings settings_;
};

// The baud rates a port can be opened with.
bool supported_baud(std::uint32_t baud);

}  // namespace varnisto
