#pragma once
#include <array>
#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "build_config.h"

namespace varnisto {

// Update options of the update dialog, by list index.
enum UpdateOption : int {
    Update_Firmware_And_Configuration = 0,
    Update_Firmware = 1,
    Update_Configuration = 2,
};

// Name of the job file the external updater reads, beside the program.
inline constexpr const char* Update_Job_File_Name = "Ethernet_Update.xml";
// Name of the external updater, beside the program.
inline constexpr const char* Updater_File_Name = "Ethernet_Update.exe";
// Name of the firmware file in the MASTER folder.
inline constexpr const char* Firmware_File_Name = "Sim31590.sim";

// Everything one update job is made of.
struct UpdateJob {
    std::string ip_address;  // the four address fields joined with ".", as typed
    int update_option = Update_Firmware_And_Configuration;
    bool read_back = true;
    std::filesystem::path master_path;  // folder of the firmware file
    std::filesystem::path conf_path;    // folder of the active configuration (holds bin/bank.bin)
    std::string maker_web_domain = build_config::maker_web_domain;
    std::string protection_value = build_config::protection_value;
};

// Joins the four address field texts with "." exactly as typed (no trimming).
std::string join_ip_texts(const std::array<std::string, 4>& fields);

// Builds the job document from scratch: root Ethernet_Update with its settings and the
// firmware and/or configuration operation the update option asks for.
void build_update_job(pugi::xml_document& doc, const UpdateJob& job);

// Writes `app_path`/Ethernet_Update.xml for `job`, replacing any earlier file atomically.
// Throws VarnistoError naming the file when it cannot be written (the old file is then whole).
// `Type_dev` is the device family selector, 0 for this model, and changes nothing.
void Compile_XML_Parameter(const UpdateJob& job, const std::filesystem::path& app_path, int Type_dev = 0);

}  // namespace varnisto
