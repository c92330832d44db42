#include "image/image_builder.h"

#include <optional>
#include <string_view>

#include "formats/dali2_access_format.h"
#include "formats/dali_access_format.h"
#include "image/build_support.h"
#include "image/image_fields.h"
#include "util/int_text.h"
#include "util/xml.h"

namespace varnisto::image {

using namespace build;
namespace fs = std::filesystem;

namespace {

using RuleNames = dali2_access::AccessRuleNames;
using FunctionNames = dali2_access::FunctionRuleNames;

struct Dali2Sections {
    pugi::xml_node rules;
    pugi::xml_node functions;
};

// Both sections must be there for the file to be built from at all.
Dali2Sections dali2_sections(const pugi::xml_document& doc, const std::string& file) {
    using namespace dali2_access;
    pugi::xml_node root = top_level_element(doc, Root_Name);
    if (!root) missing_element(file, Root_Name, nullptr);
    Dali2Sections s{root.child(Access_Section), root.child(Functions_Section)};
    if (!s.rules) missing_element(file, Access_Section, Root_Name);
    if (!s.functions) missing_element(file, Functions_Section, Root_Name);
    return s;
}

}  // namespace

void Load_Device_Flags(const fs::path& file, DaliSection& dali) {
    for (std::size_t n = 0; n < Device_Short_Addresses; ++n) dali.Device_Flags[n] = 0;
    if (!present(file)) return;
    Load_Device_Flags(load_xml_file(file), dali);
}

void Load_Device_Flags(const pugi::xml_document& doc, DaliSection& dali) {
    pugi::xml_node root = document_root(doc);

    // One pass over the root instead of 256 look-ups by name; the first element of a name
    // counts, as a look-up by name would find it.
    using namespace dali_access;
    static_assert(Device_Count == Device_Short_Addresses);
    std::array<std::array<pugi::xml_node, Device_Element_Count>, Device_Short_Addresses> found{};
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::optional<DeviceElementName> name = parse_element_name(c.name());
        if (!name) continue;
        pugi::xml_node& slot = found[static_cast<std::size_t>(name->device)][name->element];
        if (!slot) slot = c;
    }
    for (std::size_t n = 0; n < Device_Short_Addresses; ++n) {
        std::uint16_t flags = 0;
        auto text = [&](DeviceElement k) -> std::string_view { return found[n][k].text().get(); };
        if (found[n][Enabled] && is_yes(text(Enabled))) flags |= Enabled_Flag;
        if (found[n][Dimming_Mode]) flags |= builder_dimming_flag(text(Dimming_Mode));
        if (found[n][Min_Max_Value] && is_yes(text(Min_Max_Value))) flags |= Min_Max_Flag;
        if (found[n][Recall_Level]) flags |= builder_recall_flag(text(Recall_Level));
        dali.Device_Flags[n] = flags;
    }
}

std::uint32_t Load_Rules(const pugi::xml_document& doc, const std::string& file,
                         std::array<DaliRule, Rule_Records>& rules, ParameterBlock& params,
                         std::vector<std::string>& warnings) {
    Dali2Sections sections = dali2_sections(doc, file);
    std::size_t taken = 0;
    std::size_t wanted = 0;
    std::size_t row_number = 0;
    std::int64_t position_end = -1;
    using N = RuleNames;
    for (pugi::xml_node node = sections.rules.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        ++row_number;
        if (!dali2_access::builder_rule_taken(node.attribute(RuleNames::names[N::Enable]).value())) continue;
        ++wanted;
        if (taken == Rule_Records) continue;  // no room: left out, reported below
        RowPlace at{file, dali2_access::Access_Section, row_number};
        AttributeRow<RuleNames> row(node);
        DaliRule r;
        using RF = RuleField;
        const bool sensor = dali2_access::builder_is_sensor(row.text(source_of<RF::Sensor>()));
        r.Sensor = sensor ? 1 : 0;
        r.Type = dali2_access::builder_type_code(sensor, row.text(source_of<RF::Type>()));
        store(r, RF::Channel, parse_integer_or(row.value(source_of<RF::Channel>()), 0));
        store(r, RF::Instance, parse_integer_or(row.value(source_of<RF::Instance>()), 0));
        r.Event = dali2_access::builder_rule_event(row.text(source_of<RF::Event>()));
        store(r, RF::TimeSend, parse_integer_or(row.value(source_of<RF::TimeSend>()), 0));
        store(r, RF::TimeOut, parse_integer_or(row.value(source_of<RF::TimeOut>()), 0));
        std::optional<std::int64_t> position = parse_integer(row.value(source_of<RF::Position>()));
        if (position && *position >= 0) {
            r.Position = low_bits<std::uint16_t>(*position);
            position_end = std::max<std::int64_t>(position_end, std::int64_t{r.Position} + 1);
        }
        if (r.Sensor == 1) {
            r.Rule_Flags |=
                dali2_access::builder_num_bytes_flags(required(row, source_of<RF::Rule_Flags>(), at));
        }
        store(r, RF::Command, parse_integer_or(row.value(source_of<RF::Command>()), 0));
        r.Function_No =
            dali2_access::builder_function_number(required(row, source_of<RF::Function_No>(), at));
        rules[taken++] = r;
    }
    if (wanted > taken)
        warnings.push_back(left_out(file, wanted, "access rules are enabled", taken, "rule table"));
    if (position_end > 0) params.Rule_Position_End = static_cast<std::uint32_t>(position_end);
    return static_cast<std::uint32_t>(taken);
}

std::uint32_t Load_Rules(const fs::path& file, std::array<DaliRule, Rule_Records>& rules,
                         ParameterBlock& params, std::vector<std::string>& warnings) {
    if (!present(file)) return 0;
    return Load_Rules(load_xml_file(file), file.string(), rules, params, warnings);
}

std::uint32_t Load_Functions(const pugi::xml_document& doc, const std::string& file,
                             std::array<DaliFunction, Function_Records>& functions, char decimal_separator,
                             std::vector<std::string>& warnings) {
    functions[0] = DaliFunction{};
    Dali2Sections sections = dali2_sections(doc, file);
    constexpr std::size_t room = Function_Records - 1;
    std::size_t filled = 0;
    std::size_t wanted = 0;
    for (pugi::xml_node node = sections.functions.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        ++wanted;
        if (filled == room) continue;
        AttributeRow<FunctionNames> row(node);
        using FF = FunctionField;
        DaliFunction f;
        f.Function_Code =
            code_of(dali2_access::function_codes, row.text(source_of<FF::Function_Code>())).value_or(0);
        f.Condition_Code =
            code_of(dali2_access::condition_codes, row.text(source_of<FF::Condition_Code>())).value_or(0);
        f.Value = dali2_access::builder_function_value(row.text(source_of<FF::Value>()), decimal_separator);
        f.Channel_Code = dali2_access::builder_channel_code(row.text(source_of<FF::Channel_Code>()));
        store(f, FF::Val, parse_integer_or(row.value(source_of<FF::Val>()), 0));
        store(f, FF::Next_Function, parse_integer_or(row.value(source_of<FF::Next_Function>()), 0));
        functions[++filled] = f;
    }
    if (wanted > filled)
        warnings.push_back(left_out(file, wanted, "function rules are written", filled, "function table"));
    return static_cast<std::uint32_t>(filled);
}

std::uint32_t Load_Functions(const fs::path& file, std::array<DaliFunction, Function_Records>& functions,
                             char decimal_separator, std::vector<std::string>& warnings) {
    functions[0] = DaliFunction{};
    if (!present(file)) return 0;
    return Load_Functions(load_xml_file(file), file.string(), functions, decimal_separator, warnings);
}

}  // namespace varnisto::image
