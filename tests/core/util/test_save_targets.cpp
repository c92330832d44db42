// What a save may replace: never something that is not a file, never a file that a link
// from a configuration folder leads out to, never a result too large to be read again.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "image/image_builder.h"
#include "modbus/modbus_file.h"
#include "params/par_gen.h"
#include "test_files.h"
#include "util/atomic_file.h"
#include "util/errors.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

using test::error_of;

std::size_t entries(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(SaveTarget, SomethingThatIsNotAFileIsRefusedAndStays) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no named pipes or sockets in a folder";
#else
    test::TempDir dir;
    struct Case {
        const char* name;
        const char* kind;
        std::function<void(const fs::path&)> make;
        fs::file_type type;
    };
    const Case cases[] = {
        {"folder", "a folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
        {"pipe", "a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         fs::file_type::fifo},
        {"socket", "a socket",
         [](const fs::path& p) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             ASSERT_LT(p.string().size(), sizeof a.sun_path);
             p.string().copy(a.sun_path, sizeof a.sun_path - 1);
             ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
             ::close(s);
         },
         fs::file_type::socket},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir / c.name;
        c.make(target);
        const fs::path link = dir / (std::string(c.name) + ".link");
        fs::create_symlink(target, link);
        for (const fs::path& p : {target, link}) {
            const std::string e = error_of([&] { write_file_atomic(p, "data"); });
            EXPECT_NE(e.find(utf8_text(p)), std::string::npos) << e;
            EXPECT_NE(e.find(std::string("it is ") + c.kind + ", not a regular file"), std::string::npos)
                << e;
            EXPECT_EQ(fs::symlink_status(target).type(), c.type);
        }
    }
    EXPECT_EQ(entries(dir.path()), 6u);  // no temporary left beside them
#endif
}

TEST(SaveTarget, AProjectFileLinkedOutOfItsFolderIsRefusedAndTheFileElsewhereKept) {
#ifdef _WIN32
    GTEST_SKIP() << "making symbolic links needs a privilege on Windows";
#else
    test::TempDir dir;
    const fs::path conf = dir / "conf";
    fs::create_directories(conf);
    test::write_text(dir / "elsewhere" / "precious.txt", "keep me");
    test::write_text(dir / "elsewhere" / "bin" / "bank.bin", "keep me too");

    // The file itself a link out, through a chain.
    fs::create_symlink("hop.xml", conf / "ParGen.xml");
    fs::create_symlink("../elsewhere/precious.txt", conf / "hop.xml");
    std::string e = error_of([&] { Save_ParGen(ParGen{}, conf / "ParGen.xml"); });
    EXPECT_NE(e.find(utf8_text(conf / "ParGen.xml")), std::string::npos) << e;
    EXPECT_NE(e.find("outside the configuration folder"), std::string::npos) << e;
    // A link out to nothing yet would make a file out there.
    fs::create_symlink("../elsewhere/new.xml", conf / "ModbusM_SetAccess.xml");
    e = error_of([&] { Save_Modbus_Access(conf / "ModbusM_SetAccess.xml", ModbusTables{}); });
    EXPECT_NE(e.find("outside the configuration folder"), std::string::npos) << e;
    // A folder of the configuration that is a link out.
    fs::create_symlink(dir / "elsewhere" / "bin", conf / "bin");
    e = error_of([&] { image::Save_Image(conf, std::vector<std::uint8_t>(image::Image_Size, 0)); });
    EXPECT_NE(e.find(utf8_text(image_path(conf))), std::string::npos) << e;
    EXPECT_NE(e.find("outside the configuration folder"), std::string::npos) << e;

    EXPECT_EQ(test::read_text(dir / "elsewhere" / "precious.txt"), "keep me");
    EXPECT_EQ(test::read_text(dir / "elsewhere" / "bin" / "bank.bin"), "keep me too");
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "new.xml"));
    EXPECT_EQ(entries(dir / "elsewhere"), 2u);
    EXPECT_EQ(entries(dir / "elsewhere" / "bin"), 1u);
#endif
}

TEST(SaveTarget, LinksThatStayInTheFolderAreFollowedAsBefore) {
#ifdef _WIN32
    GTEST_SKIP() << "making symbolic links needs a privilege on Windows";
#else
    test::TempDir dir;
    // The configuration reached through a link, and a file of it that links within it.
    fs::create_directories(dir / "real" / "kept");
    fs::create_symlink(dir / "real", dir / "conf");
    fs::create_symlink("kept/ParGen.xml", dir / "real" / "ParGen.xml");
    Save_ParGen(ParGen{}, dir / "conf" / "ParGen.xml");
    EXPECT_TRUE(fs::is_symlink(dir / "real" / "ParGen.xml"));
    EXPECT_TRUE(fs::is_regular_file(dir / "real" / "kept" / "ParGen.xml"));
    image::Save_Image(dir / "conf", std::vector<std::uint8_t>(image::Image_Size, 0));
    EXPECT_EQ(fs::file_size(dir / "real" / "bin" / "bank.bin"), image::Image_Size);
#endif
}

TEST(SaveTarget, AResultItsReaderWouldRefuseIsNotWritten) {
    test::TempDir dir;
    test::write_text(dir / "f.csv", "old");
    const std::string e = error_of([&] {
        write_file_atomic(dir / "f.csv", "0123456789A", Durability::Flushed, SaveLimits{10, {}});
    });
    EXPECT_NE(e.find(utf8_text(dir / "f.csv")), std::string::npos) << e;
    EXPECT_NE(e.find("11 bytes long, more than the 10 bytes"), std::string::npos) << e;
    EXPECT_EQ(test::read_text(dir / "f.csv"), "old");
    write_file_atomic(dir / "f.csv", "0123456789", Durability::Flushed, SaveLimits{10, {}});
    EXPECT_EQ(test::read_text(dir / "f.csv"), "0123456789");

    // A Mnemonic that escaping makes five times longer: the saved file would pass the reader's
    // limit, so it is not saved and the folder stays readable.
    ModbusTables t;
    t.read[0][RdSlaveID] = "1";
    t.read[0][RdMnemonic] = std::string(7u << 20, '&');
    const fs::path file = dir / "ModbusM_SetAccess.xml";
    Save_Modbus_Access(file, ModbusTables{});
    const std::string before = test::read_text(file);
    const std::string big = error_of([&] { Save_Modbus_Access(file, t); });
    EXPECT_NE(big.find("more than the " + std::to_string(Max_Read_Size) + " bytes"), std::string::npos)
        << big;
    EXPECT_EQ(test::read_text(file), before);
    EXPECT_EQ(entries(dir.path()), 2u);
}

// Replacing the image takes the name only: another name of the old file keeps the old bytes, the
// permissions the user gave stay, no temporary is left and a reader that had the old one open
// reads it whole.
TEST(SaveTarget, ReplacingTheImageTakesItsNameOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "a file open for reading cannot be replaced on Windows, and hard links need NTFS";
#else
    test::TempDir dir;
    const fs::path image = image_path(dir.path());
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    image::Save_Image(dir.path(), std::vector<std::uint8_t>(image::Image_Size, 0x5A));
    fs::permissions(image, mode);
    fs::create_hard_link(image, dir / "old.bin");
    std::ifstream reader(image, std::ios::binary);
    image::Save_Image(dir.path(), std::vector<std::uint8_t>(image::Image_Size, 0xA5));

    EXPECT_EQ(test::read_text(image), std::string(image::Image_Size, '\xA5'));
    EXPECT_EQ(entries(image.parent_path()), 1u);
    EXPECT_EQ(fs::status(image).permissions(), mode);
    EXPECT_EQ(fs::hard_link_count(image), 1u);
    EXPECT_EQ(test::read_text(dir / "old.bin"), std::string(image::Image_Size, '\x5A'));
    const std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, std::string(image::Image_Size, '\x5A'));
#endif
}
