#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/image_records.h"

namespace varnisto::image {

// Every constant of the parameter block, in offset order.
std::span<const BlockConstant> block_constants();

// Packs the triggering event of a rule as the 32-bit sum of its six parts (carries kept);
// the parts are declared in image_fields.h.
std::uint32_t Rule_Key(const DaliRule& rule);

// Sum of bytes 0..2043 of a 2048-byte parameter block.
std::uint32_t Block_Checksum(std::span<const std::uint8_t> block);

// Appends each section in its byte layout to `out`; each returns the new length.
std::size_t append_request_table(std::vector<std::uint8_t>& out, const ImageSections& s);
// Writes the parameter block with its constants and, last, its checksum.
std::size_t append_parameter_block(std::vector<std::uint8_t>& out, const ImageSections& s);
std::size_t append_rule_table(std::vector<std::uint8_t>& out, const ImageSections& s);
std::size_t append_function_table(std::vector<std::uint8_t>& out, const ImageSections& s);
std::size_t append_dali_section(std::vector<std::uint8_t>& out, const ImageSections& s);

// The whole 43264-byte image of the sections, in file order.
std::vector<std::uint8_t> assemble_image(const ImageSections& s);

// Little-endian readers of image bytes (the caller keeps `at` within the data).
std::uint16_t read_u16(std::span<const std::uint8_t> data, std::size_t at);
std::uint32_t read_u32(std::span<const std::uint8_t> data, std::size_t at);

}  // namespace varnisto::image
