#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace varnisto {

// How long Start_Program waits by default: the updater may flash for well over a minute.
inline constexpr std::chrono::milliseconds Start_Program_Limit{150000};

// How one run of Start_Program went, so the caller can tell the user.
struct LaunchResult {
    enum class Outcome {
        Ended,          // the program ended within the limit
        StillRunning,   // the limit passed; the program was left running
        Missing,        // no such file
        NotExecutable,  // the file may not be run
        NotStarted,     // any other failure to start it (`reason` says which)
    };
    Outcome outcome = Outcome::NotStarted;
    int exit_status = 0;  // exit code of an ended program; -1 when a signal ended it or it is unknown
    int signal = 0;       // signal that ended it, 0 when it exited by itself
    std::string reason;   // the system's text for a failure to start
};

// Runs `NomeSW` (no shell; `Parameter` split at blanks into arguments) and waits for it to end,
// looking every 10 ms, for at most `limit`. A program that cannot be started returns at once,
// one still running at the limit is left running. `tipo` asks for a hidden window, which has
// no meaning for the programs started here.
LaunchResult Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool tipo,
                           std::chrono::milliseconds limit = Start_Program_Limit);

// The clock Start_Program measures its limit with. A test installs one that runs faster than
// real time to see the default limit without waiting for it; an empty one restores the
// steady clock. Returns the clock it replaces.
using LaunchClock = std::function<std::chrono::steady_clock::time_point()>;
LaunchClock set_launch_clock(LaunchClock clock);

}  // namespace varnisto
