#include "app/launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace varnisto {

void Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool tipo,
                   std::chrono::milliseconds limit) {
    (void)tipo;
    std::vector<std::string> args{NomeSW.string()};
    std::istringstream words(Parameter);
    for (std::string w; words >> w;) args.push_back(w);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawn(&pid, NomeSW.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;

    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    while (true) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        if (clock::now() - start >= limit) {
            // Left running; reap it later so it does not stay a zombie of ours.
            std::thread([pid] {
                int st = 0;
                ::waitpid(pid, &st, 0);
            }).detach();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace varnisto
