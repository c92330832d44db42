#include "app/version_check.h"

#include "app/version.h"
#include "util/int_text.h"
#include "util/text.h"

namespace varnisto {

int Conv_Version(const std::string& Ver_str) {
    const size_t blank = Ver_str.find(' ');
    const std::string t = trim(blank == std::string::npos ? std::string_view(Ver_str)
                                                          : std::string_view(Ver_str).substr(blank + 1));
    if (t.size() < 5) return -1;
    // d.ddd: the second character is the point. Only the four digits make a version: a sign
    // or a blank among them would read as a number (-700, 12) that no version has.
    const std::string digits{t[0], t[2], t[3], t[4]};
    for (char c : digits)
        if (c < '0' || c > '9') return -1;
    const auto v = parse_integer(digits);
    return v ? static_cast<int>(*v) : -1;
}

std::string version_query_url(const std::string& maker_web_address, const std::string& sw_code) {
    return maker_web_address + "/home/download/GetversionSW.asp?nomesw=" + sw_code;
}

std::string download_page_url(const std::string& maker_web_address) {
    return maker_web_address + "/Home/download/download.asp#" + Device_Code;
}

std::string home_page_url(const std::string& maker_web_address, const std::string& sw_code) {
    return maker_web_address + "/HOME/default.asp?frompg=" + sw_code;
}

VersionOffer check_version_offer(HttpGetter& http, const std::string& maker_web_address,
                                 const std::string& sw_code) {
    const std::optional<std::string> body = http.get(version_query_url(maker_web_address, sw_code));
    if (!body) return VersionOffer::Unreachable;
    const std::string reply = trim(*body);
    const std::string r = to_upper_ascii(reply);
    if (r.empty() || r == "VER. 0.000") return VersionOffer::None;
    const int own = Conv_Version(software_version);
    const int offered = Conv_Version(reply);
    return own != -1 && offered != -1 && offered > own ? VersionOffer::Newer : VersionOffer::None;
}

bool Check_Version(HttpGetter& http, const std::string& maker_web_address, const std::string& sw_code) {
    return check_version_offer(http, maker_web_address, sw_code) == VersionOffer::Newer;
}

}  // namespace varnisto
