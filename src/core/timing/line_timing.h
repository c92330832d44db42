#pragma once
// Line timing: how long the converter's Modbus requests and DALI queries take on their lines,
// from the configuration alone, and which of them cannot keep their Poll Time or Time Send.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dali/rule_tables.h"
#include "formats/project_files.h"
#include "lang/string_table.h"
#include "modbus/modbus_rules.h"
#include "params/par_gen.h"

namespace varnisto {

// ---- Published figures ----

// How Modbus RTU frames a character on the line: 1 start bit, 8 data bits, a parity bit unless
// none, and the stop bits; 11 bits in all is the line's rule (Modbus.org's serial line guide
// V1.02, 2.5.1).
inline constexpr int Modbus_Start_Bits = 1;
inline constexpr int Modbus_Data_Bits = 8;
inline constexpr int Modbus_Rule_Character_Bits = 11;
// The same, 2.5.1.1: frames are separated by a silence of 3.5 characters...
inline constexpr double Modbus_Silence_Characters = 3.5;
// ...fixed at 1.75 ms above 19200 baud.
inline constexpr std::uint32_t Modbus_Fixed_Silence_Above_Baud = 19200;
inline constexpr double Modbus_Fixed_Silence_ms = 1.75;
// The slave's time to answer when none is given (a model parameter, not a published figure).
inline constexpr double Default_Response_ms = 20.0;

// DALI (IEC 62386-101): 1200 bit/s, bi-phase coded.
inline constexpr double DALI_Bit_Rate = 1200.0;
// A forward frame is a start bit, 16 or 24 data bits and 2 stop bits; a backward frame a
// start bit, 8 data bits and 2 stop bits.
inline constexpr int DALI_Forward16_Bits = 1 + 16 + 2;
inline constexpr int DALI_Forward24_Bits = 1 + 24 + 2;
inline constexpr int DALI_Backward_Bits = 1 + 8 + 2;
// The settling times before and after the backward frame, in bit times: what the public
// figures of a query with its answer (16-bit forward frame about 46.7 ms, 24-bit about
// 53.3 ms) leave once both frames are counted (56 and 64 bit times in all).
inline constexpr int DALI_Settling_Bits = 26;

// ---- The model ----

// The Modbus serial line as the converter runs it (the builder's readings of ParGen.xml).
struct SerialLine {
    std::uint32_t baud = 0;
    bool parity = false;  // a parity bit (ODD or EVEN)
    char parity_letter = 'N';
    int stop_bits = 1;
    double timeout_ms = 0;
    double cyclic_delay_ms = 0;

    // Bits of one character on the line.
    int character_bits() const;
    // Time of one character, in milliseconds.
    double character_ms() const;
    // The silence that ends a frame, in milliseconds.
    double silence_ms() const;
    // "9600 8E1".
    std::string text() const;
};

// The line the converter runs with for these parameters, as the image builder reads them.
SerialLine serial_line(const ParGen& p);

// Request and response lengths in bytes of a Modbus function for `npoint` points (0 and 0
// for a function the converter never sends).
struct FrameBytes {
    int request = 0;
    int response = 0;
};
FrameBytes frame_bytes(std::uint8_t function, int npoint);

// Time of one transaction: the request, its silence, the slave's response time, the response
// and its silence, in milliseconds.
double transaction_ms(const SerialLine& line, const FrameBytes& frames, double response_ms);

// Time of one DALI query with its answer (forward frame, settling, backward frame), in
// milliseconds; `wide` for a 24-bit forward frame.
double dali_query_ms(bool wide);

// One request that shares the line with others, as the round-robin sees it: its slot (the
// time it takes the line) and its wanted period (0: not periodic, outside the sharing).
struct SharedSlot {
    double slot_ms = 0;
    double wanted_ms = 0;
};

// The average period each slot gets when due requests are served one by one in turn
// (round-robin): its wanted period when the line has room for all, otherwise the heaviest
// share out what the others leave, each getting the same number of turns. 0 for slots that
// are not periodic.
std::vector<double> round_robin_periods(const std::vector<SharedSlot>& slots);

// One enabled Modbus request.
struct RequestTiming {
    bool write = false;
    int row = 0;  // 1-based row of its table
    int slave = 0;
    std::uint8_t function = 0;
    int npoint = 0;
    FrameBytes bytes;
    double response_ms = 0;  // the slave's response time the transaction counts
    bool measured = false;   // response_ms was measured on the line
    double transaction_ms = 0;
    double slot_ms = 0;      // transaction and Cyclic Delay
    double wanted_ms = 0;    // Poll Time; 0 for a write sent only on change or command
    double achieved_ms = 0;  // under round-robin; 0 when not periodic
    bool keeps() const { return wanted_ms <= 0 || achieved_ms <= wanted_ms * (1 + 1e-9); }
    bool over_timeout = false;  // the transaction is longer than the Modbus TimeOut
};

// One enabled DALI access rule.
struct DaliTiming {
    int row = 0;
    bool wide = false;  // a sensor's 24-bit forward frame
    double query_ms = 0;
    double wanted_ms = 0;  // Time Send; 0 when not polled
    double achieved_ms = 0;
    bool keeps() const { return wanted_ms <= 0 || achieved_ms <= wanted_ms * (1 + 1e-9); }
};

struct LineTiming {
    SerialLine line;
    double response_ms = Default_Response_ms;  // of the requests not measured
    int measured = 0;                          // requests whose response time was measured
    std::vector<RequestTiming> requests;       // reads then writes, in row order
    int reads = 0;
    double read_pass_ms = 0;  // one pass over every enabled read
    double load = 0;          // line time asked for by the periodic requests, 1 = 100 %
    // The worst case of one dead slave: the one whose requests, each waiting the TimeOut,
    // lengthen the read pass most (0 when there is no read).
    int dead_slave = 0;
    double dead_pass_ms = 0;
    double dead_load = 0;
    std::vector<DaliTiming> dali;
    double dali_pass_ms = 0;
    double dali_load = 0;

    // Reads that cannot keep their Poll Time.
    int slow_reads() const;
    // Requests whose transaction is longer than the TimeOut.
    int over_timeout() const;
    // DALI rules that cannot keep their Time Send.
    int slow_dali() const;
};

// What the estimate can be asked for.
struct TimingOptions {
    double response_ms = Default_Response_ms;  // for every request not measured
    // Response times measured on the line, by request: (write, 1-based row) to milliseconds.
    std::map<std::pair<bool, int>, double> measured_ms;
};

// The options of a line test's JSON (varnisto-cli linetest --json): each answered row's slave
// response time, what was measured less the request's and the answer's bytes at the line's
// speed, and the largest of them for the rows not measured. Throws VarnistoError when the text
// is not a line test's result or no row was answered.
TimingOptions timing_options_from_line_test(const std::string& json_text);

// The estimate for a configuration: the rules in use whose Enable is yes and whose numbers
// can be read (a row the data check refuses is left out).
LineTiming estimate_line_timing(const ParGen& params, const ModbusTables& modbus, const RuleTables& dali,
                                const TimingOptions& options = {});

// The estimate for the project files of a folder, read as the dialogs read them. Throws
// VarnistoError when a file cannot be read.
LineTiming estimate_line_timing(const ProjectFiles& files, const TimingOptions& options = {});

// The warnings of an estimate, in the language of `texts`: transactions longer than the
// TimeOut, reads that cannot keep their Poll Time (with the period they get), the line loaded
// over 100 % or 80 %, DALI rules beyond the bus's capacity. At most `limit` lines per kind,
// then one telling how many more. `dali` false leaves the DALI rules out.
std::vector<std::string> timing_warnings(const LineTiming& t, const StringTable& texts,
                                         std::size_t limit = 20, bool dali = true);

// The notes: parity NONE with one stop bit (10-bit characters) is outside the line's rule.
std::vector<std::string> timing_notes(const LineTiming& t, const StringTable& texts);

// The status line of Set Access: read pass, line settings and how many requests are slow.
std::string timing_status(const LineTiming& t, const StringTable& texts);

// The estimate's figures in the language of `texts`: the status line, the dead slave's case
// (when there is a read) and the DALI bus.
std::vector<std::string> timing_summary(const LineTiming& t, const StringTable& texts);

// The model's assumptions, in English, one per line.
std::vector<std::string> timing_assumptions(const LineTiming& t);

// A figure with `decimals` decimals, "." as the separator.
std::string figure(double v, int decimals);

}  // namespace varnisto
