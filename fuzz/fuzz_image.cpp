// The image builder's readers on any text, and the image decoder on any bytes. A text must
// either stop the build with a readable error or give an image the decoder finds sound.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "image/image_builder.h"
#include "image/image_inspect.h"
#include "util/errors.h"

using namespace varnisto;
using namespace varnisto::image;

namespace {

// One folder for the whole run, removed at its end; each input becomes all four project files.
struct Folder {
    // mkdtemp, not the process id: runs in other process namespaces share /tmp, and one
    // removing its folder at the end must not take another's.
    std::filesystem::path path = [] {
        std::string name = (std::filesystem::temp_directory_path() / "vfuzz-image-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        return std::filesystem::path(name);
    }();
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& folder() {
    static const Folder f;
    return f.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // Any bytes: decoding never fails, and only the right size is decoded.
    ImageReport raw = inspect_image({data, size});
    if (raw.size_ok != (size == Image_Size)) std::abort();
    (void)report_json(raw, "raw");

    ImageFiles files = ImageFiles::in_folder(folder());
    for (const auto* p : {&files.ParGen_File, &files.DALI_Access_File, &files.DALI2_Access_File,
                          &files.ModbusM_SetAccess_File}) {
        std::ofstream out(*p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    BuildResult built;
    try {
        built = Build_Image(files);
    } catch (const VarnistoError& e) {
        if (std::string(e.what()).empty()) std::abort();
        return 0;
    }
    ImageReport r = inspect_image(built.image);
    if (!r.valid() || !r.notes.empty()) std::abort();
    if (r.requests.size() != built.requests || r.rules.size() != built.rules) std::abort();
    if (built.requests > Request_Records || built.rules > Rule_Records || built.functions > Function_Records - 1) std::abort();
    return 0;
}
