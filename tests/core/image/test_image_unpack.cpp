// Unpack: from an image back to the project files, and building them again gives the same
// bytes; the golden configuration, random configurations, and the refusals.
#include <gtest/gtest.h>

#include <random>

#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "image/image_builder.h"
#include "image/image_diff.h"
#include "image/image_unpack.h"
#include "modbus/modbus_file.h"
#include "params/par_gen.h"
#include "test_files.h"
#include "util/atomic_file.h"
#include "util/errors.h"

using namespace varnisto;
using namespace varnisto::image;
namespace fs = std::filesystem;

namespace {

// Returns only the image bytes; counts and warnings of the build are dropped.
std::vector<std::uint8_t> build(const fs::path& folder) {
    return Build_Image(ImageFiles::in_folder(folder)).image;
}

// Looks for a part of a line, so the tests do not depend on the full wording or on the order of
// the messages.
bool mentions(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines) {
        if (l.find(part) != std::string::npos) return true;
    }
    return false;
}

// Every file and folder under `dir` with its content, to see that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // The map sorts by path, so two snapshots compare equal whatever order the directory iterator
    // takes.
    std::map<std::string, std::string> out;
    std::error_code ec;
    // A folder that does not exist gives an empty map instead of an exception from the iterator
    // below.
    if (!fs::exists(dir, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // Folders are entered too, otherwise an empty folder left behind would go unnoticed.
        out[e.path().string()] = e.is_regular_file() ? test::read_text(e.path()) : "<dir>";
    }
    return out;
}

}  // namespace

TEST(Unpack, GoldenConfigurationRoundTripsInTheDialogsTexts) {
    test::TempDir dir;
    const std::vector<std::uint8_t> image = build(test::fixtures_dir() / "image_full");
    const fs::path out = dir / "Recovered";
    UnpackResult r = unpack_image(image, out);
    EXPECT_TRUE(r.round_trip);
    // Builds the unpacked folder again here, so the test does not rest on the round_trip flag
    // alone.
    EXPECT_EQ(build(out), image);
    EXPECT_EQ(r.written.size(), 4u);
    EXPECT_TRUE(fs::is_directory(out / "bin"));
    // The bin folder is created empty: unpacking writes project files and leaves the image to a
    // later build.
    EXPECT_FALSE(fs::exists(out / "bin" / "bank.bin"));

    // What the dialogs will show when they open the folder.
    ParGen p = Load_ParGen(out / "ParGen.xml");
    EXPECT_EQ(p.MTCPs_IP, (std::array<std::string, 4>{"10", "1", "2", "30"}));
    EXPECT_TRUE(p.MTCPs_EN_GAT);
    EXPECT_EQ(p.ModbusM_SERIAL, 1);
    EXPECT_EQ(p.ModbusM_BAUDRATE, 4);
    EXPECT_EQ(p.ModbusM_PARITY, 2);
    EXPECT_TRUE(p.DALI_SWITCH_OFF);
    EXPECT_EQ(p.DALI_TIMEOUT, "5000");
    DeviceTable devices = read_device_table(out / "DALI_Access.xml");
    EXPECT_TRUE(devices[5].Enabled && devices[5].Min_Max_Value);
    EXPECT_EQ(devices[5].Recall_Level, "Recall Old Value Level for Switch");
    EXPECT_FALSE(devices[7].Enabled);
    // Device 12 is not enabled, yet its recall level is in the flag word and comes back.
    EXPECT_EQ(devices[12].Recall_Level, "Recall Min-Max Level for Switch");
    RuleTables rules;
    read_rule_tables(out / "DALI2_Access.xml", rules);
    EXPECT_EQ(rules.access[0][Acc_Type], "Push Button");
    // The image holds only the function's number, so the name after the dash stays empty.
    EXPECT_EQ(rules.access[0][Acc_Function], "1 - ");
    EXPECT_EQ(rules.access[0][Acc_NumBytes], "2");
    EXPECT_EQ(rules.access[1][Acc_Type], "Led Lamp");  // the disabled rule of the file is gone
    EXPECT_EQ(rules.access[1][Acc_Function], "0 - None");
    // The fixture has three enabled rules, which now fill rows 0 to 2 without gaps.
    EXPECT_FALSE(rules.access[3].in_use());
    // The image holds 2.0 for this function and for the next one, yet the first must read "Short
    // Press" and the second "Occupied".
    EXPECT_EQ(rules.functions[0][Fun_Value], "Short Press");
    EXPECT_EQ(rules.functions[1][Fun_Value], "Occupied");
    EXPECT_EQ(rules.functions[2][Fun_Value], "2.5");
    EXPECT_EQ(rules.functions[3][Fun_Value], "1");  // "abc" reads as 1
    EXPECT_EQ(rules.functions[0][Fun_Channel], "DALI Group 3");
    ModbusTables modbus;
    Load_Modbus_Access(out / "ModbusM_SetAccess.xml", modbus);
    EXPECT_EQ(modbus.read[1][RdType], "Coil Status");
    EXPECT_EQ(modbus.read[1][RdBit], "3");
    EXPECT_EQ(modbus.read[2][RdSwap], "N");  // "y" never set the swap bit
    // Writes have a table of their own again: write row 1 is request record 4 of the image, after
    // three reads and one write.
    EXPECT_EQ(modbus.write[1][WrOnChange], "Y");
    EXPECT_EQ(modbus.write[1][WrOnCMD], "Y");

    // The builder's extras the dialogs never save, and the texts no image holds, in the message.
    EXPECT_TRUE(mentions(r.not_recovered, "DALI device 63 Dimming Mode \"Start Break\""))
        << ::testing::PrintToString(r.not_recovered);
    // Rules are numbered from 1 after the disabled one has dropped out, so row 4 of the fixture is
    // rule 3 in this message.
    EXPECT_TRUE(mentions(r.not_recovered, "access rule 3 Event 2"));
    EXPECT_TRUE(mentions(r.not_recovered, "Mnemonics"));
    EXPECT_TRUE(mentions(r.not_recovered, "disabled"));
}

// A folder with no project files still builds. Unpacking its image must leave ParGen.xml out and
// say so in not_recovered, and the other three files are written.
TEST(Unpack, ImageOfAFolderWithoutParGenWritesNoParGen) {
    test::TempDir dir;
    fs::create_directories(dir / "Empty");
    const std::vector<std::uint8_t> image = build(dir / "Empty");
    UnpackResult r = unpack_image(image, dir / "Out");
    EXPECT_TRUE(r.round_trip);
    EXPECT_FALSE(fs::exists(dir / "Out" / "ParGen.xml"));
    EXPECT_EQ(r.written.size(), 3u);
    EXPECT_TRUE(mentions(r.not_recovered, "ParGen.xml"));
}

// Files by hand that reach corners of the packed rule key: a channel past 63 carries into the
// Type bits, an Event past 10 bits into the flag bits.
TEST(Unpack, RuleKeysWithCarriesRoundTrip) {
    struct Case {
        const char* label;
        const char* attrs;
    };
    // Channel 200 is 3 * 64 + 8: the 8 stays in the six channel bits and the 3 goes into the Type
    // bits from bit 14 on. Event 4000 is 3 * 1024 + 928, so 3 reaches the flag bits at bit 29.
    // Event 65535 starting at bit 19 is wider than the 32-bit key. Such keys can be read back as
    // other field values; what counts is that the unpacked folder builds the same image.
    for (Case c :
         {Case{"channel 200 on a device", R"(DeviceSensor="Device" Type="Sequencer" ChannelNumber="200")"},
          Case{"channel 255 on a sensor",
               R"(DeviceSensor="Sensor" Type="Relative Input" ChannelNumber="255" NumBytes="2")"},
          Case{"event 4000 on a sensor",
               R"(DeviceSensor="Sensor" Type="Push Button" ChannelNumber="1" NumBytes="1" Event="4000")"},
          Case{"event 65535 on a device",
               R"(DeviceSensor="Device" Type="Dimmer" ChannelNumber="1" Event="65535")"}}) {
        // A folder per case, because unpack_image refuses a target that already holds files.
        test::TempDir dir;
        test::write_text(
            dir / "A" / "DALI2_Access.xml",
            std::string("<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules><row Enable=\"Y\" ") +
                c.attrs +
                R"( Instance="7" Command="1" TimeSend="1" TimeOut="1" Function="0 - None" Position="3"/></DALI2_SetAccess_Rules></DALI2_Access>)");
        const std::vector<std::uint8_t> image = build(dir / "A");
        UnpackResult r = unpack_image(image, dir / "B");
        EXPECT_TRUE(r.round_trip) << c.label << ": " << ::testing::PrintToString(r.not_recovered);
    }
}

TEST(Unpack, RefusesBadImagesAndUsedFoldersChangingNothing) {
    const std::vector<std::uint8_t> good = build(test::fixtures_dir() / "image_full");
    std::vector<std::uint8_t> bad_checksum = good;
    // Flips one bit in the parameter block and leaves the stored checksum alone, so the size is
    // right and only the sum is wrong.
    bad_checksum[Parameter_Block_Offset + 40] ^= 1;
    // One byte short, 43263, so that the size check is the one that must refuse it.
    std::vector<std::uint8_t> short_image(good.begin(), good.end() - 1);

    struct Case {
        const char* label;
        // Points at the vectors above instead of copying 43 KB for each case; they have to outlive
        // the array.
        const std::vector<std::uint8_t>* image;
        std::function<void(const fs::path&)> prepare;  // makes the target folder's state
        const char* message;
    };
    // Removes the folder made by the loop, so the refusal comes from the image alone and a target
    // created in spite of it would show in the snapshot.
    auto nothing = [](const fs::path& f) { fs::remove_all(f); };
    const Case cases[] = {
        {"short image", &short_image, nothing, "43264"},
        {"bad checksum", &bad_checksum, nothing, "checksum does not match"},
        {"folder holds a file", &good, [](const fs::path& f) { test::write_text(f / "notes.txt", "mine"); },
         "already holds"},
        {"folder holds a project file", &good,
         [](const fs::path& f) { test::write_text(f / "ParGen.xml", "<Par_Gen/>"); }, "already holds"},
        {"bin holds an image", &good,
         [](const fs::path& f) { test::write_text(f / "bin" / "bank.bin", "x"); }, "already holds"},
        {"target is a file", &good,
         [](const fs::path& f) {
             // The loop has already made the target a folder, and a file can't take that name
             // until it is gone.
             fs::remove_all(f);
             test::write_text(f, "a file");
         },
         "already holds"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const fs::path target = dir / "Conf";
        fs::create_directories(target);
        c.prepare(target);
        // Taken after prepare and over the whole temporary folder, so a leftover beside the target
        // is seen as well as a change inside it.
        const auto before = snapshot(dir.path());
        try {
            unpack_image(*c.image, target);
            // Reached only when unpack_image returns normally. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << c.label << ": not refused";
        } catch (const VarnistoError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.label << ": " << e.what();
        }
        // The refusal has to come before the first write, or be undone completely.
        EXPECT_EQ(snapshot(dir.path()), before) << c.label;
    }
}

TEST(Unpack, TakesANewConfigurationsEmptyFolder) {
    test::TempDir dir;
    // A folder that holds nothing but an empty bin folder is accepted as unused, unlike the one
    // with bin/bank.bin in the test above.
    fs::create_directories(dir / "New" / "bin");
    UnpackResult r = unpack_image(build(test::fixtures_dir() / "image_full"), dir / "New");
    EXPECT_TRUE(r.round_trip);
}

// ---- random configurations, saved by the dialogs' writers ----

namespace {

using Rng = std::mt19937;
// `last` is included: upto(rng, 3) gives 0, 1, 2 or 3.
std::uint32_t upto(Rng& rng, std::uint32_t last) {
    return std::uniform_int_distribution<std::uint32_t>(0, last)(rng);
}
// True with a chance of 1 in n. n must be at least 1, since n - 1 is unsigned and would wrap at 0.
bool one_in(Rng& rng, std::uint32_t n) { return upto(rng, n - 1) == 0; }
std::string n(std::uint64_t v) { return std::to_string(v); }
// Takes arrays and containers of anything a std::string can be built from. The list must not be
// empty, because size - 1 would wrap and the index run past the end.
template <typename List>
std::string pick(Rng& rng, const List& list) {
    return std::string(list[upto(rng, static_cast<std::uint32_t>(std::size(list) - 1))]);
}
// Mixes sizes: one draw in four covers the full 32-bit range, one stays at or below 300, and the
// other two go up to 100000.
std::string wide(Rng& rng) {
    switch (upto(rng, 3)) {
        case 0:
            return n(upto(rng, 0xFFFFFFFFu));
        case 1:
            return n(upto(rng, 300));
        default:
            return n(upto(rng, 100000));
    }
}
std::string mnemonic(Rng& rng) { return one_in(rng, 2) ? "" : "m" + n(upto(rng, 999)); }

// The values include ones the dialogs' numbers don't allow, so the builder has to settle them and
// the unpacked file has to lead to the same result.
ParGen random_par_gen(Rng& rng) {
    ParGen p;
    for (auto* group : {&p.MTCPs_IP, &p.MTCPs_SUB, &p.MTCPs_GAT}) {
        // Up to 300 goes past what a byte of an address can hold, and "x" is no number at all.
        for (std::string& b : *group) b = one_in(rng, 8) ? "x" : n(upto(rng, 300));
    }
    p.MTCPs_EN_GAT = one_in(rng, 2);
    // The cast to int comes before the subtraction, because an unsigned 0 minus 1 would wrap. The
    // result runs from -1 to 2; the three lines below also start at -1.
    p.ModbusM_SERIAL = static_cast<int>(upto(rng, 3)) - 1;
    p.ModbusM_BAUDRATE = static_cast<int>(upto(rng, 10)) - 1;
    p.ModbusM_PARITY = static_cast<int>(upto(rng, 4)) - 1;
    p.ModbusM_STOPBITS = static_cast<int>(upto(rng, 3)) - 1;
    p.ModbusM_TIMEOUT = one_in(rng, 8) ? "abc" : wide(rng);
    p.ModbusM_CYCLIC = wide(rng);
    p.ModbusM_DALI_MAP = one_in(rng, 2);
    // 70000 is past 65535, so some ports don't fit in 16 bits.
    p.DALI_CONSOLE_PORT = n(upto(rng, 70000));
    p.DALI_SWITCH_OFF = one_in(rng, 2);
    p.DALI_TIMEOUT = one_in(rng, 8) ? "" : wide(rng);
    p.DALI_DISABLE_SCAN = one_in(rng, 2);
    p.DALI_ENABLE_DALI_2 = one_in(rng, 2);
    return p;
}

DeviceTable random_devices(Rng& rng) {
    DeviceTable t = default_device_table();
    for (DaliDevice& d : t) {
        d.Enabled = one_in(rng, 2);
        d.Min_Max_Value = one_in(rng, 2);
        // "none" is written by hand here and not drawn from Recall_Level_Names.
        d.Recall_Level = one_in(rng, 8) ? "none" : pick(rng, Recall_Level_Names);
    }
    return t;
}

RuleTables random_rules(Rng& rng) {
    RuleTables t;
    // One time in ten the table is filled to its last row; otherwise 0 to 12 rows are used and the
    // others keep their defaults.
    const int access = one_in(rng, 10) ? Access_Rule_Count : static_cast<int>(upto(rng, 12));
    for (int i = 0; i < access; ++i) {
        AccessRule& r = t.access[static_cast<std::size_t>(i)];
        // About a quarter of the rules are disabled, so unpacking has to close gaps between the
        // enabled ones.
        r.Enable = !one_in(rng, 4);
        const bool sensor = one_in(rng, 2);
        r[Acc_DeviceSensor] = sensor ? "Sensor" : "Device";
        r[Acc_Type] = one_in(rng, 8) ? "Unknown" : sensor ? pick(rng, SenType) : pick(rng, DevType);
        // Channels past 63 appear now and then, which brings the carry into the Type bits into the
        // random rounds.
        r[Acc_ChannelNumber] = n(one_in(rng, 4) ? upto(rng, 255) : upto(rng, 63));
        r[Acc_Instance] = n(upto(rng, 255));
        r[Acc_Command] = n(upto(rng, 255));
        r[Acc_TimeSend] = wide(rng);
        r[Acc_TimeOut] = wide(rng);
        // A quarter have no function. The numbers of the others go up to 260, past one byte, and
        // may point at rows that are not filled.
        r[Acc_Function] = upto(rng, 3) == 0 ? "0 - None" : n(upto(rng, 260)) + " - " + mnemonic(rng);
        // An empty position and one past 16 bits are both drawn, besides the range up to 1440.
        r[Acc_Position] = one_in(rng, 8) ? "" : n(upto(rng, one_in(rng, 4) ? 70000 : 1440));
        r[Acc_NumBytes] = pick(rng, NumBytes);
        r[Acc_Mnemonic] = mnemonic(rng);
    }
    const int functions = one_in(rng, 10) ? Function_Rule_Count : static_cast<int>(upto(rng, 12));
    for (int i = 0; i < functions; ++i) {
        FunctionRule& f = t.functions[static_cast<std::size_t>(i)];
        f[Fun_Function] = one_in(rng, 10) ? "Other" : pick(rng, Function_Names);
        f[Fun_Condition] = pick(rng, Condition_Names);
        // Four kinds of value with equal chance: an event's name, a decimal number, a negative
        // number, and text that is no number.
        switch (upto(rng, 3)) {
            case 0:
                f[Fun_Value] = pick(rng, Event_Names);
                break;
            case 1:
                f[Fun_Value] = n(upto(rng, 1000)) + "." + n(upto(rng, 99));
                break;
            case 2:
                f[Fun_Value] = "-" + n(upto(rng, 70000));
                break;
            default:
                f[Fun_Value] = "text";
        }
        f[Fun_Channel] = one_in(rng, 10) ? "" : pick(rng, Channel_Names());
        // Val and Next_Function go up to 300, while the image gives each a single byte.
        f[Fun_Val] = n(upto(rng, 300));
        f[Fun_Next_Function] = n(upto(rng, 300));
        f[Fun_Mnemonic] = mnemonic(rng);
    }
    return t;
}

// One type in four gets lower case and a leading blank, so reading the type is tried with both.
std::string type_text(Rng& rng, std::string_view type) {
    std::string s(type);
    if (one_in(rng, 4)) {
        // std::tolower is undefined for negative values, which a plain char can have, so the cast
        // to unsigned char comes first.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        s = " " + s;
    }
    return s;
}

ModbusTables random_modbus(Rng& rng) {
    ModbusTables t;
    // " y " with blanks and in lower case tries how a yes is read; in the golden file a lower-case
    // "y" for swap does not set the bit.
    const char* yes_texts[] = {"Y", "N", " y "};
    const std::string_view read_types[] = {"Coil Status", "Input Status", "Holding Register",
                                           "Input Register", "Other"};
    const std::string_view write_types[] = {"Coil Status", "Holding Register", "Other"};
    const int reads = one_in(rng, 10) ? Modbus_Rule_Rows : static_cast<int>(upto(rng, 12));
    for (int i = 0; i < reads; ++i) {
        ReadRule& r = t.read[static_cast<std::size_t>(i)];
        r[RdEnable] = pick(rng, yes_texts);
        r[RdSlaveID] = n(upto(rng, 300));
        r[RdType] = type_text(rng, pick(rng, read_types));
        r[RdAddress] = n(upto(rng, 70000));
        // The count is 1 to 200 in seven rows of eight; the eighth may be 0 or larger than 16
        // bits.
        r[RdNPoint] = n(one_in(rng, 8) ? upto(rng, 70000) : 1 + upto(rng, 200));
        r[RdPollTime] = wide(rng);
        r[RdMaxError] = wide(rng);
        r[RdPosition] = n(upto(rng, 70000));
        r[RdBit] = n(upto(rng, one_in(rng, 4) ? 70000 : 7));
        r[RdSwap] = pick(rng, yes_texts);
        r[RdMnemonic] = mnemonic(rng);
    }
    const int writes = one_in(rng, 10) ? Modbus_Rule_Rows : static_cast<int>(upto(rng, 12));
    for (int i = 0; i < writes; ++i) {
        WriteRule& w = t.write[static_cast<std::size_t>(i)];
        w[WrEnable] = pick(rng, yes_texts);
        w[WrSlaveID] = n(upto(rng, 300));
        w[WrType] = type_text(rng, pick(rng, write_types));
        w[WrAddress] = n(upto(rng, 70000));
        w[WrNPoint] = n(one_in(rng, 3) ? 1 : upto(rng, 70000));
        w[WrPollTime] = wide(rng);
        w[WrOnChange] = pick(rng, yes_texts);
        // An empty text is drawn here besides the three yes and no texts.
        w[WrOnCMD] = one_in(rng, 8) ? "" : pick(rng, yes_texts);
        w[WrMaxError] = wide(rng);
        w[WrPosition] = n(upto(rng, 70000));
        w[WrBit] = n(upto(rng, 7));
        w[WrSwap] = pick(rng, yes_texts);
        w[WrMnemonic] = mnemonic(rng);
    }
    return t;
}

}  // namespace

TEST(Unpack, RandomConfigurationsRoundTripAndDifferOnlyInMnemonics) {
    // A fixed seed gives the same configurations in each run of one build, so a failing round can
    // be repeated. Another standard library may draw other values from it, since the distributions
    // are not specified exactly.
    Rng rng(19);
    const StringTable english;
    for (int round = 0; round < 60; ++round) {
        test::TempDir dir;
        const fs::path a = dir / "A";
        const ProjectFiles files = ProjectFiles::in_folder(a);
        fs::create_directories(a / "bin");
        // Leaves ParGen.xml out in about one round of six, so that images built without it are
        // unpacked too.
        if (!one_in(rng, 6)) Save_ParGen(random_par_gen(rng), files.ParGen_File);
        write_device_table(random_devices(rng), files.DALI_Access_File);
        write_rule_tables(random_rules(rng), files.DALI2_Access_File);
        Save_Modbus_Access(files.ModbusM_SetAccess_File, random_modbus(rng));
        const std::vector<std::uint8_t> image = build(a);

        UnpackResult r = unpack_image(image, dir / "B");
        // ASSERT ends the test at the first round that fails, and its number is in the message for
        // running the loop up to it again.
        ASSERT_TRUE(r.round_trip) << "round " << round << ": " << ::testing::PrintToString(r.not_recovered);
        ASSERT_EQ(build(dir / "B"), image) << "round " << round;

        // The two folders build the same image; what is left are the texts no image holds.
        for (const DiffLine& d : diff_configurations(load_diff_side(a), load_diff_side(dir / "B"), english)) {
            // Mnemonics are the one field that may differ. Function names after the dash and
            // disabled rows are lost too, but the comparison gives no line for them. No lines at
            // all is also a pass.
            EXPECT_EQ(d.field, "Mnemonic")
                << "round " << round << ": " << d.item << ": " << d.field << ": " << d.a << " -> " << d.b;
        }
    }
}
