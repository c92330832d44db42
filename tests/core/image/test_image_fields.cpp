// The field tables of the image records: that they describe a possible layout, that writer and
// decoder agree through them, and that inspect, diff and unpack name and place exactly the
// fields they declare.
#include <gtest/gtest.h>

#include <bit>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "image/image_diff.h"
#include "image/image_fields.h"
#include "image/image_unpack.h"
#include "image_fixtures.h"

using namespace varnisto;
using namespace varnisto::image;

namespace {

using Rng = std::mt19937;

std::vector<std::uint8_t> full_image() {
    return Build_Image(ImageFiles::in_folder(test::fixtures_dir() / "image_full")).image;
}

void fix_checksum(std::vector<std::uint8_t>& image) {
    std::span<std::uint8_t> block = std::span(image).subspan(Parameter_Block_Offset, Parameter_Block_Size);
    put(block, ParamField::Block_Checksum, Block_Checksum(block));
}

// Bits of a field's bytes, as a mask over its record's bits (bit 8 * byte + n).
template <typename Def>
std::vector<bool> bits_of(const Def& f, std::size_t record_size) {
    std::vector<bool> bits(8 * record_size, false);
    std::size_t from = 8 * std::size_t{f.offset}, count = 8 * std::size_t{f.size};
    if (f.kind == Kind::Part) {
        from += f.part.shift;
        count = f.part.width;
    }
    for (std::size_t i = from; i < from + count && i < bits.size(); ++i) bits[i] = true;
    return bits;
}

template <typename Handle>
void check_table(std::size_t record_size, const char* record) {
    SCOPED_TRACE(record);
    const auto table = fields_of(Handle{});
    std::set<std::string> names;
    for (const auto& f : table) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(names.insert(f.name).second) << "a second field of this name";
        EXPECT_GT(f.size, 0);
        EXPECT_LE(std::size_t{f.offset} + f.size, record_size) << "past the end of the record";
        if (f.kind == Kind::Part) {
            EXPECT_GT(f.part.width, 0);
            EXPECT_LE(f.part.shift + f.part.width, 8 * f.size) << "past its packed word";
            EXPECT_LE(f.part.width, 8 * f.member.size()) << "more bits than its member holds";
            const bool packed = std::any_of(table.begin(), table.end(), [&](const auto& p) {
                return p.kind == Kind::Packed && p.offset == f.offset && p.size == f.size;
            });
            EXPECT_TRUE(packed) << "no packed word at its offset";
        } else if (!f.member.empty()) {
            EXPECT_EQ(f.member.size(), f.size) << "its member is not as wide as its bytes";
        } else {
            EXPECT_TRUE(f.kind == Kind::Packed || f.kind == Kind::Checksum || f.kind == Kind::Flags)
                << "a field nothing writes";
        }
        std::uint32_t seen = 0;
        for (const FlagBit& b : f.bits) {
            EXPECT_EQ(std::popcount(b.mask), 1) << b.name;
            EXPECT_EQ(seen & b.mask, 0u) << b.name << " shares its bit";
            if (f.size < 4) {
                EXPECT_LT(b.mask, 1u << (8 * f.size)) << b.name << " lies outside the field";
            }
            seen |= b.mask;
        }
        EXPECT_EQ(f.bits.empty(), f.kind != Kind::Flags) << "named bits belong to a Flags field only";
    }
    // Fields share bits only as a packed word and its parts; the parts of a word fill it.
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t k = i + 1; k < table.size(); ++k) {
            const auto &a = table[i], &b = table[k];
            const bool word_and_part = (a.kind == Kind::Packed && b.kind == Kind::Part) ||
                                       (a.kind == Kind::Part && b.kind == Kind::Packed);
            if (word_and_part && a.offset == b.offset) continue;
            const std::vector<bool> ba = bits_of(a, record_size), bb = bits_of(b, record_size);
            for (std::size_t n = 0; n < ba.size(); ++n)
                EXPECT_FALSE(ba[n] && bb[n]) << a.name << " and " << b.name << " share bit " << n;
        }
        if (table[i].kind == Kind::Packed) {
            std::vector<bool> filled(8 * record_size, false);
            for (const auto& p : table) {
                if (p.kind != Kind::Part || p.offset != table[i].offset) continue;
                const std::vector<bool> bp = bits_of(p, record_size);
                for (std::size_t n = 0; n < bp.size(); ++n) filled[n] = filled[n] || bp[n];
            }
            EXPECT_EQ(filled, bits_of(table[i], record_size))
                << table[i].name << " is not filled by its parts";
        }
    }
}

// A random value for a field that its member and, for a part, its bit range hold.
template <typename Def>
std::uint32_t random_value(Rng& rng, const Def& f) {
    std::uint32_t v = rng();
    if (f.kind == Kind::Part) return v & ((std::uint32_t{1} << f.part.width) - 1);
    if (f.member.size() < 4) v &= (std::uint32_t{1} << (8 * f.member.size())) - 1;
    return v;
}

template <typename Handle, typename Record>
Record random_record(Rng& rng) {
    Record r{};
    for (const auto& f : fields_of(Handle{})) {
        if (!f.member.empty()) f.member.set(r, random_value(rng, f));
    }
    return r;
}

// Every kept field of two records, compared through the table so a failure names the field.
template <typename Handle, typename Record>
void expect_same_fields(const Record& got, const Record& want, const std::string& where) {
    for (const auto& f : fields_of(Handle{})) {
        EXPECT_EQ(value_of(got, f), value_of(want, f)) << where << " " << f.name;
    }
}

// The bytes of record `i` of a table in the image.
std::span<const std::uint8_t> record_of(const std::vector<std::uint8_t>& image, std::size_t table,
                                        std::size_t size, std::size_t i) {
    return std::span(image).subspan(table + i * size, size);
}

}  // namespace

TEST(ImageFields, EveryFieldLiesInsideItsRecordAndOnlyPartsShareBits) {
    check_table<RequestField>(Request_Record_Size, "request record");
    check_table<RuleField>(Rule_Record_Size, "rule record");
    check_table<FunctionField>(Function_Record_Size, "function record");
    check_table<ParamField>(Parameter_Block_Size, "parameter block");
    check_table<DaliField>(Device_Record_Offset, "DALI section");
    check_table<DeviceField>(Device_Record_Size, "device record");
    // No named field of the block lies on one of its constants.
    for (const BlockField& f : block_fields()) {
        for (const BlockConstant& c : block_constants()) {
            EXPECT_TRUE(c.offset + c.size <= f.offset || f.offset + f.size <= c.offset)
                << f.name << " and the constant at " << c.offset;
        }
    }
}

// Random records written into a whole image and decoded from it: every field comes back.
TEST(ImageFields, WriterAndDecoderAgreeOnRandomRecords) {
    Rng rng(1590);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto s = std::make_unique<ImageSections>();
        for (ModbusRequest& q : s->requests) q = random_record<RequestField, ModbusRequest>(rng);
        for (DaliRule& d : s->rules) d = random_record<RuleField, DaliRule>(rng);
        for (std::size_t i = 1; i < Function_Records; ++i)
            s->functions[i] = random_record<FunctionField, DaliFunction>(rng);
        for (std::uint16_t& flags : s->dali.Device_Flags) flags = static_cast<std::uint16_t>(rng());
        s->params = random_record<ParamField, ParameterBlock>(rng);
        s->params.Request_Count = Request_Records;
        s->params.Rule_Count = Rule_Records;
        // The last function record is not zero, so every record is decoded.
        s->functions[Function_Records - 1].Val = 1;

        const std::vector<std::uint8_t> image = assemble_image(*s);
        ASSERT_EQ(image.size(), Image_Size);
        const ImageReport r = inspect_image(image);
        ASSERT_TRUE(r.valid());
        ASSERT_EQ(r.requests.size(), Request_Records);
        for (std::size_t i = 0; i < Request_Records; ++i) {
            expect_same_fields<RequestField>(r.requests[i].request, s->requests[i],
                                             "request " + std::to_string(i));
        }
        ASSERT_EQ(r.rules.size(), Rule_Records);
        for (std::size_t i = 0; i < Rule_Records; ++i) {
            expect_same_fields<RuleField>(r.rules[i].rule, s->rules[i], "rule " + std::to_string(i));
            EXPECT_EQ(r.rules[i].key, Rule_Key(s->rules[i])) << "rule " << i;
        }
        ASSERT_EQ(r.functions.size(), Function_Records - 1);
        for (std::size_t i = 1; i < Function_Records; ++i) {
            expect_same_fields<FunctionField>(r.functions[i - 1].function, s->functions[i],
                                              "function " + std::to_string(i));
        }
        EXPECT_EQ(r.device_flags, s->dali.Device_Flags);
        for (const BlockField& f : block_fields()) {
            if (f.kind != Kind::Checksum) {
                EXPECT_EQ(r.field(f.handle).value, value_of(s->params, f)) << f.name;
            }
        }
    }
}

// Bytes decoded and written again come back as they were, wherever a field lies.
TEST(ImageFields, DecodedRecordsWriteTheSameBytes) {
    Rng rng(31590);
    auto again = [&](auto handle, std::size_t size, auto record) {
        using Handle = decltype(handle);
        for (int round = 0; round < 200; ++round) {
            std::vector<std::uint8_t> bytes(size), declared(size, 0);
            for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng());
            for (const auto& f : fields_of(Handle{}))
                for (std::size_t i = 0; i < f.size; ++i) declared[f.offset + i] = 1;
            for (std::size_t i = 0; i < size; ++i)
                if (!declared[i]) bytes[i] = 0;
            decode<Handle>(bytes, record);
            std::vector<std::uint8_t> written(size, 0);
            encode<Handle>(written, record);
            ASSERT_EQ(written, bytes) << "round " << round;
        }
    };
    again(RequestField{}, Request_Record_Size, ModbusRequest{});
    again(RuleField{}, Rule_Record_Size, DaliRule{});
    again(FunctionField{}, Function_Record_Size, DaliFunction{});
}

// Inspect names the fields of the tables, in their order, and nothing else of a record.
TEST(ImageFields, InspectNamesExactlyTheDeclaredFields) {
    const ImageReport r = inspect_image(full_image());
    ASSERT_TRUE(r.valid());
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(report_json(r, "bank.bin"));

    std::vector<std::string> keys, names;
    for (const auto& [key, value] : j["parameters"].items()) keys.push_back(key);
    for (const BlockField& f : block_fields()) names.emplace_back(f.name);
    EXPECT_EQ(keys, names);

    // A record's keys: "record", then each field with the text of its code and its bits.
    auto expected_keys = [](auto handle) {
        std::vector<std::string> out{"record"};
        for (const auto& f : fields_of(decltype(handle){})) {
            out.emplace_back(f.name);
            if (f.text_name) out.emplace_back(f.text_name);
            for (const FlagBit& b : f.bits) out.emplace_back(b.name);
        }
        return out;
    };
    auto keys_of = [](const nlohmann::ordered_json& o) {
        std::vector<std::string> out;
        for (const auto& [key, value] : o.items()) out.push_back(key);
        return out;
    };
    ASSERT_FALSE(j["requests"].empty());
    ASSERT_FALSE(j["rules"].empty());
    ASSERT_FALSE(j["functions"].empty());
    for (const auto& o : j["requests"]) EXPECT_EQ(keys_of(o), expected_keys(RequestField{}));
    for (const auto& o : j["rules"]) EXPECT_EQ(keys_of(o), expected_keys(RuleField{}));
    for (const auto& o : j["functions"]) EXPECT_EQ(keys_of(o), expected_keys(FunctionField{}));
    // The companions are what their fields name: a request's flags, a rule's type, a function's codes.
    EXPECT_EQ(j["requests"][4]["Request_Flags"], 0x15);
    EXPECT_EQ(j["requests"][4]["Swap"], true);
    EXPECT_EQ(j["rules"][0]["Type_Name"], "Push Button");

    // The text's block lines: each field's name, in table order.
    const std::string text = report_text(r, "bank.bin");
    std::size_t at = text.find("\nParameter block:\n");
    ASSERT_NE(at, std::string::npos);
    at = text.find('\n', at + 1) + 1;
    std::vector<std::string> lines;
    for (std::size_t end; (end = text.find('\n', at)) != at; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        lines.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    EXPECT_EQ(lines, names);
}

// A request line names its values by the table's words, each where the table puts its bytes.
TEST(ImageFields, InspectShowsEachRequestFieldFromItsOwnBytes) {
    std::vector<std::uint8_t> image = full_image();
    const std::size_t at = Request_Table_Offset + 2 * Request_Record_Size;
    std::span<std::uint8_t> record = std::span(image).subspan(at, Request_Record_Size);
    std::uint32_t v = 101;
    for (const RequestDef& f : request_fields) {
        if (f.kind == Kind::Number) put(record, f, v++);
    }
    const ImageReport r = inspect_image(image);
    ASSERT_GE(r.requests.size(), 3u);
    const std::string text = report_text(r, "f");
    std::string line = text.substr(text.find("  #2: "));
    line = line.substr(0, line.find('\n'));
    v = 101;
    for (const RequestDef& f : request_fields) {
        if (f.kind != Kind::Number) continue;
        EXPECT_NE(line.find(std::string(f.label) + " " + std::to_string(v)), std::string::npos)
            << f.name << " in " << line;
        EXPECT_EQ(get(record_of(image, Request_Table_Offset, Request_Record_Size, 2), f), v) << f.name;
        ++v;
    }
}

// Diff names a parameter the dialogs do not show by its declared name, and only the field that
// changed.
TEST(ImageFields, DiffAndUnpackNameABlockFieldByItsDeclaredName) {
    const std::vector<std::uint8_t> base = full_image();
    const StringTable english;
    for (ParamField h :
         {ParamField::Data_Bits, ParamField::Rule_Position_End, ParamField::Request_Table_Addr,
          ParamField::Rule_Table_Addr, ParamField::Function_Table_Addr, ParamField::DALI_Section_Addr}) {
        SCOPED_TRACE(name_of(h));
        std::vector<std::uint8_t> changed = base;
        std::span<std::uint8_t> block =
            std::span(changed).subspan(Parameter_Block_Offset, Parameter_Block_Size);
        const std::uint32_t was = get(block, h);
        put(block, h, was + 1);
        fix_checksum(changed);
        const std::vector<DiffLine> lines = diff_images(base, changed, english);
        ASSERT_EQ(lines.size(), 1u);
        // The end of the rules' positions is shown with the rules.
        const bool rules = h == ParamField::Rule_Position_End;
        EXPECT_EQ(lines[0].section, rules ? "access_rules" : "parameters");
        EXPECT_EQ(lines[0].item, rules ? "Set Access" : "Set Communication");
        EXPECT_EQ(lines[0].field, name_of(h));
        EXPECT_EQ(lines[0].a, inspect_image(base).field(h).shown);
        EXPECT_EQ(lines[0].b, inspect_image(changed).field(h).shown);

        // Unpack tells what the folder cannot give back in the same words.
        test::TempDir dir;
        const UnpackResult u = unpack_image(changed, dir / "out");
        EXPECT_FALSE(u.round_trip);
        const std::string wanted =
            std::string(": ") + name_of(h) + ": " + inspect_image(changed).field(h).shown + " in the image";
        EXPECT_TRUE(std::any_of(u.not_recovered.begin(), u.not_recovered.end(), [&](const std::string& s) {
            return s.find(wanted) != std::string::npos;
        })) << wanted;
    }
}

// Unpack writes a number field into the attribute or element its declaration names.
TEST(ImageFields, UnpackWritesEachNumberIntoItsDeclaredSource) {
    std::vector<std::uint8_t> image = full_image();
    const ImageReport before = inspect_image(image);
    ASSERT_GE(before.requests.size(), 1u);
    ASSERT_GE(before.rules.size(), 1u);
    ASSERT_GE(before.functions.size(), 1u);
    std::span<std::uint8_t> bytes(image);
    // Distinct values each field can hold; a coil read, so Bit is kept.
    std::uint32_t next = 7;
    auto distinct = [&](std::uint8_t size) { return size == 1 ? next++ : 1000 + 13 * next++; };

    std::span<std::uint8_t> request = bytes.subspan(Request_Table_Offset, Request_Record_Size);
    put(request, RequestField::Modbus_Function, 1);
    std::map<std::string, std::string> want_request;
    for (const RequestDef& f : request_fields) {
        if (f.kind != Kind::Number || !f.source || f.handle == RequestField::Modbus_Function) continue;
        const std::uint32_t v = distinct(f.size);
        put(request, f, v);
        want_request[source_name(*f.source)] = std::to_string(v);
    }
    std::span<std::uint8_t> rule = bytes.subspan(Rule_Table_Offset, Rule_Record_Size);
    std::map<std::string, std::string> want_rule;
    for (const RuleDef& f : rule_fields) {
        // Number fields, and the channel and instance parts that read back whole.
        const bool plain = f.kind == Kind::Number && f.handle != RuleField::Function_No;
        if (!f.source || !(plain || f.handle == RuleField::Channel || f.handle == RuleField::Instance))
            continue;
        const std::uint32_t v = f.kind == Kind::Part ? next++ % 60 : distinct(f.size);
        put(rule, f, v);
        want_rule[source_name(*f.source)] = std::to_string(v);
    }
    std::span<std::uint8_t> function =
        bytes.subspan(Function_Table_Offset + Function_Record_Size, Function_Record_Size);
    std::map<std::string, std::string> want_function;
    for (FunctionField h : {FunctionField::Val, FunctionField::Next_Function}) {
        const std::uint32_t v = distinct(def(h).size);
        put(function, h, v);
        want_function[source_name(def(h).source.value())] = std::to_string(v);
    }
    std::span<std::uint8_t> block = bytes.subspan(Parameter_Block_Offset, Parameter_Block_Size);
    std::map<std::string, std::string> want_block;
    for (ParamField h : {ParamField::Modbus_Timeout, ParamField::Modbus_Cyclic_Delay,
                         ParamField::Console_Port, ParamField::DALI_Timeout}) {
        const std::uint32_t v = distinct(def(h).size);
        put(block, h, v);
        want_block[source_name(def(h).source.value())] = std::to_string(v);
    }
    fix_checksum(image);

    test::TempDir dir;
    unpack_image(image, dir / "out");
    const ProjectFiles files = ProjectFiles::in_folder(dir / "out");
    pugi::xml_document modbus, dali2, par_gen;
    ASSERT_TRUE(modbus.load_file(files.ModbusM_SetAccess_File.c_str()));
    ASSERT_TRUE(dali2.load_file(files.DALI2_Access_File.c_str()));
    ASSERT_TRUE(par_gen.load_file(files.ParGen_File.c_str()));

    auto expect_row = [](pugi::xml_node row, const std::map<std::string, std::string>& want,
                         const char* what) {
        ASSERT_TRUE(row) << what;
        for (const auto& [attribute, value] : want)
            EXPECT_EQ(std::string(row.attribute(attribute.c_str()).value()), value)
                << what << " " << attribute;
    };
    expect_row(modbus.document_element().child(modbus_format::Read_Section).first_child(), want_request,
               "read row");
    const pugi::xml_node dali2_root = dali2.child(dali2_access::Root_Name);
    expect_row(dali2_root.child(dali2_access::Access_Section).first_child(), want_rule, "access rule");
    expect_row(dali2_root.child(dali2_access::Functions_Section).first_child(), want_function,
               "function rule");
    for (const auto& [element, value] : want_block)
        EXPECT_EQ(std::string(par_gen.document_element().child(element.c_str()).text().get()), value)
            << element;
}
