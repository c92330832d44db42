#include "image/image_builder.h"

#include <optional>
#include <string_view>

#include "formats/par_gen_format.h"
#include "image/build_support.h"
#include "image/image_fields.h"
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
    using P = ParamField;

    bytes(p.IP_Address, source_of<P::IP_Address>(), Default_IP_Address);
    bytes(p.Subnet_Mask, source_of<P::Subnet_Mask>(), Default_Subnet_Mask);
    bytes(p.Gateway, source_of<P::Gateway>(), Default_Gateway);
    if (!flag(E::MTCPs_EN_GAT)) p.Gateway = Unused_Gateway;
    store(p, P::Console_Port, integer(source_of<P::Console_Port>(), Default_Console_Port));
    p.DALI_Timeout = 0;
    if (flag(E::DALI_SWITCH_OFF))
        store(p, P::DALI_Timeout, integer(source_of<P::DALI_Timeout>(), Default_DALI_Timeout));
    if (flag(source_of<P::DALI_Options>())) p.DALI_Options |= DALI_Options_DALI2;
    p.Serial_Is_RS232 = builder_serial_code(text(source_of<P::Serial_Is_RS232>()));
    p.Baud_Rate = builder_baud_rate(text(source_of<P::Baud_Rate>()));
    p.Parity = builder_parity_code(text(source_of<P::Parity>()));
    p.Stop_Bits = builder_stop_bits_code(text(source_of<P::Stop_Bits>()));
    p.Data_Bits = 8;
    store(p, P::Modbus_Timeout, integer(source_of<P::Modbus_Timeout>(), Default_Modbus_Timeout));
    store(p, P::Modbus_Cyclic_Delay, integer(source_of<P::Modbus_Cyclic_Delay>(), Default_Modbus_Cyclic));
    if (flag(source_of<P::Map_Flags>())) p.Map_Flags |= Map_DALI_Devices;
}

}  // namespace varnisto::image
