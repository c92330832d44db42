#include "image/image_builder.h"

#include <optional>
#include <string_view>

#include "formats/modbus_format.h"
#include "formats/modbus_rows.h"
#include "image/build_support.h"
#include "image/image_fields.h"
#include "util/int_text.h"
#include "util/xml.h"

namespace varnisto::image {

using namespace build;
namespace fs = std::filesystem;

namespace {

namespace F = modbus_format;
using RequestRow = ModbusRows::Row;

// A number no taken row may lack, from the attribute its field is declared with.
template <RequestField Field>
void required_number(ModbusRequest& r, const RequestRow& row, const RowPlace& at) {
    store(r, Field, required_integer(row, source_of<Field>(), at));
}

// Reads one taken Modbus row; `write` selects the write-table rules.
ModbusRequest read_request(const RequestRow& row, bool write, const RowPlace& at) {
    using N = F::Names;
    using R = RequestField;
    ModbusRequest r;
    required_number<R::Slave_ID>(r, row, at);
    required_number<R::Address>(r, row, at);
    required_number<R::NPoint>(r, row, at);
    const char* type = required(row, source_of<R::Modbus_Function>(), at);
    r.Modbus_Function = write ? F::builder_write_function(type, r.NPoint) : F::builder_read_function(type);
    required_number<R::PollTime>(r, row, at);
    if (write) {
        if (F::builder_yes(required(row, N::OnChange, at))) r.Request_Flags |= Request_OnChange;
        if (F::builder_yes(row.value(N::OnCMD))) r.Request_Flags |= Request_OnCMD;
    }
    required_number<R::MaxError>(r, row, at);
    required_number<R::Position>(r, row, at);
    if (F::is_bit_function(r.Modbus_Function)) {
        required_number<R::Bit>(r, row, at);
        r.Byte_Count = low_bits<std::uint8_t>((std::int64_t{r.NPoint} + 7) / 8);
    } else {
        r.Bit = 0;
        r.Byte_Count = low_bits<std::uint8_t>(2 * std::int64_t{r.NPoint});
    }
    if (F::builder_swap(row.value(N::Swap))) r.Request_Flags |= Request_Swap;
    return r;
}

}  // namespace

void Load_Requests(const fs::path& path, std::array<ModbusRequest, Request_Records>& requests,
                   ParameterBlock& params, std::vector<std::string>& warnings) {
    params.Request_Count = 0;
    if (!present(path)) return;
    Load_Requests(load_xml_file(path), path.string(), requests, params, warnings);
}

void Load_Requests(const pugi::xml_document& doc, const std::string& file,
                   std::array<ModbusRequest, Request_Records>& requests, ParameterBlock& params,
                   std::vector<std::string>& warnings) {
    Load_Requests(ModbusRows::of(doc), file, requests, params, warnings);
}

void Load_Requests(const ModbusRows& rows, const std::string& file,
                   std::array<ModbusRequest, Request_Records>& requests, ParameterBlock& params,
                   std::vector<std::string>& warnings) {
    std::size_t count = 0;
    params.Request_Count = 0;
    if (!rows.read_section) missing_element(file, F::Read_Section, rows.root.name());
    if (!rows.write_section) missing_element(file, F::Write_Section, rows.root.name());

    std::size_t wanted = 0;
    auto take_section = [&](const std::vector<RequestRow>& section, const char* name, bool write) {
        std::size_t row_number = 0;
        for (const RequestRow& row : section) {
            ++row_number;
            if (!F::builder_takes_row(row.value(F::Names::Enable))) continue;
            ++wanted;
            if (count == Request_Records) continue;  // no room: left out, reported below
            requests[count++] = read_request(row, write, RowPlace{file, name, row_number});
        }
    };
    take_section(rows.read, F::Read_Section, false);
    take_section(rows.write, F::Write_Section, true);
    if (wanted > count)
        warnings.push_back(left_out(file, wanted, "requests are enabled", count, "request table"));
    params.Request_Count = static_cast<std::uint32_t>(count);
}

}  // namespace varnisto::image
