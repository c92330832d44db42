#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

#include "app/version_check.h"
#include "local_http_server.h"

using namespace varnisto;
using namespace std::chrono;

namespace {

HttpLimits local_limits(milliseconds limit = milliseconds(3000)) {
    HttpLimits l;
    l.time_limit = limit;
    l.no_proxy = true;
    return l;
}

}  // namespace

struct ConvCase {
    const char* text;
    int expected;
};

void PrintTo(const ConvCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

class ConvVersion : public ::testing::TestWithParam<ConvCase> {};

TEST_P(ConvVersion, ReadsTheNumberAfterTheFirstBlank) {
    EXPECT_EQ(Conv_Version(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvVersion,
                         ::testing::Values(ConvCase{"VER. 1.102", 1102}, ConvCase{"1.101", 1101},
                                           ConvCase{"ver. 1.100", 1100}, ConvCase{"VER.   2.000  ", 2000},
                                           ConvCase{"VER. 1.10", -1}, ConvCase{"", -1},
                                           ConvCase{"garbage", -1}, ConvCase{"VER. x.yzw", -1},
                                           // only the first blank splits: the rest is one text
                                           ConvCase{"A B 1.102", -1},
                                           // the point is not looked at, only skipped
                                           ConvCase{"V 1,234", 1234}, ConvCase{"V 1.2345", 1234},
                                           // a sign or a blank in a digit's place is no version
                                           ConvCase{"VER. -.700", -1}, ConvCase{"VER. +.102", -1},
                                           ConvCase{"VER. 1.02 beta", -1}, ConvCase{"VER. 1.0\t2", -1}));

// The compare itself, without a server: this program is version 1.101.
class FixedReply : public HttpGetter {
public:
    explicit FixedReply(std::string body) : body_(std::move(body)) {}
    std::optional<std::string> get(const std::string&) override { return body_; }

private:
    std::string body_;
};

struct CompareCase {
    const char* reply;
    bool newer;
};

void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.reply));
}

class CheckVersionCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CheckVersionCompare, OnlyANewerVersionIsOffered) {
    FixedReply http(GetParam().reply);
    EXPECT_EQ(Check_Version(http, "http://maker.test", "QC31590"), GetParam().newer) << GetParam().reply;
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckVersionCompare,
                         ::testing::Values(CompareCase{"VER. 1.100", false}, CompareCase{"VER. 1.101", false},
                                           CompareCase{"VER. 1.102", true}, CompareCase{"VER. 2.000", true},
                                           CompareCase{"VER. 1.011", false}, CompareCase{"VER. 1.110", true},
                                           CompareCase{"VER. 0.999", false}, CompareCase{"VER. 9.999", true},
                                           CompareCase{"  VER. 1.102  ", true},
                                           CompareCase{"VER. 1.10", false}, CompareCase{"VER. 0.000", false},
                                           CompareCase{"ver. 0.000", false}, CompareCase{"", false}));

struct ReplyCase {
    const char* name;
    int status;
    const char* body;
    bool expected;
    VersionOffer offer;
};

class CheckVersionReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(CheckVersionReply, AgainstALocalServer) {
    const ReplyCase& c = GetParam();
    test::LocalHttpServer server(test::LocalHttpServer::reply_with(c.status, c.body));
    SystemHttpGetter http(local_limits());
    EXPECT_EQ(Check_Version(http, server.base_url(), "QC31590"), c.expected);
    // Only a reply says that nothing newer is offered: an error status is no answer.
    EXPECT_EQ(check_version_offer(http, server.base_url(), "QC31590"), c.offer);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
              "GET /home/download/GetversionSW.asp?nomesw=QC31590 HTTP/1.0");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CheckVersionReply,
    ::testing::Values(ReplyCase{"Newer", 200, "VER. 1.102", true, VersionOffer::Newer},
                      ReplyCase{"Same", 200, "VER. 1.101", false, VersionOffer::None},
                      ReplyCase{"OlderSmallLetters", 200, "ver. 1.100", false, VersionOffer::None},
                      ReplyCase{"NoneOffered", 200, "VER. 0.000", false, VersionOffer::None},
                      ReplyCase{"NoneOfferedSmallLetters", 200, " ver. 0.000\r\n", false, VersionOffer::None},
                      ReplyCase{"NewerWithoutBlank", 200, "1.102", true, VersionOffer::Newer},
                      ReplyCase{"NewerWithLineEnd", 200, "\r\nVER. 2.000\r\n", true, VersionOffer::Newer},
                      ReplyCase{"Garbage", 200, "<html>garbage</html>", false, VersionOffer::None},
                      ReplyCase{"Empty", 200, "", false, VersionOffer::None},
                      ReplyCase{"ErrorStatusWithNewerBody", 500, "VER. 9.999", false,
                                VersionOffer::Unreachable},
                      ReplyCase{"NotFound", 404, "VER. 9.999", false, VersionOffer::Unreachable},
                      ReplyCase{"RedirectNotFollowed", 302, "VER. 9.999", false, VersionOffer::Unreachable}),
    [](const ::testing::TestParamInfo<ReplyCase>& p) { return std::string(p.param.name); });

TEST(CheckVersion, AServerThatNeverAnswersEndsAtTheTimeLimit) {
    test::LocalHttpServer server("");
    SystemHttpGetter http(local_limits(milliseconds(400)));
    const auto t0 = steady_clock::now();
    EXPECT_EQ(check_version_offer(http, server.base_url(), "QC31590"), VersionOffer::Unreachable);
    const auto waited = steady_clock::now() - t0;
    EXPECT_GE(waited, milliseconds(350));
    EXPECT_LT(waited, milliseconds(5000));
}

TEST(CheckVersion, NobodyListeningGivesFalse) {
    std::string url;
    {
        test::LocalHttpServer server("");
        url = server.base_url();
    }  // the port is closed again
    SystemHttpGetter http(local_limits());
    EXPECT_FALSE(Check_Version(http, url, "QC31590"));
    EXPECT_EQ(check_version_offer(http, url, "QC31590"), VersionOffer::Unreachable);
}

TEST(HttpGet, AReplyBeyondTheSizeLimitIsAFailure) {
    const std::string body = "VER. 1.102" + std::string(2000, ' ');
    test::LocalHttpServer server(test::LocalHttpServer::reply_with(200, body));
    HttpLimits limits = local_limits();
    limits.max_reply_bytes = 1000;
    SystemHttpGetter small(limits);
    EXPECT_EQ(small.get(server.base_url() + "/x"), std::nullopt);
    SystemHttpGetter big(local_limits());
    EXPECT_EQ(big.get(server.base_url() + "/x"), body);
}

TEST(HttpGet, TheDefaultLimitsAreTenSecondsAndSixtyFourKiB) {
    HttpLimits l;
    EXPECT_EQ(l.time_limit, milliseconds(10000));
    EXPECT_EQ(l.max_reply_bytes, 64u * 1024u);
}

TEST(MakerAddresses, AreBuiltOnTheConfiguredBase) {
    EXPECT_EQ(version_query_url("http://maker.test", "QC31590"),
              "http://maker.test/home/download/GetversionSW.asp?nomesw=QC31590");
    EXPECT_EQ(download_page_url("http://maker.test"), "http://maker.test/Home/download/download.asp#QD31590");
    EXPECT_EQ(home_page_url("http://maker.test", "QC31590"),
              "http://maker.test/HOME/default.asp?frompg=QC31590");
}
