#pragma once
#include <string>

#include "platform/http_client.h"

namespace varnisto {

// Version number of a text such as "VER. 1.102" (the part after the first blank, written
// d.ddd) as 1102; -1 when it holds no such number.
int Conv_Version(const std::string& Ver_str);

// Address of the maker's version query for `sw_code`.
std::string version_query_url(const std::string& maker_web_address, const std::string& sw_code);
// Address of the maker's download page of this device.
std::string download_page_url(const std::string& maker_web_address);
// Address of the maker's home page, telling it which program sent the visitor.
std::string home_page_url(const std::string& maker_web_address, const std::string& sw_code);

// What the maker's site answered about versions.
enum class VersionOffer {
    Newer,        // a version newer than this program's own
    None,         // a reply offering nothing newer (an older or equal version, "VER. 0.000", no text)
    Unreachable,  // no reply: no connection, an error status, the time limit
};

// Asks the maker's site which version it offers, compared with this program's own.
VersionOffer check_version_offer(HttpGetter& http, const std::string& maker_web_address,
                                 const std::string& sw_code);

// True when the maker's site offers a version newer than this program's own; every failure,
// an empty reply and "VER. 0.000" give false.
bool Check_Version(HttpGetter& http, const std::string& maker_web_address, const std::string& sw_code);

}  // namespace varnisto
