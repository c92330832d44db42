// The Windows headers need this order: winsock2 before windows, windows before the rest.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/echo_client.h"
#include "tables/conversions.h"
#include "util/errors.h"
#include "util/win_text.h"

namespace varnisto {

namespace {

constexpr std::size_t Icmp_Header_Size = 8;

void start_winsock_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    });
}

// Only the canonical dotted-decimal form is taken, never a resolver's reading: "010" would be
// octal (another host) and a name would go to the site's DNS server.
IN_ADDR resolve(const std::string& host) {
    if (host.empty()) throw VarnistoError("No address to reach: the address is empty");
    const std::optional<std::string> canonical = canonical_ipv4(host);
    IN_ADDR addr{};
    start_winsock_once();
    if (!canonical || ::InetPtonW(AF_INET, win::widen(*canonical).c_str(), &addr) != 1) {
        throw VarnistoError("Not a device address: \"" + host +
                            "\" (four numbers 0 to 255 separated by \".\")");
    }
    return addr;
}

// Outcomes of IcmpSendEcho that mean "no answer came", as opposed to "nothing could be sent".
bool is_no_answer(DWORD status) {
    switch (status) {
        case IP_REQ_TIMED_OUT:
        case IP_DEST_NET_UNREACHABLE:
        case IP_DEST_HOST_UNREACHABLE:
        case IP_DEST_PROT_UNREACHABLE:
        case IP_DEST_PORT_UNREACHABLE:
        case IP_TTL_EXPIRED_TRANSIT:
        case IP_TTL_EXPIRED_REASSEM:
        case IP_SOURCE_QUENCH:
        case IP_BAD_DESTINATION:
            return true;
        default:
            return false;
    }
}

class IcmpHandle {
public:
    IcmpHandle() : h_(::IcmpCreateFile()) {}
    ~IcmpHandle() {
        if (h_ != INVALID_HANDLE_VALUE) ::IcmpCloseHandle(h_);
    }
    IcmpHandle(const IcmpHandle&) = delete;
    IcmpHandle& operator=(const IcmpHandle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

}  // namespace

IcmpEchoClient::IcmpEchoClient(IcmpEchoOptions options) : options_(std::move(options)), identifier_(0) {}

EchoResult IcmpEchoClient::echo(const std::string& host, const std::string& data) {
    last_method_ = IcmpMethod::None;
    const IN_ADDR target = resolve(host);
    // The system's ICMP helper needs no special right; it builds the header, we give the data.
    std::vector<char> payload(std::max(options_.packet_size, Icmp_Header_Size) - Icmp_Header_Size, '\0');
    std::copy_n(data.begin(), std::min(data.size(), payload.size()), payload.begin());
    if (payload.size() > 0xffff) throw VarnistoError("Echo request too long");
    // Room for one reply with its data and an ICMP error's extra bytes.
    std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + payload.size() + 8 + 64);

    IcmpHandle icmp;
    if (icmp.get() == INVALID_HANDLE_VALUE)
        throw VarnistoError("Cannot send an echo request: " + win::error_text(::GetLastError()));
    ++sequence_;
    const DWORD timeout = static_cast<DWORD>(std::max<long long>(1, options_.timeout.count()));
    const DWORD n =
        ::IcmpSendEcho(icmp.get(), target.S_un.S_addr, payload.data(), static_cast<WORD>(payload.size()),
                       nullptr, reply.data(), static_cast<DWORD>(reply.size()), timeout);
    last_method_ = IcmpMethod::IcmpHelper;
    if (n > 0) {
        ICMP_ECHO_REPLY first;
        std::memcpy(&first, reply.data(), sizeof first);
        if (first.Status == IP_SUCCESS) return EchoResult::Reply;
        if (is_no_answer(first.Status)) return EchoResult::NoReply;
        last_method_ = IcmpMethod::None;
        throw VarnistoError("Cannot send an echo request: " + win::error_text(first.Status));
    }
    const DWORD err = ::GetLastError();
    if (is_no_answer(err)) return EchoResult::NoReply;
    last_method_ = IcmpMethod::None;
    throw VarnistoError("Cannot send an echo request to \"" + host + "\": " + win::error_text(err));
}

}  // namespace varnisto
