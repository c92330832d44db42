#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_fields.h"
#include "image/image_layout.h"

namespace varnisto::image {

// A named field of the parameter block as found in an image.
struct FieldValue {
    std::string name;
    std::uint16_t offset = 0;
    std::uint8_t size = 0;
    std::uint32_t value = 0;
    std::string shown;  // readable form: dotted address, hexadecimal table address, or decimal
};

// A rule record with its Rule_Key split back into the parts it was packed from.
struct InspectedRule {
    std::size_t record = 0;
    std::uint32_t key = 0;
    DaliRule rule;  // Instance .. Rule_Flags taken from the bit ranges of the key
};

// A function record and its place in the table.
struct InspectedFunction {
    std::size_t record = 0;
    DaliFunction function;
};

// A request record, its place in the table and the Type text its function stands for
// (empty for a function no Type list gives).
struct InspectedRequest {
    std::size_t record = 0;
    ModbusRequest request;
    std::string_view type;
};

// Everything an image says, decoded; `notes` lists what does not look as the builder writes it.
struct ImageReport {
    std::size_t size = 0;
    bool size_ok = false;  // exactly Image_Size bytes; nothing else is decoded otherwise
    std::uint32_t stored_checksum = 0;
    std::uint32_t computed_checksum = 0;
    bool checksum_ok = false;
    // Every constant and table address of the parameter block holds what the build writes; a
    // blank or foreign file of the right size fails this while its checksum may match.
    bool constants_ok = false;
    std::vector<FieldValue> fields;            // every named field of the parameter block, in offset order
    std::vector<InspectedRequest> requests;    // the first Request_Count records
    std::vector<InspectedRule> rules;          // the first Rule_Count records
    std::vector<InspectedFunction> functions;  // records 1 to the last one that is not zero
    std::array<std::uint16_t, Device_Flag_Entries> device_flags{};
    std::vector<std::string> notes;

    // A field of the parameter block by its handle; an empty value when nothing was decoded.
    const FieldValue& field(ParamField f) const;

    // True when the image has the right size and a matching checksum.
    bool valid() const { return size_ok && checksum_ok; }
};

// Decodes image bytes; never throws for any content.
ImageReport inspect_image(std::span<const std::uint8_t> bytes);

// Names of the set bits of a Device_Flags entry, e.g. {"enabled", "min_max"}.
std::vector<std::string> device_flag_names(std::uint16_t flags);

// The report as readable text, one item per line; `source` names the file.
std::string report_text(const ImageReport& report, const std::string& source);

// The report as one JSON object; `source` names the file.
std::string report_json(const ImageReport& report, const std::string& source);

}  // namespace varnisto::image
