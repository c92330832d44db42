#include "tables/row_moves.h"

#include <algorithm>

namespace varnisto {

int RowMoves::row_of(int k) const {
    if (k < 1 || k > static_cast<int>(to.size())) return k;
    return to[static_cast<size_t>(k - 1)];
}

bool RowMoves::any() const {
    for (size_t i = 0; i < to.size(); ++i)
        if (to[i] != static_cast<int>(i) + 1) return true;
    return false;
}

RowMoves rows_kept(int rows) {
    RowMoves m;
    for (int k = 1; k <= rows; ++k) m.to.push_back(k);
    return m;
}

RowMoves moves_of_delete(int rows, int first, int count) {
    RowMoves m = rows_kept(rows);
    if (first < 1 || first > rows || count < 1) return m;
    count = std::min(count, rows - first + 1);
    for (int k = first; k <= rows; ++k) m.to[static_cast<size_t>(k - 1)] = k < first + count ? 0 : k - count;
    return m;
}

RowMoves moves_of_insert(int rows, int first, int count) {
    RowMoves m = rows_kept(rows);
    if (first < 1 || first > rows || count < 1) return m;
    count = std::min(count, rows - first + 1);
    for (int k = first; k <= rows; ++k) m.to[static_cast<size_t>(k - 1)] = k + count <= rows ? k + count : 0;
    return m;
}

RowMoves moves_by_content(const std::vector<std::vector<std::string>>& before,
                          const std::vector<std::vector<std::string>>& after) {
    const size_t n = before.size();
    RowMoves m = rows_kept(static_cast<int>(n));
    std::vector<bool> taken(after.size(), false);
    std::vector<bool> placed(n, false);
    // A row left as it was keeps its place, even when a copy of it was written elsewhere.
    for (size_t i = 0; i < n; ++i) {
        if (before[i].empty() || i >= after.size() || after[i] != before[i]) continue;
        taken[i] = placed[i] = true;
    }
    for (size_t i = 0; i < n; ++i) {
        if (before[i].empty() || placed[i]) continue;
        int found = 0;
        for (size_t j = 0; j < after.size() && found == 0; ++j)
            if (!taken[j] && after[j] == before[i]) {
                taken[j] = true;
                found = static_cast<int>(j) + 1;
            }
        m.to[i] = found;
    }
    return m;
}

}  // namespace varnisto
