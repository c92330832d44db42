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
