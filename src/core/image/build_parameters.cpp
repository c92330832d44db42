#include "image/image_builder.h"

#include <optional>
#include <string_view>

#include "formats/par_gen_format.h"
#include "image/build_support.h"
#include "util/xml.h"

namespace varnisto::image {

using namespace build;
namespace fs = std::filesystem;

void Load_Parameters(const fs::path& file, ParameterBlock& p) {
    if (!present(file)) return;
    Load_Parameters(load_xml_file(file), p);
}

void Load_Parameters(const pugi::xml_document& doc, ParameterBlock& p) {
    pugi::xml_node root = document_root(doc);
    // A missing element reads as an empty text, which every builder reading takes as missing.
    auto text = [&](ParGenElement e) -> std::string_view {
        pugi::xml_node n = root.child(element_name(e));
        return n ? std::string_view(n.text().get()) : std::string_view();
    };
    auto integer = [&](ParGenElement e, std::int64_t fallback) { return builder_integer(text(e), fallback); };
    auto flag = [&](ParGenElement e) { return flag_is_set(text(e)); };
    auto bytes = [&](IpBytes& field, ParGenElement first, const IpBytes& fallback) {
        for (std::size_t i = 0; i < field.size(); ++i)
            field[i] = builder_byte(text(byte_element(first, i)), fallback[i]);
    };
    using E = ParGenElement;

    bytes(p.IP_Address, E::MTCPs_IP1, Default_IP_Address);
    bytes(p.Subnet_Mask, E::MTCPs_SUB1, Default_Subnet_Mask);
    bytes(p.Gateway, E::MTCPs_GAT1, Default_Gateway);
    if (!flag(E::MTCPs_EN_GAT)) p.Gateway = Unused_Gateway;
    p.Console_Port = low_bits<std::uint16_t>(integer(E::DALI_CONSOLE_PORT, Default_Console_Port));
    p.DALI_Timeout = 0;
    if (flag(E::DALI_SWITCH_OFF))
        p.DALI_Timeout = low_bits<std::uint32_t>(integer(E::DALI_TIMEOUT, Default_DALI_Timeout));
    if (flag(E::DALI_ENABLE_DALI_2)) p.DALI_Options |= DALI_Options_DALI2;
    p.Serial_Is_RS232 = builder_serial_code(text(E::ModbusM_SERIAL));
    p.Baud_Rate = builder_baud_rate(text(E::ModbusM_BAUDRATE));
    p.Parity = builder_parity_code(text(E::ModbusM_PARITY));
    p.Stop_Bits = builder_stop_bits_code(text(E::ModbusM_STOPBITS));
    p.Data_Bits = 8;
    p.Modbus_Timeout = low_bits<std::uint32_t>(integer(E::ModbusM_TIMEOUT, Default_Modbus_Timeout));
    p.Modbus_Cyclic_Delay = low_bits<std::uint32_t>(integer(E::ModbusM_CYCLIC, Default_Modbus_Cyclic));
    if (flag(E::ModbusM_DALI_MAP)) p.Map_Flags |= Map_DALI_Devices;
}

}  // namespace varnisto::image
