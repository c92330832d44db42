#include "report/data_map.h"

#include <algorithm>

#include "formats/dali2_access_format.h"
#include "formats/modbus_format.h"
#include "util/int_text.h"
#include "util/text.h"

namespace varnisto::report {

namespace {

// Adds a row's bits [first, last] to the area, clipped to it; nothing when they lie outside.
void add_user(AreaMap& map, int row, const std::string& mnemonic, long long first, long long last) {
    const long long area_bits = static_cast<long long>(map.size) * 8;
    if (first < 0 || last < first || first >= area_bits) return;
    map.users.push_back({row, mnemonic, first, std::min(last, area_bits - 1)});
}

// Fills byte_users and bit_twice from the users.
void index_bytes(AreaMap& map) {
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

// The bits a Modbus request covers, or nothing when its Position or NPoint is no number.
template <typename Rule, typename Column>
void add_request(AreaMap& map, const Rule& rule, int row, bool bits, Column position, Column npoint,
                 Column bit, Column mnemonic) {
    const auto p = parse_integer(rule[position]);
    const auto n = parse_integer(rule[npoint]);
    // Bounded so that the arithmetic below cannot overflow; such rows lie outside every area.
    if (!p || !n || *p < 0 || *n < 1 || *p > 1'000'000 || *n > 1'000'000) return;
    if (bits) {
        const long long s = parse_integer_or(rule[bit], 0);
        if (s < 0 || s > 1'000'000) return;
        const long long first = *p * 8 + s;
        add_user(map, row, rule[mnemonic], first, first + *n - 1);
    } else {
        add_user(map, row, rule[mnemonic], *p * 8, (*p + 2 * *n) * 8 - 1);
    }
}

}  // namespace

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

AreaMap read_area_map(const std::vector<ReadRule>& rules) {
    AreaMap map;
    map.size = NByte_IN;
    const int used = rows_in_use(rules);
    for (int i = 0; i < used; ++i) {
        const ReadRule& r = rules[static_cast<size_t>(i)];
        if (!modbus_format::dialog_yes(r[RdEnable])) continue;
        add_request(map, r, i + 1, modbus_format::read_type_is_bits(r[RdType]), RdPosition, RdNPoint, RdBit,
                    RdMnemonic);
    }
    index_bytes(map);
    return map;
}

AreaMap write_area_map(const std::vector<WriteRule>& rules) {
    AreaMap map;
    map.size = NByte_OUT;
    const int used = rows_in_use(rules);
    for (int i = 0; i < used; ++i) {
        const WriteRule& r = rules[static_cast<size_t>(i)];
        if (!modbus_format::dialog_yes(r[WrEnable])) continue;
        add_request(map, r, i + 1, modbus_format::write_type_is_bits(r[WrType]), WrPosition, WrNPoint, WrBit,
                    WrMnemonic);
    }
    index_bytes(map);
    return map;
}

AreaMap dali_area_map(const std::vector<AccessRule>& rules) {
    AreaMap map;
    map.size = Dali_Array_Size;
    for (size_t i = 0; i < rules.size() && rules[i].in_use(); ++i) {
        const AccessRule& r = rules[i];
        if (!r.Enable) continue;
        const auto p = parse_integer(r[Acc_Position]);
        if (!p || *p < 0 || *p >= Dali_Array_Size) continue;
        const bool two =
            dali2_access::builder_is_sensor(r[Acc_DeviceSensor]) && parse_integer_or(r[Acc_NumBytes], 0) == 2;
        add_user(map, static_cast<int>(i) + 1, r[Acc_Mnemonic], *p * 8, (*p + (two ? 2 : 1)) * 8 - 1);
    }
    index_bytes(map);
    return map;
}

DataMap make_data_map(const ModbusTables& modbus, const RuleTables& rules) {
    return {read_area_map(modbus.read), write_area_map(modbus.write), dali_area_map(rules.access)};
}

std::vector<std::string> read_overlap_warnings(const std::vector<ReadRule>& rules, const StringTable& texts,
                                               size_t most) {
    std::vector<std::string> out;
    const std::vector<Overlap> overlaps = read_area_map(rules).overlaps();
    for (const Overlap& o : overlaps) {
        if (out.size() == most) {
            out.push_back(format_entry(texts[1762], {static_cast<long long>(overlaps.size() - most)}));
            break;
        }
        if (o.first_byte == o.last_byte)
            out.push_back(format_entry(texts[1758], {o.row_a, o.row_b, o.first_byte}));
        else
            out.push_back(format_entry(texts[1757], {o.row_a, o.row_b, o.first_byte, o.last_byte}));
    }
    return out;
}

}  // namespace varnisto::report
