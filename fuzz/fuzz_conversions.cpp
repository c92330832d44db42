// Number and address texts typed by the user: must never crash, and must agree with themselves.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tables/conversions.h"
#include "util/int_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    varnisto::IpCheck ip = varnisto::Check_IP_Address(text);
    if (ip.valid) {
        for (const auto& p : ip.parts) {
            auto v = varnisto::parse_integer(p);
            if (!v || *v < 0 || *v > 255) std::abort();
        }
    }
    for (char sep : {',', '.'}) {
        varnisto::FloatRead r = varnisto::Text_To_Float(text, sep);
        if (!r.valid && r.value != 1.0f) std::abort();
    }
    auto n = varnisto::parse_integer(text);
    if (n && varnisto::parse_integer(std::to_string(*n)) != n) std::abort();
    return 0;
}
