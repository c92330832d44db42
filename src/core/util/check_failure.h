#pragma once
#include <string>

namespace varnisto {

// The first failure of a data check: the string-table entry of its message and the finished
// text; for a table check also where it is (0 when the message names no row or column).
struct CheckFailure {
    int entry = 0;
    std::string text;
    int table = 0;   // which table of the dialog, in its tab order (0 = the first)
    int row = 0;     // 1-based data row
    int column = 0;  // grid column
    bool operator==(const CheckFailure&) const = default;
};

}  // namespace varnisto
