#include "image/image_builder.h"

#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/shared_state.h"
#include "image/build_support.h"
#include "tables/conversions.h"
#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/folder_lock.h"
#include "util/xml.h"

namespace varnisto::image {

using namespace build;
namespace fs = std::filesystem;

namespace {

std::optional<pugi::xml_document> read_if_present(const fs::path& file) {
    if (!present(file)) return std::nullopt;
    return load_xml_file(file);
}

std::optional<pugi::xml_document> parse_if_given(const std::optional<std::string>& text,
                                                 const fs::path& name) {
    if (!text) return std::nullopt;
    return load_xml_text(*text, name.string());
}

}  // namespace

ImageDocuments ImageDocuments::read(const ImageFiles& files) {
    ImageDocuments d{files, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    d.DALI_Access = read_if_present(files.DALI_Access_File);
    d.DALI2_Access = read_if_present(files.DALI2_Access_File);
    d.ModbusM_SetAccess = read_if_present(files.ModbusM_SetAccess_File);
    d.ParGen = read_if_present(files.ParGen_File);
    return d;
}

ImageDocuments ImageDocuments::parse(const ImageFiles& names, const std::optional<std::string>& par_gen,
                                     const std::optional<std::string>& dali_access,
                                     const std::optional<std::string>& dali2_access,
                                     const std::optional<std::string>& modbus) {
    ImageDocuments d{names, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    d.DALI_Access = parse_if_given(dali_access, names.DALI_Access_File);
    d.DALI2_Access = parse_if_given(dali2_access, names.DALI2_Access_File);
    d.ModbusM_SetAccess = parse_if_given(modbus, names.ModbusM_SetAccess_File);
    d.ParGen = parse_if_given(par_gen, names.ParGen_File);
    return d;
}

BuildResult Build_Image(const ImageFiles& files) { return Build_Image(ImageDocuments::read(files)); }

BuildResult Build_Image(const ImageDocuments& docs) {
    BuildResult result;
    // Every build starts from the reset state, so nothing carries over from an earlier one.
    auto s = std::make_unique<ImageSections>();

    if (docs.DALI_Access) Load_Device_Flags(*docs.DALI_Access, s->dali);
    std::uint32_t functions = 0;
    if (docs.DALI2_Access) {
        // Rules and functions come from the same file, parsed once.
        const std::string name = docs.names.DALI2_Access_File.string();
        s->params.Rule_Count = Load_Rules(*docs.DALI2_Access, name, s->rules, s->params, result.warnings);
        functions =
            Load_Functions(*docs.DALI2_Access, name, s->functions, Get_Decimal_Separator(), result.warnings);
    }
    if (docs.ModbusM_SetAccess) {
        Load_Requests(*docs.ModbusM_SetAccess, docs.names.ModbusM_SetAccess_File.string(), s->requests,
                      s->params, result.warnings);
    }
    s->params.Request_Table_Addr = Request_Table_Addr;
    s->params.DALI_Section_Addr = DALI_Section_Addr;
    s->params.Rule_Table_Addr = Rule_Table_Addr;
    s->params.Function_Table_Addr = Function_Table_Addr;
    if (docs.ParGen) Load_Parameters(*docs.ParGen, s->params);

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
        throw VarnistoError("Cannot write " + quoted(file.string()) + ": the image is " +
                            std::to_string(image.size()) + " bytes long instead of " +
                            std::to_string(Image_Size));
    }
    fs::path bin = file.parent_path();
    std::error_code ec;
    fs::create_directories(bin, ec);
    if (ec || !fs::is_directory(bin)) {
        throw VarnistoError(
            "Cannot create the folder " + quoted(bin.string()) +
            (ec ? " (" + ec.message() + ")" : std::string(" (a file of that name is in the way)")));
    }
    // The image is made again from the project files at every update, so it need not wait for
    // the disk: the rename alone keeps a reader from ever seeing half an image.
    write_file_atomic(file, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
                      Durability::Rebuildable, SaveLimits{Max_Read_Size, conf_path});
}

BuildResult build_and_save_image(const SharedState& state) {
    if (!state.has_configuration()) throw VarnistoError("No configuration is active");
    // Built from one state of the files and never saved over a newer one, as the CLI's build.
    const FolderLock lock(state.Conf_Path, state.Window_Lock_Wait);
    BuildResult result = Build_Image(state.files());
    Save_Image(state.Conf_Path, result.image);
    return result;
}

}  // namespace varnisto::image
