#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "formats/project_documents.h"
#include "formats/project_files.h"
#include "image/image_layout.h"

namespace varnisto {

struct SharedState;

namespace image {

// The four project files an image is built from.
using ImageFiles = ProjectFiles;

// A finished build: the image bytes, what went into them and what was left out.
struct BuildResult {
    std::vector<std::uint8_t> image;  // always Image_Size bytes
    std::uint32_t requests = 0;       // records in use of the Modbus request table
    std::uint32_t rules = 0;          // records in use of the DALI-2 rule table
    std::uint32_t functions = 0;      // function records filled (1 to this number)
    std::uint32_t enabled_devices = 0;
    std::vector<std::string> warnings;  // rows left out because a table was full
};

// The four project files in memory, each parsed once. A file that cannot be read or parsed
// stops the build with its error, the first in the order the build reads them
// (DALI_Access.xml, DALI2_Access.xml, ModbusM_SetAccess.xml, ParGen.xml).
using ImageDocuments = ProjectDocuments;

// Reads DALI_Access.xml into device flags 0 to 63; a missing file leaves them 0.
void Load_Device_Flags(const std::filesystem::path& file, DaliSection& dali);
// Load_Device_Flags from a parsed document.
void Load_Device_Flags(const pugi::xml_document& doc, DaliSection& dali);

// Reads the enabled access rules of a parsed DALI2_Access.xml into the rule table and sets
// Rule_Position_End; returns the number of rules taken. Throws VarnistoError naming the file,
// the row and what is missing when the content stops the build.
std::uint32_t Load_Rules(const pugi::xml_document& doc, const std::string& file_name,
                         std::array<DaliRule, Rule_Records>& rules, ParameterBlock& params,
                         std::vector<std::string>& warnings);
// Load_Rules from a file; a missing file takes no rule.
std::uint32_t Load_Rules(const std::filesystem::path& file, std::array<DaliRule, Rule_Records>& rules,
                         ParameterBlock& params, std::vector<std::string>& warnings);

// Reads the function rules of a parsed DALI2_Access.xml into records 1, 2, ... of the
// function table, reading typed numbers with `decimal_separator`; returns how many were filled.
std::uint32_t Load_Functions(const pugi::xml_document& doc, const std::string& file_name,
                             std::array<DaliFunction, Function_Records>& functions, char decimal_separator,
                             std::vector<std::string>& warnings);
// Load_Functions from a file; a missing file fills nothing.
std::uint32_t Load_Functions(const std::filesystem::path& file,
                             std::array<DaliFunction, Function_Records>& functions, char decimal_separator,
                             std::vector<std::string>& warnings);

// Reads the enabled rows of ModbusM_SetAccess.xml into the request table (reads, then writes)
// and sets Request_Count. Throws VarnistoError naming the file, the row and the attribute
// when a taken row lacks a value the request needs.
void Load_Requests(const std::filesystem::path& file, std::array<ModbusRequest, Request_Records>& requests,
                   ParameterBlock& params, std::vector<std::string>& warnings);
// Load_Requests from a parsed document; `file_name` names it in the messages.
void Load_Requests(const pugi::xml_document& doc, const std::string& file_name,
                   std::array<ModbusRequest, Request_Records>& requests, ParameterBlock& params,
                   std::vector<std::string>& warnings);
// Load_Requests from the rows of a parsed document.
void Load_Requests(const ModbusRows& rows, const std::string& file_name,
                   std::array<ModbusRequest, Request_Records>& requests, ParameterBlock& params,
                   std::vector<std::string>& warnings);

// Reads ParGen.xml into the parameter block with the builder's fallbacks; a missing file
// leaves the block as it is.
void Load_Parameters(const std::filesystem::path& file, ParameterBlock& params);
// Load_Parameters from a parsed document.
void Load_Parameters(const pugi::xml_document& doc, ParameterBlock& params);

// Builds the whole image from the project files. Throws VarnistoError when a file is not
// well-formed or its content stops the build.
BuildResult Build_Image(const ImageFiles& files);
// The same build from documents already in memory: no file is touched.
BuildResult Build_Image(const ImageDocuments& docs);

// Replaces <conf_path>/bin/bank.bin with `image` atomically, making `bin` when missing.
// Throws VarnistoError naming the file when it cannot be written.
void Save_Image(const std::filesystem::path& conf_path, const std::vector<std::uint8_t>& image);

// Builds the image of the active configuration and saves it, holding its folder lock (waiting
// state.Window_Lock_Wait for it; FolderBusy when held longer); throws VarnistoError on any
// failure, leaving an earlier bank.bin untouched.
BuildResult build_and_save_image(const SharedState& state);

}  // namespace image

using image::build_and_save_image;
using image::ImageFiles;

}  // namespace varnisto
