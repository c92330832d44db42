// varnisto-cli given a folder whose name is not plain ASCII (UTF-16 on Windows).
#include <gtest/gtest.h>

#include "image/image_builder.h"
#include "image/image_layout.h"
#include "run_program.h"
#include "test_files.h"
#include "util/path_text.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {
fs::path cli() { return test::cli_under_test(); }
}  // namespace

TEST(CliNames, BuildAndCheckAnAccentedFolder) {
    test::TempDir dir;
    // The escapes are the two UTF-8 bytes of an accented e, so the name does not depend on the
    // encoding of the source file.
    const std::string name = "Hall B Caf\xC3\xA9";
    // A plain std::string would be read in the system's code page on Windows, so the name is
    // converted explicitly as UTF-8.
    const fs::path conf = dir.path() / utf8_path(name);
    fs::copy(test::fixtures_dir() / "image_full", conf, fs::copy_options::recursive);
    const std::string conf_text = utf8_text(conf);

    const test::ProgramRun built = test::run_program(cli(), {"build", conf_text});
    ASSERT_EQ(built.code, 0) << built.err;
    EXPECT_EQ(built.out.rfind(utf8_text(conf / "bin" / "bank.bin") + ": ", 0), 0u) << built.out;
    // Builds the same folder inside the test, and the file written by the program has to equal it
    // byte for byte.
    const auto expected = image::Build_Image(image::ImageFiles::in_folder(conf)).image;
    EXPECT_EQ(test::read_text(conf / "bin" / "bank.bin"),
              std::string(reinterpret_cast<const char*>(expected.data()), expected.size()));

    const test::ProgramRun shown =
        test::run_program(cli(), {"inspect", utf8_text(conf / "bin" / "bank.bin")});
    EXPECT_EQ(shown.code, 0) << shown.err;

    // The same findings as for the fixture's own folder, each folder named as it was given.
    const std::string fixture_text = utf8_text(test::fixtures_dir() / "image_full");
    const test::ProgramRun checked = test::run_program(cli(), {"check", conf_text});
    const test::ProgramRun reference = test::run_program(cli(), {"check", fixture_text});
    // Replaces each folder by one fixed word, so two outputs that differ only in where the folder
    // lies compare equal.
    auto with_folder_as = [](std::string text, const std::string& folder) {
        for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
            text.replace(at, folder.size(), "FOLDER");
        return text;
    };
    EXPECT_FALSE(checked.out.empty());
    // Makes sure the folder is really named in the output, so the comparison below tests the
    // accented text and not just lines without a path.
    EXPECT_NE(checked.out.find(conf_text), std::string::npos) << checked.out;
    EXPECT_EQ(with_folder_as(checked.out, conf_text), with_folder_as(reference.out, fixture_text));
    EXPECT_EQ(checked.code, reference.code);

    // A folder that is not there is named in the message as it was given.
    const test::ProgramRun missing = test::run_program(cli(), {"build", conf_text + "-x"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find(name + "-x"), std::string::npos) << missing.err;
}
