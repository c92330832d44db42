#pragma once
#include <filesystem>
#include <functional>
#include <vector>

#include "app/app_context.h"
#include "util/file_fingerprint.h"

namespace varnisto {

// What a dialog's OK goes through to replace the project files it read when it was shown,
// so that it never silently overwrites another program's change nor writes while another
// program (varnisto-cli, another window) is writing the configuration.
class FolderBusy;

// Tells that another writer held the configuration folder too long: nothing was saved.
void report_folder_busy(const AppContext& ctx, const FolderBusy& busy);

class SaveGuard {
public:
    // Remembers `files` as they are now; called before the dialog reads them.
    void files_read(const std::vector<std::filesystem::path>& files) { seen_.remember(files); }

    // Holding the lock of the folder of `files` (waiting ctx.state.Window_Lock_Wait for it),
    // asks before overwriting each file that changed on disk since files_read, then runs
    // `write`. False when nothing was written: the lock was held too long by another writer
    // (said through ctx.prompts) or the user would not overwrite. What `write` or the lock
    // throws otherwise passes on.
    bool save(AppContext& ctx, const std::vector<std::filesystem::path>& files,
              const std::function<void()>& write) const;

private:
    FilesAsRead seen_;
};

}  // namespace varnisto
