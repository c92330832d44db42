// Saves two versions of a file (large, so that a cut one would be seen) by turns through the atomic replace
// until it is killed (bounded all the same), for the Windows test that kills a saver: VARNISTO_SAVER_FILE is
// the file, VARNISTO_SAVER_STARTED a marker made after the first save.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "util/atomic_file.h"

int main() {
    const wchar_t* file = _wgetenv(L"VARNISTO_SAVER_FILE");
    const wchar_t* started = _wgetenv(L"VARNISTO_SAVER_STARTED");
    if (file == nullptr || started == nullptr) return 2;
    const std::string versions[2] = {std::string(8 << 20, 'a'), std::string(8 << 20, 'b')};
    for (int i = 1; i < 100000; ++i) {
        varnisto::write_file_atomic(std::filesystem::path(file), versions[i % 2]);
        if (i == 1) std::ofstream(std::filesystem::path(started)) << "1";
    }
    return 0;
}
