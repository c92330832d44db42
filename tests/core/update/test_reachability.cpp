#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network_fakes.h"
#include "update/reachability.h"
#include "util/errors.h"

using namespace varnisto;
using namespace std::chrono_literals;

namespace {

using Step = test::EchoStep;
using test::FakeClock;
using test::ScriptedEcho;

struct PingCase {
    const char* name;
    std::vector<Step> script;
    bool reachable;
    int ping_res;
    int attempts;
    int replies;
    bool error;
};

void PrintTo(const PingCase& c, std::ostream* os) { *os << c.name; }

class SendPingTest : public ::testing::TestWithParam<PingCase> {};

}  // namespace

TEST_P(SendPingTest, LoopAndOutcome) {
    const PingCase& c = GetParam();
    FakeClock clock{123456ms};
    ScriptedEcho echo(clock, c.script);
    int events = 0;
    const auto start = clock.now();
    PingOutcome out = Send_Ping(echo, "127.0.0.1", clock, [&] { ++events; });

    EXPECT_EQ(out.reachable, c.reachable);
    EXPECT_EQ(out.ping_res, c.ping_res);
    EXPECT_EQ(out.attempts, c.attempts);
    EXPECT_EQ(out.replies, c.replies);
    EXPECT_EQ(!out.error.empty(), c.error) << out.error;
    EXPECT_EQ(static_cast<int>(echo.calls), c.attempts);
    // Every finished attempt is followed by one 10 ms pause that lets the window work.
    const int finished = c.error ? c.attempts - 1 : c.attempts;
    EXPECT_EQ(events, finished);
    EXPECT_EQ(clock.pauses, finished);
    if (!c.error && out.replies < 2) {
        EXPECT_GT(clock.now() - start, 5000ms);
    }
    for (std::size_t i = 0; i < echo.calls; ++i) {
        EXPECT_EQ(echo.hosts[i], "127.0.0.1");
        EXPECT_EQ(echo.datas[i], "127.0.0.1");
    }
}

// Silent attempts cost 410 ms each: the check gives up on the first one that ends more
// than 5000 ms after the start.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SendPingTest,
    ::testing::Values(
        PingCase{"AlwaysAnswers", {Step::Reply}, true, 1, 2, 2, false},
        PingCase{"AnswersOnlyTheFirst", {Step::Reply, Step::Silent}, false, 2, 14, 1, false},
        PingCase{"NeverAnswers", {Step::Silent}, false, 2, 13, 0, false},
        PingCase{"AnswersAfterTwoSilences", {Step::Silent, Step::Silent, Step::Reply}, true, 1, 4, 2, false},
        // One reply only, but it is the attempt that runs past the limit.
        PingCase{
            "LastAttemptDecides",
            {Step::Silent, Step::Silent, Step::Silent, Step::Silent, Step::Silent, Step::Silent, Step::Silent,
             Step::Silent, Step::Silent, Step::Silent, Step::Silent, Step::Silent, Step::SlowReply},
            true,
            1,
            13,
            1,
            false},
        PingCase{"Raises", {Step::Raise}, false, 0, 1, 0, true},
        PingCase{"RaisesAfterAReply", {Step::Reply, Step::Raise}, false, 1, 2, 1, true},
        PingCase{"RaisesAfterSilence", {Step::Silent, Step::Raise}, false, 2, 2, 0, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SendPing, WorksWithoutAnEventCallback) {
    FakeClock clock{123456ms};
    ScriptedEcho echo(clock, {Step::Reply});
    EXPECT_TRUE(Send_Ping(echo, "127.0.0.1", clock, nullptr).reachable);
}

// Closing the window during the check: no request after it, and never reachable, even when
// the device has just given its second answer (the third look comes after the third request).
TEST(SendPing, AbandonedCheckSendsNoMoreRequests) {
    for (int close_after : {1, 3}) {
        SCOPED_TRACE(close_after);
        FakeClock clock;
        ScriptedEcho echo(clock, {Step::Silent, Step::Reply});
        int looks = 0;
        PingOutcome out = Send_Ping(
            echo, "127.0.0.1", clock, [] {}, [&] { return ++looks >= close_after; });
        EXPECT_TRUE(out.abandoned);
        EXPECT_FALSE(out.reachable);
        EXPECT_EQ(echo.calls, static_cast<std::size_t>(close_after));
    }
}
