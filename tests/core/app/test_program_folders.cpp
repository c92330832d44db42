#include <gtest/gtest.h>

#ifndef _WIN32
#include <pwd.h>
#endif
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include "app/program_folders.h"
#include "app/workflow.h"
#include "build_config.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// <root>/<prefix>/bin beside <root>/<prefix>/share/varnisto/LANGUAGE, as the package lays it out.
fs::path make_installed_tree(const fs::path& prefix) {
    fs::create_directories(prefix / build_config::install_bindir);
    fs::create_directories(prefix / build_config::install_datadir / "varnisto" / "LANGUAGE");
    return prefix / build_config::install_bindir;
}

struct ModeCase {
    const char* name;
    std::vector<std::string> folders;  // made under the temporary folder
    std::string program_folder;        // where the program file lies
    bool installed;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ProgramMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ProgramMode, InstalledOnlyInTheBinFolderOfAnInstallation) {
    const ModeCase& c = GetParam();
    test::TempDir dir;
    for (const auto& f : c.folders) fs::create_directories(dir / f);
    const fs::path app = dir / c.program_folder;
    const XdgFolders xdg{dir / "home", {}, {}};
    const ProgramFolders f = program_folders(app, xdg);
    EXPECT_EQ(f.installed, c.installed);
    if (c.installed) {
        EXPECT_EQ(installed_prefix(app), dir / "usr");
        EXPECT_EQ(f.settings_file, dir / "home" / ".config" / "varnisto" / "Varnisto.xml");
        EXPECT_EQ(f.projects, dir / "home" / ".local" / "share" / "varnisto" / "PROJECTS");
        EXPECT_EQ(f.language, dir / "home" / ".local" / "share" / "varnisto" / "LANGUAGE");
        EXPECT_EQ(f.master, dir / "home" / ".local" / "share" / "varnisto" / "MASTER");
        EXPECT_EQ(f.shipped_language, dir / "usr" / "share" / "varnisto" / "LANGUAGE");
        EXPECT_EQ(f.manual, dir / "usr" / "share" / "varnisto" / "MANUAL");
        EXPECT_EQ(f.updater, dir / "home" / ".local" / "share" / "varnisto");
    } else {
        EXPECT_TRUE(installed_prefix(app).empty());
        EXPECT_EQ(f.settings_file, app / "Varnisto.xml");
        EXPECT_EQ(f.projects, app / "PROJECTS");
        EXPECT_EQ(f.language, app / "LANGUAGE");
        EXPECT_EQ(f.master, app / "MASTER");
        EXPECT_TRUE(f.shipped_language.empty());
        EXPECT_EQ(f.manual, app / "MANUAL");
        EXPECT_EQ(f.updater, app);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramMode,
    ::testing::Values(
        ModeCase{"UnpackedPackage", {"usr/bin", "usr/share/varnisto/LANGUAGE"}, "usr/bin", true},
        ModeCase{"TrailingSeparator", {"usr/bin", "usr/share/varnisto/LANGUAGE"}, "usr/bin/", true},
        ModeCase{"CopiedFolder", {"Varnisto/LANGUAGE"}, "Varnisto", false},
        ModeCase{"BinWithoutShippedLanguages", {"usr/bin", "usr/share/varnisto"}, "usr/bin", false},
        ModeCase{"FolderNamedBinWithItsOwnLanguages", {"tools/bin/LANGUAGE"}, "tools/bin", false},
        ModeCase{"BuildDist", {"build/dist/LANGUAGE", "build/share/varnisto/LANGUAGE"}, "build/dist", false}),
    [](const ::testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.name); });

TEST(XdgFolders, VariablesWinOverHomeAndRelativeOnesCountAsUnset) {
    const XdgFolders set{"/home/t", "/cfg", "/data"};
    EXPECT_EQ(set.config(), fs::path("/cfg"));
    EXPECT_EQ(set.data(), fs::path("/data"));
    const XdgFolders unset{"/home/t", {}, {}};
    EXPECT_EQ(unset.config(), fs::path("/home/t/.config"));
    EXPECT_EQ(unset.data(), fs::path("/home/t/.local/share"));

#ifndef _WIN32  // the XDG variables are read on the systems that have them
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    ::setenv("XDG_DATA_HOME", "/abs/data", 1);
    const XdgFolders env = XdgFolders::from_environment();
    EXPECT_TRUE(env.config_home.empty());
    EXPECT_EQ(env.data_home, fs::path("/abs/data"));
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
#endif
}

TEST(XdgFolders, AHomeUnsetOrRelativeIsTheAccountsHome) {
#ifdef _WIN32
    GTEST_SKIP() << "HOME is not where Windows keeps the user's folders";
#else
    const char* old = std::getenv("HOME");
    const std::string saved = old ? old : "";
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(value ? value : "unset");
        if (value)
            ::setenv("HOME", value, 1);
        else
            ::unsetenv("HOME");
        const XdgFolders env = XdgFolders::from_environment();
        EXPECT_EQ(env.home, fs::path(account->pw_dir));
        EXPECT_TRUE(env.config().is_absolute()) << env.config();
        EXPECT_TRUE(env.data().is_absolute()) << env.data();
    }
    if (old)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
#endif
}

TEST(ProgramFolders, AnInstalledCopyMakesItsFoldersUnderAFreshHomeAndNothingInItsTree) {
    test::TempDir dir;
    const fs::path bin = make_installed_tree(dir / "usr");
    auto tree = [&] {
        std::vector<fs::path> entries;
        for (const auto& e : fs::recursive_directory_iterator(dir / "usr")) entries.push_back(e.path());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const auto before = tree();
    SharedState state;
    state.set_program_folders(bin, program_folders(bin, XdgFolders{dir / "home", {}, {}}));
    EXPECT_TRUE(state.Installed);
    EXPECT_TRUE(create_program_folders(state).empty());
    EXPECT_EQ(tree(), before);
    for (const char* f : {"home/.config/varnisto", "home/.local/share/varnisto/PROJECTS",
                          "home/.local/share/varnisto/LANGUAGE", "home/.local/share/varnisto/MASTER"}) {
        EXPECT_TRUE(fs::is_directory(dir / f)) << f;
    }
    const auto folders = state.language_folders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], state.Language_Path);
    EXPECT_EQ(folders[1], dir / "usr" / "share" / "varnisto" / "LANGUAGE");
}

TEST(ProgramFolders, AFolderThatCannotBeWrittenIsNamed) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder's POSIX permission bits do not stop writing into it on Windows";
#else
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
    test::TempDir dir;
    SharedState state;
    state.set_app_path(dir.path());
    EXPECT_TRUE(create_program_folders(state).empty());
    ::chmod((dir / "PROJECTS").c_str(), 0555);
    EXPECT_EQ(create_program_folders(state), dir / "PROJECTS");
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_EQ(create_program_folders(state), dir.path());  // the program folder comes first
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "PROJECTS").c_str(), 0755);
#endif
}

TEST(ProgramFolders, AFileWhereAFolderBelongsIsNamed) {
    test::TempDir dir;
    test::write_text(dir / "MASTER", "a file in the way");
    SharedState state;
    state.set_app_path(dir.path());
    EXPECT_EQ(create_program_folders(state), dir / "MASTER");
    EXPECT_FALSE(fs::exists(dir / "PROJECTS" / ".varnisto-write-test"));  // the probe is gone
}

}  // namespace
