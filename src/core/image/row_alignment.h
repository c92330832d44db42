#pragma once
// Which rows of two versions of a table are the same row, by their content: a row added above
// the others shifts their numbers but leaves them the same rows.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varnisto::image {

// What a diff compares of one row: its cells in column order, and its Mnemonic ("" when the
// side holds none).
struct RowContent {
    std::vector<std::string> cells;
    std::string mnemonic;
};

// How a row of one side stands to the other side.
enum class RowMatch {
    Same,     // equal cells, in the same order relative to the other rows
    Edited,   // the same row with some cells changed
    Moved,    // equal cells, its place among the other rows changed
    Added,    // only in b
    Removed,  // only in a
};

// One row of the alignment: its index on each side (none on the side that lacks it).
struct AlignedRow {
    std::optional<std::size_t> a;
    std::optional<std::size_t> b;
    RowMatch match = RowMatch::Same;
};

// Pairs the rows of `a` and `b`: a longest common subsequence of equal cells first (with equal
// Mnemonics preferred when `mnemonics`), rows with equal cells elsewhere as moved, then between
// two such anchors the remaining rows most alike (at least half their cells equal, or the same
// non-empty Mnemonic). In the order of b, each removed row where it stood.
std::vector<AlignedRow> align_rows(std::span<const RowContent> a, std::span<const RowContent> b,
                                   bool mnemonics);

}  // namespace varnisto::image
