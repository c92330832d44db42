#pragma once
// Field-by-field differences of two configurations, each a folder or an image, in the words
// of the dialogs. A folder counts as the image it builds to, plus the Mnemonics no image
// holds, which are compared only between two folders.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dali/rule_tables.h"
#include "lang/string_table.h"
#include "modbus/modbus_rules.h"

namespace varnisto::image {

// What a difference is: a value changed, or a table row added, removed or moved among the others.
enum class DiffKind { Changed, Added, Removed, Moved };

// The word --json gives for a kind: "changed", "added", "removed", "moved".
const char* kind_name(DiffKind kind);

// One difference: where (a section key for scripts and the dialog's name of the row or
// parameter), which field, and its value on each side. A row added or removed is field "row"
// with its cells on one side and "(none)" on the other; a moved row is field "moved" with its
// row on each side ("row 4" -> "row 1").
struct DiffLine {
    std::string section;  // parameters, devices, access_rules, functions, modbus_read, modbus_write, image
    std::string item;     // e.g. "Modbus Read row 2 \"Pump\"", "DALI ID Device 5", "Set Communication"
    std::string field;    // e.g. "NPoint", "Recall Level", "Baudrate"
    std::string a;
    std::string b;
    DiffKind kind = DiffKind::Changed;

    bool operator==(const DiffLine&) const = default;
};

// The texts of a configuration folder that its image does not carry.
struct FolderTexts {
    RuleTables rules;
    ModbusTables modbus;
};

// One side of a comparison: the image, and the folder's tables when it was a folder.
struct DiffSide {
    std::string name;
    std::vector<std::uint8_t> image;
    std::optional<FolderTexts> folder;
    // What a lenient load let pass (an image whose checksum does not match), one text each.
    std::vector<std::string> notes{};
};

// What load_diff_side does with an image file whose parameter block's checksum is wrong.
enum class BadChecksum {
    Refuse,  // throw: such a file is no image a build wrote, and may be cut or damaged
    Note     // compare it all the same, with a note in DiffSide::notes
};

// A folder (built in memory, nothing saved) or an image file. Throws VarnistoError, naming the
// path, for a path that is neither, a folder holding none of the project files (which would
// compare as a default configuration), a folder whose files do not build, an image of the
// wrong size, and, unless `bad_checksum` says Note, an image whose checksum does not match.
DiffSide load_diff_side(const std::filesystem::path& path, BadChecksum bad_checksum = BadChecksum::Refuse);

// The differences of two sides, in the order: parameters, devices, access rules, functions,
// Modbus reads, Modbus writes, then whatever bytes no field explains. Labels from `texts`.
// The rows of each table are aligned by content first, so a row added above the others is
// one difference; the device table is by address.
std::vector<DiffLine> diff_configurations(const DiffSide& a, const DiffSide& b, const StringTable& texts);

// The differences of two images of Image_Size bytes.
std::vector<DiffLine> diff_images(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                  const StringTable& texts);

// One line per difference: "<item>: <field>: <a> -> <b>".
std::string diff_text(const std::vector<DiffLine>& lines);

// One JSON object: the two names, "equal" and the differences, each with its kind.
std::string diff_json(const std::string& a, const std::string& b, const std::vector<DiffLine>& lines);

}  // namespace varnisto::image
