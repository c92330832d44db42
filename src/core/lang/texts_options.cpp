#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_options(std::vector<std::string>& t) {
    t[300] = "Software Options";
    t[301] = "Software Options";
    t[302] = "Language";
    t[303] = "Connection Options";
    t[304] = "Selected Language : ";
    t[305] = "Page ";
    t[306] = " / ";
    t[307] = "Previous";
    t[308] = "Next";
    t[309] = "Enable Internet Connection";
    t[310] = "Check Software Update at Start of Program";
    t[311] = "Check Available Update";
    t[312] = "OK";
    t[313] = "Cancel";
    t[314] = "New Version Available. Click Here for more Details";
    t[315] = "No Update Available";
    t[316] = "Do you want to change the Language from ";
    t[317] = " to ";
    t[318] = std::string("?");  // a plain literal of one character trips a false -Wrestrict of g++ 12 at -O3
    t[319] = "Software Settings";
    t[320] = "Jump into next field in the tables by pressing the Enter Key";
    t[321] = "Enable Auto Size of Table Columns by Double Click";
    t[322] = "The update server could not be reached";
}

}  // namespace varnisto::default_texts
