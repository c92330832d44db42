#include "image/image_builder.h"

#include <optional>
#include <string_view>

#include "image/build_support.h"
#include "image/image_codes.h"
#include "tables/conversions.h"
#include "util/int_text.h"
#include "util/text.h"
#include "util/xml.h"

namespace varnisto::image {

using namespace build;
namespace fs = std::filesystem;

namespace {

struct RequestNames {
    enum Name { Enable, Slave_ID, Type, Address, NPoint, PollTime, OnChange, OnCMD, MaxError, Position, Bit, Swap, Mnemonic };
    static constexpr const char* names[] = {"Enable",  "Slave_ID", "Type",     "Address",  "NPoint",
                                            "PollTime", "OnChange", "OnCMD",   "MaxError", "Position",
                                            "Bit",      "Swap",     "Mnemonic"};
};

// Reads one taken Modbus row; `write` selects the write-table rules.
ModbusRequest read_request(const AttributeRow<RequestNames>& row, bool write, const RowPlace& at) {
    using N = RequestNames;
    ModbusRequest r;
    r.Slave_ID = low_bits<std::uint8_t>(required_integer(row, N::Slave_ID, at));
    r.Address = low_bits<std::uint16_t>(required_integer(row, N::Address, at));
    r.NPoint = low_bits<std::uint16_t>(required_integer(row, N::NPoint, at));
    pugi::xml_attribute type = required(row, N::Type, at);
    bool coil = false;
    // Blanks around removed, case ignored.
    std::string_view kind = trim_view(type.value());
    auto is = [&](std::string_view upper) { return iequals_ascii(kind, upper); };
    if (!write) {
        if (is("COIL STATUS")) r.Modbus_Function = 1;
        else if (is("INPUT STATUS")) r.Modbus_Function = 2;
        else if (is("HOLDING REGISTER")) r.Modbus_Function = 3;
        else r.Modbus_Function = 4;
        coil = r.Modbus_Function <= 2;
        r.PollTime = low_bits<std::uint32_t>(required_integer(row, N::PollTime, at));
        r.MaxError = low_bits<std::uint32_t>(required_integer(row, N::MaxError, at));
        r.Position = low_bits<std::uint16_t>(required_integer(row, N::Position, at));
    } else {
        coil = is("COIL STATUS");
        if (coil) r.Modbus_Function = r.NPoint == 1 ? 5 : 15;
        else r.Modbus_Function = r.NPoint == 1 ? 6 : 16;
        r.PollTime = low_bits<std::uint32_t>(required_integer(row, N::PollTime, at));
        if (is_yes_text(required(row, N::OnChange, at).value())) r.Request_Flags |= Request_OnChange;
        if (is_yes_text(row.text(N::OnCMD))) r.Request_Flags |= Request_OnCMD;
        r.MaxError = low_bits<std::uint32_t>(required_integer(row, N::MaxError, at));
        r.Position = low_bits<std::uint16_t>(required_integer(row, N::Position, at));
    }
    if (coil) {
        r.Bit = low_bits<std::uint16_t>(required_integer(row, N::Bit, at));
        r.Byte_Count = low_bits<std::uint8_t>((std::int64_t{r.NPoint} + 7) / 8);
    } else {
        r.Bit = 0;
        r.Byte_Count = low_bits<std::uint8_t>(2 * std::int64_t{r.NPoint});
    }
    if (row.text(N::Swap) == "Y") r.Request_Flags |= Request_Swap;
    return r;
}

}  // namespace

void Load_Requests(const fs::path& path, std::array<ModbusRequest, Request_Records>& requests,
                   ParameterBlock& params, std::vector<std::string>& warnings) {
    std::size_t count = 0;
    params.Request_Count = 0;
    if (!present(path)) return;
    const std::string file = path.string();
    pugi::xml_document doc = load_xml_file(path);
    pugi::xml_node root = document_root(doc);
    pugi::xml_node reads = root.child("Modbus_Read");
    pugi::xml_node writes = root.child("Modbus_Write");
    if (!reads) missing_element(file, "Modbus_Read", root.name());
    if (!writes) missing_element(file, "Modbus_Write", root.name());

    std::size_t wanted = 0;
    auto take_section = [&](pugi::xml_node section, const char* name, bool write) {
        std::size_t row_number = 0;
        for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
            if (node.type() != pugi::node_element) continue;
            ++row_number;
            AttributeRow<RequestNames> row(node);
            pugi::xml_attribute enable = row.attribute(RequestNames::Enable);
            if (enable && !is_yes_text(enable.value())) continue;
            ++wanted;
            if (count == Request_Records) continue;  // no room: left out, reported below
            requests[count++] = read_request(row, write, RowPlace{file, name, row_number});
        }
    };
    take_section(reads, "Modbus_Read", false);
    take_section(writes, "Modbus_Write", true);
    if (wanted > count) warnings.push_back(left_out(file, wanted, "requests are enabled", count, "request table"));
    params.Request_Count = static_cast<std::uint32_t>(count);
}

}  // namespace varnisto::image
