#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace varnisto {

// How long Start_Program waits by default: the updater may flash for well over a minute.
inline constexpr std::chrono::milliseconds Start_Program_Limit{150000};

// Runs `NomeSW` (no shell; `Parameter` split at blanks into arguments) and waits for it to end,
// looking every 10 ms, for at most `limit`. Nothing is returned: a program that cannot be
// started returns at once, one still running at the limit is left running. `tipo` asks for a
// hidden window, which has no meaning for the programs started here.
void Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool tipo,
                   std::chrono::milliseconds limit = Start_Program_Limit);

// The clock Start_Program measures its limit with. A test installs one that runs faster than
// real time to see the default limit without waiting for it; an empty one restores the
// steady clock. Returns the clock it replaces.
using LaunchClock = std::function<std::chrono::steady_clock::time_point()>;
LaunchClock set_launch_clock(LaunchClock clock);

}  // namespace varnisto
