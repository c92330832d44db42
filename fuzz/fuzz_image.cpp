// The image builder's readers on any text, and the image decoder on any bytes. A text must
// either stop the build with a readable error or give an image the decoder finds sound. The
// text stands for all four project files at once and is built from memory.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "image/image_builder.h"
#include "image/image_inspect.h"
#include "util/errors.h"

using namespace varnisto;
using namespace varnisto::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // Any bytes: decoding never fails, and only the right size is decoded.
    ImageReport raw = inspect_image({data, size});
    if (raw.size_ok != (size == Image_Size)) std::abort();
    (void)report_json(raw, "raw");

    static const ImageFiles names = ImageFiles::in_folder("fuzz");
    const std::optional<std::string> text(std::string(reinterpret_cast<const char*>(data), size));
    BuildResult built;
    try {
        built = Build_Image(ImageDocuments::parse(names, text, text, text, text));
    } catch (const VarnistoError& e) {
        if (std::string(e.what()).empty()) std::abort();
        return 0;
    }
    ImageReport r = inspect_image(built.image);
    if (!r.valid() || !r.notes.empty()) std::abort();
    if (r.requests.size() != built.requests || r.rules.size() != built.rules) std::abort();
    if (built.requests > Request_Records || built.rules > Rule_Records ||
        built.functions > Function_Records - 1)
        std::abort();
    return 0;
}
