#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace varnisto {

// One blocking HTTP GET whose reply body is returned as text; every failure (no connection,
// error status, time limit, oversized reply) gives none, so that it is never taken for a reply.
class HttpGetter {
public:
    virtual ~HttpGetter() = default;
    // Fetches `url` and returns the body of a 2xx reply (it may be empty), or nothing on any failure.
    virtual std::optional<std::string> get(const std::string& url) = 0;
};

// Limits of the HTTP clients below.
struct HttpLimits {
    // Whole exchange, connection included: a dead server must not freeze the window for ever.
    std::chrono::milliseconds time_limit{10000};
    // Longest reply body accepted; a longer one is a failure.
    std::size_t max_reply_bytes = 64 * 1024;
    // Bypass any proxy named by the environment (tests talking to 127.0.0.1 need this).
    bool no_proxy = false;
};

#ifdef _WIN32
// HttpGetter over WinHTTP, with the same rules: HTTP/1.0, no redirects followed, only 2xx
// replies count, the limits above.
class WinHttpGetter : public HttpGetter {
public:
    explicit WinHttpGetter(HttpLimits limits = {});
    std::optional<std::string> get(const std::string& url) override;

private:
    HttpLimits limits_;
};
// The platform's own client.
using SystemHttpGetter = WinHttpGetter;
#else
// HttpGetter over libcurl: HTTP/1.0, no redirects followed, only 2xx replies count.
class CurlHttpGetter : public HttpGetter {
public:
    explicit CurlHttpGetter(HttpLimits limits = {});
    std::optional<std::string> get(const std::string& url) override;

private:
    HttpLimits limits_;
};
// The platform's own client.
using SystemHttpGetter = CurlHttpGetter;
#endif

}  // namespace varnisto
