#pragma once
#include <array>
#include <cstddef>
#include <iterator>
#include <pugixml.hpp>
#include <string_view>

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
        constexpr std::size_t n = std::size(Names::names);
        std::size_t next = 0;
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            std::size_t k = next < n && same_name(Names::names[next], name) ? next : n;
            for (std::size_t i = 0; k == n && i < n; ++i) {
                if (same_name(Names::names[i], name)) k = i;
            }
            if (k == n) continue;
            if (!value_[k]) value_[k] = a.value();
            next = k + 1;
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
    std::array<const char*, std::size(Names::names)> value_{};
};

}  // namespace varnisto
