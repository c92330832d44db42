#include "image/image_unpack.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "formats/dali2_access_format.h"
#include "formats/dali_access_format.h"
#include "formats/modbus_format.h"
#include "formats/par_gen_format.h"
#include "formats/project_files.h"
#include "image/image_builder.h"
#include "image/image_diff.h"
#include "image/image_inspect.h"
#include "modbus/modbus_file.h"
#include "tables/conversions.h"
#include "util/errors.h"
#include "util/staged_folder.h"
#include "util/xml.h"

namespace varnisto::image {

namespace {

namespace fs = std::filesystem;
namespace d2 = dali2_access;

std::string num(std::uint64_t v) { return std::to_string(v); }

pugi::xml_document reparse(const std::string& text) {
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size(),
                    pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata_single);
    return doc;
}

// The dialog's device file, plus a Dimming Mode element for each Start Break device.
void write_devices(const RecoveredConfiguration& c, const fs::path& path) {
    if (std::none_of(c.start_break.begin(), c.start_break.end(), [](bool b) { return b; })) {
        write_device_table(c.devices, path);
        return;
    }
    pugi::xml_document doc = reparse(device_table_xml(c.devices));
    pugi::xml_node root = document_root(doc);
    for (int n = 0; n < DALI_Device_Count; ++n) {
        if (!c.start_break[static_cast<std::size_t>(n)]) continue;
        const std::string after = dali_access::element_name(n, dali_access::Recall_Level);
        pugi::xml_node e = root.insert_child_after(
            dali_access::element_name(n, dali_access::Dimming_Mode).c_str(), root.child(after.c_str()));
        e.text().set(std::string(dali_access::dimming_modes[1].text).c_str());
    }
    save_project_xml(doc, path);
}

// The dialog's rule file, plus an Event attribute on each rule whose Event is not 0: by its
// name where it has one.
void write_rules(const RecoveredConfiguration& c, const fs::path& path) {
    if (std::all_of(c.events.begin(), c.events.end(), [](std::uint16_t e) { return e == 0; })) {
        write_rule_tables(c.rules, path);
        return;
    }
    pugi::xml_document doc = reparse(rule_tables_xml(c.rules));
    pugi::xml_node section = top_level_element(doc, d2::Root_Name).child(d2::Access_Section);
    std::size_t i = 0;
    for (pugi::xml_node row = section.first_child(); row && i < c.events.size();
         row = row.next_sibling(), ++i) {
        if (c.events[i] == 0) continue;
        std::string text(c.events[i] < 256 ? text_of(d2::rule_events, static_cast<std::uint8_t>(c.events[i]))
                                           : "");
        if (text.empty()) text = num(c.events[i]);
        row.append_attribute(d2::AccessRuleNames::names[d2::AccessRuleNames::Event]).set_value(text.c_str());
    }
    save_project_xml(doc, path);
}

// True when the folder holds nothing, or nothing but an empty bin folder (a new configuration).
bool only_empty_bin(const fs::path& folder) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (e.path().filename() != Image_Folder_Name) return false;
        if (e.is_symlink(ec) || !e.is_directory(ec) || !fs::is_empty(e.path(), ec)) return false;
    }
    return !ec;
}

}  // namespace

// Entries of the lines below (the open dialog's, whose From Image shows them).
constexpr int Text_Never_First = 212;  // 212 to 216, one line each
constexpr int Text_Never_Last = 216;
constexpr int Text_No_ParGen = 217;
constexpr int Text_Start_Break_Kept = 218;
constexpr int Text_Event_Kept = 219;
constexpr int Text_Builds_Image_In_Which = 220;
constexpr int Text_Does_Not_Build = 221;
constexpr int Text_In_The_Image = 222;
constexpr int Text_Built_From_The_Folder = 223;

std::vector<std::string> texts_never_in_an_image(const StringTable& texts) {
    std::vector<std::string> out;
    for (int i = Text_Never_First; i <= Text_Never_Last; ++i) out.push_back(texts[i]);
    return out;
}

std::vector<std::string> texts_never_in_an_image() { return texts_never_in_an_image(StringTable()); }

bool folder_is_free(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status s = fs::symlink_status(folder, ec);
    if (s.type() == fs::file_type::not_found) return true;
    return s.type() == fs::file_type::directory && only_empty_bin(folder);
}

UnpackResult unpack_image(std::span<const std::uint8_t> image, const fs::path& folder) {
    return unpack_image(image, folder, StringTable());
}

UnpackResult unpack_image(std::span<const std::uint8_t> image, const fs::path& folder,
                          const StringTable& texts) {
    const ImageReport report = inspect_image(image);
    if (!report.size_ok) {
        throw VarnistoError("not a configuration image: " + num(report.size) + " bytes instead of " +
                            num(Image_Size) + "; nothing was written");
    }
    if (!report.checksum_ok) {
        throw VarnistoError("the parameter block's checksum does not match (stored " +
                            num(report.stored_checksum) + ", computed " + num(report.computed_checksum) +
                            "); nothing was written");
    }
    if (!folder_is_free(folder)) {
        throw VarnistoError("\"" + folder.string() + "\" already holds files; nothing was written");
    }

    const RecoveredConfiguration c = recover_configuration(image, texts);
    UnpackResult result;
    // Written whole beside the folder and renamed into place, so that a kill leaves no half
    // configuration; the lock stays on the folder through the check below.
    StagedFolder staged(folder);
    {
        const ProjectFiles staged_files = ProjectFiles::in_folder(staged.path());
        const ProjectFiles files = ProjectFiles::in_folder(folder);
        std::error_code ec;
        if (!fs::create_directory(staged.path() / Image_Folder_Name, ec) || ec)
            throw VarnistoError("Cannot make the folder \"" + (staged.path() / Image_Folder_Name).string() +
                                "\": " + ec.message() + "; nothing was written");
        // The same writers as the dialogs' OK: the files are exactly what they would save.
        if (c.par_gen) {
            Save_ParGen(*c.par_gen, staged_files.ParGen_File);
            result.written.push_back(files.ParGen_File);
        }
        write_devices(c, staged_files.DALI_Access_File);
        result.written.push_back(files.DALI_Access_File);
        write_rules(c, staged_files.DALI2_Access_File);
        result.written.push_back(files.DALI2_Access_File);
        Save_Modbus_Access(staged_files.ModbusM_SetAccess_File, c.modbus);
        result.written.push_back(files.ModbusM_SetAccess_File);
        staged.put_in_place();
    }
    const ProjectFiles files = ProjectFiles::in_folder(folder);

    result.not_recovered = texts_never_in_an_image(texts);
    if (!c.par_gen) result.not_recovered.push_back(texts[Text_No_ParGen]);
    result.not_recovered.insert(result.not_recovered.end(), c.lost.begin(), c.lost.end());
    for (int n = 0; n < DALI_Device_Count; ++n) {
        if (c.start_break[static_cast<std::size_t>(n)])
            result.not_recovered.push_back(format_entry(texts[Text_Start_Break_Kept], {n}));
    }
    for (std::size_t i = 0; i < c.events.size(); ++i) {
        if (c.events[i] != 0) {
            result.not_recovered.push_back(
                format_entry(texts[Text_Event_Kept], {static_cast<long long>(i) + 1, c.events[i]}));
        }
    }
    try {
        const BuildResult rebuilt = Build_Image(files);
        result.round_trip = rebuilt.image.size() == image.size() &&
                            std::equal(image.begin(), image.end(), rebuilt.image.begin());
        if (!result.round_trip) {
            for (const DiffLine& d : diff_images(image, rebuilt.image, texts)) {
                result.not_recovered.push_back(d.section == "image" ? texts[Text_Builds_Image_In_Which] + d.a
                                                                    : d.item + ": " + d.field + ": " + d.a +
                                                                          texts[Text_In_The_Image] + d.b +
                                                                          texts[Text_Built_From_The_Folder]);
            }
        }
    } catch (const VarnistoError& e) {
        result.not_recovered.push_back(texts[Text_Does_Not_Build] + e.what());
    }
    return result;
}

}  // namespace varnisto::image
