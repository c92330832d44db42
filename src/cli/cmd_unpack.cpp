#include <memory>
#include <ostream>

#include "cli_command.h"
#include "cli_prompts.h"
#include "image/image_unpack.h"
#include "util/atomic_file.h"
#include "util/path_text.h"

namespace varnisto::cli {

namespace {

int unpack(const std::string& image_file, const std::string& folder, std::ostream& out, std::ostream& err) {
    const std::string bytes = read_file(utf8_path(image_file));
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    image::UnpackResult r;
    try {
        r = image::unpack_image(data, utf8_path(folder));
    } catch (const std::exception& e) {
        CliPrompts(err, "unpack").error(e.what());
        return 1;
    }
    for (const auto& p : r.written) out << p.string() << "\n";
    err << "varnisto-cli unpack: not recovered from the image:\n";
    for (const std::string& line : r.not_recovered) err << "  " << line << "\n";
    if (!r.round_trip) {
        CliPrompts(err, "unpack")
            .error(
                "the folder does not build to the same image; its files are kept as the closest "
                "configuration the image gives");
        return 1;
    }
    return 0;
}

const CommandRegistration unpack_reg{
    {"unpack", "unpack IMAGE FOLDER",
     "write the project files of a new configuration FOLDER from a configuration image",
     [](CLI::App& sub) -> Action {
         auto image = std::make_shared<std::string>();
         auto folder = std::make_shared<std::string>();
         sub.add_option("IMAGE", *image, "configuration image (bank.bin)")->required();
         sub.add_option("FOLDER", *folder, "new configuration folder: missing or empty")->required();
         return [image, folder](std::ostream& out, std::ostream& err) {
             return unpack(*image, *folder, out, err);
         };
     }}};

}  // namespace
}  // namespace varnisto::cli
