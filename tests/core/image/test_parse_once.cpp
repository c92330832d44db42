// A command parses each project file once and hands the document to every step, so the steps
// see one state of the files and the file is not read again for each of them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image/image_diff.h"
#include "image/project_check.h"
#include "lang/string_table.h"
#include "maximal_configuration.h"
#include "report/configuration_report.h"
#include "util/xml.h"

using namespace varnisto;

namespace {

std::size_t parses_of(const std::function<void()>& command) {
    const std::size_t before = xml_texts_parsed();
    command();
    return xml_texts_parsed() - before;
}

TEST(ParseOnce, CheckReportAndDiffParseEachProjectFileOnce) {
    const test::MaximalConfiguration c;
    const StringTable texts;
    EXPECT_EQ(parses_of([&] { image::check_project(c.files, texts); }), 4u);
    EXPECT_EQ(parses_of([&] { report::make_report(c.files, "maximal", "now", texts); }), 4u);
    EXPECT_EQ(parses_of([&] { image::load_diff_side(c.dir.path()); }), 4u);
}

}  // namespace
