#include "util/xml.h"

#include <algorithm>
#include <atomic>
#include <sstream>

#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/software_version.h"

namespace varnisto {

namespace {

// Whitespace-only text is kept when it is an element's only content, so a field holding
// blanks reads back as typed, while indentation between elements is dropped.
constexpr unsigned parse_options = pugi::parse_default | pugi::parse_ws_pcdata_single;

std::atomic<std::size_t> texts_parsed{0};

std::string position_of(const std::string& text, std::ptrdiff_t offset) {
    size_t end =
        static_cast<size_t>(std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size())));
    size_t line = 1 + static_cast<size_t>(
                          std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    size_t last_nl = text.rfind('\n', end == 0 ? 0 : end - 1);
    size_t column = (last_nl == std::string::npos || end == 0) ? end + 1 : end - last_nl;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::size_t xml_texts_parsed() { return texts_parsed.load(std::memory_order_relaxed); }

pugi::xml_document load_xml_text(const std::string& text, const std::string& source) {
    texts_parsed.fetch_add(1, std::memory_order_relaxed);
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), parse_options, pugi::encoding_auto);
    if (!r) {
        throw VarnistoError("\"" + source + "\" is not a valid XML file: " + r.description() + " at " +
                            position_of(text, r.offset));
    }
    return doc;
}

pugi::xml_document load_xml_file(const std::filesystem::path& path) {
    // read_file refuses what is not a plain file of a sane size before anything is parsed:
    // a named pipe would hang a reader, a device or a huge file would take all memory.
    return load_xml_text(read_file(path), path.string());
}

pugi::xml_node document_root(const pugi::xml_document& doc) { return doc.document_element(); }

pugi::xml_node top_level_element(const pugi::xml_document& doc, const char* name) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && std::string_view(n.name()) == name) return n;
    }
    return {};
}

std::optional<std::string> child_text(pugi::xml_node parent, const char* name) {
    pugi::xml_node c = parent.child(name);
    if (!c) return std::nullopt;
    return std::string(c.text().get());
}

std::optional<std::string> attribute_text(pugi::xml_node node, const char* name) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return std::nullopt;
    return std::string(a.value());
}

pugi::xml_node append_text_element(pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node e = parent.append_child(name);
    if (!text.empty()) e.append_child(pugi::node_pcdata).set_value(text.c_str());
    return e;
}

pugi::xml_node start_project_document(pugi::xml_document& doc, const char* root_name) {
    doc.reset();
    pugi::xml_node root = doc.append_child(root_name);
    doc.append_child(pugi::node_comment).set_value(software_version_comment);
    return root;
}

std::string xml_to_string(const pugi::xml_document& doc) {
    std::ostringstream os;
    doc.save(os, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return os.str();
}

void save_xml_atomic(const pugi::xml_document& doc, const std::filesystem::path& path) {
    write_file_atomic(path, xml_to_string(doc), Durability::Flushed, SaveLimits{Max_Read_Size, {}});
}

void save_project_xml(const pugi::xml_document& doc, const std::filesystem::path& path) {
    write_file_atomic(path, xml_to_string(doc), Durability::Flushed, project_file_limits(path));
}

}  // namespace varnisto
