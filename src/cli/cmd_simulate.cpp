#include <csignal>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "cli_command.h"
#include "cli_prompts.h"
#include "formats/project_files.h"
#include "line/line_test.h"
#include "modbus/bench_slave.h"
#include "modbus/modbus_table_specs.h"
#include "params/par_gen.h"
#include "platform/modbus_slave_port.h"
#include "tables/project_tables.h"
#include "util/path_text.h"

namespace varnisto::cli {

namespace {

namespace fs = std::filesystem;

// How long one wait for a request lasts: Ctrl+C is seen within about this time.
constexpr int Wait_ms = 200;

volatile std::sig_atomic_t stop_requested = 0;

extern "C" void on_stop_signal(int) { stop_requested = 1; }

// The handlers of Ctrl+C (and of a polite kill) for the command's run; the old ones back after.
class StopSignals {
public:
    StopSignals() {
        stop_requested = 0;
        old_int_ = std::signal(SIGINT, on_stop_signal);
        old_term_ = std::signal(SIGTERM, on_stop_signal);
    }
    ~StopSignals() {
        std::signal(SIGINT, old_int_);
        std::signal(SIGTERM, old_term_);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void (*old_int_)(int) = nullptr;
    void (*old_term_)(int) = nullptr;
};

struct LineOptions {
    std::string port;
    std::string values;
    std::optional<std::uint32_t> baud;
    std::optional<char> parity;
    std::optional<int> stop_bits;
};

struct Counts {
    long long answered = 0;
    long long exceptions = 0;
    long long ignored = 0;
    long long bad_frames = 0;
};

int simulate(const fs::path& folder, const LineOptions& o, std::ostream& out, std::ostream& err) {
    CliPrompts prompts(err, "simulate");
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        prompts.error("\"" + utf8_text(folder) + "\" is not a configuration folder");
        return 1;
    }
    ProjectTables tables;
    ParGen params;
    try {
        read_table_spec().load(folder, tables);
        params = Load_ParGen(ProjectFiles::in_folder(folder).ParGen_File);
    } catch (const std::exception& e) {
        prompts.error(e.what());
        return 1;
    }
    BenchSlaves slaves = BenchSlaves::from_tables(tables.modbus);
    if (slaves.slave_ids().empty()) {
        prompts.error("the Modbus tables of \"" + utf8_text(folder) +
                      "\" have no enabled request: there is no slave to answer as");
        return 1;
    }
    if (!o.values.empty()) {
        std::optional<std::string> refusal;
        try {
            refusal = load_bench_values_file(slaves, utf8_path(o.values));
        } catch (const std::exception& e) {
            prompts.error(e.what());
            return 1;
        }
        if (refusal) {
            prompts.error("\"" + o.values + "\", " + *refusal);
            return 1;
        }
    }

    SerialSettings settings = line_settings(params, o.port);
    if (o.baud) settings.baud = *o.baud;
    if (o.parity) settings.parity = *o.parity;
    if (o.stop_bits) settings.stop_bits = *o.stop_bits;
    PortError problem;
    std::unique_ptr<ModbusSlavePort> port = ModbusSlavePort::open(settings, problem);
    if (!port) {
        prompts.error(problem.message);
        return 1;
    }

    std::string ids;
    for (int id : slaves.slave_ids()) ids.append(ids.empty() ? "" : ", ").append(std::to_string(id));
    out << "Answering as slave" << (slaves.slave_ids().size() == 1 ? " " : "s ") << ids << " on "
        << terminal_text(settings.device) << " at " << settings.text() << "; Ctrl+C ends.\n";
    for (const std::string& line : slaves.summary()) out << "  " << line << "\n";
    out.flush();

    StopSignals signals;
    Counts counts;
    int status = 0;
    while (!stop_requested) {
        const SlaveReceive got = port->receive(Wait_ms);
        if (got.kind == SlaveReceive::Kind::Nothing) continue;
        if (got.kind == SlaveReceive::Kind::Lost) {
            prompts.error("the port \"" + settings.device + "\" failed: " + got.message);
            status = 1;
            break;
        }
        if (got.kind != SlaveReceive::Kind::Request) {
            ++counts.bad_frames;
            out << (got.kind == SlaveReceive::Kind::BadCrc ? "a frame with a wrong CRC, dropped"
                                                           : "bytes that are no request, dropped");
            static constexpr char Hex[] = "0123456789ABCDEF";
            for (std::uint8_t b : got.dropped) out << ' ' << Hex[b >> 4] << Hex[b & 15];
            out << std::endl;
            continue;
        }
        const BenchAnswer answer = slaves.answer(got.slave, got.pdu);
        bool sent = true;
        if (!answer.reply.empty()) sent = port->reply(got.slave, answer.reply);
        switch (answer.outcome) {
            case BenchAnswer::Outcome::Answered:
                ++counts.answered;
                break;
            case BenchAnswer::Outcome::Exception:
                ++counts.exceptions;
                break;
            case BenchAnswer::Outcome::Ignored:
                ++counts.ignored;
                break;
        }
        out << bench_log_line(answer) << (sent ? "" : " (the reply could not be sent)") << std::endl;
    }
    port.reset();  // the line is closed before the summary
    out << "Stopped. Requests answered: " << counts.answered
        << ", refused with an exception: " << counts.exceptions << ", ignored: " << counts.ignored
        << "; bad frames: " << counts.bad_frames << "; the port is closed." << std::endl;
    return status;
}

const CommandRegistration simulate_reg{
    {"simulate", "simulate FOLDER --port DEVICE [--values FILE.csv] [--baud B] [--parity N|E|O] [--stop 1|2]",
     "answer on a serial port as the slaves of FOLDER's Modbus tables would, with a log line per "
     "request, until Ctrl+C",
     [](CLI::App& sub) -> Action {
         auto folder = std::make_shared<std::string>();
         auto o = std::make_shared<LineOptions>();
         auto baud = std::make_shared<std::uint32_t>(0);
         auto parity = std::make_shared<std::string>();
         auto stop = std::make_shared<int>(0);
         sub.add_option("FOLDER", *folder, "configuration folder")->required();
         sub.add_option("--port", o->port, "the serial port, e.g. /dev/ttyUSB0 or COM3")->required();
         sub.add_option("--values", o->values,
                        "CSV file of the values to answer with: slave, type, address, value (default 0)");
         CLI::Option* baud_given =
             sub.add_option("--baud", *baud, "baud rate (default: the configuration's)");
         CLI::Option* parity_given =
             sub.add_option("--parity", *parity,
                            "parity N, E or O, or NONE, EVEN, ODD (default: the configuration's)")
                 ->check(CLI::IsMember({"N", "E", "O", "NONE", "EVEN", "ODD"}, CLI::ignore_case));
         CLI::Option* stop_given =
             sub.add_option("--stop", *stop, "stop bits 1 or 2 (default: the configuration's)")
                 ->check(CLI::IsMember({1, 2}));
         return [=](std::ostream& out, std::ostream& err) {
             LineOptions options = *o;
             if (baud_given->count()) options.baud = *baud;
             if (parity_given->count()) options.parity = static_cast<char>((*parity)[0] & ~0x20);
             if (stop_given->count()) options.stop_bits = *stop;
             return simulate(utf8_path(*folder), options, out, err);
         };
     }}};

}  // namespace
}  // namespace varnisto::cli
