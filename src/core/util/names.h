#pragma once
#include <string>

namespace varnisto {

// A configuration or language name that can safely be joined to a folder: not empty,
// not "." or "..", no path separator, not absolute.
bool is_plain_name(const std::string& name);

}  // namespace varnisto
