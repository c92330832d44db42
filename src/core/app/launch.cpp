/*
 * Starts a program with posix_spawn and polls until it ends or the limit passes. The outcome, exit
 * status and signal come back in a LaunchResult instead of as exceptions. The limit is measured
 * with a replaceable clock, while the pauses between polls use real time.
 */
#include "app/launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace varnisto {

namespace {

LaunchClock& launch_clock() {
    static LaunchClock clock;
    return clock;
}

// An empty function stands for the steady clock, which is also the state before any clock is
// installed.
std::chrono::steady_clock::time_point launch_now() {
    const LaunchClock& clock = launch_clock();
    return clock ? clock() : std::chrono::steady_clock::now();
}

}  // namespace

LaunchClock set_launch_clock(LaunchClock clock) { return std::exchange(launch_clock(), std::move(clock)); }

LaunchResult Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool tipo,
                           std::chrono::milliseconds limit) {
    (void)tipo;
    std::vector<std::string> args{NomeSW.string()};
    std::istringstream words(Parameter);
    // Splits at whitespace only and gives quotes no meaning: -f "a b" becomes three arguments.
    for (std::string w; words >> w;) args.push_back(w);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so they are taken only after the last push_back,
    // which could move them.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    LaunchResult result;
    pid_t pid = 0;
    // glibc reports a failed exec in the child as the result of posix_spawn.
    if (const int err = ::posix_spawn(&pid, NomeSW.c_str(), nullptr, nullptr, argv.data(), environ);
        err != 0) {
        // ENOENT for a file that is there names its missing interpreter.
        std::error_code ec;
        const bool missing = err == ENOENT && !std::filesystem::exists(NomeSW, ec);
        result.outcome = missing         ? LaunchResult::Outcome::Missing
                         : err == EACCES ? LaunchResult::Outcome::NotExecutable
                                         : LaunchResult::Outcome::NotStarted;
        result.reason = std::strerror(err);
        return result;
    }

    const auto start = launch_now();
    while (true) {
        int status = 0;
        // WNOHANG returns 0 while the program runs. An interrupted call is tried again; any other
        // failure counts as ended with unknown status.
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            result.outcome = LaunchResult::Outcome::Ended;
            // Exit code 3 gives exit_status 3 and signal 0; death by signal 9 gives -1 and 9.
            result.exit_status = r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (r == pid && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
            return result;
        }
        // Tested after waitpid, so a program that has already ended is reported as ended even with
        // a limit of zero.
        if (launch_now() - start >= limit) {
            // Left running; reap it later so it does not stay a zombie of ours.
            std::thread([pid] {
                int st = 0;
                ::waitpid(pid, &st, 0);
            }).detach();
            result.outcome = LaunchResult::Outcome::StillRunning;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace varnisto
