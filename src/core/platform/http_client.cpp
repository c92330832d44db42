#include "platform/http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <memory>
#include <mutex>

namespace varnisto {

namespace {

struct Body {
    std::string text;
    std::size_t limit = 0;
    bool too_long = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    if (body->text.size() + n > body->limit) {
        body->too_long = true;
        return 0;  // makes curl abort the transfer
    }
    body->text.append(data, n);
    return n;
}

// libcurl is loaded when the first query runs, not at start: the version check is off by
// default, and the library with its own dependencies costs every start-up time and memory.
// Loaded by its fixed soname from the system's library path, and kept for the whole run.
struct Curl {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;

    bool loaded() const { return easy_getinfo != nullptr; }
};

template <class F>
bool resolve(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(::dlsym(lib, name));
    return f != nullptr;
}

// The functions of libcurl, or none when the library is missing (every query then fails).
const Curl& curl_library() {
    static Curl curl;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) return;
        Curl c;
        if (!resolve(lib, "curl_global_init", c.global_init) ||
            !resolve(lib, "curl_easy_init", c.easy_init) ||
            !resolve(lib, "curl_easy_cleanup", c.easy_cleanup) ||
            !resolve(lib, "curl_easy_setopt", c.easy_setopt) ||
            !resolve(lib, "curl_easy_perform", c.easy_perform) ||
            !resolve(lib, "curl_easy_getinfo", c.easy_getinfo))
            return;
        if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return;
        curl = c;
    });
    return curl;
}

}  // namespace

CurlHttpGetter::CurlHttpGetter(HttpLimits limits) : limits_(limits) {}

std::optional<std::string> CurlHttpGetter::get(const std::string& url) {
    const Curl& lib = curl_library();
    if (!lib.loaded()) return {};
    auto cleanup = [&lib](CURL* c) { lib.easy_cleanup(c); };
    std::unique_ptr<CURL, decltype(cleanup)> curl(lib.easy_init(), cleanup);
    if (!curl) return {};
    CURL* c = curl.get();
    Body body;
    body.limit = limits_.max_reply_bytes;

    lib.easy_setopt(c, CURLOPT_URL, url.c_str());
    lib.easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    lib.easy_setopt(c, CURLOPT_HTTPGET, 1L);
    lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.time_limit.count()));
    lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    lib.easy_setopt(c, CURLOPT_WRITEDATA, &body);
    if (limits_.no_proxy) lib.easy_setopt(c, CURLOPT_NOPROXY, "*");

    if (lib.easy_perform(c) != CURLE_OK || body.too_long) return {};
    long status = 0;
    lib.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return {};
    return body.text;
}

}  // namespace varnisto
