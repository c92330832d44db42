#pragma once
#include <string>
#include <vector>

namespace varnisto {

// The one copy buffer of the program: the cells of the last copied row, in column order,
// and per cell whether it was a check box (set only by the check-box family of copy). A copy
// of several rows keeps the first in `texts` and the others, in order, in `more_rows`.
struct RowClipboard {
    std::vector<std::string> texts;
    std::vector<bool> check_flags;
    std::vector<std::vector<std::string>> more_rows;
    // The text put on the system clipboard with these rows; empty when none was.
    std::string system_text;

    // Number of rows held.
    int row_count() const { return texts.empty() ? 0 : 1 + static_cast<int>(more_rows.size()); }
};

}  // namespace varnisto
