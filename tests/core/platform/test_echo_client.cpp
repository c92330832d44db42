// The real client only ever talks to 127.0.0.1.
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/echo_client.h"
#include "test_files.h"
#include "util/errors.h"

using namespace varnisto;

namespace {

constexpr const char* Loopback = "127.0.0.1";

// Opens a raw ICMP socket and closes it at once: the attempt itself gives the kernel's answer,
// which covers root as well as a process holding only the capability.
bool raw_sockets_allowed() {
    int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Sends `host` as both address and data and returns the error text, or an empty string if echo
// returned at all, with or without a reply. The client is taken by reference so the caller can
// still ask it for last_method().
std::string error_of(IcmpEchoClient& client, const std::string& host) {
    try {
        client.echo(host, host);
    } catch (const VarnistoError& e) {
        return e.what();
    }
    return "";
}

// A stand-in for the system's ping: records its arguments, then runs `body`.
std::filesystem::path fake_ping(const test::TempDir& dir, const std::string& body) {
    auto path = dir / "ping";
    // printf repeats its format for each argument, so args.txt gets one per line, and the file
    // exists only if the script was started. The script's exit status is the one `body` leaves.
    test::write_text(
        path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (dir / "args.txt").string() + "\"\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// Switches off both socket ways so that echo depends on the given program, whatever rights the
// test runs with.
IcmpEchoOptions program_only(const std::filesystem::path& program) {
    IcmpEchoOptions o;
    o.use_datagram_socket = false;
    o.use_raw_socket = false;
    o.ping_program = program.string();
    return o;
}

}  // namespace

TEST(IcmpChecksum, KnownSumAndSelfCheck) {
    // As big-endian words: 0x0001 + 0xf203 + 0xf4f5 + 0xf6f7 = 0x2ddf0; adding the carry back
    // gives 0xddf2, whose complement is 0x220d.
    const std::uint8_t bytes[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    std::uint16_t sum = icmp_checksum(bytes, sizeof bytes);
    std::uint8_t wire[2];
    // The sum is compared as it lies in memory, the way it goes on the wire, so the check does not
    // depend on the host's byte order.
    std::memcpy(wire, &sum, 2);
    EXPECT_EQ(wire[0], 0x22);
    EXPECT_EQ(wire[1], 0x0d);

    // Nine bytes, so the last one counts as the word 0x4100. With the checksum field (bytes 2 and
    // 3) still zero the words add up to 0x5b35 and the checksum is 0xa4ca; once stored, the total
    // is 0xffff and its complement 0.
    std::uint8_t odd[] = {0x08, 0x00, 0x00, 0x00, 0x12, 0x34, 0x00, 0x01, 0x41};
    sum = icmp_checksum(odd, sizeof odd);
    std::memcpy(odd + 2, &sum, 2);
    EXPECT_EQ(icmp_checksum(odd, sizeof odd), 0) << "a message carrying its checksum sums to zero";
}

TEST(IcmpEchoClient, LoopbackAnswers) {
    IcmpEchoClient client;
    EchoResult r{};
    try {
        r = client.echo(Loopback, Loopback);
    } catch (const VarnistoError& e) {
        GTEST_SKIP() << "no way to send ICMP here: " << e.what();
    }
    EXPECT_EQ(r, EchoResult::Reply);
    EXPECT_NE(client.last_method(), IcmpMethod::None);
    // A second request on the same client is matched by its own sequence number.
    EXPECT_EQ(client.echo(Loopback, Loopback), EchoResult::Reply);
}

TEST(IcmpEchoClient, RawSocketSendsAddressAsDataInA1024BytePacket) {
    if (!raw_sockets_allowed()) GTEST_SKIP() << "raw sockets need root or CAP_NET_RAW";
    // A second raw socket sees every ICMP message on lo, our request among them.
    int watch = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK, IPPROTO_ICMP);
    ASSERT_GE(watch, 0);

    IcmpEchoOptions o;
    o.use_datagram_socket = false;
    o.use_ping_program = false;
    IcmpEchoClient client(o);
    EXPECT_EQ(client.echo(Loopback, Loopback), EchoResult::Reply);
    EXPECT_EQ(client.last_method(), IcmpMethod::RawSocket);

    bool seen = false;
    std::uint8_t buf[4096];
    // The watcher also receives the reply and unrelated ICMP traffic, hence the loop; it gives up
    // after 200 rounds or once 20 ms pass with nothing to read.
    for (int i = 0; i < 200 && !seen; ++i) {
        pollfd p{watch, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) break;
        ssize_t n = ::recv(watch, buf, sizeof buf, 0);
        if (n < 20) continue;
        // A raw IPv4 socket delivers the IP header in front of the message. Its low four bits give
        // the length in 32-bit words: 0x45 means 5 * 4 = 20 bytes.
        std::size_t ihl = static_cast<std::size_t>(buf[0] & 0x0f) * 4;
        std::size_t icmp_len = static_cast<std::size_t>(n) - ihl;
        const std::uint8_t* icmp = buf + ihl;
        // Type 8 is an echo request; the reply (type 0) carries the same data and must not be
        // taken for it. The length has to cover the 8-byte header and the 9 address characters
        // before they are compared.
        if (icmp[0] != 8 || icmp_len < 8 + 9) continue;
        if (std::memcmp(icmp + 8, "127.0.0.1", 9) != 0) continue;
        seen = true;
        EXPECT_EQ(icmp_len, 1024u);
        EXPECT_EQ(icmp[8 + 9], 0) << "the data is padded with zeros";
        EXPECT_EQ(icmp_checksum(icmp, icmp_len), 0);
    }
    ::close(watch);
    EXPECT_TRUE(seen) << "our echo request was not seen on lo";
}

// In a network namespace of its own the child brings lo up, checks that 127.0.0.1 answers,
// then tells the kernel to ignore echo requests: the raw socket still sees its own request
// on lo, which must not count as a reply.
TEST(IcmpEchoClient, SilentLoopbackInOwnNamespaceIsNoReply) {
    if (!raw_sockets_allowed()) GTEST_SKIP() << "raw sockets need root or CAP_NET_RAW";
    // Differs from the child's other exit codes (0, 2, 3, 4), so that a refused namespace becomes
    // a skip and not a failure.
    constexpr int No_Namespace = 77;
    // The namespace is changed in a child process only, so the tests that follow keep the original
    // network.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit on each path: returning would carry on with the remaining
    // tests in a second process.
    if (pid == 0) {
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(No_Namespace);
        int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq ifr{};
        std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
        if (s < 0 || ::ioctl(s, SIOCGIFFLAGS, &ifr) != 0) ::_exit(No_Namespace);
        // The flags were read first so that IFF_UP is added to them instead of replacing them.
        ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
        if (::ioctl(s, SIOCSIFFLAGS, &ifr) != 0) ::_exit(No_Namespace);
        try {
            IcmpEchoOptions o;
            o.use_datagram_socket = false;
            o.use_ping_program = false;
            IcmpEchoClient client(o);
            if (client.echo(Loopback, Loopback) != EchoResult::Reply) ::_exit(2);
            {
                // The inner block closes the stream before the next echo; until then the value may
                // still sit in the stream's buffer and the kernel would go on answering.
                std::ofstream ignore("/proc/sys/net/ipv4/icmp_echo_ignore_all");
                ignore << "1\n";
                if (!ignore) ::_exit(No_Namespace);
            }
            ::_exit(client.echo(Loopback, Loopback) == EchoResult::NoReply ? 0 : 3);
        } catch (...) {
            ::_exit(4);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WEXITSTATUS has a meaning only for a child that exited normally, so a child killed by a
    // signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == No_Namespace) GTEST_SKIP() << "no network namespace of our own here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no reply before, 3: a reply while ignored, 4: error";
}

TEST(IcmpEchoClient, DatagramSocketAnswersOrExplainsHowToAllowIt) {
    IcmpEchoOptions o;
    o.use_raw_socket = false;
    o.use_ping_program = false;
    IcmpEchoClient client(o);
    std::string error = error_of(client, Loopback);
    // Either outcome is accepted, since the system's settings decide whether this socket may be
    // opened; a refusal has to name both remedies.
    if (error.empty()) {
        EXPECT_EQ(client.last_method(), IcmpMethod::DatagramSocket);
    } else {
        EXPECT_NE(error.find("net.ipv4.ping_group_range"), std::string::npos) << error;
        EXPECT_NE(error.find("setcap cap_net_raw"), std::string::npos) << error;
        EXPECT_NE(error.find("datagram socket refused"), std::string::npos) << error;
    }
}

TEST(IcmpEchoClient, NothingUsableExplainsHowToAllowIt) {
    test::TempDir dir;
    IcmpEchoClient client(program_only(dir / "no-such-ping"));
    std::string error = error_of(client, Loopback);
    EXPECT_NE(error.find("net.ipv4.ping_group_range"), std::string::npos) << error;
    EXPECT_NE(error.find("setcap cap_net_raw"), std::string::npos) << error;
    EXPECT_EQ(client.last_method(), IcmpMethod::None);
}

TEST(IcmpEchoClient, EmptyAddressIsAnError) {
    IcmpEchoClient client;
    EXPECT_THROW(client.echo("", ""), VarnistoError);
}

TEST(PingProgram, ArgumentsForOneEcho) {
    EXPECT_EQ(ping_program_arguments("ping", "127.0.0.1"),
              (std::vector<std::string>{"ping", "-c", "1", "-W", "1", "--", "127.0.0.1"}));
    // An address that looks like an option is refused outright, even though "--" already ends the
    // options.
    EXPECT_THROW(ping_program_arguments("ping", "-f"), VarnistoError);
    EXPECT_THROW(ping_program_arguments("ping", ""), VarnistoError);
}

// `reply` is looked at only when `raises` is false.
struct ProgramCase {
    const char* name;
    const char* body;
    bool reply;
    bool raises;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class PingProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(PingProgramTest, ExitStatusGivesTheOutcome) {
    const ProgramCase& c = GetParam();
    test::TempDir dir;
    IcmpEchoClient client(program_only(fake_ping(dir, c.body)));
    if (c.raises) {
        std::string error = error_of(client, Loopback);
        EXPECT_NE(error.find("net.ipv4.ping_group_range"), std::string::npos) << error;
    } else {
        EXPECT_EQ(client.echo(Loopback, Loopback), c.reply ? EchoResult::Reply : EchoResult::NoReply);
        EXPECT_EQ(client.last_method(), IcmpMethod::PingProgram);
    }
    // One argument per word, the address last and after "--".
    EXPECT_EQ(test::read_text(dir / "args.txt"), "-c\n1\n-W\n1\n--\n127.0.0.1\n");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, PingProgramTest,
                         ::testing::Values(ProgramCase{"Reply", "exit 0", true, false},
                                           ProgramCase{"NoReply", "exit 1", false, false},
                                           ProgramCase{"Refused", "exit 2", false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Leading zeros are decimal (a resolver reads "010" as octal 8, another host) and a name is
// refused before anything is looked up or sent.
TEST(PingProgram, GetsTheCanonicalDecimalAddressAndNeverAName) {
    test::TempDir dir;
    IcmpEchoClient client(program_only(fake_ping(dir, "exit 0")));
    EXPECT_EQ(client.echo("127.0.0.010", "x"), EchoResult::Reply);
    EXPECT_EQ(test::read_text(dir / "args.txt"), "-c\n1\n-W\n1\n--\n127.0.0.10\n");
    // Removed so that the file can appear again only if one of the refused hosts below starts the
    // program.
    std::filesystem::remove(dir / "args.txt");
    for (const char* host : {"localhost", "0x7f.0.0.1", "2130706433", "127.1", "256.0.0.1"}) {
        EXPECT_THROW(client.echo(host, "x"), VarnistoError) << host;
        EXPECT_FALSE(std::filesystem::exists(dir / "args.txt")) << host;
    }
}

TEST(PingProgram, OneStillRunningAtTheTimeOutIsStoppedAndCountsAsSilence) {
    test::TempDir dir;
    IcmpEchoClient client(
        program_only(fake_ping(dir, "sleep 3; echo late > \"" + (dir / "late").string() + "\"")));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.echo(Loopback, Loopback), EchoResult::NoReply);
    // Well short of the script's own 3 s: it was stopped, not awaited.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
}
