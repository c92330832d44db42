/*
 * Reads stored parameter texts into the numbers the image or the dialog's lists use, and writes
 * addresses as text. The builder's readings go through builder_integer, except the serial one,
 * which compares text. Text that is no integer takes a fallback, while an integer outside a list
 * is treated by each reading in its own way.
 */
#include "formats/par_gen_format.h"

#include <climits>

#include "util/int_text.h"

namespace varnisto {

namespace {

template <class T>
T low_bits(std::int64_t v) {
    // The unsigned step keeps the value modulo the width of T: for a byte, 300 gives 44 and -1
    // gives 255.
    return static_cast<T>(static_cast<std::uint64_t>(v));
}

// The code of a list item for an integer index, the index's low 8 bits outside the list.
template <std::size_t N>
std::uint8_t code_or_low_bits(const std::array<TextCode, N>& list, std::int64_t index) {
    // For stop bits, index 1 gives code 2, while index 5 is past the list and gives 5.
    return index >= 0 && index < static_cast<std::int64_t>(N) ? list[static_cast<std::size_t>(index)].code
                                                              : low_bits<std::uint8_t>(index);
}

}  // namespace

std::string dotted_text(const IpBytes& bytes) {
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) s += '.';
        s += std::to_string(bytes[i]);
    }
    return s;
}

std::array<std::string, 4> byte_texts(const IpBytes& bytes) {
    return {std::to_string(bytes[0]), std::to_string(bytes[1]), std::to_string(bytes[2]),
            std::to_string(bytes[3])};
}

int dialog_list_index(std::string_view text, int fallback) {
    auto v = parse_integer(text);
    // The fallback serves only text that is no integer; an index such as 99 comes back unchanged,
    // so callers must check the range before indexing a list.
    if (!v) return fallback;
    // One too large even for a list index shows no selection like any other beyond the list.
    return (*v < INT_MIN || *v > INT_MAX) ? -1 : static_cast<int>(*v);
}

std::int64_t builder_integer(std::string_view text, std::int64_t fallback) {
    return parse_integer_or(text, fallback);
}

std::uint8_t builder_byte(std::string_view text, std::uint8_t fallback) {
    return low_bits<std::uint8_t>(builder_integer(text, fallback));
}

std::uint8_t builder_serial_code(std::string_view text) {
    // The comparison is on text, so "00" or an empty text gives RS485's code.
    return text == index_text(Serial_RS232_Index) ? Serial_List[Serial_RS232_Index].code
                                                  : Serial_List[Serial_RS485_Index].code;
}

std::uint32_t builder_baud_rate(std::string_view text) {
    std::int64_t index = builder_integer(text, Default_Baud_Index);
    // Text that is no integer becomes index 7, so 115200; index 8 or -1 takes item 3, so 9600.
    const std::size_t item = index >= 0 && index < static_cast<std::int64_t>(Baud_List.size())
                                 ? static_cast<std::size_t>(index)
                                 : Baud_Index_Outside_List;
    return Baud_List[item].rate;
}

std::uint8_t builder_parity_code(std::string_view text) {
    return code_or_low_bits(Parity_List, builder_integer(text, Default_Parity_Index));
}

std::uint8_t builder_stop_bits_code(std::string_view text) {
    return code_or_low_bits(StopBits_List, builder_integer(text, Default_StopBits_Index));
}

}  // namespace varnisto
