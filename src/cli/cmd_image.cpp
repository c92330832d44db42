#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli_command.h"
#include "image/image_builder.h"
#include "image/image_inspect.h"
#include "util/atomic_file.h"
#include "util/path_text.h"

namespace varnisto::cli {

namespace {

namespace fs = std::filesystem;

int build(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: varnisto-cli build FOLDER\n";
        return 2;
    }
    fs::path folder = utf8_path(args[0]);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        err << "varnisto-cli build: \"" << utf8_text(folder) << "\" is not a configuration folder\n";
        return 1;
    }
    // A build that stops throws before anything is saved, so an earlier bank.bin stays.
    image::BuildResult result = image::Build_Image(image::ImageFiles::in_folder(folder));
    image::Save_Image(folder, result.image);
    for (const std::string& w : result.warnings) err << "varnisto-cli build: warning: " << w << "\n";
    out << utf8_text(image_path(folder)) << ": " << result.requests << " requests, " << result.rules
        << " rules, " << result.functions << " functions, " << result.enabled_devices << " enabled devices\n";
    return 0;
}

int inspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (a == "--json") json = true;
        else files.push_back(a);
    }
    if (files.size() != 1) {
        err << "usage: varnisto-cli inspect FILE [--json]\n";
        return 2;
    }
    std::string bytes = read_file(utf8_path(files[0]));
    std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    image::ImageReport report = image::inspect_image(data);
    out << (json ? image::report_json(report, files[0]) : image::report_text(report, files[0]));
    if (!report.size_ok) {
        err << "varnisto-cli inspect: \"" << files[0] << "\" is " << report.size
            << " bytes long; a configuration image is " << image::Image_Size << " bytes\n";
        return 1;
    }
    if (!report.checksum_ok) {
        err << "varnisto-cli inspect: \"" << files[0] << "\": the parameter block's checksum does not match (stored "
            << report.stored_checksum << ", computed " << report.computed_checksum << ")\n";
        return 1;
    }
    return 0;
}

const CommandRegistration build_reg{{"build", "build FOLDER",
                                     "build the configuration image of FOLDER into FOLDER/bin/bank.bin", build}};
const CommandRegistration inspect_reg{{"inspect", "inspect FILE [--json]",
                                       "decode a configuration image as text, or as JSON", inspect}};

}  // namespace
}  // namespace varnisto::cli
