#pragma once
#include <QString>
#include <filesystem>
#include <string>

namespace varnisto {

// The core speaks UTF-8 std::string; the UI converts only here.
inline QString to_q(const std::string& s) { return QString::fromStdString(s); }
inline std::string from_q(const QString& s) { return s.toStdString(); }
inline QString path_to_q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
inline std::filesystem::path path_from_q(const QString& s) { return std::filesystem::path(s.toStdString()); }

}  // namespace varnisto
