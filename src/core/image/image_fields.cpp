#include "image/image_fields.h"

namespace varnisto::image::detail {

std::string rule_type_text(const DaliRule& r) {
    return std::string(r.Sensor ? text_of(dali2_access::sensor_types, r.Type)
                                : text_of(dali2_access::gear_types, r.Type));
}

std::string function_code_text(const DaliFunction& f) {
    return std::string(text_of(dali2_access::function_codes, f.Function_Code));
}

std::string condition_code_text(const DaliFunction& f) {
    return std::string(text_of(dali2_access::condition_codes, f.Condition_Code));
}

std::string channel_code_text(const DaliFunction& f) { return dali2_access::channel_name(f.Channel_Code); }

}  // namespace varnisto::image::detail
