#pragma once
// FileChooser: asks the user for the file a table is exported to or imported from. The
// program shows the file dialog; tests answer at once, so no test waits on a modal window.
#include <QString>
#include <filesystem>
#include <optional>

class QWidget;

namespace varnisto {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The file to write, starting at `suggested`; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> save_file(QWidget* parent, const QString& title,
                                                           const std::filesystem::path& suggested,
                                                           const QString& filter) = 0;
    // The file to read, starting in `folder`; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> open_file(QWidget* parent, const QString& title,
                                                           const std::filesystem::path& folder,
                                                           const QString& filter) = 0;
};

// The file dialog of the system.
class FileDialogChooser : public FileChooser {
public:
    std::optional<std::filesystem::path> save_file(QWidget* parent, const QString& title,
                                                   const std::filesystem::path& suggested,
                                                   const QString& filter) override;
    std::optional<std::filesystem::path> open_file(QWidget* parent, const QString& title,
                                                   const std::filesystem::path& folder,
                                                   const QString& filter) override;
};

}  // namespace varnisto
