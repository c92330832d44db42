#pragma once
#include <stdexcept>
#include <string>

namespace varnisto {

// An unexpected failure whose text is shown to the user as it stands (file, what, where).
class VarnistoError : public std::runtime_error {
public:
    explicit VarnistoError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace varnisto
