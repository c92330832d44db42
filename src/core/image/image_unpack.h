#pragma once
// From a configuration image back to the project files of a new configuration folder, written
// whole or not at all, and checked by building them again.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/image_recover.h"
#include "lang/string_table.h"

namespace varnisto::image {

// What unpack wrote and what it could not recover.
struct UnpackResult {
    std::vector<std::filesystem::path> written;  // the project files, in writing order
    // One line per thing the folder does not hold: the texts no image carries, then anything
    // of this image that the rebuilt image differs in.
    std::vector<std::string> not_recovered;
    bool round_trip = false;  // building the folder gives the image byte for byte
};

// The texts no image carries, which every unpack leaves empty or at the dialog's default; in
// the table's language (the built-in English without one).
std::vector<std::string> texts_never_in_an_image(const StringTable& texts);
std::vector<std::string> texts_never_in_an_image();

// Writes the project files of `image` and an empty bin folder as the folder `folder` (made
// when missing; it may exist only when empty or holding nothing but an empty bin folder), then
// builds them to check the round trip. All or nothing: the files are written in a hidden
// folder beside it and renamed into place when complete (see StagedFolder), so a failure or a
// kill leaves `folder` as it was. Throws VarnistoError, with `folder` as it was, for an image
// of the wrong size or checksum, for a folder that holds anything, and for a failed write.
// The lines of `not_recovered` are in the table's language.
UnpackResult unpack_image(std::span<const std::uint8_t> image, const std::filesystem::path& folder,
                          const StringTable& texts);
UnpackResult unpack_image(std::span<const std::uint8_t> image, const std::filesystem::path& folder);

// True when `folder` may receive an unpacked configuration (see unpack_image).
bool folder_is_free(const std::filesystem::path& folder);

}  // namespace varnisto::image
