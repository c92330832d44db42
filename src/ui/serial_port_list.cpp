#include "ui/serial_port_list.h"

#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <system_error>

#ifdef Q_OS_WIN
#include <QSettings>
#include <QStringList>
#endif

namespace varnisto {

namespace {

// Names compared with their trailing numbers as numbers, so that ttyS10 follows ttyS9.
bool natural_less(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])) != 0) --i;
        const std::string digits = s.substr(i);
        return std::pair{s.substr(0, i), digits.empty() ? -1LL : std::stoll(digits.substr(0, 15))};
    };
    return split(a) < split(b);
}

// Entries of `folder` (not followed into) whose names start with `prefix`, sorted.
std::vector<std::string> entries(const std::filesystem::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // A folder of a few hundred devices; the bound keeps a strange one from holding the window.
    for (int seen = 0; !ec && it != std::filesystem::directory_iterator() && seen < 10000; ++seen) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        it.increment(ec);
    }
    std::sort(names.begin(), names.end(), natural_less);
    return names;
}

}  // namespace

std::vector<std::string> serial_ports_under(const std::filesystem::path& dev) {
    std::vector<std::string> ports;
    for (const std::string& name : entries(dev / "serial" / "by-id", ""))
        ports.push_back((dev / "serial" / "by-id" / name).string());
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"})
        for (const std::string& name : entries(dev, prefix)) ports.push_back((dev / name).string());
    return ports;
}

std::vector<std::string> serial_ports() {
#ifdef Q_OS_WIN
    // The serial ports Windows knows, as the device manager names them (COM1, COM7 ...).
    QSettings map(QStringLiteral("HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM"),
                  QSettings::NativeFormat);
    std::vector<std::string> ports;
    const QStringList keys = map.allKeys();
    for (const QString& key : keys) ports.push_back(map.value(key).toString().toStdString());
    std::sort(ports.begin(), ports.end(), natural_less);
    return ports;
#else
    return serial_ports_under("/dev");
#endif
}

}  // namespace varnisto
