#pragma once
#include <array>
#include <cstddef>
#include <iterator>
#include <pugixml.hpp>
#include <string_view>
#include <utility>

namespace varnisto {

// Equality of two C strings, inline: attribute names are short and compared often.
inline bool same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The attributes of one row element named by `Names` (an `enum Name` and a matching
// `names[]`), found in a single pass. Rows carry their attributes in the writer's order, so
// each one is normally the next name; any order works. The first attribute of a name
// counts, as with a look-up by name. Only the values are kept: a row is read in full, and
// pugixml's accessors are calls into the library.
template <typename Names>
class AttributeRow {
public:
    using Name = typename Names::Name;

    explicit AttributeRow(pugi::xml_node row) {
        // A null attribute's name is the empty text, which is no name: no test for it here.
        pugi::xml_attribute a = row.first_attribute();
        const char* name = a.name();
        // In the writer's order each attribute is a later name than the one before: one pass
        // over the names takes them, each compared with the name that is next.
        auto take = [&](std::size_t k) {
            value_[k] = a.value();
            a = a.next_attribute();
            name = a.name();
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) { ((is_name<I>(name) ? take(I) : void()), ...); }
        (std::make_index_sequence<n>{});
        // Any other order, an unknown name, a name given twice: the rest found by name.
        for (; a; a = a.next_attribute()) {
            const std::size_t k = find(a.name());
            if (k != n && !value_[k]) value_[k] = a.value();
        }
    }
    // Whether the row has an attribute of that name.
    bool has(Name k) const { return value_[k] != nullptr; }
    // Its value, null when it is missing.
    const char* value(Name k) const { return value_[k]; }
    // Its text, the empty text when it is missing.
    std::string_view text(Name k) const {
        return value_[k] ? std::string_view(value_[k]) : std::string_view();
    }
    static const char* name(Name k) { return Names::names[k]; }

private:
    static constexpr std::size_t n = std::size(Names::names);

    // Whether `s` is the I-th name: the name's characters are constants, so the comparison
    // unrolls; it stops at the first difference, so it never reads past the end of `s`.
    template <std::size_t I>
    static bool is_name(const char* s) {
        constexpr std::string_view want = Names::names[I];
        static_assert(!want.empty());
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (s[i] != want[i]) return false;
        }
        return s[want.size()] == '\0';
    }
    // The index of a name, n when it is none of them.
    static std::size_t find(const char* s) {
        std::size_t k = n;
        [&]<std::size_t... I>(std::index_sequence<I...>) { (void)((is_name<I>(s) && (k = I, true)) || ...); }
        (std::make_index_sequence<n>{});
        return k;
    }

    std::array<const char*, n> value_{};
};

}  // namespace varnisto
