#pragma once
#include <QString>
#include <filesystem>
#include <string>

#include "util/path_text.h"

namespace varnisto {

// The core speaks UTF-8 std::string; the UI converts only here.
inline QString to_q(const std::string& s) { return QString::fromStdString(s); }
inline std::string from_q(const QString& s) { return s.toStdString(); }
// Paths go through UTF-8 explicitly: a plain std::string is not UTF-8 to a path on Windows.
inline QString path_to_q(const std::filesystem::path& p) { return QString::fromStdString(utf8_text(p)); }
inline std::filesystem::path path_from_q(const QString& s) { return utf8_path(s.toStdString()); }

}  // namespace varnisto
