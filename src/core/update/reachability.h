#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "platform/echo_client.h"

namespace varnisto {

// Clock and pause of the reachability check, apart so tests can run it on a fake clock.
class PingClock {
public:
    virtual ~PingClock() = default;
    // Milliseconds of a monotonic clock.
    virtual std::chrono::milliseconds now() = 0;
    // Waits for `d`.
    virtual void pause(std::chrono::milliseconds d) = 0;
};

// The steady clock and a real sleep.
class SteadyPingClock : public PingClock {
public:
    std::chrono::milliseconds now() override;
    void pause(std::chrono::milliseconds d) override;
};

// Outcome of the latest echo attempt, as the update dialog keeps it.
enum PingRes : int { Ping_None = 0, Ping_Reply = 1, Ping_No_Reply = 2 };

// What one reachability check found.
struct PingOutcome {
    bool reachable = false;    // the latest attempt got a reply (and nothing failed)
    int ping_res = Ping_None;  // outcome of the latest attempt that finished
    int attempts = 0;
    int replies = 0;
    std::string error;       // what the echo client raised; empty when nothing did
    bool abandoned = false;  // the caller gave the check up before it ended
};

// Time limits of the reachability check.
inline constexpr std::chrono::milliseconds Ping_Total_Limit{5000};
inline constexpr std::chrono::milliseconds Ping_Attempt_Limit{400};
inline constexpr std::chrono::milliseconds Ping_Pause{10};

// Pings `address` (also the data of each request) until two replies came or more than
// 5000 ms have passed; between attempts it pauses 10 ms at a time and calls
// `process_events` so the window stays responsive. An error of the echo client ends the
// check at once with reachable false, ping_res keeping the outcome before it. When
// `abandoned` turns true (the window was closed meanwhile) no further request is sent and the
// check ends with reachable false.
PingOutcome Send_Ping(EchoClient& client, const std::string& address, PingClock& clock,
                      const std::function<void()>& process_events,
                      const std::function<bool()>& abandoned = {});

}  // namespace varnisto
