#include "image/project_check.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <initializer_list>

#include "dali/dali_check.h"
#include "dali/dali_table_specs.h"
#include "dali/device_table.h"
#include "dali/function_references.h"
#include "dali/rule_tables.h"
#include "formats/attribute_row.h"
#include "formats/dali2_access_format.h"
#include "formats/dali_access_format.h"
#include "formats/modbus_format.h"
#include "formats/par_gen_format.h"
#include "image/build_support.h"
#include "image/image_fields.h"
#include "modbus/modbus_areas.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "modbus/modbus_table_specs.h"
#include "params/par_gen.h"
#include "params/par_gen_check.h"
#include "tables/conversions.h"
#include "tables/project_tables.h"
#include "timing/line_timing.h"
#include "util/int_text.h"
#include "util/text.h"
#include "util/xml.h"

namespace varnisto::image {

using build::quoted;

namespace {

// A message of a failed step: the error's own text.
std::optional<std::string> run_step(const std::function<std::optional<std::string>()>& step) {
    try {
        return step();
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

// The parameters as the dialog holds them once shown: a list index beyond its list is no
// selection (-1), which is what its data check and its OK see.
ParGen as_dialog_shows(ParGen p) {
    p.ModbusM_SERIAL = shown_list_index(p.ModbusM_SERIAL, static_cast<int>(Serial_List.size()));
    p.ModbusM_BAUDRATE = shown_list_index(p.ModbusM_BAUDRATE, static_cast<int>(Baud_List.size()));
    p.ModbusM_PARITY = shown_list_index(p.ModbusM_PARITY, static_cast<int>(Parity_List.size()));
    p.ModbusM_STOPBITS = shown_list_index(p.ModbusM_STOPBITS, static_cast<int>(StopBits_List.size()));
    return p;
}

// Collects the differing readings of one file, up to a limit.
class Differences {
public:
    Differences(const std::filesystem::path& file, std::size_t limit, std::vector<std::string>& out)
        : file_(quoted(file.string())), limit_(limit), out_(out) {}
    ~Differences() {
        if (count_ > limit_)
            out_.push_back(file_ + ": " + std::to_string(count_ - limit_) + " more values read differently");
    }
    Differences(const Differences&) = delete;
    Differences& operator=(const Differences&) = delete;

    // `where` the row or element, `attribute` the attribute (empty for an element's text).
    void add(const std::string& where, const std::string& attribute, std::string_view text,
             const std::string& dialog, const std::string& build) {
        if (++count_ > limit_) return;
        std::string at = where;
        if (!attribute.empty()) at += ", attribute " + attribute;
        const char* gap = dialog.starts_with("'") ? "" : " ";
        out_.push_back(file_ + ": " + at + " " + quoted(std::string(text)) + ": the dialog" + gap + dialog +
                       "; the build " + build);
    }

private:
    std::string file_;
    std::size_t limit_;
    std::size_t count_ = 0;
    std::vector<std::string>& out_;
};

std::string row_at(const char* section, std::size_t row) {
    return std::string(section) + " row " + std::to_string(row);
}

std::string item(std::string_view text) { return quoted(std::string(text)); }

// Whether, among the first `rows` rows of `section`, a row whose `key` is not empty follows one
// whose key is: the dialog's OK then refuses the table, which its check line says.
template <typename N>
bool dialog_refuses_gap(pugi::xml_node section, std::size_t rows, typename N::Name key) {
    std::size_t row_number = 0;
    bool gap = false;
    for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        if (++row_number > rows) break;
        const bool empty = trim_view(AttributeRow<N>(node).text(key)).empty();
        if (empty)
            gap = true;
        else if (gap)
            return true;
    }
    return false;
}

// ---- ParGen.xml: the four lists ----

void par_gen_differences(const pugi::xml_document& doc, Differences& d) {
    pugi::xml_node root = document_root(doc);
    struct List {
        ParGenElement element;
        int default_index;
        std::vector<std::string_view> items;
        std::function<std::string(std::string_view)> build;  // the builder's reading, as the item it gives
    };
    auto code_item = [](auto list, std::uint8_t code, const char* field) {
        for (const TextCode& e : list)
            if (e.code == code) return "reads " + item(e.text);
        return "stores " + std::string(field) + " " + std::to_string(code) + ", which is no item of the list";
    };
    const List lists[] = {
        {ParGenElement::ModbusM_SERIAL,
         Default_Serial_Index,
         {Serial_Items.begin(), Serial_Items.end()},
         [&](std::string_view t) {
             return code_item(Serial_List, builder_serial_code(t), name_of(ParamField::Serial_Is_RS232));
         }},
        {ParGenElement::ModbusM_BAUDRATE,
         Default_Baud_Index,
         {Baud_Items.begin(), Baud_Items.end()},
         [](std::string_view t) { return "reads " + item(std::to_string(builder_baud_rate(t))); }},
        {ParGenElement::ModbusM_PARITY,
         Default_Parity_Index,
         {Parity_Items.begin(), Parity_Items.end()},
         [&](std::string_view t) {
             return code_item(Parity_List, builder_parity_code(t), name_of(ParamField::Parity));
         }},
        {ParGenElement::ModbusM_STOPBITS,
         Default_StopBits_Index,
         {StopBits_Items.begin(), StopBits_Items.end()},
         [&](std::string_view t) {
             return code_item(StopBits_List, builder_stop_bits_code(t), name_of(ParamField::Stop_Bits));
         }},
    };
    for (const List& l : lists) {
        pugi::xml_node n = root.child(element_name(l.element));
        const std::string_view text = n ? std::string_view(n.text().get()) : std::string_view();
        const int index = n ? dialog_list_index(text, l.default_index) : l.default_index;
        const int shown = shown_list_index(index, static_cast<int>(l.items.size()));
        const std::string dialog = shown < 0
                                       ? "shows no selection and its check does not object (OK stores \"-1\")"
                                       : "shows " + item(l.items[static_cast<std::size_t>(shown)]);
        const std::string build = l.build(text);
        const std::string same =
            shown < 0 ? std::string() : "reads " + item(l.items[static_cast<std::size_t>(shown)]);
        if (build != same)
            d.add(n ? "element " + std::string(element_name(l.element))
                    : "missing element " + std::string(element_name(l.element)),
                  "", text, dialog, build);
    }
}

// ---- DALI_Access.xml: the Dimming Mode the dialog does not keep ----

void dali_access_differences(const pugi::xml_document& doc, Differences& d) {
    using namespace dali_access;
    pugi::xml_node root = document_root(doc);
    std::array<bool, Device_Count> seen{};
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::optional<DeviceElementName> name = parse_element_name(c.name());
        if (!name || name->element != Dimming_Mode || seen[static_cast<std::size_t>(name->device)]) continue;
        seen[static_cast<std::size_t>(name->device)] = true;
        const std::string_view text = c.text().get();
        if (builder_dimming_flag(text) != 0)
            d.add("element " + std::string(c.name()), "", text,
                  "neither shows nor keeps it (its next save drops it)", "sets " + item(text));
    }
}

// ---- DALI2_Access.xml ----

std::string type_item(bool sensor, std::uint8_t code) {
    const std::span<const TextCode> list = sensor ? std::span<const TextCode>(dali2_access::sensor_types)
                                                  : std::span<const TextCode>(dali2_access::gear_types);
    return std::to_string(code) + " (" + item(text_of(list, code)) + ")";
}

std::optional<std::uint8_t> code_ignoring_case(std::span<const TextCode> list, std::string_view text) {
    for (const TextCode& e : list)
        if (iequals_ascii(e.text, text)) return e.code;
    return std::nullopt;
}

void access_rule_differences(pugi::xml_node section, Differences& d) {
    using N = dali2_access::AccessRuleNames;
    const char* sec = dali2_access::Access_Section;
    std::size_t row_number = 0;
    bool in_use = true;  // the dialog's rows in use: those before the first empty Dev/Sen
    const bool refused =
        dialog_refuses_gap<N>(section, static_cast<std::size_t>(Access_Rule_Count), N::DeviceSensor);
    for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        if (++row_number > static_cast<std::size_t>(Access_Rule_Count))
            break;  // past the dialog's table: told apart
        const AttributeRow<N> row(node);
        const std::string where = row_at(sec, row_number);
        const std::string_view enable = row.text(N::Enable);
        const bool taken = dali2_access::builder_rule_taken(enable);
        if (trim_view(row.text(N::DeviceSensor)).empty()) in_use = false;
        if (!in_use) {
            // Without its Function the build stops on the row, which the build line says.
            if (taken && !refused && row.has(N::Function))
                d.add(where, "Enable", enable,
                      "neither checks nor keeps this row (it follows a row whose DeviceSensor is empty)",
                      "takes the rule");
            continue;
        }
        const bool shown_on = dali2_access::dialog_rule_enabled(enable);
        if (shown_on != taken)
            d.add(where, "Enable", enable,
                  shown_on ? "shows the rule enabled and checks it" : "shows the rule disabled",
                  taken ? "takes the rule" : "skips the rule");
        if (!taken) continue;

        const std::string_view devsen = row.text(N::DeviceSensor);
        const bool dialog_sensor = !dali2_access::dialog_is_device(devsen);
        const bool build_sensor = dali2_access::builder_is_sensor(devsen);
        if (dialog_sensor != build_sensor)
            d.add(where, "DeviceSensor", devsen,
                  dialog_sensor ? "checks it as a sensor" : "checks it as a device",
                  build_sensor ? "reads a sensor" : "reads a device");

        const std::string_view type = row.text(N::Type);
        const auto dialog_type =
            code_ignoring_case(dialog_sensor ? std::span<const TextCode>(dali2_access::sensor_types)
                                             : std::span<const TextCode>(dali2_access::gear_types),
                               type);
        const std::uint8_t build_type = dali2_access::builder_type_code(build_sensor, type);
        if (dialog_type && (*dialog_type != build_type || dialog_sensor != build_sensor))
            d.add(where, "Type", type, "'s check takes it as " + type_item(dialog_sensor, *dialog_type),
                  "codes it " + type_item(build_sensor, build_type));

        const std::string_view function = row.text(N::Function);
        if (!trim_view(function).empty()) {
            const std::optional<std::int64_t> shown =
                parse_integer(dali2_access::dialog_function_number(function));
            const std::uint32_t built = dali2_access::builder_function_number(function);
            if (shown && *shown != static_cast<std::int64_t>(built))
                d.add(where, "Function", function, "'s check takes function " + std::to_string(*shown),
                      "reads function " + std::to_string(built));
        }
        const std::string_view num_bytes = row.text(N::NumBytes);
        if (build_sensor && !num_bytes.empty() && !code_of(dali2_access::num_bytes, num_bytes))
            d.add(where, "NumBytes", num_bytes, "'s list holds no such item",
                  dali2_access::builder_num_bytes_flags(num_bytes) ? "reads 2 bytes" : "reads 1 byte");
        if (const char* event = row.value(N::Event))
            d.add(where, "Event", event, "neither shows nor keeps it (its next save drops it)",
                  "codes it " + std::to_string(dali2_access::builder_rule_event(event)));
    }
}

std::string float_text(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

void function_rule_differences(pugi::xml_node section, char separator, Differences& d) {
    using N = dali2_access::FunctionRuleNames;
    const char* sec = dali2_access::Functions_Section;
    std::size_t row_number = 0;
    bool in_use = true;  // the dialog's rows in use: those before the first empty Function
    const bool refused =
        dialog_refuses_gap<N>(section, static_cast<std::size_t>(Function_Rule_Count), N::Function);
    for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        if (++row_number > static_cast<std::size_t>(Function_Rule_Count)) break;
        const AttributeRow<N> row(node);
        const std::string where = row_at(sec, row_number);
        const std::string_view function = row.text(N::Function);
        if (trim_view(function).empty()) in_use = false;
        if (!in_use) {
            if (!function.empty() && !refused)
                d.add(where, "Function", function,
                      "neither checks nor keeps this row (it follows a row whose Function is empty)",
                      "fills function record " + std::to_string(row_number));
            continue;
        }
        if (!code_of(dali2_access::function_codes, function))
            d.add(where, "Function", function, "'s check takes any text that is not empty",
                  "codes it 0 (\"Function Null\")");
        const std::string_view condition = row.text(N::Condition);
        if (!trim_view(condition).empty() && !code_of(dali2_access::condition_codes, condition))
            d.add(where, "Condition", condition, "'s check takes it", "codes it 0 (\"No Condition\")");

        const std::string_view value = row.text(N::Value);
        std::optional<float> shown;
        if (auto event = code_of(dali2_access::value_events, trim_view(value))) {
            shown = static_cast<float>(*event);
        } else if (FloatRead r = Text_To_Float(trim_view(value), separator); r.valid) {
            shown = static_cast<float>(r.value);
        }
        const float built = dali2_access::builder_function_value(value, separator);
        if (shown && *shown != built && !(std::isnan(*shown) && std::isnan(built)))
            d.add(where, "Value", value, "'s check takes it as " + float_text(*shown),
                  "reads " + float_text(built));

        const std::string_view channel = row.text(N::Channel);
        if (!channel.empty() && !code_of(dali2_access::channel_codes(), channel)) {
            const std::uint8_t code = dali2_access::builder_channel_code(channel);
            const std::string name = dali2_access::channel_name(code);
            d.add(where, "Channel", channel, "'s list holds no such item",
                  "reads target " + std::to_string(code) +
                      (name.empty() ? std::string() : " (" + item(name) + ")"));
        }
        const std::string_view val = row.text(N::Val);
        if (!val.empty() && !integer_in_range(val, 0, 255))
            d.add(where, "Val", val, "keeps it as typed",
                  "reads " + std::to_string(build::low_bits<std::uint8_t>(parse_integer_or(val, 0))));
    }
}

void dali2_differences(const pugi::xml_document& doc, char separator, Differences& d) {
    pugi::xml_node root = top_level_element(doc, dali2_access::Root_Name);
    if (!root) return;  // the build stops on it
    if (pugi::xml_node s = root.child(dali2_access::Access_Section)) access_rule_differences(s, d);
    if (pugi::xml_node s = root.child(dali2_access::Functions_Section))
        function_rule_differences(s, separator, d);
}

// ---- ModbusM_SetAccess.xml ----

void modbus_section_differences(pugi::xml_node section, const char* sec, bool write, Differences& d) {
    namespace F = modbus_format;
    using N = F::Names;
    std::size_t row_number = 0;
    bool in_use = true;  // the dialog's rows in use: those before the first empty Slave_ID
    for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        if (++row_number > static_cast<std::size_t>(Modbus_Rule_Rows)) break;
        const AttributeRow<N> row(node);
        const std::string where = row_at(sec, row_number);
        const bool taken = F::builder_takes_row(row.value(N::Enable));
        if (trim_view(row.text(N::Slave_ID)).empty()) in_use = false;
        // Past the rows in use: a row with a Slave_ID makes the dialog's OK refuse the table,
        // and a taken row without one stops the build; their own lines say so.
        if (!in_use) continue;
        // A yes/no text other than Y or N ("TRUE", "1", "yes") reads as no; the exchange refuses it.
        const TableSpec& table_desc = write ? write_table_spec() : read_table_spec();
        auto yes_no = [&](N::Name name, bool build_yes, const char* yes_does, const char* no_does) {
            const char* value = row.value(name);
            const auto col =
                std::find_if(table_desc.columns.begin(), table_desc.columns.end(),
                             [&](const ColumnDef& c) { return same_name(c.attribute, F::attribute(name)); });
            if (!value || col == table_desc.columns.end() || col->allows(value)) return;
            const std::string field = F::attribute(name);
            d.add(where, field, value,
                  (F::dialog_yes(value) ? "shows " + field + " ticked" : "shows " + field + " clear"),
                  std::string(build_yes ? "reads it as \"Y\" (" : "reads it as \"N\" (") +
                      (build_yes ? yes_does : no_does) + ")");
        };
        yes_no(N::Enable, taken, "sends the request", "skips the request");
        if (!taken) continue;
        const std::string_view swap = row.text(N::Swap);
        if (F::dialog_yes(swap) != F::builder_swap(swap))
            d.add(where, "Swap", swap, F::dialog_yes(swap) ? "shows Swap ticked" : "shows Swap clear",
                  F::builder_swap(swap) ? "swaps" : "does not swap");
        else
            yes_no(N::Swap, F::builder_swap(swap), "swaps", "does not swap");
        if (write) {
            yes_no(N::OnChange, F::builder_yes(row.text(N::OnChange)), "writes on a change",
                   "does not write on a change");
            yes_no(N::OnCMD, F::builder_yes(row.text(N::OnCMD)), "writes on command",
                   "does not write on command");
        }
        const std::string_view type = row.text(N::Type);
        const std::span<const TextCode> list =
            write ? std::span<const TextCode>(F::Write_Types) : std::span<const TextCode>(F::Read_Types);
        if (row.has(N::Type) && !trim_view(type).empty() && !F::type_code(list, type))
            d.add(
                where, "Type", type, "'s check takes any text that is not empty",
                write ? "writes holding registers (function 6 or 16)" : "reads input registers (function 4)");
    }
}

void modbus_differences(const pugi::xml_document& doc, Differences& d) {
    pugi::xml_node root = document_root(doc);
    if (pugi::xml_node s = root.child(modbus_format::Read_Section))
        modbus_section_differences(s, modbus_format::Read_Section, false, d);
    if (pugi::xml_node s = root.child(modbus_format::Write_Section))
        modbus_section_differences(s, modbus_format::Write_Section, true, d);
}

// One tab of a dialog: its table and the entry of the tab's title.
struct DialogTab {
    const TableSpec& table_desc;
    int title;
};

// The refusal the dialog's OK gives, tab by tab, for an empty row above rows in use, in its words.
std::optional<std::string> gap_refusal(std::initializer_list<DialogTab> tabs, int refusal,
                                       const ProjectTables& tables, const StringTable& texts) {
    for (const DialogTab& tab : tabs)
        if (const int row = tab.table_desc.first_gap_row(tables); row != 0)
            return texts[tab.title] + " - " + format_entry(texts[refusal], {row});
    return std::nullopt;
}

DialogChecks run_dialog_checks(const ProjectDocuments& docs, const StringTable& texts, CheckReadings& kept) {
    DialogChecks r;
    r.dialogs[0].failure = run_step([&]() -> std::optional<std::string> {
        kept.params = Load_ParGen(docs.ParGen);
        if (auto f = Controllo_Dati(as_dialog_shows(*kept.params), texts)) return f->text;
        return std::nullopt;
    });
    r.dialogs[1].failure = run_step([&]() -> std::optional<std::string> {
        // The dialog reads both files before its check; either may stop it.
        ProjectTables& tables = kept.tables;
        tables.devices = read_device_table(docs.DALI_Access);
        kept.devices = true;
        const RuleReadReport report = read_rule_tables(docs.DALI2_Access, tables.rules);
        kept.rules = true;
        if (report.has_surplus())
            r.warnings.push_back(format_entry(texts[764], {report.surplus_functions, report.surplus_access}));
        const std::vector<std::string> renamed = function_reference_warnings(tables.rules, texts);
        r.warnings.insert(r.warnings.end(), renamed.begin(), renamed.end());
        // Its OK refuses an empty row above rows in use before it checks anything.
        if (auto refusal = gap_refusal(
                {{device_table_spec(), 2555}, {access_table_spec(), 2556}, {function_table_spec(), 2557}},
                771, tables, texts))
            return refusal;
        if (auto f = Controllo_dati(tables.rules, texts, Get_Decimal_Separator())) return f->text;
        return std::nullopt;
    });
    r.dialogs[2].failure = run_step([&]() -> std::optional<std::string> {
        ProjectTables& tables = kept.tables;
        const ModbusLoadReport report = Load_Modbus_Access(docs, tables.modbus);
        kept.modbus = true;
        if (report.read_rows_dropped > 0 || report.write_rows_dropped > 0) {
            // The dialog's own words when it opens such a file.
            std::string text = texts[1756];
            if (report.read_rows_dropped > 0) text += texts[1708];
            if (report.read_rows_dropped > 0 && report.write_rows_dropped > 0) text += ", ";
            if (report.write_rows_dropped > 0) text += texts[1709];
            r.warnings.push_back(text);
        }
        if (auto refusal =
                gap_refusal({{read_table_spec(), 1708}, {write_table_spec(), 1709}}, 1761, tables, texts))
            return refusal;
        if (auto f = Controllo_dati(tables.modbus, texts)) return f->text;
        return std::nullopt;
    });
    return r;
}

}  // namespace

bool DialogChecks::passed() const {
    for (const DialogCheck& c : dialogs)
        if (c.failure) return false;
    return true;
}

DialogChecks check_dialogs(const ImageFiles& files, const StringTable& texts) {
    return check_dialogs(ProjectDocuments::read(files), texts);
}

DialogChecks check_dialogs(const ProjectDocuments& docs, const StringTable& texts) {
    CheckReadings kept;
    return run_dialog_checks(docs, texts, kept);
}

std::vector<std::string> reading_differences(const ImageDocuments& docs, char separator, std::size_t limit) {
    std::vector<std::string> out;
    if (const pugi::xml_document* doc = docs.ParGen.for_build()) {
        Differences d(docs.names.ParGen_File, limit, out);
        par_gen_differences(*doc, d);
    }
    if (const pugi::xml_document* doc = docs.DALI_Access.for_build()) {
        Differences d(docs.names.DALI_Access_File, limit, out);
        dali_access_differences(*doc, d);
    }
    if (const pugi::xml_document* doc = docs.DALI2_Access.for_build()) {
        Differences d(docs.names.DALI2_Access_File, limit, out);
        dali2_differences(*doc, separator, d);
    }
    if (const pugi::xml_document* doc = docs.ModbusM_SetAccess.for_build()) {
        Differences d(docs.names.ModbusM_SetAccess_File, limit, out);
        modbus_differences(*doc, d);
    }
    return out;
}

ProjectCheck check_project(const ImageFiles& files, const StringTable& texts) {
    return check_project(ProjectDocuments::read(files), texts);
}

ProjectCheck check_project(const ProjectDocuments& docs, const StringTable& texts) {
    CheckReadings read;
    return check_project(docs, texts, read);
}

ProjectCheck check_project(const ProjectDocuments& docs, const StringTable& texts, CheckReadings& kept) {
    ProjectCheck r;
    r.dialogs = run_dialog_checks(docs, texts, kept);
    r.warnings = r.dialogs.warnings;
    r.build_stop = run_step([&]() -> std::optional<std::string> {
        const BuildResult& built = kept.built.emplace(Build_Image(docs));
        r.warnings.insert(r.warnings.end(), built.warnings.begin(), built.warnings.end());
        return std::nullopt;
    });
    // Only when the build could parse every file, as its own readings are compared.
    if (docs.all_parsed()) {
        std::vector<std::string> differ = reading_differences(docs, Get_Decimal_Separator());
        r.warnings.insert(r.warnings.end(), differ.begin(), differ.end());
    }
    // Two enabled reads storing into the same bits overwrite each other in the converter. A file
    // that cannot be read is already the Modbus check's failure.
    if (kept.modbus) {
        std::vector<std::string> overlaps = read_overlap_warnings(kept.tables.modbus.read, texts);
        r.warnings.insert(r.warnings.end(), overlaps.begin(), overlaps.end());
    }
    // Requests the serial line or the DALI bus cannot carry at the times they ask for. A file that
    // cannot be read is already its dialog's failure.
    if (kept.params && kept.modbus) {
        try {
            // The DALI dialog reads the rules only when its device file could be read.
            RuleTables read_here;
            if (!kept.rules) read_rule_tables(docs.DALI2_Access, read_here);
            const LineTiming timing = estimate_line_timing(*kept.params, kept.tables.modbus,
                                                           kept.rules ? kept.tables.rules : read_here);
            std::vector<std::string> slow = timing_warnings(timing, texts);
            r.warnings.insert(r.warnings.end(), slow.begin(), slow.end());
            r.notes = timing_notes(timing, texts);
        } catch (const std::exception&) {
        }
    }
    return r;
}

}  // namespace varnisto::image
