#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace varnisto {

// Parses an XML file. Throws VarnistoError naming the file, line, column and the parser's
// reason when the file cannot be read or is not well-formed.
pugi::xml_document load_xml_file(const std::filesystem::path& path);

// Parses XML text; `source` names it in the error message.
pugi::xml_document load_xml_text(const std::string& text, const std::string& source);

// How many texts load_xml_text and load_xml_file have parsed in this process: lets a test see
// that the steps of a command share one parse of each file.
std::size_t xml_texts_parsed();

// The document's first top-level element, whatever its name (null when there is none).
pugi::xml_node document_root(const pugi::xml_document& doc);

// The first top-level element named `name` (null when there is none).
pugi::xml_node top_level_element(const pugi::xml_document& doc, const char* name);

// Text of the first child element `name` of `parent`; nullopt when there is no such child.
std::optional<std::string> child_text(pugi::xml_node parent, const char* name);

// Value of attribute `name`; nullopt when the node has no such attribute.
std::optional<std::string> attribute_text(pugi::xml_node node, const char* name);

// Appends a child element holding `text`.
pugi::xml_node append_text_element(pugi::xml_node parent, const char* name, const std::string& text);

// Starts a project document: an empty document with root `root_name` and, after it at
// top level, the comment "SW_VERSION = 1.101". Returns the root.
pugi::xml_node start_project_document(pugi::xml_document& doc, const char* root_name);

// Serialises without XML declaration and without indentation, UTF-8.
std::string xml_to_string(const pugi::xml_document& doc);

// xml_to_string, then write_file_atomic. Throws VarnistoError naming the file on failure.
void save_xml_atomic(const pugi::xml_document& doc, const std::filesystem::path& path);
// save_xml_atomic of a project file: with project_file_limits.
void save_project_xml(const pugi::xml_document& doc, const std::filesystem::path& path);

}  // namespace varnisto
