#include "image/image_builder.h"

#include <memory>
#include <string_view>
#include <system_error>

#include "app/shared_state.h"
#include "image/build_support.h"
#include "tables/conversions.h"
#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/xml.h"

namespace varnisto::image {

using namespace build;
namespace fs = std::filesystem;

BuildResult Build_Image(const ImageFiles& files) {
    BuildResult result;
    // Every build starts from the reset state, so nothing carries over from an earlier one.
    auto s = std::make_unique<ImageSections>();

    Load_Device_Flags(files.DALI_Access_File, s->dali);
    std::uint32_t functions = 0;
    if (present(files.DALI2_Access_File)) {
        // Rules and functions come from the same file: parse it once.
        pugi::xml_document doc = load_xml_file(files.DALI2_Access_File);
        std::string name = files.DALI2_Access_File.string();
        s->params.Rule_Count = Load_Rules(doc, name, s->rules, s->params, result.warnings);
        functions = Load_Functions(doc, name, s->functions, Get_Decimal_Separator(), result.warnings);
    }
    Load_Requests(files.ModbusM_SetAccess_File, s->requests, s->params, result.warnings);
    s->params.Request_Table_Addr = Request_Table_Addr;
    s->params.DALI_Section_Addr = DALI_Section_Addr;
    s->params.Rule_Table_Addr = Rule_Table_Addr;
    s->params.Function_Table_Addr = Function_Table_Addr;
    Load_Parameters(files.ParGen_File, s->params);

    result.image = assemble_image(*s);
    result.requests = s->params.Request_Count;
    result.rules = s->params.Rule_Count;
    result.functions = functions;
    for (std::size_t n = 0; n < Device_Short_Addresses; ++n) {
        if (s->dali.Device_Flags[n] & Device_Enabled) ++result.enabled_devices;
    }
    return result;
}

void Save_Image(const fs::path& conf_path, const std::vector<std::uint8_t>& image) {
    fs::path file = image_path(conf_path);
    if (image.size() != Image_Size) {
        throw VarnistoError("Cannot write " + quoted(file.string()) + ": the image is " + std::to_string(image.size()) +
                            " bytes long instead of " + std::to_string(Image_Size));
    }
    fs::path bin = file.parent_path();
    std::error_code ec;
    fs::create_directories(bin, ec);
    if (ec || !fs::is_directory(bin)) {
        throw VarnistoError("Cannot create the folder " + quoted(bin.string()) +
                            (ec ? " (" + ec.message() + ")" : std::string(" (a file of that name is in the way)")));
    }
    // The image is made again from the project files at every update, so it need not wait for
    // the disk: the rename alone keeps a reader from ever seeing half an image.
    write_file_atomic(file, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
                      Durability::Rebuildable);
}

BuildResult build_and_save_image(const SharedState& state) {
    if (!state.has_configuration()) throw VarnistoError("No configuration is active");
    BuildResult result = Build_Image(state.files());
    Save_Image(state.Conf_Path, result.image);
    return result;
}

}  // namespace varnisto::image
