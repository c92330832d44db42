#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/http_client.h"
#include "util/win_text.h"

namespace varnisto {

namespace {

class Handle {
public:
    explicit Handle(HINTERNET h = nullptr) : h_(h) {}
    ~Handle() {
        if (h_) ::WinHttpCloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HINTERNET get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HINTERNET h_;
};

using Clock = std::chrono::steady_clock;

// What is left of the exchange's time, as a WinHTTP time-out (at least 1 ms: 0 means none).
int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 1, 0x7fffffff));
}

// WinHTTP's limits are per step; each step gets what is left of the whole exchange.
bool set_timeouts(HINTERNET h, Clock::time_point deadline) {
    if (Clock::now() >= deadline) return false;
    const int ms = remaining_ms(deadline);
    return ::WinHttpSetTimeouts(h, ms, ms, ms, ms) != FALSE;
}

// One whole exchange; every failure gives "".
std::optional<std::string> exchange(const std::string& url, const HttpLimits& limits,
                                    Clock::time_point deadline) {
    std::wstring wide_url = win::widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (wide_url.empty() ||
        !::WinHttpCrackUrl(wide_url.c_str(), static_cast<DWORD>(wide_url.size()), 0, &parts))
        return {};
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return {};
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.empty()) target = L"/";

    Handle session(::WinHttpOpen(
        L"Varnisto", limits.no_proxy ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session || !set_timeouts(session.get(), deadline)) return {};
    Handle connection(::WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) return {};
    Handle request(::WinHttpOpenRequest(connection.get(), L"GET", target.c_str(), L"HTTP/1.0",
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return {};
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    if (!::WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never)) return {};
    if (!set_timeouts(request.get(), deadline)) return {};
    if (!::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                              0))
        return {};
    if (!::WinHttpReceiveResponse(request.get(), nullptr)) return {};

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return {};
    if (status < 200 || status > 299) return {};

    std::string body;
    char buffer[8192];
    while (true) {
        if (!set_timeouts(request.get(), deadline)) return {};
        DWORD got = 0;
        if (!::WinHttpReadData(request.get(), buffer, sizeof buffer, &got)) return {};
        if (got == 0) break;
        if (body.size() + got > limits.max_reply_bytes) return {};
        body.append(buffer, got);
    }
    return body;
}

}  // namespace

WinHttpGetter::WinHttpGetter(HttpLimits limits) : limits_(limits) {}

std::optional<std::string> WinHttpGetter::get(const std::string& url) {
    const auto deadline = Clock::now() + limits_.time_limit;
    // WinHTTP's limits are per step, and not every implementation keeps them while waiting for
    // a reply; so the exchange runs on a thread of its own, with its own copies, and is given up
    // at the limit. A thread given up ends when WinHTTP's own limits end it.
    auto task = std::make_shared<std::packaged_task<std::optional<std::string>()>>(
        [url, limits = limits_, deadline] { return exchange(url, limits, deadline); });
    std::future<std::optional<std::string>> reply = task->get_future();
    try {
        std::thread([task] { (*task)(); }).detach();
    } catch (const std::system_error&) {
        return {};  // no thread to be had: a failure like any other
    }
    if (reply.wait_until(deadline) != std::future_status::ready) return {};
    return reply.get();
}

}  // namespace varnisto
