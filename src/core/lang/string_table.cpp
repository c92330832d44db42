#include "lang/string_table.h"

#include "lang/default_texts.h"

namespace varnisto {

namespace {
const std::string& blank() {
    static const std::string b = " ";
    return b;
}
}  // namespace

StringTable::StringTable() { Fill_Default_Texts(); }

const std::string& StringTable::operator[](int index) const {
    if (index < 0 || index >= String_Table_Size) return blank();
    return entries_[static_cast<size_t>(index)];
}

void StringTable::set(int index, std::string text) {
    if (index < 0 || index >= String_Table_Size) return;
    entries_[static_cast<size_t>(index)] = std::move(text);
    built_in_ = false;
}

void StringTable::Fill_Default_Texts() {
    // A fresh table being loaded holds these texts already (a moved-from one holds none).
    if (built_in_ && entries_.size() == static_cast<size_t>(String_Table_Size)) return;
    locale_ = "en";
    entries_.assign(String_Table_Size, blank());
    default_texts::add_main_window(entries_);
    default_texts::add_configuration(entries_);
    default_texts::add_options(entries_);
    default_texts::add_parameters(entries_);
    default_texts::add_dali(entries_);
    default_texts::add_update(entries_);
    default_texts::add_tables(entries_);
    default_texts::add_modbus(entries_);
    default_texts::add_report(entries_);
    built_in_ = true;
}

std::string format_entry(const std::string& text, std::initializer_list<long long> numbers) {
    std::string out;
    auto it = numbers.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd' && it != numbers.end()) {
            out += std::to_string(*it++);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace varnisto
