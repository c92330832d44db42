#pragma once
#include <string>
#include <vector>

namespace varnisto {

// The one copy buffer of the program: the cells of the last copied row, in column order,
// and per cell whether it was a check box (set only by the check-box family of copy).
struct RowClipboard {
    std::vector<std::string> texts;
    std::vector<bool> check_flags;
};

}  // namespace varnisto
