#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace varnisto {

// Result of splitting a dotted IPv4 address.
struct IpCheck {
    bool valid = false;
    std::array<std::string, 4> parts;  // trimmed texts of the four parts (filled as far as found)
};

// Splits a dotted address at its first three "." (blanks around the whole and each part are
// ignored); valid when there are four parts and each is a number 0..255.
IpCheck Check_IP_Address(std::string_view text);

// The canonical text of a device address: four decimal numbers 0..255 joined by "." (leading
// zeros are decimal, "010" is 10); nullopt for any other text, which is never handed to a
// resolver: no octal or hexadecimal forms, no short forms, no host names.
std::optional<std::string> canonical_ipv4(std::string_view text);

// The system locale's decimal separator when it is "," or "."; "," otherwise.
char Get_Decimal_Separator();

// Result of reading a number text.
struct FloatRead {
    bool valid = false;
    float value = 1.0f;
};

// Reads a decimal number after turning every "," and "." into `separator`; blanks around it
// are accepted, an exponent too. Failure gives 1.0 and false.
FloatRead Text_To_Float(std::string_view text, char separator);

}  // namespace varnisto
