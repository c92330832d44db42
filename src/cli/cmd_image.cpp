#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

#include "cli_build.h"
#include "cli_command.h"
#include "cli_prompts.h"
#include "image/image_builder.h"
#include "image/image_inspect.h"
#include "image/project_check.h"
#include "lang/string_table.h"
#include "util/atomic_file.h"
#include "util/folder_lock.h"
#include "util/path_text.h"

namespace varnisto::cli {

namespace fs = std::filesystem;

bool build_folder(const fs::path& folder, bool strict, Prompts& prompts, std::ostream& out) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        prompts.error("\"" + utf8_text(folder) + "\" is not a configuration folder");
        return false;
    }
    // The image must be built from one state of the files, and never be saved over a newer one.
    const FolderLock lock(folder);
    // Each file is parsed once, under the lock, for the checks and the build alike.
    const ProjectDocuments docs = ProjectDocuments::read(image::ImageFiles::in_folder(folder));
    const StringTable texts;  // built-in English
    if (strict) {
        // Exactly what `check` would refuse: nothing is built.
        const image::ProjectCheck r = image::check_project(docs, texts);
        if (r.has_errors() || !r.warnings.empty()) {
            for (const image::DialogCheck& c : r.dialogs.dialogs)
                if (c.failure) prompts.error(std::string(c.name) + ": " + *c.failure);
            if (r.build_stop) prompts.error(*r.build_stop);
            for (const std::string& w : r.warnings) prompts.warning(w);
            prompts.error("--strict: \"" + folder.string() +
                          "\" does not pass varnisto-cli check; nothing was built");
            return false;
        }
    } else {
        // What the dialogs would refuse is built as the files stand, but said.
        const image::DialogChecks checks = image::check_dialogs(docs, texts);
        for (const image::DialogCheck& c : checks.dialogs)
            if (c.failure) prompts.warning(std::string(c.name) + ": " + *c.failure);
    }
    // A build that stops throws before anything is saved, so an earlier bank.bin stays.
    image::BuildResult result = image::Build_Image(docs);
    image::Save_Image(folder, result.image);
    for (const std::string& w : result.warnings) prompts.warning(w);
    out << utf8_text(image_path(folder)) << ": " << result.requests << " requests, " << result.rules
        << " rules, " << result.functions << " functions, " << result.enabled_devices << " enabled devices\n";
    return true;
}

namespace {

int inspect(const std::string& file, bool json, bool lenient, std::ostream& out, std::ostream& err) {
    std::string bytes = read_file(utf8_path(file));
    std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    image::ImageReport report = image::inspect_image(data);
    out << (json ? image::report_json(report, file) : image::report_text(report, file));
    if (!report.size_ok) {
        err << "varnisto-cli inspect: \"" << file << "\" is " << report.size
            << " bytes long; a configuration image is " << image::Image_Size << " bytes\n";
        return 1;
    }
    if (!report.checksum_ok) {
        err << "varnisto-cli inspect: \"" << file
            << "\": the parameter block's checksum does not match (stored " << report.stored_checksum
            << ", computed " << report.computed_checksum << ")\n";
        return 1;
    }
    // A checksum also matches on a blank or foreign file; its constants tell it from a build.
    if (!report.constants_ok && !lenient) {
        err << "varnisto-cli inspect: \"" << file
            << "\": the parameter block's constants are not those a build writes (see the notes); "
               "--lenient accepts it\n";
        return 1;
    }
    return 0;
}

const CommandRegistration build_reg{
    {"build", "build FOLDER [--strict]",
     "build the configuration image of FOLDER into " + image_path("FOLDER").generic_string(),
     [](CLI::App& sub) -> Action {
         auto folder = std::make_shared<std::string>();
         auto strict = std::make_shared<bool>(false);
         sub.add_option("FOLDER", *folder,
                        "configuration folder (holding ParGen.xml and the other project files)")
             ->required();
         sub.add_flag("--strict", *strict,
                      "refuse to build when varnisto-cli check would fail (warnings included)");
         return [folder, strict](std::ostream& out, std::ostream& err) {
             CliPrompts prompts(err, "build");
             return build_folder(utf8_path(*folder), *strict, prompts, out) ? 0 : 1;
         };
     }}};

const CommandRegistration inspect_reg{
    {"inspect", "inspect FILE [--json] [--lenient]", "decode a configuration image as text, or as JSON",
     [](CLI::App& sub) -> Action {
         auto file = std::make_shared<std::string>();
         auto json = std::make_shared<bool>(false);
         auto lenient = std::make_shared<bool>(false);
         sub.add_option("FILE", *file, "configuration image (bank.bin)")->required();
         sub.add_flag("--json", *json, "print one JSON object instead of text");
         sub.add_flag(
             "--lenient", *lenient,
             "exit 0 for an image whose constants differ from a build's, as long as its checksum matches");
         return [file, json, lenient](std::ostream& out, std::ostream& err) {
             return inspect(*file, *json, *lenient, out, err);
         };
     }}};

}  // namespace
}  // namespace varnisto::cli
