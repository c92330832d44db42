#pragma once
#include <filesystem>
#include <pugixml.hpp>
#include <string>

#include "app/shared_state.h"

namespace varnisto {

// The values the program keeps from one run to the next in Varnisto.xml.
struct Settings {
    std::string projectname;
    std::string ipaddress = dotted_text(Unconfigured_IP_Address);
    std::string language = "English";
    bool enable_internet = false;
    bool enable_update = false;
    bool enable_jump_field_tables = false;
    bool Double_Click_Auto_Size = false;

    bool operator==(const Settings&) const = default;
};

// Reads the settings file: every value that cannot be read keeps its default; a file that
// is missing, cannot be read or is not well-formed XML gives all defaults. Never throws.
// A file that is there but refused (a folder, a pipe, a device, far too large) or not
// well-formed also gives the defaults, and `refusal`, when given, gets the message naming it.
Settings read_settings(const std::filesystem::path& file, std::string* refusal = nullptr);

// Where write_settings keeps a settings file it could not read before replacing it:
// "Varnisto.xml.broken" beside it.
std::filesystem::path broken_settings_file(const std::filesystem::path& file);

// The settings a parsed document holds (same rules as read_settings).
Settings settings_from_document(const pugi::xml_document& doc);

// The settings document as written: no declaration, no indentation, elements in fixed order.
std::string settings_xml(const Settings& settings);

// Replaces the settings file atomically, first copying one that is not well-formed XML to
// broken_settings_file; throws VarnistoError naming the file on failure.
void write_settings(const std::filesystem::path& file, const Settings& settings);

// The settings values of the shared state.
Settings settings_of(const SharedState& state);

// Puts settings values into the shared state (Conf_Name and the settings fields only).
void apply_settings(SharedState& state, const Settings& settings);

}  // namespace varnisto
