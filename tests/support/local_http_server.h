#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnisto::test {

// A tiny HTTP server on 127.0.0.1 (port chosen by the system) that answers every request
// with one canned reply, or never answers when `reply` is empty. Runs on its own thread until
// destroyed; every wait is bounded.
class LocalHttpServer {
public:
    // `reply` is sent as it stands (status line, headers and body).
    explicit LocalHttpServer(std::string reply);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:<port>", without trailing slash.
    std::string base_url() const;
    // Request heads received so far (up to the blank line).
    std::vector<std::string> requests() const;

    // A whole reply with status `status` and body `body`.
    static std::string reply_with(int status, const std::string& body);

private:
    void serve();

    std::string reply_;
#ifdef _WIN32
    std::uintptr_t listen_socket_ = 0;  // a SOCKET
#else
    int listen_fd_ = -1;
#endif
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace varnisto::test
