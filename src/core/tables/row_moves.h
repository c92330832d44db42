#pragma once
// Where the rows of a table went in one row operation, so that whatever names those rows by
// number can follow them.
#include <string>
#include <vector>

namespace varnisto {

struct RowMoves {
    // Row k (1-based) is now row to[k - 1]; 0 when its content is gone.
    std::vector<int> to;

    // The row that row `k` became: 0 when it is gone, `k` itself for a number outside the table.
    int row_of(int k) const;
    // Whether any row went elsewhere or is gone.
    bool any() const;
};

// Every row of `rows` stays where it is.
RowMoves rows_kept(int rows);
// Rows first..first+count-1 deleted, those below moved up.
RowMoves moves_of_delete(int rows, int first, int count);
// `count` rows inserted at `first`: that row and those below moved down, the last ones gone.
RowMoves moves_of_insert(int rows, int first, int count);

// The rows of a table before and after an operation that wrote rows (a paste), each row as
// its texts, an empty vector for a row not in use. A row unchanged stays; a row whose texts
// are now found in a row that was written moved there; any other row in use is gone. Rows
// not in use stay.
RowMoves moves_by_content(const std::vector<std::vector<std::string>>& before,
                          const std::vector<std::vector<std::string>>& after);

}  // namespace varnisto
