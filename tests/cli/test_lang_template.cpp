#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lang/string_table.h"
#include "run_program.h"
#include "test_files.h"

using namespace varnisto;

namespace {

std::string cli() {
    const char* p = std::getenv("VARNISTO_CLI");
    return p ? p : "";
}

// Runs varnisto-cli with `args`, its output sent to `out`; returns the exit status.
int run_to_file(const std::vector<std::string>& args, const std::filesystem::path& out) {
    const test::ProgramRun r = test::run_program(cli(), args);
    test::write_text(out, r.out);
    return r.code;
}

}  // namespace

TEST(LangTemplate, OutputLoadsBackToTheBuiltInTable) {
    ASSERT_FALSE(cli().empty()) << "VARNISTO_CLI is not set";
    test::TempDir dir;
    auto file = dir / "English.lng";
    ASSERT_EQ(run_to_file({"lang-template"}, file), 0);
    std::string text = test::read_text(file);
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("STR 0009 = \xC2\xB6None Configuration Opened \xC2\xB6\r\n"), std::string::npos);
    EXPECT_NE(text.find("STR 0018 = Error! Project not Valid\r\n"), std::string::npos);
    EXPECT_EQ(text.find("STR 0006 "), std::string::npos);  // a single blank is not written

    const StringTable english;
    // Starting from all blanks, the file alone must give every built-in text.
    StringTable from_file;
    for (int i = 0; i < String_Table_Size; ++i) from_file.set(i, " ");
    ASSERT_TRUE(from_file.Load_Language_File(file));
    EXPECT_EQ(from_file.entries(), english.entries());
    EXPECT_EQ(from_file.locale(), "en");  // a translator changes it with the texts
}

TEST(LangTemplate, RefusesArguments) {
    test::TempDir dir;
    EXPECT_NE(run_to_file({"lang-template", "extra"}, dir / "out"), 0);
}
