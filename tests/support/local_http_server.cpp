/*
 * Gives one fixed reply to HTTP clients on the loopback address, one connection at a time, and
 * records what each sent. The constructor opens the socket and starts a thread running serve();
 * the destructor stops and joins it. The recorded requests are shared between that thread and
 * callers under mutex_. An empty reply makes a server that never answers.
 */
#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace varnisto::test {

namespace {
// Longest a silent server keeps a connection open; the client's limit is always shorter.
constexpr auto silent_hold = std::chrono::seconds(15);

// False on a timeout and on a poll error alike. The short waits used below let loops look at stop_
// again.
bool wait_readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) > 0;
}
}  // namespace

LocalHttpServer::LocalHttpServer(std::string reply) : reply_(std::move(reply)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname reads the number back below.
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 8) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("bind/listen on 127.0.0.1 failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, as serve() needs the listening socket.
    thread_ = std::thread([this] { serve(); });
}

// The socket is closed only after the join, so the thread never polls a closed descriptor.
LocalHttpServer::~LocalHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_fd_);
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
    while (!stop_) {
        if (!wait_readable(listen_fd_, 50)) continue;
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::string head;
        const auto start = std::chrono::steady_clock::now();
        // A request may arrive in pieces, so reading goes on to the blank line, within limits of
        // size and time.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            if (!wait_readable(fd, 50)) continue;
            char buf[2048];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the reply, so a client that has its answer finds its request here.
            // Without a blank line, all the received text is kept.
            requests_.push_back(head.substr(0, head.find("\r\n\r\n")));
        }
        if (reply_.empty()) {
            // Never answer: hold the connection until the client gives up or we are stopped.
            while (!stop_ && std::chrono::steady_clock::now() - start < silent_hold) {
                if (wait_readable(fd, 50)) {
                    char buf[256];
                    // Zero means the client has closed, which ends the wait early.
                    if (::recv(fd, buf, sizeof buf, 0) <= 0) break;
                }
            }
        } else {
            size_t sent = 0;
            while (sent < reply_.size()) {
                // send may take only part of the reply. MSG_NOSIGNAL turns a closed connection
                // into an error instead of a SIGPIPE.
                ssize_t n = ::send(fd, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
        }
        ::close(fd);
    }
}

}  // namespace varnisto::test
