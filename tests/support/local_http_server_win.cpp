// The same server as local_http_server.cpp, over Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <stdexcept>

#include "local_http_server.h"

namespace varnisto::test {

namespace {
constexpr auto silent_hold = std::chrono::seconds(15);

void start_winsock_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    });
}

bool wait_readable(SOCKET s, int timeout_ms) {
    WSAPOLLFD p{};
    p.fd = s;
    p.events = POLLRDNORM;
    return ::WSAPoll(&p, 1, timeout_ms) > 0;
}
}  // namespace

LocalHttpServer::LocalHttpServer(std::string reply) : reply_(std::move(reply)) {
    start_winsock_once();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 8) != 0) {
        ::closesocket(s);
        throw std::runtime_error("bind/listen on 127.0.0.1 failed");
    }
    int len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen_socket_ = static_cast<std::uintptr_t>(s);
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    stop_ = true;
    thread_.join();
    ::closesocket(static_cast<SOCKET>(listen_socket_));
}

std::string LocalHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> LocalHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::string LocalHttpServer::reply_with(int status, const std::string& body) {
    const char* reason = status == 200   ? "OK"
                         : status == 404 ? "Not Found"
                         : status == 302 ? "Found"
                                         : "Error";
    return "HTTP/1.0 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void LocalHttpServer::serve() {
    const SOCKET listener = static_cast<SOCKET>(listen_socket_);
    while (!stop_) {
        if (!wait_readable(listener, 50)) continue;
        SOCKET s = ::accept(listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) continue;
        std::string head;
        const auto start = std::chrono::steady_clock::now();
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            if (!wait_readable(s, 50)) continue;
            char buf[2048];
            const int n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(head.substr(0, head.find("\r\n\r\n")));
        }
        if (reply_.empty()) {
            while (!stop_ && std::chrono::steady_clock::now() - start < silent_hold) {
                if (wait_readable(s, 50)) {
                    char buf[256];
                    if (::recv(s, buf, sizeof buf, 0) <= 0) break;
                }
            }
        } else {
            size_t sent = 0;
            while (sent < reply_.size()) {
                const int n = ::send(s, reply_.data() + sent, static_cast<int>(reply_.size() - sent), 0);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
        }
        ::shutdown(s, SD_SEND);
        ::closesocket(s);
    }
}

}  // namespace varnisto::test
