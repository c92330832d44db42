#pragma once
#include <chrono>
#include <filesystem>
#include <string>

namespace varnisto {

// Runs `NomeSW` (no shell; `Parameter` split at blanks into arguments) and waits for it to end,
// looking every 10 ms, for at most `limit`. Nothing is returned: a program that cannot be
// started returns at once, one still running at the limit is left running. `tipo` asks for a
// hidden window, which has no meaning for the programs started here.
void Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool tipo,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(150000));

}  // namespace varnisto
