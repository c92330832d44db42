#include "ui/file_chooser.h"

#include <QFileDialog>

#include "ui/qt_text.h"

namespace varnisto {

std::optional<std::filesystem::path> FileDialogChooser::save_file(QWidget* parent, const QString& title,
                                                                  const std::filesystem::path& suggested,
                                                                  const QString& filter) {
    const QString name = QFileDialog::getSaveFileName(parent, title, path_to_q(suggested), filter);
    if (name.isEmpty()) return std::nullopt;
    return path_from_q(name);
}

std::optional<std::filesystem::path> FileDialogChooser::open_file(QWidget* parent, const QString& title,
                                                                  const std::filesystem::path& folder,
                                                                  const QString& filter) {
    const QString name = QFileDialog::getOpenFileName(parent, title, path_to_q(folder), filter);
    if (name.isEmpty()) return std::nullopt;
    return path_from_q(name);
}

}  // namespace varnisto
