#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_modbus(std::vector<std::string>& t) {
    (void)t;
}

}  // namespace varnisto::default_texts
