#include "app/settings.h"

#include <system_error>

#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/path_text.h"
#include "util/utf8.h"
#include "util/xml.h"

namespace varnisto {

namespace {

void read_text(pugi::xml_node parent, const char* group, const char* name, std::string& value) {
    if (auto t = child_text(parent.child(group), name)) value = *t;
}

bool read_flag(pugi::xml_node group, const char* name) {
    auto t = child_text(group, name);
    return t && *t == "1";
}

const char* flag_text(bool b) { return b ? "1" : "0"; }

// Varnisto.xml stays well-formed UTF-8 whatever the names on disk are: a folder or language
// named with bytes that are not UTF-8 (made by hand) works for this run but is not remembered.
std::string remembered(const std::string& text) { return valid_xml_text(text) ? text : std::string(); }

}  // namespace

Settings read_settings(const std::filesystem::path& file, std::string* refusal) {
    Settings s;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (refusal) *refusal = read_refusal(file);
        return s;
    }
    if (std::string why = read_refusal(file); !why.empty()) {
        if (refusal) *refusal = std::move(why);
        return s;
    }
    pugi::xml_document doc;
    try {
        doc = load_xml_file(file);
    } catch (const VarnistoError& e) {
        // A truncated file would otherwise be reset without a word at the next save.
        if (refusal) {
            *refusal = std::string(e.what()) +
                       "\nThe settings start from their defaults; the file is kept as " +
                       utf8_text(broken_settings_file(file)) + " when they are saved.";
        }
        return s;
    }
    return settings_from_document(doc);
}

std::filesystem::path broken_settings_file(const std::filesystem::path& file) {
    std::filesystem::path broken = file;
    broken += ".broken";
    return broken;
}

Settings settings_from_document(const pugi::xml_document& doc) {
    Settings s;
    pugi::xml_node root = document_root(doc);
    if (!root) return s;
    read_text(root, "lastproj", "projectname", s.projectname);
    read_text(root, "lastipadd", "ipaddress", s.ipaddress);
    read_text(root, "lastlang", "language", s.language);
    pugi::xml_node flags = root.child("lastinternet");
    s.enable_internet = read_flag(flags, "enable_internet");
    s.enable_update = read_flag(flags, "enable_update");
    s.enable_jump_field_tables = read_flag(flags, "enable_jump_field_tables");
    s.Double_Click_Auto_Size = read_flag(flags, "Double_Click_Auto_Size");
    return s;
}

namespace {
pugi::xml_document settings_document(const Settings& s) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Conf_Settings");
    append_text_element(root.append_child("lastproj"), "projectname", remembered(s.projectname));
    append_text_element(root.append_child("lastipadd"), "ipaddress", remembered(s.ipaddress));
    append_text_element(root.append_child("lastlang"), "language", remembered(s.language));
    pugi::xml_node flags = root.append_child("lastinternet");
    append_text_element(flags, "enable_internet", flag_text(s.enable_internet));
    append_text_element(flags, "enable_update", flag_text(s.enable_update));
    append_text_element(flags, "enable_jump_field_tables", flag_text(s.enable_jump_field_tables));
    append_text_element(flags, "Double_Click_Auto_Size", flag_text(s.Double_Click_Auto_Size));
    return doc;
}
}  // namespace

std::string settings_xml(const Settings& settings) { return xml_to_string(settings_document(settings)); }

void write_settings(const std::filesystem::path& file, const Settings& settings) {
    // What the user had must not vanish with a file that could not be read: it is copied first.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        try {
            const std::string old = read_file(file);
            try {
                load_xml_text(old, file.string());
            } catch (const VarnistoError&) {
                write_file_atomic(broken_settings_file(file), old);
            }
        } catch (const VarnistoError&) {
            // Too large or gone: the save below says what it must.
        }
    }
    save_xml_atomic(settings_document(settings), file);
}

Settings settings_of(const SharedState& state) {
    Settings s;
    s.projectname = state.Conf_Name;
    s.ipaddress = state.Last_IP_Address;
    s.language = state.Language_Name;
    s.enable_internet = state.enable_internet;
    s.enable_update = state.enable_update;
    s.enable_jump_field_tables = state.enable_jump_field_tables;
    s.Double_Click_Auto_Size = state.Double_Click_Auto_Size;
    return s;
}

void apply_settings(SharedState& state, const Settings& s) {
    state.Conf_Name = s.projectname;
    state.Last_IP_Address = s.ipaddress;
    state.Language_Name = s.language;
    state.enable_internet = s.enable_internet;
    state.enable_update = s.enable_update;
    state.enable_jump_field_tables = s.enable_jump_field_tables;
    state.Double_Click_Auto_Size = s.Double_Click_Auto_Size;
}

}  // namespace varnisto
