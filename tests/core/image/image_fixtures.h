/*
 * Turns attribute lists into the XML text of the project files and reads back the fields of an
 * image built from a folder. A test takes one of the ready rows, changes it through with, and
 * passes lists of such rows to dali2_file or modbus_file, which wrap what rows and row produce in
 * the section elements. The text then goes to disk for the builder to read. The builders keep no
 * state, so each call yields a fresh row.
 */
#pragma once
// Small builders of project-file texts for the image tests.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "image/image_builder.h"
#include "image/image_inspect.h"
#include "test_files.h"

namespace varnisto::test {

// Attributes of one row in file order; a value of `omit` leaves the attribute out.
using Attrs = std::vector<std::pair<std::string, std::string>>;
// The leading control character is not allowed in XML 1.0, so no attribute value of a real file
// can equal this marker.
inline const std::string omit = "\x01omit";

// `base` with the attributes of `changes` replaced, added or (with `omit`) removed.
inline Attrs with(Attrs base, const Attrs& changes) {
    // Changes apply in order. A replaced attribute keeps its place, and a new one goes to the end
    // of the row.
    for (const auto& [name, value] : changes) {
        bool found = false;
        for (auto it = base.begin(); it != base.end(); ++it) {
            if (it->first == name) {
                found = true;
                // Erasing invalidates the iterator, so the loop must leave right after it, as the
                // break below does.
                if (value == omit)
                    base.erase(it);
                else
                    it->second = value;
                break;
            }
        }
        // Omitting a name that base lacks does nothing, so the marker itself never ends up in a
        // row.
        if (!found && value != omit) base.emplace_back(name, value);
    }
    return base;
}

inline std::string xml_escape(const std::string& s) {
    std::string out;
    // Each character is escaped once, so an ampersand added by an escape is not escaped again.
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// An empty value is still written, as a present but empty attribute, which is a different case
// from one left out with omit. Names are written unescaped.
inline std::string row(const Attrs& attrs) {
    std::string s = "<row";
    for (const auto& [name, value] : attrs) s += " " + name + "=\"" + xml_escape(value) + "\"";
    return s + "/>";
}

// An access rule as the dialog writes it: a push button sensor, taken.
inline Attrs access_rule() {
    return {{"Enable", "Y"},        {"DeviceSensor", "Sensor"}, {"Type", "Push Button"},
            {"ChannelNumber", "5"}, {"Instance", "3"},          {"Command", "0"},
            {"TimeSend", "100"},    {"TimeOut", "200"},         {"Function", "0 - None"},
            {"Position", "0"},      {"NumBytes", "1"},          {"Mnemonic", ""}};
}

inline Attrs function_rule() {
    return {{"Function", "Set Out"},
            {"Condition", "No Condition"},
            {"Value", "0"},
            {"Channel", "DALI Channel 0"},
            {"Val", "0"},
            {"Next_Function", "0"},
            {"Mnemonic", ""}};
}

// Bit is empty here, which the builder accepts for a Holding Register row. Changing only Type to
// Coil Status makes the same empty Bit stop the build.
inline Attrs read_rule() {
    return {{"Enable", "Y"},   {"Slave_ID", "1"}, {"Type", "Holding Register"},
            {"Address", "0"},  {"NPoint", "1"},   {"PollTime", "1000"},
            {"MaxError", "0"}, {"Position", "0"}, {"Bit", ""},
            {"Swap", "N"},     {"Mnemonic", ""}};
}

inline Attrs write_rule() {
    return {{"Enable", "Y"},   {"Slave_ID", "1"}, {"Type", "Holding Register"},
            {"Address", "0"},  {"NPoint", "1"},   {"PollTime", "0"},
            {"OnChange", "N"}, {"OnCMD", "N"},    {"MaxError", "0"},
            {"Position", "0"}, {"Bit", ""},       {"Swap", "N"},
            {"Mnemonic", ""}};
}

inline std::string rows(const std::vector<Attrs>& list) {
    std::string s;
    for (const Attrs& a : list) s += row(a);
    return s;
}

// Both sections are written even for empty lists, so a test of a missing section has to write its
// text by hand.
inline std::string dali2_file(const std::vector<Attrs>& functions, const std::vector<Attrs>& rules) {
    return "<DALI2_Access><DALI2_Functions_Rules>" + rows(functions) +
           "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>" + rows(rules) +
           "</DALI2_SetAccess_Rules></DALI2_Access><!--SW_VERSION = 1.101-->";
}

inline std::string modbus_file(const std::vector<Attrs>& reads, const std::vector<Attrs>& writes) {
    return "<EtherNetIP_to_Modbus><Modbus_Read>" + rows(reads) + "</Modbus_Read><Modbus_Write>" +
           rows(writes) + "</Modbus_Write></EtherNetIP_to_Modbus><!--SW_VERSION = 1.101-->";
}

// The parameter-block fields of an image built from `folder`, by name, in their readable form.
inline std::map<std::string, std::string> built_fields(const std::filesystem::path& folder) {
    image::BuildResult r = image::Build_Image(image::ImageFiles::in_folder(folder));
    image::ImageReport report = image::inspect_image(r.image);
    std::map<std::string, std::string> fields;
    // If two fields share a name, the later one wins.
    for (const image::FieldValue& f : report.fields) fields[f.name] = f.shown;
    return fields;
}

}  // namespace varnisto::test
