#include "image/image_diff.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "dali/dali_grids.h"
#include "formats/dali_access_format.h"
#include "formats/modbus_format.h"
#include "formats/par_gen_format.h"
#include "image/image_builder.h"
#include "image/image_fields.h"
#include "image/image_inspect.h"
#include "image/image_unpack.h"
#include "modbus/modbus_file.h"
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

    // "<base> row N", with the folders' own numbers (disabled rows count there) and the first
    // Mnemonic a folder gives.
    std::string row_label(const std::string& base, std::size_t record, const std::vector<int>& rows_a,
                          const std::vector<int>& rows_b, const std::string& mnemonic) const {
        auto number = [&](const std::vector<int>& rows) { return record < rows.size() ? rows[record] : 0; };
        int na = number(rows_a), nb = number(rows_b);
        if (na == 0) na = nb;
        if (nb == 0) nb = na;
        if (na == 0) na = nb = static_cast<int>(record + 1);
        std::string label = base + " row " + std::to_string(na);
        if (nb != na) label += " / " + std::to_string(nb);
        if (!mnemonic.empty()) label += " \"" + mnemonic + "\"";
        return label;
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
        const auto cols = device_columns();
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

    void access_rules(const ImageReport& ia, const ImageReport& ib, const RecoveredConfiguration& ra,
                      const RecoveredConfiguration& rb) {
        auto taken = [](const AccessRule& r) { return r.Enable; };
        const std::vector<int> rows_a =
            a.folder ? taken_rows(a.folder->rules.access, taken) : std::vector<int>{};
        const std::vector<int> rows_b =
            b.folder ? taken_rows(b.folder->rules.access, taken) : std::vector<int>{};
        auto mnemonic = [](const std::optional<FolderTexts>& f, const std::vector<int>& rows, std::size_t i) {
            return f && i < rows.size() ? f->rules.access[static_cast<std::size_t>(rows[i] - 1)][Acc_Mnemonic]
                                        : std::string();
        };
        const auto cols = access_columns();
        const std::size_t n = static_cast<std::size_t>(std::max(ra.access_rules, rb.access_rules));
        for (std::size_t i = 0; i < n; ++i) {
            std::string ma = mnemonic(a.folder, rows_a, i), mb = mnemonic(b.folder, rows_b, i);
            const std::string item = row_label(t[2556], i, rows_a, rows_b, ma.empty() ? mb : ma);
            const bool in_a = i < static_cast<std::size_t>(ra.access_rules),
                       in_b = i < static_cast<std::size_t>(rb.access_rules);
            const AccessRule& xa = ra.rules.access[i];
            const AccessRule& xb = rb.rules.access[i];
            if (in_a != in_b) {
                auto show = [&](bool in, const AccessRule& r) {
                    return in ? summary(r, {Acc_DeviceSensor, Acc_Type, Acc_ChannelNumber, Acc_Instance,
                                            Acc_Command, Acc_TimeSend, Acc_TimeOut, Acc_Function,
                                            Acc_Position, Acc_NumBytes})
                              : None;
                };
                add("access_rules", item, "row", show(in_a, xa), show(in_b, xb));
                continue;
            }
            for (int c = Acc_DeviceSensor; c < Acc_Mnemonic; ++c) {
                const AccessText at = static_cast<AccessText>(c);
                add("access_rules", item, t[cols[static_cast<std::size_t>(access_column(at))].title_entry],
                    xa[at], xb[at]);
            }
            add("access_rules", item, name_of(RuleField::Event), std::to_string(ia.rules[i].rule.Event),
                std::to_string(ib.rules[i].rule.Event));
            if (folders())
                add("access_rules", item,
                    t[cols[static_cast<std::size_t>(access_column(Acc_Mnemonic))].title_entry], ma, mb);
        }
    }

    void functions(const ImageReport& ia, const ImageReport& ib, const RecoveredConfiguration& ra,
                   const RecoveredConfiguration& rb) {
        const auto cols = function_columns();
        auto in_use = [](const std::optional<FolderTexts>& f) {
            if (!f) return 0;
            int n = 0;
            while (n < Function_Rule_Count && f->rules.functions[static_cast<std::size_t>(n)].in_use()) ++n;
            return n;
        };
        const int images = std::max(ra.function_rules, rb.function_rules);
        const int n = folders() ? std::max({images, in_use(a.folder), in_use(b.folder)}) : images;
        for (int k = 1; k <= n; ++k) {
            const std::size_t i = static_cast<std::size_t>(k - 1);
            auto mnemonic = [&](const std::optional<FolderTexts>& f) {
                return f ? f->rules.functions[i][Fun_Mnemonic] : std::string();
            };
            const std::string ma = mnemonic(a.folder), mb = mnemonic(b.folder);
            const std::string item = row_label(t[2557], i, {}, {}, ma.empty() ? mb : ma);
            const bool in_a = k <= ra.function_rules, in_b = k <= rb.function_rules;
            const FunctionRule& xa = ra.rules.functions[i];
            const FunctionRule& xb = rb.rules.functions[i];
            if (in_a != in_b) {
                auto show = [&](bool in, const FunctionRule& r) {
                    return in ? summary(r, {Fun_Function, Fun_Condition, Fun_Value, Fun_Channel, Fun_Val,
                                            Fun_Next_Function})
                              : None;
                };
                add("functions", item, "row", show(in_a, xa), show(in_b, xb));
            } else if (in_a) {
                for (int c = Fun_Function; c < Fun_Mnemonic; ++c) {
                    const FunctionText ft = static_cast<FunctionText>(c);
                    add("functions", item, t[cols[static_cast<std::size_t>(function_column(ft))].title_entry],
                        xa[ft], xb[ft]);
                }
            }
            if (folders())
                add("functions", item,
                    t[cols[static_cast<std::size_t>(function_column(Fun_Mnemonic))].title_entry], ma, mb);
        }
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
    void modbus(const char* section, int tab, std::span<const ColumnDef> cols, int count_a, int count_b,
                const std::vector<Rule>& xa, const std::vector<Rule>& xb, const std::vector<Rule>* folder_a,
                const std::vector<Rule>* folder_b, Col first, Col mnemonic_col,
                std::initializer_list<Col> shown) {
        auto taken = [](const Rule& r) { return modbus_format::dialog_yes(r.texts[1]); };
        const std::vector<int> rows_a = folder_a ? taken_rows(*folder_a, taken) : std::vector<int>{};
        const std::vector<int> rows_b = folder_b ? taken_rows(*folder_b, taken) : std::vector<int>{};
        auto mnemonic = [&](const std::vector<Rule>* f, const std::vector<int>& rows, std::size_t i) {
            return f && i < rows.size() ? (*f)[static_cast<std::size_t>(rows[i] - 1)][mnemonic_col]
                                        : std::string();
        };
        const std::size_t n = static_cast<std::size_t>(std::max(count_a, count_b));
        for (std::size_t i = 0; i < n; ++i) {
            const std::string ma = mnemonic(folder_a, rows_a, i), mb = mnemonic(folder_b, rows_b, i);
            const std::string item = row_label(t[tab], i, rows_a, rows_b, ma.empty() ? mb : ma);
            const bool in_a = i < static_cast<std::size_t>(count_a),
                       in_b = i < static_cast<std::size_t>(count_b);
            if (in_a != in_b) {
                add(section, item, "row", in_a ? summary(xa[i], shown) : None,
                    in_b ? summary(xb[i], shown) : None);
                continue;
            }
            for (int c = first; c < mnemonic_col; ++c) {
                const Col col = static_cast<Col>(c);
                add(section, item, t[cols[static_cast<std::size_t>(c)].title_entry], xa[i][col], xb[i][col]);
            }
            if (folder_a && folder_b)
                add(section, item, t[cols[static_cast<std::size_t>(mnemonic_col)].title_entry], ma, mb);
        }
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
        modbus("modbus_read", 1708, read_columns(), ra.read_requests, rb.read_requests, ra.modbus.read,
               rb.modbus.read, a.folder ? &a.folder->modbus.read : nullptr,
               b.folder ? &b.folder->modbus.read : nullptr, RdSlaveID, RdMnemonic,
               {RdSlaveID, RdType, RdAddress, RdNPoint, RdPollTime, RdMaxError, RdPosition, RdBit, RdSwap});
        modbus("modbus_write", 1709, write_columns(), ra.write_requests, rb.write_requests, ra.modbus.write,
               rb.modbus.write, a.folder ? &a.folder->modbus.write : nullptr,
               b.folder ? &b.folder->modbus.write : nullptr, WrSlaveID, WrMnemonic,
               {WrSlaveID, WrType, WrAddress, WrNPoint, WrPollTime, WrOnChange, WrOnCMD, WrMaxError,
                WrPosition, WrBit, WrSwap});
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
        const fs::path all[] = {files.ParGen_File, files.DALI_Access_File, files.DALI2_Access_File,
                                files.ModbusM_SetAccess_File};
        const bool none = std::all_of(std::begin(all), std::end(all), [](const fs::path& f) {
            std::error_code ec2;
            return fs::symlink_status(f, ec2).type() == fs::file_type::not_found;
        });
        if (none) {
            throw VarnistoError("\"" + path.string() + "\" holds no project file (" + ParGen_File_Name +
                                ", " + DALI_Access_File_Name + ", " + DALI2_Access_File_Name + ", " +
                                ModbusM_SetAccess_File_Name + "): it is no configuration folder");
        }
        side.image = Build_Image(files).image;
        FolderTexts texts;
        read_rule_tables(files.DALI2_Access_File, texts.rules);
        Load_Modbus_Access(files.ModbusM_SetAccess_File, texts.modbus);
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
        list.push_back(
            {{"section", d.section}, {"item", d.item}, {"field", d.field}, {"a", d.a}, {"b", d.b}});
    }
    return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace varnisto::image
