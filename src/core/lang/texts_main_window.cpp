#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_main_window(std::vector<std::string>& t) {
    (void)t;
}

}  // namespace varnisto::default_texts
