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
// counts, as with a look-up by name.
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
            if (!found_[k]) found_[k] = a;
            next = k + 1;
        }
    }
    // The attribute, null when the row has none of that name.
    pugi::xml_attribute attribute(Name k) const { return found_[k]; }
    // Its text, the empty text when it is missing.
    std::string_view text(Name k) const { return found_[k].value(); }
    static const char* name(Name k) { return Names::names[k]; }

private:
    std::array<pugi::xml_attribute, std::size(Names::names)> found_{};
};

}  // namespace varnisto
