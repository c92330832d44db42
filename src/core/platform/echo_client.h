#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnisto {

// Outcome of one echo request.
enum class EchoResult { Reply, NoReply };

// Sends ICMP echo requests (ping) to a host given as text.
class EchoClient {
public:
    virtual ~EchoClient() = default;
    // Sends one echo request to `host` carrying `data` and waits at most the client's time-out
    // for the answer. Throws VarnistoError when the host cannot be resolved or no request can
    // be sent (no network, no sockets, no right to send ICMP).
    virtual EchoResult echo(const std::string& host, const std::string& data) = 0;
};

// The way the ICMP client got its last request out.
enum class IcmpMethod { None, DatagramSocket, RawSocket, PingProgram, IcmpHelper };

// What the ICMP client may use, in the order it tries them.
struct IcmpEchoOptions {
    std::chrono::milliseconds timeout{400};
    std::size_t packet_size = 1024;     // whole ICMP message, header included
    bool use_datagram_socket = true;    // allowed where net.ipv4.ping_group_range admits the user
    bool use_raw_socket = true;         // root or CAP_NET_RAW
    bool use_ping_program = true;       // the system's ping, for one echo
    std::string ping_program = "ping";  // searched in PATH unless it holds a "/"
};

// Our own ICMP echo client for Linux: an ICMP datagram socket, else a raw socket, else the
// system's ping program; with none of them usable it raises an error that says how to allow it.
// On Windows it is the system's ICMP helper (IcmpSendEcho), which needs no right; the choice
// of sockets and program in the options has no meaning there.
class IcmpEchoClient : public EchoClient {
public:
    explicit IcmpEchoClient(IcmpEchoOptions options = {});
    EchoResult echo(const std::string& host, const std::string& data) override;
    // How the last request was sent (None before the first or after a failure).
    IcmpMethod last_method() const { return last_method_; }

private:
    IcmpEchoOptions options_;
    std::uint16_t identifier_;
    std::uint16_t sequence_ = 0;
    IcmpMethod last_method_ = IcmpMethod::None;
};

#ifndef _WIN32
// Arguments (program name first) that run the ping program for one echo to `host`.
// Throws VarnistoError for an empty host or one that begins with "-", which ping would
// take for an option.
std::vector<std::string> ping_program_arguments(const std::string& program, const std::string& host);

// The Internet checksum (one's complement sum of 16-bit words) of `size` bytes.
std::uint16_t icmp_checksum(const std::uint8_t* bytes, std::size_t size);
#endif

}  // namespace varnisto
