#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "formats/attribute_row.h"
#include "formats/modbus_format.h"

namespace {

using varnisto::AttributeRow;
using Names = varnisto::modbus_format::Names;

// Rows in the writer's order and out of it: every name must read as pugixml's look-up by name
// reads it (the first attribute of the name, null when there is none).
TEST(AttributeRow, ReadsEveryNameAsALookUpByName) {
    const char* rows[] = {
        R"(<row Enable="Y" Slave_ID="1" Type="Coil Status" Address="2" NPoint="3" PollTime="4" OnChange="Y" )"
        R"(OnCMD="N" MaxError="5" Position="6" Bit="7" Swap="Y" Mnemonic="m"/>)",
        R"(<row Enable="Y" Slave_ID="1" Type="t" Address="2" NPoint="3" PollTime="4" MaxError="5" Position="6" )"
        R"(Bit="" Swap="N" Mnemonic=""/>)",
        R"(<row Mnemonic="m" Swap="Y" Bit="7" Position="6" MaxError="5" PollTime="4" NPoint="3" Address="2" )"
        R"(Type="t" Slave_ID="1" Enable="N"/>)",
        R"(<row Enable="Y" Extra="x" Slave_ID="1" Type="t" Address="2"/>)",
        R"(<row Enable="first" Enable="second" Slave_ID="1" Slave_ID="2"/>)",
        R"(<row Slave_ID="1" Enable="Y" Slave_ID="2" Type="t" Enable="N"/>)",
        R"(<row Enabl="a" Enable2="b" EnableX="c" Bi="d" Bits="e" SwapY="f" swap="g" SLAVE_ID="h"/>)",
        R"(<row Bi="d" Bit="7" Bits="e" Swap="" Swap="Y"/>)",
        R"(<row Address="2" Enable="Y" PollTime="4" Slave_ID="1" Mnemonic="m" Type="t"/>)",
        R"(<row/>)",
    };
    for (const char* text : rows) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(text)) << text;
        const pugi::xml_node node = doc.first_child();
        const AttributeRow<Names> row(node);
        for (std::size_t k = 0; k < std::size(Names::names); ++k) {
            const auto name = static_cast<Names::Name>(k);
            const pugi::xml_attribute want = node.attribute(Names::names[k]);
            ASSERT_EQ(row.has(name), static_cast<bool>(want)) << text << " " << Names::names[k];
            if (want) {
                EXPECT_STREQ(row.value(name), want.value()) << text << " " << Names::names[k];
                EXPECT_EQ(row.text(name), want.value()) << text << " " << Names::names[k];
            } else {
                EXPECT_EQ(row.value(name), nullptr) << text << " " << Names::names[k];
                EXPECT_EQ(row.text(name), "") << text << " " << Names::names[k];
            }
        }
    }
}

}  // namespace
