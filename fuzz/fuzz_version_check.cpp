// The version server's reply is outside input: any body must give a number or -1, and the
// check must answer without crashing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/version.h"
#include "app/version_check.h"
#include "util/text.h"

using namespace varnisto;

namespace {
class FixedReply : public HttpGetter {
public:
    explicit FixedReply(std::string body) : body_(std::move(body)) {}
    std::optional<std::string> get(const std::string&) override { return body_; }

private:
    std::string body_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    const int v = Conv_Version(body);
    if (v < -1 || v > 9999) std::abort();
    FixedReply http(body);
    const bool newer = Check_Version(http, "http://127.0.0.1", "QC31590");
    if (newer && Conv_Version(trim(body)) <= Conv_Version(software_version)) std::abort();
    return 0;
}
