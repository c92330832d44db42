#include "platform/http_client.h"

#include <curl/curl.h>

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

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

CurlHttpGetter::CurlHttpGetter(HttpLimits limits) : limits_(limits) {}

std::string CurlHttpGetter::get(const std::string& url) {
    init_curl_once();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return {};
    CURL* c = curl.get();
    Body body;
    body.limit = limits_.max_reply_bytes;

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.time_limit.count()));
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    if (limits_.no_proxy) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");

    if (curl_easy_perform(c) != CURLE_OK || body.too_long) return {};
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return {};
    return body.text;
}

}  // namespace varnisto
