#include "ui/save_guard.h"

#include <optional>
#include <string>

#include "util/folder_lock.h"
#include "util/path_text.h"

namespace varnisto {

namespace {

// The window's shared messages about other writers.
constexpr int Text_Changed_Since_Read = 91;
constexpr int Text_Folder_Busy = 92;

std::string with_name(std::string text, const std::filesystem::path& name) {
    std::string shown(1, '"');
    shown.append(utf8_text(name)).push_back('"');
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, shown);
    else
        text += " " + shown;  // a translation that lost the placeholder still names it
    return text;
}

}  // namespace

void report_folder_busy(const AppContext& ctx, const FolderBusy& busy) {
    ctx.prompts.error(with_name(ctx.texts[Text_Folder_Busy], busy.folder()));
}

bool SaveGuard::save(AppContext& ctx, const std::vector<std::filesystem::path>& files,
                     const std::function<void()>& write) const {
    if (files.empty()) return false;
    std::optional<FolderLock> lock;
    try {
        const std::filesystem::path folder = files.front().parent_path();
        lock.emplace(folder.empty() ? std::filesystem::path(".") : folder, ctx.state.Window_Lock_Wait);
    } catch (const FolderBusy& busy) {
        report_folder_busy(ctx, busy);
        return false;
    }
    // Asked while the lock is held: what the user agrees to overwrite is what gets overwritten.
    for (const std::filesystem::path& file : seen_.changed(files))
        if (!ctx.prompts.question(with_name(ctx.texts[Text_Changed_Since_Read], file))) return false;
    write();
    return true;
}

}  // namespace varnisto
