#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_tables(std::vector<std::string>& t) {
    t[900] = "Row Already used. Do you want to overwrite the values?";
    t[901] = "Error in the Copy values!!! Copy a valid row before Paste it";
    t[902] = "Error!!! Copy a valid row before Paste it";
}

}  // namespace varnisto::default_texts
