#include "util/xml.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <sstream>
#include <utility>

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

pugi::xml_document parse_text(const std::string& text, const std::string& source) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), parse_options, pugi::encoding_auto);
    if (!r) {
        throw VarnistoError("\"" + source + "\" is not a valid XML file: " + r.description() + " at " +
                            position_of(text, r.offset));
    }
    return doc;
}

// Memory of pugixml's own, which a document takes over and frees.
class ParserBuffer final : public ReadBuffer {
public:
    ParserBuffer() = default;
    ParserBuffer(const ParserBuffer&) = delete;
    ParserBuffer& operator=(const ParserBuffer&) = delete;
    ~ParserBuffer() {
        if (data_) pugi::get_memory_deallocation_function()(data_);
    }
    char* room(std::size_t size, std::size_t kept) override {
        auto* p = static_cast<char*>(pugi::get_memory_allocation_function()(size));
        if (!p) throw std::bad_alloc();
        if (kept > 0) std::memcpy(p, data_, kept);
        if (data_) pugi::get_memory_deallocation_function()(data_);
        data_ = p;
        return p;
    }
    char* release() { return std::exchange(data_, nullptr); }

private:
    char* data_ = nullptr;
};

}  // namespace

std::size_t xml_texts_parsed() { return texts_parsed.load(std::memory_order_relaxed); }

pugi::xml_document load_xml_text(const std::string& text, const std::string& source) {
    texts_parsed.fetch_add(1, std::memory_order_relaxed);
    return parse_text(text, source);
}

pugi::xml_document load_xml_file(const std::filesystem::path& path) {
    texts_parsed.fetch_add(1, std::memory_order_relaxed);
    // read_file_into refuses what is not a plain file of a sane size before anything is parsed:
    // a named pipe would hang a reader, a device or a huge file would take all memory.
    ParserBuffer buffer;
    const std::size_t size = read_file_into(path, buffer);
    // Parsed where it was read, with no copy; the document owns the buffer, parsed or not.
    pugi::xml_document doc;
    if (doc.load_buffer_inplace_own(buffer.release(), size, parse_options, pugi::encoding_auto)) return doc;
    // The parse wrote into the text it refused: the message's line and column are counted on
    // the file read again.
    return parse_text(read_file(path), path.string());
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
