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

void Load_Parameters(const fs::path& file, ParameterBlock& p) {
    if (!present(file)) return;
    pugi::xml_document doc = load_xml_file(file);
    pugi::xml_node root = document_root(doc);
    auto text = [&](const char* name) -> std::string_view {
        pugi::xml_node e = root.child(name);
        return e ? std::string_view(e.text().get()) : std::string_view();
    };
    auto integer = [&](const char* name, std::int64_t fallback) { return parse_integer_or(text(name), fallback); };
    auto flag = [&](const char* name) {
        pugi::xml_node e = root.child(name);
        return e && std::string_view(e.text().get()) == "1";
    };
    auto bytes = [&](std::array<std::uint8_t, 4>& field, const char* prefix, std::array<int, 4> fallback) {
        for (std::size_t i = 0; i < 4; ++i) {
            std::string name = prefix + std::to_string(i + 1);
            field[i] = low_bits<std::uint8_t>(integer(name.c_str(), fallback[i]));
        }
    };

    bytes(p.IP_Address, "MTCPs_IP", {192, 168, 0, 10});
    bytes(p.Subnet_Mask, "MTCPs_SUB", {255, 255, 255, 0});
    bytes(p.Gateway, "MTCPs_GAT", {192, 168, 0, 1});
    if (!flag("MTCPs_EN_GAT")) p.Gateway = {255, 255, 255, 255};
    p.Console_Port = low_bits<std::uint16_t>(integer("DALI_CONSOLE_PORT", 10001));
    p.DALI_Timeout = 0;
    if (flag("DALI_SWITCH_OFF")) p.DALI_Timeout = low_bits<std::uint32_t>(integer("DALI_TIMEOUT", 0));
    if (flag("DALI_ENABLE_DALI_2")) p.DALI_Options |= DALI_Options_DALI2;
    p.Serial_Is_RS232 = text("ModbusM_SERIAL") == "0" ? 1 : 0;
    constexpr std::uint32_t baud_rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    std::int64_t baud = integer("ModbusM_BAUDRATE", 7);
    p.Baud_Rate = baud >= 0 && baud < 8 ? baud_rates[baud] : 9600;
    p.Parity = low_bits<std::uint8_t>(integer("ModbusM_PARITY", 0));
    std::int64_t stop_bits = integer("ModbusM_STOPBITS", 0);
    p.Stop_Bits = stop_bits == 1 ? 2 : low_bits<std::uint8_t>(stop_bits);
    p.Data_Bits = 8;
    p.Modbus_Timeout = low_bits<std::uint32_t>(integer("ModbusM_TIMEOUT", 1000));
    p.Modbus_Cyclic_Delay = low_bits<std::uint32_t>(integer("ModbusM_CYCLIC", 100));
    if (flag("ModbusM_DALI_MAP")) p.Map_Flags |= Map_DALI_Devices;
}

}  // namespace varnisto::image
