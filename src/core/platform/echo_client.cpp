/*
 * Sends one ICMP echo request to an IPv4 address and tells whether the reply came before a
 * deadline. echo tries up to three ways in order: an ICMP datagram socket, a raw socket, then the
 * ping program. It moves on only when a way is not available to this user or system; once a socket
 * opens, its outcome is final, even when no reply comes. Both sockets share the packet builder and
 * the exchange loop, while ping is judged by its exit status. When no way is left, the error lists
 * why each one was refused and how to allow it.
 */
#include "platform/echo_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "tables/conversions.h"
#include "util/errors.h"

// Passed on at the spawn, so ping runs with this program's environment.
extern char** environ;

namespace varnisto {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t Icmp_Echo_Reply = 0;
constexpr std::uint8_t Icmp_Echo_Request = 8;
constexpr std::size_t Icmp_Header_Size = 8;

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    // Takes ownership of the descriptor. A negative one, from a failed socket call, is accepted
    // and not closed.
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same number twice, perhaps after the system had given it to another
    // file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string errno_text(int err) { return std::strerror(err); }

// The user has no right to this kind of socket, or the system lacks it: try the next way.
bool socket_not_allowed(int err) {
    return err == EACCES || err == EPERM || err == EPROTONOSUPPORT || err == ESOCKTNOSUPPORT ||
           err == EAFNOSUPPORT;
}

// Only the canonical dotted-decimal form is taken: a system resolver would read "010" as octal
// (another host) and send a name to the site's DNS server.
sockaddr_in resolve(const std::string& host) {
    if (host.empty()) throw VarnistoError("No address to reach: the address is empty");
    std::optional<std::string> canonical = canonical_ipv4(host);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The conversion gets the canonical text, and an empty optional is caught before it is
    // dereferenced.
    if (!canonical || ::inet_pton(AF_INET, canonical->c_str(), &addr.sin_addr) != 1) {
        throw VarnistoError("Not a device address: \"" + host +
                            "\" (four numbers 0 to 255 separated by \".\")");
    }
    return addr;
}

std::string address_text(const sockaddr_in& addr) {
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, buf, sizeof buf);
    return buf;
}

// Builds the header as type, code, checksum, identifier and sequence, the last two with the high
// byte first, followed by the data.
std::vector<std::uint8_t> echo_request(std::size_t packet_size, std::uint16_t id, std::uint16_t seq,
                                       const std::string& data) {
    // Never shorter than the header, whatever size is asked for. The zero fill pads short data and
    // also leaves the checksum field at 0, as the sum below requires.
    std::vector<std::uint8_t> p(std::max(packet_size, Icmp_Header_Size), 0);
    p[0] = Icmp_Echo_Request;
    p[1] = 0;
    p[4] = static_cast<std::uint8_t>(id >> 8);
    p[5] = static_cast<std::uint8_t>(id & 0xff);
    p[6] = static_cast<std::uint8_t>(seq >> 8);
    p[7] = static_cast<std::uint8_t>(seq & 0xff);
    // Data longer than the room after the header is cut: a packet size of 32 carries at most 24
    // bytes.
    std::copy_n(data.begin(), std::min(data.size(), p.size() - Icmp_Header_Size),
                p.begin() + Icmp_Header_Size);
    // Must come after every other byte is in place, since the sum covers the whole packet.
    std::uint16_t sum = icmp_checksum(p.data(), p.size());
    std::memcpy(&p[2], &sum, 2);  // the sum is already in network order
    return p;
}

std::uint16_t be16(const std::uint8_t* b) { return static_cast<std::uint16_t>((b[0] << 8) | b[1]); }

// Sends `packet` on `fd` and waits until `deadline` for the matching echo reply. A raw socket
// hands us the IP header too, and also every other ICMP message of the host (on lo even our
// own request), so replies are told apart by type, identifier, sequence and sender; a
// datagram socket gets only its own replies, with the identifier set by the kernel.
EchoResult exchange(int fd, bool raw, const sockaddr_in& target, const std::vector<std::uint8_t>& packet,
                    std::uint16_t id, std::uint16_t seq, Clock::time_point deadline) {
    ssize_t sent = ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                            sizeof target);
    if (sent < 0) {
        throw VarnistoError("Cannot send an echo request to " + address_text(target) + ": " +
                            errno_text(errno));
    }
    // The extra bytes leave room for the IP header a raw socket puts in front, which is 60 bytes
    // at most.
    std::vector<std::uint8_t> buf(packet.size() + 128);
    while (true) {
        // Worked out anew on each pass, so unrelated packets and interrupted waits do not extend
        // the deadline. Rounding up makes a rest of 0.4 ms wait 1 ms instead of ending early as 0.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return EchoResult::NoReply;
        pollfd pfd{fd, POLLIN, 0};
        int rc = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (rc < 0) {
            if (errno == EINTR) continue;
            throw VarnistoError("Waiting for the echo reply failed: " + errno_text(errno));
        }
        if (rc == 0) return EchoResult::NoReply;
        sockaddr_in from{};
        socklen_t from_len = sizeof from;
        ssize_t n = ::recvfrom(fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &from_len);
        if (n < 0) {
            // Nothing was received, so go back to waiting for the time that is left.
            if (errno == EINTR || errno == EAGAIN) continue;
            // An ICMP error queued for a datagram socket (unreachable host) means no answer.
            if (!raw && (errno == EHOSTUNREACH || errno == ENETUNREACH || errno == ECONNREFUSED)) continue;
            throw VarnistoError("Receiving the echo reply failed: " + errno_text(errno));
        }
        std::size_t len = static_cast<std::size_t>(n);
        std::size_t offset = 0;
        if (raw) {
            // 20 bytes is the shortest IPv4 header; with less, the header length cannot be relied
            // on.
            if (len < 20) continue;
            // The low four bits of the first byte give the header length in 32-bit words: 0x45
            // means 5 * 4 = 20 bytes.
            offset = static_cast<std::size_t>(buf[0] & 0x0f) * 4;
        }
        if (len < offset + Icmp_Header_Size) continue;
        const std::uint8_t* icmp = buf.data() + offset;
        if (icmp[0] != Icmp_Echo_Reply || icmp[1] != 0) continue;
        // Drops a late reply to an earlier echo of this client, which would otherwise count for
        // the present one.
        if (be16(icmp + 6) != seq) continue;
        // Compared only on a raw socket: on a datagram socket the kernel puts in its own
        // identifier, so ours would not match.
        if (raw && be16(icmp + 4) != id) continue;
        if (from.sin_addr.s_addr != target.sin_addr.s_addr) continue;
        return EchoResult::Reply;
    }
}

std::string program_path_hint() {
    // Puts the real program path in the setcap hint, or a placeholder when the link cannot be
    // read.
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("<program>") : self.string();
}

[[noreturn]] void no_way_to_ping(const std::string& detail) {
    throw VarnistoError(
        "Cannot send an ICMP echo request (ping): " + detail +
        ". Allow ICMP echo for this user with \"sysctl -w net.ipv4.ping_group_range='0 2147483647'\""
        " (or a range holding the user's group), or give the program raw sockets with"
        " \"setcap cap_net_raw+ep " +
        program_path_hint() + "\".");
}

// Runs the ping program for one echo and waits for it at most until `deadline`
// (a ping still running then is stopped and counts as no reply).
std::optional<EchoResult> echo_by_program(const std::string& program, const std::string& host,
                                          Clock::time_point deadline) {
    // argv holds pointers into these strings, so `args` must stay alive and unchanged until the
    // spawn has returned.
    std::vector<std::string> args = ping_program_arguments(program, host);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child's input and both outputs go to /dev/null: only its exit status is used.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Its own process group, so stopping it also stops anything it started.
    posix_spawnattr_t attr;
    ::posix_spawnattr_init(&attr);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    // A bare name is looked up in PATH; a name with a slash is taken as the path itself.
    int rc = program.find('/') == std::string::npos
                 ? ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                 : ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    // The program is missing or may not be run. The empty result lets echo report that, unlike a
    // real failure to start.
    if (rc == ENOENT || rc == EACCES) return std::nullopt;
    if (rc != 0) throw VarnistoError("Cannot start \"" + program + "\": " + errno_text(rc));

    int status = 0;
    while (true) {
        // Does not block, so the deadline can be tested between looks, about every 2 ms.
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) throw VarnistoError("Lost the ping program: " + errno_text(errno));
        if (Clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            // Collects the killed child so that it does not stay behind as a zombie.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return EchoResult::NoReply;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // ping exits with 0 when a reply came and 1 when none did. Other statuses, or an end by
    // signal, shown as -1, mean it could not do its work.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return EchoResult::Reply;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return EchoResult::NoReply;
    no_way_to_ping("\"" + program + "\" failed (exit status " +
                   std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
}

}  // namespace

// The Internet checksum: the ones' complement of the ones' complement sum of 16-bit words. Words
// are read in memory order, so copying the result back as memory is right on either byte order.
// The bytes 08 00 00 00 00 01 00 01 add up to 0x0208 on a little-endian machine; the complement
// 0xFDF7 is stored as F7 FD, the same as on a big-endian one.
std::uint16_t icmp_checksum(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        std::uint16_t word = 0;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (size % 2 != 0) {
        // An odd last byte is summed as if a zero byte followed it.
        std::uint16_t word = 0;
        std::memcpy(&word, bytes + size - 1, 1);
        sum += word;
    }
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xffff);
}

std::vector<std::string> ping_program_arguments(const std::string& program, const std::string& host) {
    if (host.empty()) throw VarnistoError("No address to reach: the address is empty");
    // A leading dash could be read as an option; the "--" below guards against the same thing.
    if (host.front() == '-') throw VarnistoError("Not an address: \"" + host + "\"");
    return {program, "-c", "1", "-W", "1", "--", host};
}

// A random identifier keeps apart the replies for several programs or clients pinging from the
// same host.
IcmpEchoClient::IcmpEchoClient(IcmpEchoOptions options)
    : options_(std::move(options)),
      identifier_(static_cast<std::uint16_t>(std::random_device{}() & 0xffff)) {}

EchoResult IcmpEchoClient::echo(const std::string& host, const std::string& data) {
    last_method_ = IcmpMethod::None;
    const sockaddr_in target = resolve(host);
    // One deadline covers the whole call, so falling back to another way does not add waiting
    // time.
    const auto deadline = Clock::now() + options_.timeout;
    const std::uint16_t seq = ++sequence_;
    const auto packet = echo_request(options_.packet_size, identifier_, seq, data);

    std::string refused;
    if (options_.use_datagram_socket) {
        Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
        // Saved at once, because later calls may change errno.
        const int err = errno;
        if (fd.get() >= 0) {
            // Set before the exchange, so it names the socket used even when the exchange throws.
            last_method_ = IcmpMethod::DatagramSocket;
            return exchange(fd.get(), false, target, packet, identifier_, seq, deadline);
        }
        if (!socket_not_allowed(err)) throw VarnistoError("Cannot open an ICMP socket: " + errno_text(err));
        refused = "ICMP datagram socket refused (" + errno_text(err) + ")";
    }
    if (options_.use_raw_socket) {
        Fd fd(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
        const int err = errno;
        if (fd.get() >= 0) {
            last_method_ = IcmpMethod::RawSocket;
            return exchange(fd.get(), true, target, packet, identifier_, seq, deadline);
        }
        if (!socket_not_allowed(err))
            throw VarnistoError("Cannot open a raw ICMP socket: " + errno_text(err));
        refused += std::string(refused.empty() ? "" : ", ") + "raw socket refused (" + errno_text(err) + ")";
    }
    if (options_.use_ping_program) {
        // The resolved address, never the typed text, so ping cannot read it as an option or
        // resolve it differently.
        auto result = echo_by_program(options_.ping_program, address_text(target), deadline);
        // Empty means ping could not be started, so the method stays None and the reason joins the
        // others.
        if (result) {
            last_method_ = IcmpMethod::PingProgram;
            return *result;
        }
        refused += std::string(refused.empty() ? "" : ", ") + "no \"" + options_.ping_program + "\" program";
    }
    no_way_to_ping(refused.empty() ? std::string("no way of sending is enabled") : refused);
}

}  // namespace varnisto
