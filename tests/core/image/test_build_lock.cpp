// A build from the window holds the configuration's lock, as every writer of it does.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "app/shared_state.h"
#include "image/image_builder.h"
#include "test_files.h"
#include "util/folder_lock.h"

using namespace varnisto;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
    const std::string s = test::read_text(file);
    return {s.begin(), s.end()};
}

struct Conf {
    test::TempDir dir;
    SharedState state;
    Conf() {
        state.Conf_Path = dir.path();
        state.Set_Files();
        test::write_text(state.ParGen_File, "<Par_Gen><MTCPs_IP1>10</MTCPs_IP1></Par_Gen>");
    }
};

}  // namespace

// Another writer (an import) holds the folder and changes a file: the build waits for it and
// saves the image of the files as that writer left them, never of those it replaced.
TEST(WindowBuild, WaitsForAnotherWriterAndBuildsWhatItLeft) {
    Conf c;
    c.state.Window_Lock_Wait = 20s;
    const std::vector<std::uint8_t> before = image::Build_Image(c.state.files()).image;
    std::promise<void> held;
    std::thread writer([&] {
        const FolderLock lock(c.state.Conf_Path);
        held.set_value();
        std::this_thread::sleep_for(300ms);
        test::write_text(c.state.ParGen_File, "<Par_Gen><MTCPs_IP1>20</MTCPs_IP1></Par_Gen>");
    });
    held.get_future().wait();
    build_and_save_image(c.state);
    writer.join();
    const std::vector<std::uint8_t> after = image::Build_Image(c.state.files()).image;
    ASSERT_NE(after, before);
    EXPECT_EQ(bytes_of(c.state.Conf_Path / "bin" / "bank.bin"), after);
}

TEST(WindowBuild, AWriterHoldingTheFolderTooLongIsToldAndNothingIsSaved) {
    Conf c;
    c.state.Window_Lock_Wait = 50ms;
    const FolderLock other(c.state.Conf_Path);
    try {
        build_and_save_image(c.state);
        ADD_FAILURE() << "built while another writer held the folder";
    } catch (const FolderBusy& e) {
        EXPECT_EQ(e.folder(), c.state.Conf_Path);
    }
    EXPECT_FALSE(fs::exists(c.state.Conf_Path / "bin" / "bank.bin"));
}
