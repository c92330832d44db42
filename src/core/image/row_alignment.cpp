#include "image/row_alignment.h"

#include <algorithm>
#include <cstdint>

namespace varnisto::image {

namespace {

// The order-keeping pairing of `as` with `bs` (indices into a and b) of the highest total
// weight; weight 0 means "never pair".
template <typename Weight>
std::vector<std::pair<std::size_t, std::size_t>> best_pairing(const std::vector<std::size_t>& as,
                                                              const std::vector<std::size_t>& bs,
                                                              Weight weight) {
    const std::size_t n = as.size(), m = bs.size();
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (n == 0 || m == 0) return pairs;
    std::vector<std::int64_t> w(n * m);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < m; ++j) w[i * m + j] = weight(as[i], bs[j]);
    }
    // best[i][j]: the best total of as[i..] with bs[j..].
    std::vector<std::int64_t> best((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::int64_t& { return best[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            std::int64_t v = std::max(at(i + 1, j), at(i, j + 1));
            if (w[i * m + j] > 0) v = std::max(v, w[i * m + j] + at(i + 1, j + 1));
            at(i, j) = v;
        }
    }
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (w[i * m + j] > 0 && at(i, j) == w[i * m + j] + at(i + 1, j + 1)) {
            pairs.emplace_back(as[i], bs[j]);
            ++i;
            ++j;
        } else if (at(i, j) == at(i + 1, j)) {
            ++i;
        } else {
            ++j;
        }
    }
    return pairs;
}

std::vector<std::size_t> all(std::size_t n) {
    std::vector<std::size_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = i;
    return v;
}

}  // namespace

std::vector<AlignedRow> align_rows(std::span<const RowContent> a, std::span<const RowContent> b,
                                   bool mnemonics) {
    const std::size_t n = a.size(), m = b.size();
    auto same_mnemonic = [&](std::size_t i, std::size_t j) {
        return mnemonics && a[i].mnemonic == b[j].mnemonic;
    };
    std::vector<std::optional<std::size_t>> pair_a(n), pair_b(m);
    std::vector<RowMatch> match_a(n, RowMatch::Removed), match_b(m, RowMatch::Added);
    auto join = [&](std::size_t i, std::size_t j, RowMatch how) {
        pair_a[i] = j;
        pair_b[j] = i;
        match_a[i] = match_b[j] = how;
    };

    // Anchors: the most rows with equal cells in the same order; among those, the most equal
    // Mnemonics (a pair outweighs every Mnemonic together).
    const std::int64_t pair_weight = static_cast<std::int64_t>(n + m) + 1;
    for (const auto& [i, j] : best_pairing(all(n), all(m), [&](std::size_t i, std::size_t j) -> std::int64_t {
             if (a[i].cells != b[j].cells) return 0;
             return pair_weight + (same_mnemonic(i, j) ? 1 : 0);
         }))
        join(i, j, RowMatch::Same);

    // Equal cells left on both sides: the row moved. The same Mnemonic first.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t j = 0; j < m; ++j) {
            if (pair_b[j]) continue;
            for (std::size_t i = 0; i < n; ++i) {
                if (!pair_a[i] && a[i].cells == b[j].cells && (pass == 1 || same_mnemonic(i, j))) {
                    join(i, j, RowMatch::Moved);
                    break;
                }
            }
        }
    }

    // Between two anchors, the rows most alike are one row edited.
    auto alike = [&](std::size_t i, std::size_t j) -> std::int64_t {
        const std::size_t cells = std::max(a[i].cells.size(), b[j].cells.size());
        std::size_t equal = 0;
        for (std::size_t c = 0; c < std::min(a[i].cells.size(), b[j].cells.size()); ++c) {
            if (a[i].cells[c] == b[j].cells[c]) ++equal;
        }
        const bool named = same_mnemonic(i, j) && !a[i].mnemonic.empty();
        if (!named && 2 * equal < cells) return 0;
        return static_cast<std::int64_t>(equal) + 1 + (named ? static_cast<std::int64_t>(cells) + 1 : 0);
    };
    std::size_t from_a = 0, from_b = 0;
    for (std::size_t j = 0; j <= m; ++j) {
        if (j < m && !(pair_b[j] && match_b[j] == RowMatch::Same)) continue;
        const std::size_t to_a = j < m ? *pair_b[j] : n;
        std::vector<std::size_t> left_a, left_b;
        for (std::size_t i = from_a; i < to_a; ++i) {
            if (!pair_a[i]) left_a.push_back(i);
        }
        for (std::size_t k = from_b; k < j; ++k) {
            if (!pair_b[k]) left_b.push_back(k);
        }
        for (const auto& [i, k] : best_pairing(left_a, left_b, alike)) join(i, k, RowMatch::Edited);
        from_a = to_a + 1;
        from_b = j + 1;
    }

    // In b's order; a row only in a where it stood, a moved row where it stands now.
    std::vector<AlignedRow> out;
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && match_a[i] == RowMatch::Removed) {
            out.push_back({i, std::nullopt, RowMatch::Removed});
            ++i;
        } else if (i < n && match_a[i] == RowMatch::Moved) {
            ++i;
        } else if (j < m && match_b[j] == RowMatch::Added) {
            out.push_back({std::nullopt, j, RowMatch::Added});
            ++j;
        } else if (j < m && match_b[j] == RowMatch::Moved) {
            out.push_back({pair_b[j], j, RowMatch::Moved});
            ++j;
        } else if (j < m) {
            // Same and edited pairs never cross, so a's next paired row is b's.
            out.push_back({pair_b[j], j, match_b[j]});
            i = *pair_b[j] + 1;
            ++j;
        } else {
            ++i;  // not reached: every row of a left is paired with a row of b already passed
        }
    }
    return out;
}

}  // namespace varnisto::image
