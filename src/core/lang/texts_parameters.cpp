#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_parameters(std::vector<std::string>& t) {
    (void)t;
}

}  // namespace varnisto::default_texts
