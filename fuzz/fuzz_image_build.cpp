// The image build reads four project files the user may have edited by hand. The input is
// split at 0x00 bytes into ParGen.xml, DALI_Access.xml, DALI2_Access.xml and
// ModbusM_SetAccess.xml (a missing part leaves that file out); the build must either stop
// with a VarnistoError or give a whole image.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "image/image_builder.h"
#include "util/atomic_file.h"
#include "util/errors.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {
// One folder per process, reused by every input.
const fs::path& folder() {
    static const fs::path dir = [] {
        std::string name = (fs::temp_directory_path() / "vfuzz-image-XXXXXX").string();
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
    // Something outside may tidy the temporary folder away during a long run.
    std::error_code made;
    fs::create_directories(folder(), made);
    const image::ImageFiles files = image::ImageFiles::in_folder(folder());
    const std::array<fs::path, 4> paths{files.ParGen_File, files.DALI_Access_File, files.DALI2_Access_File,
                                        files.ModbusM_SetAccess_File};
    size_t start = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        std::error_code ec;
        if (start > input.size()) {
            fs::remove(paths[i], ec);
            continue;
        }
        size_t end = input.find('\0', start);
        if (end == std::string_view::npos) end = input.size();
        write_file_atomic(paths[i], input.substr(start, end - start));
        start = end + 1;
    }
    try {
        const image::BuildResult r = image::Build_Image(files);
        if (r.image.size() != image::Image_Size) std::abort();
        if (r.requests > image::Request_Records || r.rules > image::Rule_Records ||
            r.functions > image::Function_Records || r.enabled_devices > 64)
            std::abort();
    } catch (const VarnistoError&) {
    }
    return 0;
}
