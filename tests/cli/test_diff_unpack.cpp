// varnisto-cli diff, unpack, and inspect's check of the constants, run as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "run_program.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

using CliResult = test::ProgramRun;
constexpr auto run_varnisto = test::run_cli;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string quoted(const fs::path& p) {
    std::string q = "\"";
    q += p.string();
    q += '"';
    return q;
}

// The golden folder copied to `to` and built there.
fs::path built_copy(const fs::path& to) {
    fs::copy(test::fixtures_dir() / "image_full", to, fs::copy_options::recursive);
    if (run_varnisto({"build", to.string()}).code != 0) throw std::runtime_error("build failed");
    return to / "bin" / "bank.bin";
}

}  // namespace

TEST(CliUnpack, UnpackThenBuildGivesTheSameImage) {
    test::TempDir dir;
    const fs::path image = built_copy(dir / "Hall");
    const fs::path out = dir / "Recovered";
    CliResult r = run_varnisto({"unpack", image.string(), out.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (out / "ParGen.xml").string() + "\n" + (out / "DALI_Access.xml").string() + "\n" +
                         (out / "DALI2_Access.xml").string() + "\n" +
                         (out / "ModbusM_SetAccess.xml").string() + "\n");
    EXPECT_TRUE(contains(r.err, "not recovered from the image:")) << r.err;
    EXPECT_TRUE(contains(r.err, "Mnemonics")) << r.err;
    ASSERT_EQ(run_varnisto({"build", out.string()}).code, 0);
    EXPECT_EQ(test::read_text(out / "bin" / "bank.bin"), test::read_text(image));

    // The unpacked folder and the first differ only in the texts no image holds.
    CliResult d = run_varnisto({"diff", (dir / "Hall").string(), out.string()});
    EXPECT_EQ(d.code, 1);
    EXPECT_TRUE(contains(d.out, "Modbus Read row 1 \"meter\": Mnemonic: meter -> \n")) << d.out;
    std::istringstream lines(d.out);
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(contains(line, ": Mnemonic: ")) << line;
    EXPECT_EQ(run_varnisto({"diff", image.string(), out.string()}).code, 0);
}

TEST(CliUnpack, RefusalsChangeNothing) {
    test::TempDir dir;
    const fs::path image = built_copy(dir / "Hall");
    test::write_text(dir / "short.bin", "abc");
    std::string bad = test::read_text(image);
    bad[32768 + 40] ^= 1;
    test::write_text(dir / "bad.bin", bad);
    test::write_text(dir / "Used" / "ParGen.xml", "<Par_Gen/>");

    struct Case {
        fs::path image, folder;
        const char* says;
    };
    for (const Case& c :
         {Case{dir / "short.bin", dir / "A", "3 bytes instead of 43264"},
          Case{dir / "bad.bin", dir / "B", "checksum does not match"},
          Case{image, dir / "Used", "already holds files"}, Case{dir / "none.bin", dir / "C", "none.bin"}}) {
        CliResult r = run_varnisto({"unpack", c.image.string(), c.folder.string()});
        EXPECT_EQ(r.code, 1) << c.says;
        EXPECT_TRUE(contains(r.err, c.says)) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(dir / "A"));
    EXPECT_FALSE(fs::exists(dir / "B"));
    EXPECT_EQ(test::read_text(dir / "Used" / "ParGen.xml"), "<Par_Gen/>");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Used"), fs::directory_iterator()), 1);
}

// A byte no project file holds: the folder is still put in place whole, and said to be the
// closest configuration.
TEST(CliUnpack, ImageTheFilesCannotGiveKeepsTheFilesAndSaysSo) {
    test::TempDir dir;
    std::string bytes = test::read_text(built_copy(dir / "Hall"));
    bytes[14] = 1;  // a reserved byte of the first Modbus request
    test::write_text(dir / "odd.bin", bytes);
    const fs::path out = dir / "Recovered";
    CliResult r = run_varnisto({"unpack", (dir / "odd.bin").string(), out.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "the folder builds an image in which 1 bytes differ, the first at offset 14"))
        << r.err;
    EXPECT_TRUE(
        contains(r.err,
                 "varnisto-cli unpack: the folder does not build to the same image; its files are kept "
                 "as the closest configuration the image gives\n"))
        << r.err;
    for (const char* f : {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml", "ModbusM_SetAccess.xml"})
        EXPECT_TRUE(contains(r.out, (out / f).string() + "\n")) << f;
    CliResult d = run_varnisto({"diff", (dir / "Hall" / "bin" / "bank.bin").string(), out.string()});
    EXPECT_EQ(d.code, 0) << d.out << d.err;  // all but that byte came back
}

TEST(CliDiff, ExitStatusTextAndJson) {
    test::TempDir dir;
    const fs::path image = built_copy(dir / "Hall");
    fs::copy(dir / "Hall", dir / "Other", fs::copy_options::recursive);
    std::string text = test::read_text(dir / "Other" / "ParGen.xml");
    text.replace(text.find("<ModbusM_BAUDRATE>4<"), 20, "<ModbusM_BAUDRATE>7<");
    test::write_text(dir / "Other" / "ParGen.xml", text);

    CliResult same = run_varnisto({"diff", (dir / "Hall").string(), image.string()});
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(same.out, "");

    CliResult differ = run_varnisto({"diff", (dir / "Hall").string(), (dir / "Other").string()});
    EXPECT_EQ(differ.code, 1) << differ.err;
    EXPECT_EQ(differ.out, "Set Communication: Baudrate: 19200 -> 115200\n");

    CliResult json = run_varnisto({"diff", "--json", image.string(), (dir / "Other").string()});
    EXPECT_EQ(json.code, 1);
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_FALSE(j["equal"].get<bool>());
    ASSERT_EQ(j["differences"].size(), 1u);
    EXPECT_EQ(j["differences"][0]["kind"], "changed");
    EXPECT_EQ(j["differences"][0]["section"], "parameters");
    EXPECT_EQ(j["differences"][0]["field"], "Baudrate");
    EXPECT_EQ(j["differences"][0]["a"], "19200");
    EXPECT_EQ(j["differences"][0]["b"], "115200");
    EXPECT_TRUE(
        nlohmann::json::parse(run_varnisto({"diff", "--json", image.string(), image.string()}).out)["equal"]
            .get<bool>());

    test::write_text(dir / "short.bin", "abc");
    test::write_text(dir / "Broken" / "DALI_Access.xml", "<DALI_Access>");
    for (const fs::path& p : {dir / "none", dir / "short.bin", dir / "Broken"}) {
        CliResult r = run_varnisto({"diff", image.string(), p.string()});
        EXPECT_EQ(r.code, 2) << p;
        EXPECT_TRUE(contains(r.err, "varnisto-cli diff: ")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(run_varnisto({"diff", image.string()}).code, 2);  // usage
}

TEST(CliDiff, OneReadRowAddedAtTheTopIsOneAddedLine) {
    test::TempDir dir;
    const fs::path hall = dir / "Hall";
    const fs::path image = built_copy(hall);
    fs::copy(hall, dir / "Site", fs::copy_options::recursive);
    const fs::path file = dir / "Site" / "ModbusM_SetAccess.xml";
    std::string text = test::read_text(file);
    const std::size_t first = text.find("<row", text.find("<Modbus_Read>"));
    text.insert(
        first,
        "<row Enable=\"Y\" Slave_ID=\"7\" Type=\"Input Register\" Address=\"5\" NPoint=\"1\" "
        "PollTime=\"100\" MaxError=\"0\" Position=\"60\" Bit=\"\" Swap=\"N\" Mnemonic=\"new\"/>\n    ");
    test::write_text(file, text);
    const std::string added = "7, Input Register, 5, 1, 100, 0, 60, N";

    for (const fs::path& a : {hall, image}) {
        CliResult r = run_varnisto({"diff", a.string(), (dir / "Site").string()});
        EXPECT_EQ(r.code, 1) << r.err;
        // The folder names the row, against a folder or an image.
        EXPECT_EQ(r.out, "Modbus Read row 1 \"new\": row: (none) -> " + added + "\n");

        CliResult json = run_varnisto({"diff", "--json", a.string(), (dir / "Site").string()});
        EXPECT_EQ(json.code, 1);
        const nlohmann::json j = nlohmann::json::parse(json.out);
        ASSERT_EQ(j["differences"].size(), 1u) << json.out;
        EXPECT_EQ(j["differences"][0]["kind"], "added");
        EXPECT_EQ(j["differences"][0]["section"], "modbus_read");
        EXPECT_EQ(j["differences"][0]["b"], added);
    }
    // The other way round, the row is removed.
    CliResult back = run_varnisto({"diff", "--json", (dir / "Site").string(), image.string()});
    EXPECT_EQ(back.code, 1);
    const nlohmann::json j = nlohmann::json::parse(back.out);
    ASSERT_EQ(j["differences"].size(), 1u) << back.out;
    EXPECT_EQ(j["differences"][0]["kind"], "removed");
    EXPECT_EQ(j["differences"][0]["a"], added);
}

// Two damaged images used to compare as equal, and any folder as a default configuration.
TEST(CliDiff, BadChecksumAndFolderWithoutProjectFilesAreErrors) {
    test::TempDir dir;
    const fs::path image = built_copy(dir / "Hall");
    std::string bytes = test::read_text(image);
    bytes[32768 + 40] ^= 1;  // a parameter, the stored checksum left as it was
    const fs::path bad1 = dir / "bad1.bin", bad2 = dir / "bad2.bin";
    test::write_text(bad1, bytes);
    test::write_text(bad2, bytes);
    fs::create_directories(dir / "Empty");
    test::write_text(dir / "Other" / "notes.txt", "mine");
    test::write_text(dir / "Other" / "bin" / "bank.bin", test::read_text(image));

    struct Case {
        std::vector<std::string> args;
        int code;
        std::vector<std::string> err;  // each said on stderr
    };
    const std::string mismatch = "checksum does not match";
    const Case cases[] = {
        {{bad1.string(), bad2.string()}, 2, {"varnisto-cli diff: " + quoted(bad1) + ": ", mismatch}},
        {{image.string(), bad2.string()}, 2, {quoted(bad2) + ": ", mismatch}},
        {{(dir / "Empty").string(), (dir / "Other").string()},
         2,
         {quoted(dir / "Empty") + " holds no project file"}},
        {{image.string(), (dir / "Other").string()}, 2, {quoted(dir / "Other") + " holds no project file"}},
        {{"--lenient", image.string(), (dir / "Other").string()}, 2, {"holds no project file"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliResult r = run_varnisto(args);
        EXPECT_EQ(r.code, c.code) << ::testing::PrintToString(c.args) << r.err;
        for (const std::string& part : c.err) EXPECT_TRUE(contains(r.err, part)) << r.err;
        EXPECT_EQ(r.out, "") << ::testing::PrintToString(c.args);
    }

    // --lenient compares them as they are, and says what it let pass.
    CliResult same = run_varnisto({"diff", "--lenient", bad1.string(), bad2.string()});
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(same.out, "");
    for (const fs::path& p : {bad1, bad2})
        EXPECT_TRUE(contains(
            same.err, "varnisto-cli diff: warning: " + quoted(p) + ": the parameter block's " + mismatch))
            << same.err;
    CliResult differ = run_varnisto({"diff", "--lenient", image.string(), bad1.string()});
    EXPECT_EQ(differ.code, 1) << differ.err;
    EXPECT_NE(differ.out, "");
    EXPECT_TRUE(contains(differ.err, bad1.string())) << differ.err;
    EXPECT_FALSE(contains(differ.err, quoted(image))) << differ.err;

    // One project file is a configuration: the rest are its defaults.
    test::write_text(dir / "One" / "ParGen.xml", test::read_text(dir / "Hall" / "ParGen.xml"));
    ASSERT_EQ(run_varnisto({"build", (dir / "One").string()}).code, 0);
    CliResult one =
        run_varnisto({"diff", (dir / "One").string(), (dir / "One" / "bin" / "bank.bin").string()});
    EXPECT_EQ(one.code, 0) << one.err;
}

// A Mnemonic that would clear the screen is printed escaped; the JSON keeps it as typed.
TEST(CliDiff, TypedTextsAreShownEscaped) {
    test::TempDir dir;
    fs::copy(test::fixtures_dir() / "image_full", dir / "Hall", fs::copy_options::recursive);
    fs::copy(dir / "Hall", dir / "Other", fs::copy_options::recursive);
    std::string text = test::read_text(dir / "Other" / "ModbusM_SetAccess.xml");
    text.replace(text.find("Mnemonic=\"meter\""), 16, "Mnemonic=\"m&#x1B;[2J&#x7;\u009B1m\u202Eeter\"");
    test::write_text(dir / "Other" / "ModbusM_SetAccess.xml", text);

    CliResult r = run_varnisto({"diff", (dir / "Hall").string(), (dir / "Other").string()});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "Modbus Read row 1 \"meter\": Mnemonic: meter -> m\\x1b[2J\\x07\\u009b1m\\u202eeter\n");
    EXPECT_TRUE(std::none_of(r.out.begin(), r.out.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 && c != '\n';
    })) << r.out;

    CliResult json = run_varnisto({"diff", "--json", (dir / "Hall").string(), (dir / "Other").string()});
    EXPECT_EQ(json.code, 1);
    const nlohmann::json j = nlohmann::json::parse(json.out);
    ASSERT_EQ(j["differences"].size(), 1u);
    EXPECT_EQ(j["differences"][0]["b"], "m\x1b[2J\x07\u009B1m\u202Eeter");
}

TEST(CliInspect, ForeignConstantsExit1UnlessLenient) {
    test::TempDir dir;
    test::write_text(dir / "zeros.bin", std::string(43264, '\0'));
    CliResult strict = run_varnisto({"inspect", (dir / "zeros.bin").string()});
    EXPECT_EQ(strict.code, 1);
    EXPECT_TRUE(contains(strict.out, "(matches)")) << strict.out;
    EXPECT_TRUE(contains(strict.out, "Constants: NOT as a build writes them")) << strict.out;
    EXPECT_TRUE(contains(strict.err, "constants are not those a build writes")) << strict.err;
    CliResult lenient = run_varnisto({"inspect", "--lenient", (dir / "zeros.bin").string()});
    EXPECT_EQ(lenient.code, 0) << lenient.err;
    CliResult json = run_varnisto({"inspect", "--json", (dir / "zeros.bin").string()});
    EXPECT_EQ(json.code, 1);
    EXPECT_FALSE(nlohmann::json::parse(json.out)["constants_ok"].get<bool>());

    const fs::path image = built_copy(dir / "Hall");
    CliResult good = run_varnisto({"inspect", image.string()});
    EXPECT_EQ(good.code, 0) << good.err;
    EXPECT_TRUE(contains(good.out, "Constants: as a build writes them")) << good.out;
}

TEST(CliHelp, DiffAndUnpackAreListedWithHelp) {
    CliResult top = run_varnisto({"--help"});
    for (const char* command : {"diff", "unpack"}) {
        EXPECT_TRUE(contains(top.out, command)) << top.out;
        CliResult r = run_varnisto({command, "--help"});
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_TRUE(contains(r.out, std::string("Usage: varnisto-cli ") + command)) << r.out;
    }
}
