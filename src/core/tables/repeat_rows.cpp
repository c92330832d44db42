#include "tables/repeat_rows.h"

#include <algorithm>
#include <limits>

#include "formats/modbus_format.h"
#include "report/data_map.h"
#include "util/int_text.h"

namespace varnisto {

namespace {

// How one kind of rule is repeated: its columns, and the bytes a row takes from a Position.
template <typename Rule, typename Column>
struct Kind {
    Column slave;
    Column position;
    Column mnemonic;
    int area_size;
    // Last byte a row takes when at `position`.
    long long (*last_byte)(const Rule& rule, long long position);
};

long long read_last(const ReadRule& r, long long p) {
    return last_byte_occupied(modbus_format::read_type_is_bits(r[RdType]), p,
                              parse_integer_or(r[RdNPoint], 1), r[RdBit]);
}
long long write_last(const WriteRule& r, long long p) {
    return last_byte_occupied(modbus_format::write_type_is_bits(r[WrType]), p,
                              parse_integer_or(r[WrNPoint], 1), r[WrBit]);
}
long long access_last(const AccessRule& r, long long p) {
    const bool two =
        dali2_access::builder_is_sensor(r[Acc_DeviceSensor]) && parse_integer_or(r[Acc_NumBytes], 0) == 2;
    return p + (two ? 1 : 0);
}

constexpr Kind<ReadRule, ReadColumn> Read_Kind{RdSlaveID, RdPosition, RdMnemonic, NByte_IN, read_last};
constexpr Kind<WriteRule, WriteColumn> Write_Kind{WrSlaveID, WrPosition, WrMnemonic, NByte_OUT, write_last};
constexpr Kind<AccessRule, AccessColumn> Access_Kind{Acc_ChannelNumber, Acc_Position, Acc_Mnemonic,
                                                     report::Dali_Array_Size, access_last};

bool in_block(int size, int first, int count) { return first >= 0 && count >= 1 && first + count <= size; }

template <typename Rule, typename Column>
long long length_of(const Kind<Rule, Column>& kind, const std::vector<Rule>& rules, int first, int count) {
    if (!in_block(static_cast<int>(rules.size()), first, count)) return 0;
    long long low = std::numeric_limits<long long>::max();
    long long high = -1;
    for (int i = first; i < first + count; ++i) {
        const Rule& r = rules[static_cast<size_t>(i)];
        const auto p = parse_integer(r[kind.position]);
        if (!p || *p < 0 || *p > 1'000'000) continue;
        low = std::min(low, static_cast<long long>(*p));
        high = std::max(high, kind.last_byte(r, *p));
    }
    return high < 0 ? 0 : high - low + 1;
}

template <typename Rule, typename Column>
std::optional<std::string> repeat(const Kind<Rule, Column>& kind, std::vector<Rule>& rules,
                                  const RepeatRequest& q, const StringTable& texts) {
    const int size = static_cast<int>(rules.size());
    if (!in_block(size, q.first, q.count) || q.copies < 1) return texts[Text_Repeat_Empty_Block];
    for (int i = q.first; i < q.first + q.count; ++i) {
        const Rule& r = rules[static_cast<size_t>(i)];
        if (!r.in_use()) return texts[Text_Repeat_Empty_Block];
        const auto s = parse_integer(r[kind.slave]);
        const auto p = parse_integer(r[kind.position]);
        if (!s || !p || *p < 0 || *p > 1'000'000 || *s < -1'000'000 || *s > 1'000'000)
            return format_entry(texts[Text_Repeat_Not_Number], {i + 1});
    }
    std::vector<size_t> free;
    for (int i = 0; i < size; ++i)
        if (!rules[static_cast<size_t>(i)].in_use()) free.push_back(static_cast<size_t>(i));
    const long long needed = static_cast<long long>(q.copies) * q.count;
    if (needed > static_cast<long long>(free.size()))
        return format_entry(texts[Text_Repeat_No_Rows],
                            {q.copies, needed, static_cast<long long>(free.size())});
    std::vector<Rule> copies;
    long long reach = -1;
    for (int k = 1; k <= q.copies; ++k) {
        for (int i = q.first; i < q.first + q.count; ++i) {
            Rule c = rules[static_cast<size_t>(i)];
            const long long p = *parse_integer(c[kind.position]) + k * q.position_step;
            const long long s = *parse_integer(c[kind.slave]) + k * q.slave_step;
            if (p < 0) return format_entry(texts[Text_Repeat_No_Area], {p, kind.area_size - 1});
            reach = std::max(reach, kind.last_byte(c, p));
            c[kind.position] = std::to_string(p);
            c[kind.slave] = std::to_string(s);
            c[kind.mnemonic] = repeated_mnemonic(c[kind.mnemonic], k);
            copies.push_back(std::move(c));
        }
    }
    if (reach >= kind.area_size) return format_entry(texts[Text_Repeat_No_Area], {reach, kind.area_size - 1});
    for (size_t j = 0; j < copies.size(); ++j) rules[free[j]] = std::move(copies[j]);
    return std::nullopt;
}

}  // namespace

std::string repeated_mnemonic(const std::string& mnemonic, int k) {
    if (mnemonic.find_first_not_of(' ') == std::string::npos) return mnemonic;
    const size_t space = mnemonic.find_last_of(' ');
    if (space != std::string::npos && space + 1 < mnemonic.size() && space + 10 > mnemonic.size()) {
        const std::string tail = mnemonic.substr(space + 1);
        if (std::all_of(tail.begin(), tail.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            return mnemonic.substr(0, space + 1) + std::to_string(std::stoll(tail) + k);
    }
    return mnemonic + " " + std::to_string(1 + k);
}

long long block_length(const std::vector<ReadRule>& rules, int first, int count) {
    return length_of(Read_Kind, rules, first, count);
}
long long block_length(const std::vector<WriteRule>& rules, int first, int count) {
    return length_of(Write_Kind, rules, first, count);
}
long long block_length(const std::vector<AccessRule>& rules, int first, int count) {
    return length_of(Access_Kind, rules, first, count);
}

std::optional<std::string> repeat_rows(std::vector<ReadRule>& rules, const RepeatRequest& request,
                                       const StringTable& texts) {
    return repeat(Read_Kind, rules, request, texts);
}
std::optional<std::string> repeat_rows(std::vector<WriteRule>& rules, const RepeatRequest& request,
                                       const StringTable& texts) {
    return repeat(Write_Kind, rules, request, texts);
}
std::optional<std::string> repeat_rows(std::vector<AccessRule>& rules, const RepeatRequest& request,
                                       const StringTable& texts) {
    return repeat(Access_Kind, rules, request, texts);
}

}  // namespace varnisto
