#pragma once
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/echo_client.h"
#include "platform/http_client.h"
#include "update/reachability.h"
#include "util/errors.h"

namespace varnisto::test {

// Answers every GET with `reply` (none: the request fails) and remembers the addresses asked.
class FakeHttp : public HttpGetter {
public:
    FakeHttp() = default;
    explicit FakeHttp(std::optional<std::string> reply_text) : reply(std::move(reply_text)) {}
    std::optional<std::string> get(const std::string& url) override {
        urls.push_back(url);
        return reply;
    }
    std::optional<std::string> reply = std::string();
    std::vector<std::string> urls;
};

// Time moves only when the code under test pauses or a fake echo waits.
class FakeClock : public PingClock {
public:
    explicit FakeClock(std::chrono::milliseconds start = std::chrono::milliseconds{0}) : now_(start) {}
    std::chrono::milliseconds now() override { return now_; }
    void pause(std::chrono::milliseconds d) override {
        now_ += d;
        ++pauses;
    }
    void advance(std::chrono::milliseconds d) { now_ += d; }
    std::chrono::milliseconds now_;
    int pauses = 0;
};

// What the scripted device does with one request.
enum class EchoStep { Reply, SlowReply, Silent, Raise };

// A device by script; the last step repeats. With a clock a reply takes 1 ms (a slow one
// 390 ms) and silence the client's full 400 ms; without one no time passes. `during` runs
// inside every request, before it is answered.
class ScriptedEcho : public EchoClient {
public:
    explicit ScriptedEcho(std::vector<EchoStep> steps = {EchoStep::Reply}) : script(std::move(steps)) {}
    explicit ScriptedEcho(FakeClock& clock, std::vector<EchoStep> steps = {EchoStep::Reply})
        : script(std::move(steps)), clock_(&clock) {}

    EchoResult echo(const std::string& host, const std::string& data) override {
        hosts.push_back(host);
        datas.push_back(data);
        ++calls;
        if (during) during();
        EchoStep s = script.empty() ? EchoStep::Reply : script[std::min(hosts.size(), script.size()) - 1];
        switch (s) {
            case EchoStep::Reply:
                wait(std::chrono::milliseconds{1});
                return EchoResult::Reply;
            case EchoStep::SlowReply:
                wait(std::chrono::milliseconds{390});
                return EchoResult::Reply;
            case EchoStep::Silent:
                wait(std::chrono::milliseconds{400});
                return EchoResult::NoReply;
            case EchoStep::Raise:
                break;
        }
        throw VarnistoError("Cannot resolve the address \"" + host + "\"");
    }

    std::vector<EchoStep> script;
    std::size_t calls = 0;
    std::vector<std::string> hosts;
    std::vector<std::string> datas;
    std::function<void()> during;

private:
    void wait(std::chrono::milliseconds d) {
        if (clock_) clock_->advance(d);
    }
    FakeClock* clock_ = nullptr;
};

}  // namespace varnisto::test
