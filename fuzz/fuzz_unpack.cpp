// Images built from fuzzed project files, unpacked and built again: whenever unpack reports
// nothing of the image as lost, the second build gives the same bytes. The input is split at
// 0x00 bytes into ParGen.xml, DALI_Access.xml, DALI2_Access.xml and ModbusM_SetAccess.xml, as
// for fuzz_image_build; inputs the builder refuses are skipped.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "image/image_builder.h"
#include "image/image_unpack.h"
#include "util/atomic_file.h"
#include "util/errors.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {
// One folder per process, reused by every input: the source configuration and the unpacked one.
const fs::path& folder() {
    static const fs::path dir = [] {
        std::string name = (fs::temp_directory_path() / "vfuzz-unpack-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(folder(), ec);
        });
        return fs::path(name);
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fs::path source = folder() / "source";
    const fs::path unpacked = folder() / "unpacked";
    std::error_code ec;
    fs::create_directories(source, ec);
    fs::remove_all(unpacked, ec);
    const image::ImageFiles files = image::ImageFiles::in_folder(source);
    const std::array<fs::path, 4> paths{files.ParGen_File, files.DALI_Access_File, files.DALI2_Access_File,
                                        files.ModbusM_SetAccess_File};
    size_t start = 0;
    for (const fs::path& path : paths) {
        if (start > input.size()) {
            fs::remove(path, ec);
            continue;
        }
        size_t end = input.find('\0', start);
        if (end == std::string_view::npos) end = input.size();
        write_file_atomic(path, input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::uint8_t> built;
    try {
        built = image::Build_Image(files).image;
    } catch (const VarnistoError&) {
        return 0;
    }
    const image::RecoveredConfiguration recovered = image::recover_configuration(built);
    const image::UnpackResult r = image::unpack_image(built, unpacked);  // a built image is never refused
    if (!recovered.lost.empty()) return 0;
    if (!r.round_trip) std::abort();
    if (image::Build_Image(image::ImageFiles::in_folder(unpacked)).image != built) std::abort();
    return 0;
}
