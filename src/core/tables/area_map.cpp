#include "tables/area_map.h"

#include <algorithm>
#include <utility>

namespace varnisto {

void add_area_user(AreaMap& map, int row, const std::string& mnemonic, long long first, long long last) {
    const long long area_bits = static_cast<long long>(map.size) * 8;
    if (first < 0 || last < first || first >= area_bits) return;
    map.users.push_back({row, mnemonic, first, std::min(last, area_bits - 1)});
}

void index_area_bytes(AreaMap& map) {
    map.byte_users.assign(static_cast<size_t>(map.size), {});
    map.bit_twice.assign(static_cast<size_t>(map.size), false);
    std::vector<unsigned char> bit_count(static_cast<size_t>(map.size) * 8, 0);
    for (size_t u = 0; u < map.users.size(); ++u) {
        const MapUser& user = map.users[u];
        for (int b = user.first_byte(); b <= user.last_byte(); ++b)
            map.byte_users[static_cast<size_t>(b)].push_back(static_cast<int>(u));
        for (long long bit = user.first_bit; bit <= user.last_bit; ++bit) {
            auto& n = bit_count[static_cast<size_t>(bit)];
            if (n < 2) ++n;
            if (n == 2) map.bit_twice[static_cast<size_t>(bit / 8)] = true;
        }
    }
}

ByteState AreaMap::state(int byte) const {
    const auto& u = byte_users[static_cast<size_t>(byte)];
    if (u.empty()) return ByteState::Free;
    if (bit_twice[static_cast<size_t>(byte)]) return ByteState::Twice;
    return u.size() == 1 ? ByteState::Used : ByteState::Shared;
}

std::string AreaMap::rows_text(int byte, size_t most) const {
    const auto& u = byte_users[static_cast<size_t>(byte)];
    const char* join = state(byte) == ByteState::Twice ? "+" : ",";
    std::string out;
    for (size_t i = 0; i < u.size(); ++i) {
        if (i > 0) out += join;
        if (i == most) return out + "\u2026";
        out += std::to_string(users[static_cast<size_t>(u[i])].row);
    }
    return out;
}

int AreaMap::free_bytes() const {
    return static_cast<int>(
        std::count_if(byte_users.begin(), byte_users.end(), [](const auto& u) { return u.empty(); }));
}

std::vector<Overlap> AreaMap::overlaps() const {
    // Sweep over the users by first bit: every later user that starts before this one ends
    // meets it.
    std::vector<int> order(users.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        return users[static_cast<size_t>(a)].first_bit < users[static_cast<size_t>(b)].first_bit;
    });
    std::vector<Overlap> out;
    for (size_t i = 0; i < order.size(); ++i) {
        const MapUser& a = users[static_cast<size_t>(order[i])];
        for (size_t j = i + 1; j < order.size(); ++j) {
            const MapUser& b = users[static_cast<size_t>(order[j])];
            if (b.first_bit > a.last_bit) break;
            const long long first = std::max(a.first_bit, b.first_bit);
            const long long last = std::min(a.last_bit, b.last_bit);
            out.push_back({std::min(a.row, b.row), std::max(a.row, b.row), static_cast<int>(first / 8),
                           static_cast<int>(last / 8)});
        }
    }
    std::sort(out.begin(), out.end(), [](const Overlap& x, const Overlap& y) {
        return std::pair(x.row_a, x.row_b) < std::pair(y.row_a, y.row_b);
    });
    return out;
}

}  // namespace varnisto
