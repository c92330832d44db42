// new: a configuration folder, empty as the New dialog makes it, or a copy of another
// configuration or of what an image holds, put in place whole.
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli_command.h"
#include "cli_prompts.h"
#include "formats/project_files.h"
#include "image/image_unpack.h"
#include "util/atomic_file.h"
#include "util/path_text.h"
#include "util/staged_folder.h"

namespace varnisto::cli {

namespace {

namespace fs = std::filesystem;

// The project files of `from` copied into the new folder `folder`. The image is not copied:
// `build` makes it from the files, and a copied one would name the other site until then.
int copy_configuration(const fs::path& from, const fs::path& folder, CliPrompts& prompts, std::ostream& out) {
    const std::vector<const char*> held = project_files_in(from);
    if (held.empty()) {
        prompts.error("\"" + utf8_text(from) + "\" holds no project file");
        return 1;
    }
    StagedFolder staged(folder);
    for (const char* f : held) {
        // Read through links, written as plain files: the copy shares nothing with its source.
        write_file_atomic(staged.path() / f, read_file(from / f), Durability::Flushed,
                          project_file_limits(staged.path() / f));
    }
    fs::create_directory(staged.path() / Image_Folder_Name);
    staged.put_in_place();
    out << utf8_text(folder) << ": " << held.size() << (held.size() == 1 ? " project file" : " project files")
        << " of " << utf8_text(from) << "\n";
    return 0;
}

int make_new(const fs::path& folder, const std::string& from_text, std::ostream& out, std::ostream& err) {
    CliPrompts prompts(err, "new");
    try {
        if (from_text.empty()) {
            StagedFolder staged(folder);
            fs::create_directory(staged.path() / Image_Folder_Name);
            staged.put_in_place();
            out << utf8_text(folder) << ": a new configuration\n";
            return 0;
        }
        const fs::path from = utf8_path(from_text);
        std::error_code ec;
        if (fs::is_directory(from, ec)) return copy_configuration(from, folder, prompts, out);
        const std::string bytes = read_file(from);
        const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                  bytes.size());
        const image::UnpackResult r = image::unpack_image(image, folder);
        out << utf8_text(folder) << ": " << r.written.size() << " project files from the image "
            << utf8_text(from) << "\n";
        if (!r.round_trip) {
            prompts.error(
                "the folder does not build to the same image; its files are kept as the closest "
                "configuration the image gives");
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        prompts.error(e.what());
        return 1;
    }
}

const CommandRegistration new_reg{
    {"new", "new FOLDER [--from FOLDER_OR_IMAGE]",
     "make a new configuration folder: empty, or a copy of another configuration or of an image",
     [](CLI::App& sub) -> Action {
         auto folder = std::make_shared<std::string>();
         auto from = std::make_shared<std::string>();
         sub.add_option("FOLDER", *folder, "the new configuration folder: missing or empty")->required();
         sub.add_option("--from", *from,
                        "a configuration folder whose project files are copied, or a configuration image "
                        "(bank.bin) whose project files are recovered");
         return [folder, from](std::ostream& out, std::ostream& err) {
             return make_new(utf8_path(*folder), *from, out, err);
         };
     }}};

}  // namespace
}  // namespace varnisto::cli
