#include "image/image_diff.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "dali/dali_grids.h"
#include "dali/dali_table_specs.h"
#include "formats/dali_access_format.h"
#include "formats/modbus_format.h"
#include "formats/par_gen_format.h"
#include "image/image_builder.h"
#include "image/image_fields.h"
#include "image/image_inspect.h"
#include "image/image_recover.h"
#include "image/row_alignment.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_table_specs.h"
#include "util/atomic_file.h"
#include "util/errors.h"

namespace varnisto::image {

namespace {

namespace fs = std::filesystem;
using Bytes = std::span<const std::uint8_t>;

const std::string None = "(none)";

std::string yes_no(bool yes) { return yes ? "yes" : "no"; }

// The text of a list code, or the number when the list has no item for it.
template <typename List>
std::string list_text(const List& list, std::uint32_t code) {
    for (const auto& item : list) {
        if (item.code == code) return std::string(item.text);
    }
    return std::to_string(code);
}

// The rows of a folder's table that reached the image, by their row number (1-based).
template <typename Rule, typename Taken>
std::vector<int> taken_rows(const std::vector<Rule>& rows, Taken taken) {
    std::vector<int> out;
    for (std::size_t i = 0; i < rows.size() && rows[i].in_use(); ++i) {
        if (taken(rows[i])) out.push_back(static_cast<int>(i + 1));
    }
    return out;
}

struct Differ {
    const DiffSide& a;
    const DiffSide& b;
    const StringTable& t;
    std::vector<DiffLine> out;

    void add(const char* section, const std::string& item, const std::string& field, const std::string& va,
             const std::string& vb) {
        if (va != vb) out.push_back({section, item, field, va, vb});
    }

    bool folders() const { return a.folder && b.folder; }

    // A row of a table as diff compares it: its number on its side (the folder's own, disabled
    // rows counted; the record's in an image), its Mnemonic, its cells and the text that stands
    // for it when it is added or removed.
    struct Row {
        int number = 0;
        RowContent content;
        std::string summary;
    };

    // "<base> row N", "row N / M" where both sides number it and differ, with the first Mnemonic.
    std::string row_label(const std::string& base, const Row* ra, const Row* rb) const {
        int na = ra ? ra->number : 0, nb = rb ? rb->number : 0;
        // A folder's number and an image's record number are not comparable: the folder's wins.
        if (ra && rb && a.folder.has_value() != b.folder.has_value()) {
            if (a.folder)
                nb = na;
            else
                na = nb;
        }
        if (na == 0) na = nb;
        if (nb == 0) nb = na;
        std::string label = base + " row " + std::to_string(na);
        if (nb != na) label += " / " + std::to_string(nb);
        std::string mnemonic = ra ? ra->content.mnemonic : std::string();
        if (mnemonic.empty() && rb) mnemonic = rb->content.mnemonic;
        if (!mnemonic.empty()) label += " \"" + mnemonic + "\"";
        return label;
    }

    // The rows of one table on both sides, aligned by content: a line per row added, removed or
    // moved, and per cell changed (`cells` names them) of a row both sides hold.
    void table(const char* section, const std::string& base, const std::vector<std::string>& cells,
               const std::string& mnemonic, const std::vector<Row>& rows_a, const std::vector<Row>& rows_b) {
        std::vector<RowContent> ca, cb;
        for (const Row& r : rows_a) ca.push_back(r.content);
        for (const Row& r : rows_b) cb.push_back(r.content);
        for (const AlignedRow& x : align_rows(ca, cb, folders())) {
            const Row* ra = x.a ? &rows_a[*x.a] : nullptr;
            const Row* rb = x.b ? &rows_b[*x.b] : nullptr;
            const std::string item = row_label(base, ra, rb);
            switch (x.match) {
                case RowMatch::Added:
                    out.push_back({section, item, "row", None, rb->summary, DiffKind::Added});
                    continue;
                case RowMatch::Removed:
                    out.push_back({section, item, "row", ra->summary, None, DiffKind::Removed});
                    continue;
                case RowMatch::Moved:
                    out.push_back({section, item, "moved", "row " + std::to_string(ra->number),
                                   "row " + std::to_string(rb->number), DiffKind::Moved});
                    break;
                case RowMatch::Same:
                case RowMatch::Edited:
                    for (std::size_t c = 0; c < cells.size(); ++c)
                        add(section, item, cells[c], ra->content.cells[c], rb->content.cells[c]);
                    break;
            }
            if (folders()) add(section, item, mnemonic, ra->content.mnemonic, rb->content.mnemonic);
        }
    }

    void parameters(const ImageReport& ia, const ImageReport& ib, const RecoveredConfiguration& ra,
                    const RecoveredConfiguration& rb) {
        const std::string item = t[400];
        if (ra.par_gen.has_value() != rb.par_gen.has_value()) {
            auto presence = [](const RecoveredConfiguration& r) {
                return r.par_gen ? std::string("present")
                                 : std::string("none (the values of a configuration without it)");
            };
            add("parameters", item, ParGen_File_Name, presence(ra), presence(rb));
        }
        // Fields shown in the dialog's words; the others by their name in the image.
        struct Shown {
            ParamField field;
            int label;
            std::string (*show)(const FieldValue&);
        };
        static const Shown shown[] = {
            {ParamField::IP_Address, 405, [](const FieldValue& f) { return f.shown; }},
            {ParamField::Subnet_Mask, 406, [](const FieldValue& f) { return f.shown; }},
            {ParamField::Gateway, 407,
             [](const FieldValue& f) { return f.value == 0xFFFFFFFFu ? std::string("not used") : f.shown; }},
            {ParamField::Serial_Is_RS232, 1280,
             [](const FieldValue& f) { return list_text(Serial_List, f.value); }},
            {ParamField::Baud_Rate, 1281, [](const FieldValue& f) { return std::to_string(f.value); }},
            {ParamField::Parity, 1282, [](const FieldValue& f) { return list_text(Parity_List, f.value); }},
            {ParamField::Stop_Bits, 1283,
             [](const FieldValue& f) { return list_text(StopBits_List, f.value); }},
            {ParamField::Modbus_Timeout, 1284, [](const FieldValue& f) { return std::to_string(f.value); }},
            {ParamField::Modbus_Cyclic_Delay, 1285,
             [](const FieldValue& f) { return std::to_string(f.value); }},
            {ParamField::Map_Flags, 1264,
             [](const FieldValue& f) {
                 return f.value & ~std::uint32_t{Map_DALI_Devices} ? f.shown
                                                                   : yes_no(f.value & Map_DALI_Devices);
             }},
            {ParamField::Console_Port, 464, [](const FieldValue& f) { return std::to_string(f.value); }},
            {ParamField::DALI_Timeout, 553,
             [](const FieldValue& f) {
                 return f.value == 0 ? std::string("off") : std::to_string(f.value) + " ms";
             }},
            {ParamField::DALI_Options, 1292,
             [](const FieldValue& f) {
                 return f.value & ~DALI_Options_DALI2 ? f.shown : yes_no(f.value & DALI_Options_DALI2);
             }},
        };
        for (const BlockField& field : block_fields()) {
            const ParamField h = field.handle;
            // Counts follow from the rows and the checksum from the block: their rows tell more.
            if (h == ParamField::Request_Count || h == ParamField::Rule_Count ||
                h == ParamField::Block_Checksum)
                continue;
            if (h == ParamField::Rule_Position_End) continue;  // the access rules' own, shown with them
            const FieldValue& fa = ia.field(h);
            const FieldValue& fb = ib.field(h);
            if (fa.value == fb.value) continue;
            auto s = std::find_if(std::begin(shown), std::end(shown),
                                  [&](const Shown& x) { return x.field == h; });
            if (s != std::end(shown))
                add("parameters", item, t[s->label], s->show(fa), s->show(fb));
            else
                add("parameters", item, field.name, fa.shown, fb.shown);
        }
        const Bytes block_a = Bytes(a.image).subspan(Parameter_Block_Offset, Parameter_Block_Size);
        const Bytes block_b = Bytes(b.image).subspan(Parameter_Block_Offset, Parameter_Block_Size);
        for (const BlockConstant& c : block_constants()) {
            auto value = [&](Bytes blk) {
                return c.size == 1   ? std::uint32_t{blk[c.offset]}
                       : c.size == 2 ? read_u16(blk, c.offset)
                                     : read_u32(blk, c.offset);
            };
            add("parameters", item, "constant at block offset " + std::to_string(c.offset),
                std::to_string(value(block_a)), std::to_string(value(block_b)));
        }
    }

    void devices(const ImageReport& ia, const ImageReport& ib) {
        const auto cols = device_table_spec().columns;
        for (std::size_t n = 0; n < Device_Flag_Entries; ++n) {
            const std::uint16_t fa = ia.device_flags[n], fb = ib.device_flags[n];
            if (fa == fb) continue;
            if (n >= Device_Short_Addresses) {
                add("devices", "device flag entry " + std::to_string(n), "flags", std::to_string(fa),
                    std::to_string(fb));
                continue;
            }
            const std::string item = t[610 + static_cast<int>(n)];
            add("devices", item, t[cols[Dev_Col_Enabled].title_entry], yes_no(fa & Device_Enabled),
                yes_no(fb & Device_Enabled));
            add("devices", item, t[cols[Dev_Col_Min_Max].title_entry], yes_no(fa & Device_Min_Max),
                yes_no(fb & Device_Min_Max));
            auto recall = [](std::uint16_t f) {
                std::string s;
                for (const dali_access::TextFlag& l : dali_access::recall_levels) {
                    if (l.flag && (f & l.flag)) s += (s.empty() ? "" : " + ") + std::string(l.text);
                }
                return s.empty() ? std::string(dali_access::recall_levels[0].text) : s;
            };
            add("devices", item, t[cols[Dev_Col_Recall].title_entry], recall(fa), recall(fb));
            auto dimming = [](std::uint16_t f) {
                return std::string(dali_access::dimming_modes[(f & Device_Start_Break) ? 1 : 0].text);
            };
            add("devices", item, t[cols[Dev_Col_Dimming].title_entry], dimming(fa), dimming(fb));
            std::uint32_t known = 0;
            for (const FlagBit& bit : def(DeviceField::Device_Flags).bits) known |= bit.mask;
            add("devices", item, "other flags", std::to_string(fa & ~known), std::to_string(fb & ~known));
        }
    }

    template <typename Rule, typename Col>
    std::string summary(const Rule& r, std::initializer_list<Col> columns) const {
        std::string s;
        for (Col c : columns) {
            const std::string& v = r[c];
            if (!v.empty()) s += (s.empty() ? "" : ", ") + v;
        }
        return s;
    }

    // A table's rows on one side: `count` rows of `cells_of` (by record), numbered and named by
    // the folder's rows that reached the image when the side is a folder.
    template <typename Cells, typename Mnemonic, typename Summary>
    std::vector<Row> rows_of(std::size_t count, const std::vector<int>* folder_rows, Cells cells_of,
                             Mnemonic mnemonic_of, Summary summary_of) const {
        std::vector<Row> rows(count);
        for (std::size_t i = 0; i < count; ++i) {
            Row& r = rows[i];
            const bool numbered = folder_rows && i < folder_rows->size();
            r.number = numbered ? (*folder_rows)[i] : static_cast<int>(i + 1);
            r.content.cells = cells_of(i);
            if (numbered) r.content.mnemonic = mnemonic_of(static_cast<std::size_t>((*folder_rows)[i] - 1));
            r.summary = summary_of(i);
        }
        return rows;
    }

    void access_rules(const ImageReport& ia, const ImageReport& ib, const RecoveredConfiguration& ra,
                      const RecoveredConfiguration& rb) {
        const auto& cols = access_table_spec().columns;
        auto title = [&](AccessColumn at) { return t[cols[static_cast<std::size_t>(at)].title_entry]; };
        std::vector<std::string> cells;
        for (int c = Acc_DeviceSensor; c < Acc_Mnemonic; ++c)
            cells.push_back(title(static_cast<AccessColumn>(c)));
        cells.push_back(name_of(RuleField::Event));
        auto side = [&](const DiffSide& s, const ImageReport& ir, const RecoveredConfiguration& r) {
            auto taken = [](const AccessRule& x) { return x.Enable; };
            const std::vector<int> folder_rows =
                s.folder ? taken_rows(s.folder->rules.access, taken) : std::vector<int>{};
            return rows_of(
                static_cast<std::size_t>(r.access_rules), s.folder ? &folder_rows : nullptr,
                [&](std::size_t i) {
                    std::vector<std::string> v(r.rules.access[i].texts.begin(),
                                               r.rules.access[i].texts.end() - 1);
                    // The whole Event: its high bits lie in the flag bits of the key.
                    v.push_back(std::to_string(i < r.events.size() ? r.events[i] : ir.rules[i].rule.Event));
                    return v;
                },
                [&](std::size_t row) { return s.folder->rules.access[row][Acc_Mnemonic]; },
                [&](std::size_t i) {
                    return summary(r.rules.access[i],
                                   {Acc_DeviceSensor, Acc_Type, Acc_ChannelNumber, Acc_Instance, Acc_Command,
                                    Acc_TimeSend, Acc_TimeOut, Acc_Function, Acc_Position, Acc_NumBytes});
                });
        };
        table("access_rules", t[2556], cells, title(Acc_Mnemonic), side(a, ia, ra), side(b, ib, rb));
        // The end of the rules' positions follows from their rows, but it is theirs.
        const FieldValue& ea = ia.field(ParamField::Rule_Position_End);
        const FieldValue& eb = ib.field(ParamField::Rule_Position_End);
        add("access_rules", t[2556], name_of(ParamField::Rule_Position_End), ea.shown, eb.shown);
    }

    void functions(const ImageReport& ia, const ImageReport& ib, const RecoveredConfiguration& ra,
                   const RecoveredConfiguration& rb) {
        const auto& cols = function_table_spec().columns;
        auto title = [&](FunctionColumn ft) { return t[cols[static_cast<std::size_t>(ft)].title_entry]; };
        std::vector<std::string> cells;
        for (int c = Fun_Function; c < Fun_Mnemonic; ++c)
            cells.push_back(title(static_cast<FunctionColumn>(c)));
        // Between two folders a row past the image's (its record all zero) still has its Mnemonic.
        auto in_use = [](const std::optional<FolderTexts>& f) {
            if (!f) return 0;
            int n = 0;
            while (n < Function_Rule_Count && f->rules.functions[static_cast<std::size_t>(n)].in_use()) ++n;
            return n;
        };
        auto side = [&](const DiffSide& s, const RecoveredConfiguration& r) {
            const int count = folders() ? std::max(r.function_rules, in_use(s.folder)) : r.function_rules;
            std::vector<int> numbers(static_cast<std::size_t>(count));
            for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int>(i + 1);
            return rows_of(
                static_cast<std::size_t>(count), s.folder ? &numbers : nullptr,
                [&](std::size_t i) {
                    return std::vector<std::string>(r.rules.functions[i].texts.begin(),
                                                    r.rules.functions[i].texts.end() - 1);
                },
                [&](std::size_t row) { return s.folder->rules.functions[row][Fun_Mnemonic]; },
                [&](std::size_t i) {
                    return static_cast<int>(i) < r.function_rules
                               ? summary(r.rules.functions[i], {Fun_Function, Fun_Condition, Fun_Value,
                                                                Fun_Channel, Fun_Val, Fun_Next_Function})
                               : None;
                });
        };
        table("functions", t[2557], cells, title(Fun_Mnemonic), side(a, ra), side(b, rb));
        // Function records past the dialog's rows are compared as records.
        auto record = [](const ImageReport& r, std::size_t k) -> const DaliFunction* {
            for (const InspectedFunction& f : r.functions) {
                if (f.record == k) return &f.function;
            }
            return nullptr;
        };
        for (std::size_t k = Function_Rule_Count + 1; k < Function_Records; ++k) {
            const DaliFunction* fa = record(ia, k);
            const DaliFunction* fb = record(ib, k);
            auto show = [](const DaliFunction* f) {
                return f ? "code " + std::to_string(f->Function_Code) + ", condition " +
                               std::to_string(f->Condition_Code) + ", channel " +
                               std::to_string(f->Channel_Code) + ", val " + std::to_string(f->Val) +
                               ", next " + std::to_string(f->Next_Function)
                         : None;
            };
            add("functions", "function record " + std::to_string(k), "record", show(fa), show(fb));
        }
    }

    template <typename Rule, typename Col>
    void modbus(const char* section, int tab, std::span<const ColumnDef> cols, Col first, Col mnemonic_col,
                std::initializer_list<Col> shown, std::vector<Rule> ModbusTables::*table_of, int count_a,
                int count_b, const RecoveredConfiguration& ra, const RecoveredConfiguration& rb) {
        std::vector<std::string> cells;
        for (int c = first; c < mnemonic_col; ++c)
            cells.push_back(t[cols[static_cast<std::size_t>(c)].title_entry]);
        auto side = [&](const DiffSide& s, const RecoveredConfiguration& r, int count) {
            auto taken = [](const Rule& x) { return modbus_format::dialog_yes(x.texts[1]); };
            const std::vector<Rule>* folder = s.folder ? &(s.folder->modbus.*table_of) : nullptr;
            const std::vector<int> folder_rows = folder ? taken_rows(*folder, taken) : std::vector<int>{};
            const std::vector<Rule>& image = r.modbus.*table_of;
            return rows_of(
                static_cast<std::size_t>(count), folder ? &folder_rows : nullptr,
                [&](std::size_t i) {
                    std::vector<std::string> v;
                    for (int c = first; c < mnemonic_col; ++c) v.push_back(image[i][static_cast<Col>(c)]);
                    return v;
                },
                [&](std::size_t row) { return (*folder)[row][mnemonic_col]; },
                [&](std::size_t i) { return summary(image[i], shown); });
        };
        table(section, t[tab], cells, t[cols[static_cast<std::size_t>(mnemonic_col)].title_entry],
              side(a, ra, count_a), side(b, rb, count_b));
    }

    void bytes_left() {
        if (!out.empty() || std::equal(a.image.begin(), a.image.end(), b.image.begin(), b.image.end()))
            return;
        std::size_t first = 0, count = 0;
        for (std::size_t i = 0; i < a.image.size(); ++i) {
            if (a.image[i] != b.image[i]) {
                if (count++ == 0) first = i;
            }
        }
        out.push_back({"image", "image", "bytes",
                       std::to_string(count) + " bytes differ, the first at offset " + std::to_string(first),
                       ""});
    }

    void run() {
        const ImageReport ia = inspect_image(a.image), ib = inspect_image(b.image);
        const RecoveredConfiguration ra = recover_configuration(a.image), rb = recover_configuration(b.image);
        parameters(ia, ib, ra, rb);
        devices(ia, ib);
        access_rules(ia, ib, ra, rb);
        functions(ia, ib, ra, rb);
        modbus("modbus_read", 1708, read_table_spec().columns, RdSlaveID, RdMnemonic,
               {RdSlaveID, RdType, RdAddress, RdNPoint, RdPollTime, RdMaxError, RdPosition, RdBit, RdSwap},
               &ModbusTables::read, ra.read_requests, rb.read_requests, ra, rb);
        modbus("modbus_write", 1709, write_table_spec().columns, WrSlaveID, WrMnemonic,
               {WrSlaveID, WrType, WrAddress, WrNPoint, WrPollTime, WrOnChange, WrOnCMD, WrMaxError,
                WrPosition, WrBit, WrSwap},
               &ModbusTables::write, ra.write_requests, rb.write_requests, ra, rb);
        bytes_left();
    }
};

}  // namespace

DiffSide load_diff_side(const fs::path& path, BadChecksum bad_checksum) {
    DiffSide side;
    side.name = path.string();
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        const ProjectFiles files = ProjectFiles::in_folder(path);
        // Each missing file builds as its defaults: with none at all, any folder would compare.
        if (project_files_in(path).empty()) {
            throw VarnistoError("\"" + path.string() + "\" holds no project file (" + ParGen_File_Name +
                                ", " + DALI_Access_File_Name + ", " + DALI2_Access_File_Name + ", " +
                                ModbusM_SetAccess_File_Name + "): it is no configuration folder");
        }
        const ProjectDocuments docs = ProjectDocuments::read(files);
        side.image = Build_Image(docs).image;
        FolderTexts texts;
        read_rule_tables(docs.DALI2_Access, texts.rules);
        Load_Modbus_Access(docs, texts.modbus);
        side.folder = std::move(texts);
        return side;
    }
    if (!fs::is_regular_file(path, ec)) {
        throw VarnistoError("\"" + path.string() + "\" is neither a configuration folder nor an image file");
    }
    const std::string bytes = read_file(path);
    if (bytes.size() != Image_Size) {
        throw VarnistoError("\"" + path.string() + "\" is " + std::to_string(bytes.size()) +
                            " bytes long; a configuration image is " + std::to_string(Image_Size) + " bytes");
    }
    side.image.assign(bytes.begin(), bytes.end());
    const ImageReport report = inspect_image(side.image);
    if (!report.checksum_ok) {
        const std::string what = "\"" + path.string() +
                                 "\": the parameter block's checksum does not match (stored " +
                                 std::to_string(report.stored_checksum) + ", computed " +
                                 std::to_string(report.computed_checksum) + ")";
        if (bad_checksum == BadChecksum::Refuse)
            throw VarnistoError(what + "; the file is damaged or no image a build wrote");
        side.notes.push_back(what + "; compared all the same");
    }
    return side;
}

std::vector<DiffLine> diff_configurations(const DiffSide& a, const DiffSide& b, const StringTable& texts) {
    if (a.image.size() != Image_Size || b.image.size() != Image_Size) {
        throw VarnistoError("a configuration image is " + std::to_string(Image_Size) + " bytes");
    }
    Differ d{a, b, texts, {}};
    d.run();
    return std::move(d.out);
}

std::vector<DiffLine> diff_images(Bytes a, Bytes b, const StringTable& texts) {
    DiffSide sa{"A", {a.begin(), a.end()}, std::nullopt};
    DiffSide sb{"B", {b.begin(), b.end()}, std::nullopt};
    return diff_configurations(sa, sb, texts);
}

const char* kind_name(DiffKind kind) {
    switch (kind) {
        case DiffKind::Added:
            return "added";
        case DiffKind::Removed:
            return "removed";
        case DiffKind::Moved:
            return "moved";
        case DiffKind::Changed:
            break;
    }
    return "changed";
}

std::string diff_text(const std::vector<DiffLine>& lines) {
    std::string s;
    for (const DiffLine& d : lines) {
        s += d.item + ": " + d.field + ": " + d.a;
        if (d.section != "image") s += " -> " + d.b;
        s += "\n";
    }
    return s;
}

std::string diff_json(const std::string& a, const std::string& b, const std::vector<DiffLine>& lines) {
    using Json = nlohmann::ordered_json;
    Json j;
    j["a"] = a;
    j["b"] = b;
    j["equal"] = lines.empty();
    Json& list = j["differences"] = Json::array();
    for (const DiffLine& d : lines) {
        list.push_back({{"kind", kind_name(d.kind)},
                        {"section", d.section},
                        {"item", d.item},
                        {"field", d.field},
                        {"a", d.a},
                        {"b", d.b}});
    }
    return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace varnisto::image
