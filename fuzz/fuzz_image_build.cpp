// The image build reads four project files the user may have edited by hand. The input is
// split at 0x00 bytes into ParGen.xml, DALI_Access.xml, DALI2_Access.xml and
// ModbusM_SetAccess.xml (a missing part leaves that file out); the build must either stop
// with a VarnistoError or give a whole image. The texts are built from memory: no file is
// written, so the run measures the readers and not the disk.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "image/image_builder.h"
#include "util/errors.h"

using namespace varnisto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::array<std::optional<std::string>, 4> parts;  // ParGen, DALI_Access, DALI2_Access, Modbus
    size_t start = 0;
    for (auto& part : parts) {
        if (start > input.size()) break;
        size_t end = input.find('\0', start);
        if (end == std::string_view::npos) end = input.size();
        part = std::string(input.substr(start, end - start));
        start = end + 1;
    }
    static const image::ImageFiles names = image::ImageFiles::in_folder("fuzz");
    try {
        const image::BuildResult r =
            image::Build_Image(image::ImageDocuments::parse(names, parts[0], parts[1], parts[2], parts[3]));
        if (r.image.size() != image::Image_Size) std::abort();
        if (r.requests > image::Request_Records || r.rules > image::Rule_Records ||
            r.functions > image::Function_Records || r.enabled_devices > 64)
            std::abort();
    } catch (const VarnistoError&) {
    }
    return 0;
}
