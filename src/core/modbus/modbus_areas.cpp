#include "modbus/modbus_areas.h"

#include "formats/modbus_format.h"
#include "util/int_text.h"

namespace varnisto {

namespace {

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
        add_area_user(map, row, rule[mnemonic], first, first + *n - 1);
    } else {
        add_area_user(map, row, rule[mnemonic], *p * 8, (*p + 2 * *n) * 8 - 1);
    }
}

}  // namespace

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
    index_area_bytes(map);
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
    index_area_bytes(map);
    return map;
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

}  // namespace varnisto
