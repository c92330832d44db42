/*
 * Guards the opening of a serial device for libmodbus on POSIX systems and turns failures into a
 * PortError that names the port. The order of calls is before_connect, then the connect itself,
 * then last_error and connect_failed if that failed, or claim if it succeeded; release undoes
 * claim while the descriptor is still open. Exclusive use rests on two marks: a flock on the
 * device file and the terminal's exclusive flag.
 */
#include "platform/serial_access.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include <cerrno>
#include <cstring>

namespace varnisto::serial_access {

namespace {

std::string quoted(const SerialSettings& s) { return "the port \"" + s.device + "\""; }

PortError problem(PortProblem p, const SerialSettings& s, const char* what) {
    std::string m = quoted(s);
    m += ' ';
    m += what;
    return {p, m};
}

}  // namespace

std::string device_name(const std::string& device) { return device; }

std::optional<PortError> before_connect(const SerialSettings& settings) {
    struct stat st {};
    if (::stat(settings.device.c_str(), &st) != 0) {
        // Saved first, because building the message strings below may change errno.
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) return problem(PortProblem::Missing, settings, "does not exist");
        if (e == EACCES)
            return problem(PortProblem::Permission, settings, "cannot be opened: permission denied");
        return problem(PortProblem::Other, settings,
                       (std::string("cannot be opened: ") + std::strerror(e)).c_str());
    }
    // A regular file or a folder would take the requests without a word.
    if (!S_ISCHR(st.st_mode)) return problem(PortProblem::NotSerial, settings, "is not a serial device");
    return std::nullopt;
}

// To be called straight after the failed call, since later library calls may overwrite errno.
int last_error() { return errno; }

PortError connect_failed(const SerialSettings& settings, int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return problem(PortProblem::Missing, settings, "does not exist");
        case EACCES:
        case EPERM:
            return problem(PortProblem::Permission, settings,
                           "cannot be opened: permission denied (is the user in the group that owns it, "
                           "e.g. dialout?)");
        // Opening a terminal whose exclusive flag is set gives EBUSY, except to root; claim asks
        // for the flag to cover that case.
        case EBUSY:
            return problem(PortProblem::Busy, settings, "is in use by another program");
        case ENOTTY:
        case EINVAL:
            return problem(PortProblem::NotSerial, settings, "is not a serial device");
        default:
            return problem(PortProblem::Other, settings,
                           (std::string("cannot be opened: ") + std::strerror(error)).c_str());
    }
}

std::optional<PortError> claim(modbus_t* ctx, const SerialSettings& settings) {
    const int fd = modbus_get_socket(ctx);
    termios tios{};
    if (fd < 0 || ::tcgetattr(fd, &tios) != 0)
        return problem(PortProblem::NotSerial, settings, "is not a serial device");
    // Another program holds the line exclusively; root may open it all the same, so ask.
    int exclusive = 0;
    // A failed query counts as "not held" and leaves the decision to the lock below.
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
        return problem(PortProblem::Busy, settings, "is in use by another program");
    // Programs that lock the device file (as this one does) instead of the terminal.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return problem(PortProblem::Busy, settings, "is in use by another program");
    ::ioctl(fd, TIOCEXCL);
    // The flag is set only once the lock is won, so a refused claim leaves the terminal's flag as
    // it was.
    return std::nullopt;
}

void release(modbus_t* ctx) {
    const int fd = modbus_get_socket(ctx);
    if (fd < 0) return;
    // The flag belongs to the terminal, which may outlive this program's descriptor.
    ::ioctl(fd, TIOCNXCL);
    ::flock(fd, LOCK_UN);
}

}  // namespace varnisto::serial_access
