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

// The separator typed numbers are read with. Elsewhere than on Windows it comes from the
// locale variables of the environment, which the program never changes, so it is read once
// instead of opening the locale files at every build; on Windows the user may change it in the settings while
// the program runs.
char decimal_separator() {
#ifdef _WIN32
    return Get_Decimal_Separator();
#else
    static const char separator = Get_Decimal_Separator();
    return separator;
#endif
}

}  // namespace

BuildResult Build_Image(const ImageFiles& files) { return Build_Image(ImageDocuments::read(files)); }

BuildResult Build_Image(const ImageDocuments& docs) {
    BuildResult result;
    // Every build starts from the reset state, so nothing carries over from an earlier one.
    auto s = std::make_unique<ImageSections>();

    // A file that cannot be read or parsed stops the build before anything is interpreted.
    const pugi::xml_document* dali_access = docs.DALI_Access.for_build();
    const pugi::xml_document* dali2_access = docs.DALI2_Access.for_build();
    const pugi::xml_document* modbus = docs.ModbusM_SetAccess.for_build();
    const pugi::xml_document* par_gen = docs.ParGen.for_build();

    if (dali_access) Load_Device_Flags(*dali_access, s->dali);
    std::uint32_t functions = 0;
    if (dali2_access) {
        // Rules and functions come from the same file, parsed once.
        const std::string name = docs.names.DALI2_Access_File.string();
        s->params.Rule_Count = Load_Rules(*dali2_access, name, s->rules, s->params, result.warnings);
        functions = Load_Functions(*dali2_access, name, s->functions, decimal_separator(), result.warnings);
    }
    if (modbus) {
        const std::string name = docs.names.ModbusM_SetAccess_File.string();
        // The rows the documents found, which the dialog's reader of the same command takes too.
        if (docs.modbus_rows)
            Load_Requests(*docs.modbus_rows, name, s->requests, s->params, result.warnings);
        else
            Load_Requests(*modbus, name, s->requests, s->params, result.warnings);
    }
    s->params.Request_Table_Addr = Request_Table_Addr;
    s->params.DALI_Section_Addr = DALI_Section_Addr;
    s->params.Rule_Table_Addr = Rule_Table_Addr;
    s->params.Function_Table_Addr = Function_Table_Addr;
    if (par_gen) Load_Parameters(*par_gen, s->params);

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
    // Made only when it is not there yet: one look in the usual case.
    if (!fs::is_directory(fs::status(bin, ec))) {
        ec.clear();
        fs::create_directories(bin, ec);
        if (ec || !fs::is_directory(bin)) {
            throw VarnistoError(
                "Cannot create the folder " + quoted(bin.string()) +
                (ec ? " (" + ec.message() + ")" : std::string(" (a file of that name is in the way)")));
        }
    }
    // The image is made again from the project files at every update, so it need not wait for
    // the disk: the swap or rename alone keeps a reader from ever seeing half an image.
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
