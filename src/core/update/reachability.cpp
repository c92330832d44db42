/*
 * Decides whether a device answers by sending echo requests in a loop, on the caller's thread.
 * Time and waiting go through the PingClock, and the caller's callbacks run between requests.
 */
#include "update/reachability.h"

#include <exception>
#include <thread>

namespace varnisto {

std::chrono::milliseconds SteadyPingClock::now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyPingClock::pause(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

PingOutcome Send_Ping(EchoClient& client, const std::string& address, PingClock& clock,
                      const std::function<void()>& process_events, const std::function<bool()>& abandoned) {
    PingOutcome out;
    // An empty callback counts as never given up.
    auto given_up = [&] { return abandoned && abandoned(); };
    const auto t0 = clock.now();
    try {
        while (true) {
            const auto t = clock.now();
            ++out.attempts;
            out.ping_res = client.echo(address, address) == EchoResult::Reply ? Ping_Reply : Ping_No_Reply;
            // Runs at least once per attempt, so events are handled even after the last reply.
            do {
                clock.pause(Ping_Pause);
                if (process_events) process_events();
                if (given_up()) {
                    out.abandoned = true;
                    return out;
                }
            } while (out.ping_res == Ping_None && clock.now() - t <= Ping_Attempt_Limit);
            if (out.ping_res == Ping_Reply) ++out.replies;
            // The replies need not follow each other. The limit is tested after an attempt, so at
            // least one request is sent.
            if (out.replies >= 2 || clock.now() - t0 > Ping_Total_Limit) break;
        }
    } catch (const std::exception& e) {
        // Exceptions from the callbacks land here too.
        out.error = e.what();
        out.reachable = false;
        return out;
    }
    out.reachable = out.ping_res == Ping_Reply;
    return out;
}

}  // namespace varnisto
