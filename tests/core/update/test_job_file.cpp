/*
 * Checks the XML job file that Compile_XML_Parameter writes into a folder, mostly by loading the
 * written file again and comparing texts. The parameterised test turns the loaded document and a
 * hand-built expectation into the same kind of flat list, so one loop compares names, values,
 * nesting and order for each update option. The later tests take one concern each: the joined
 * address, the build settings, a second save over the first, folder names outside ASCII, and
 * failed writes. Each test that writes has its own temporary folder, so no test depends on what
 * another left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_files.h"
#include "update/job_file.h"
#include "util/errors.h"
#include "util/xml.h"

using namespace varnisto;

namespace {

using Elements = std::vector<std::pair<std::string, std::string>>;

// Every element below `node` in document order, as "path" and text; an element with
// children gives its path with an empty text, so order and nesting are both compared.
void flatten(pugi::xml_node node, const std::string& prefix, Elements& out) {
    for (pugi::xml_node c : node.children()) {
        // A fatal failure leaves only this call: the outer levels of the recursion and the test
        // itself go on with a shorter list.
        ASSERT_EQ(c.type(), pugi::node_element) << "unexpected node under " << prefix;
        EXPECT_FALSE(c.first_attribute()) << c.name() << " has attributes";
        std::string path = prefix + "/" + c.name();
        // The first child alone decides. An empty element takes the other branch and gives an
        // empty text too, so only the lines that follow tell it from a parent.
        if (c.first_child() && c.first_child().type() == pugi::node_element) {
            out.emplace_back(path, "");
            flatten(c, path, out);
        } else {
            out.emplace_back(path, c.text().get());
        }
    }
}

// The lines before the first operation. "Operations" must stay last, because add_operation appends
// its lines right after it, where a parent's children stand in document order. The title and
// protection texts match what job() sets.
Elements header(const std::string& ip) {
    return {
        {"/Ethernet_Update", ""},
        {"/Ethernet_Update/Version", "1000"},
        {"/Ethernet_Update/Title", "maker.test - QC31590 Ethernet Update"},
        {"/Ethernet_Update/IP_Address_Dev", ip},
        {"/Ethernet_Update/Application_Port", "10000"},
        {"/Ethernet_Update/Boot_Port", "2008"},
        {"/Ethernet_Update/Boot_Port_Sec", "2007"},
        {"/Ethernet_Update/Address_Protection", "0x78000"},
        {"/Ethernet_Update/Protections", ""},
        {"/Ethernet_Update/Protections/Protection", "0xABCDE"},
        {"/Ethernet_Update/Operations", ""},
    };
}

// The texts in which the firmware and configuration operations differ. They are all strings and
// filled by position, so two swapped values still compile.
struct OperationTexts {
    std::string file;
    std::string start;
    std::string bank;
    std::string write_css;
    std::string address_css;
};

// Appends one operation: a line for the parent, then its 16 children. Two operations share the
// same paths, so only their position in the list tells them apart.
void add_operation(Elements& e, const OperationTexts& op, bool read_back, bool go_to_app_after) {
    const std::string p = "/Ethernet_Update/Operations/Operation";
    e.emplace_back(p, "");
    Elements children = {
        {"Ope_Protection_Enabled", ""},
        {"Ope_GoToBoot_Before", "0"},
        {"Ope_GoToApp_Before", "0"},
        {"Ope_IP_Address", ""},
        {"Ope_Port", "2008"},
        {"Ope_Port_Sec", "2007"},
        {"Ope_Erase_Memory", "0"},
        {"Ope_FileName", op.file},
        {"Ope_Start_Address", op.start},
        {"Ope_Memory_Type", "0"},
        {"Ope_Bank_Type", op.bank},
        {"Ope_Read_Back", read_back ? "1" : "0"},
        {"Ope_Write_CSS", op.write_css},
        {"Ope_Address_CSS", op.address_css},
        {"Ope_Command_CSS", "0x0B"},
        {"Ope_GoToApp_After", go_to_app_after ? "1" : "0"},
    };
    for (auto& [name, text] : children) e.emplace_back(p + "/" + name, text);
}

// `option` goes unchanged into update_option: 0 expects both operations, 1 the firmware alone, 2
// the configuration alone. The firmware goes to the application afterwards only when it is the
// sole operation; with both, the configuration, which comes last, does that.
struct JobCase {
    const char* name;
    int option;
    bool read_back;
    bool firmware;
    bool configuration;
    bool firmware_goes_to_app;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// JobCase.
void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

class JobFileTest : public ::testing::TestWithParam<JobCase> {
protected:
    test::TempDir dir;
    // The master and project folders are only named, not created: the job file needs their paths
    // as text.
    UpdateJob job() const {
        UpdateJob j;
        j.ip_address = "192.168.2.205";
        j.update_option = GetParam().option;
        j.read_back = GetParam().read_back;
        j.master_path = dir / "MASTER";
        j.conf_path = dir / "PROJECTS" / "Plant";
        // Fixed texts replace the build's own, so the expected values hold for every build.
        j.maker_web_domain = "maker.test";
        j.protection_value = "0xABCDE";
        return j;
    }
};

}  // namespace

TEST_P(JobFileTest, EveryElementInOrder) {
    const JobCase& c = GetParam();
    Compile_XML_Parameter(job(), dir.path(), 0);

    const std::string text = test::read_text(dir / "Ethernet_Update.xml");
    // Searching back from position 0 can match only at the very start, so an XML declaration or a
    // blank before the root fails here. The raw text is used because a parsed tree need not show
    // such things.
    EXPECT_EQ(text.rfind("<Ethernet_Update>", 0), 0u)
        << "the root must be the first node: " << text.substr(0, 60);

    pugi::xml_document doc = load_xml_file(dir / "Ethernet_Update.xml");
    Elements got;
    flatten(doc, "", got);

    Elements want = header("192.168.2.205");
    const OperationTexts firmware{(dir / "MASTER" / "Sim31590.sim").string(), "0x8000", "1", "1", "0x78100"};
    const OperationTexts configuration{(dir / "PROJECTS" / "Plant" / "bin" / "bank.bin").string(), "0x60000",
                                       "2", "0", "0x50100"};
    // Firmware comes before configuration. With 11 header lines and 17 for each operation, the
    // list has 45 lines for both and 28 for one.
    if (c.firmware) add_operation(want, firmware, c.read_back, c.firmware_goes_to_app);
    if (c.configuration) add_operation(want, configuration, c.read_back, true);

    // Must be fatal, since the loop indexes `got` up to the size of `want`.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << "element " << i;
        EXPECT_EQ(got[i].second, want[i].second) << want[i].first;
    }
}

INSTANTIATE_TEST_SUITE_P(Options, JobFileTest,
                         ::testing::Values(JobCase{"BothReadBack", 0, true, true, true, false},
                                           JobCase{"BothNoReadBack", 0, false, true, true, false},
                                           JobCase{"FirmwareReadBack", 1, true, true, false, true},
                                           JobCase{"FirmwareNoReadBack", 1, false, true, false, true},
                                           JobCase{"ConfigurationReadBack", 2, true, false, true, false},
                                           JobCase{"ConfigurationNoReadBack", 2, false, false, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Joining adds the dots and nothing else: leading zeros, blanks and letters are kept, and "02"
// reaches the file as "02".
TEST(JobFile, AddressGoesInAsTyped) {
    EXPECT_EQ(join_ip_texts({"192", "168", "2", "205"}), "192.168.2.205");
    EXPECT_EQ(join_ip_texts({"010", " 1", "2 ", "x"}), "010. 1.2 .x");

    test::TempDir dir;
    UpdateJob job;
    job.ip_address = join_ip_texts({"192", "168", "02", "205"});
    Compile_XML_Parameter(job, dir.path());
    auto doc = load_xml_file(dir / "Ethernet_Update.xml");
    EXPECT_STREQ(doc.child("Ethernet_Update").child_value("IP_Address_Dev"), "192.168.02.205");
}

// The job keeps its defaults here, so the title and protection come from the build settings. Of
// the protection value's form, only the "0x" prefix is checked.
TEST(JobFile, BuildSettingsFillTitleAndProtection) {
    UpdateJob job;
    pugi::xml_document doc;
    build_update_job(doc, job);
    EXPECT_EQ(std::string(doc.child("Ethernet_Update").child_value("Title")),
              std::string(build_config::maker_web_domain) + " - QC31590 Ethernet Update");
    EXPECT_EQ(std::string(doc.child("Ethernet_Update").child("Protections").child_value("Protection")),
              build_config::protection_value);
    EXPECT_EQ(std::string(build_config::protection_value).rfind("0x", 0), 0u);
}

TEST(JobFile, RewrittenWholeForEveryJob) {
    test::TempDir dir;
    UpdateJob job;
    // The first save leaves two operations and another address. Anything of it surviving the
    // second save would show as an extra operation or as 10.0.0.1.
    job.update_option = Update_Firmware_And_Configuration;
    job.ip_address = "10.0.0.1";
    Compile_XML_Parameter(job, dir.path());
    job.update_option = Update_Configuration;
    job.ip_address = "10.0.0.2";
    Compile_XML_Parameter(job, dir.path());

    auto doc = load_xml_file(dir / "Ethernet_Update.xml");
    auto ops = doc.child("Ethernet_Update").child("Operations");
    EXPECT_EQ(std::distance(ops.children().begin(), ops.children().end()), 1);
    EXPECT_STREQ(ops.child("Operation").child_value("Ope_Start_Address"), "0x60000");
    EXPECT_STREQ(doc.child("Ethernet_Update").child_value("IP_Address_Dev"), "10.0.0.2");
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file may stay behind";
}

// The expected text is made from the same path parts, so the test follows the name through writing
// and parsing.
TEST(JobFile, FolderNamesOutsideAsciiSurvive) {
    test::TempDir dir;
    UpdateJob job;
    job.update_option = Update_Configuration;
    job.conf_path = dir / "PROJECTS" / "Hôtel Zürich";
    Compile_XML_Parameter(job, dir.path());
    auto doc = load_xml_file(dir / "Ethernet_Update.xml");
    EXPECT_EQ(
        std::string(
            doc.child("Ethernet_Update").child("Operations").child("Operation").child_value("Ope_FileName")),
        (dir / "PROJECTS" / "Hôtel Zürich" / "bin" / "bank.bin").string());
}

TEST(JobFile, WriteFailureIsRaisedAndNamesTheFile) {
    test::TempDir dir;
    UpdateJob job;
    // A folder where the job file belongs cannot be replaced by a file.
    std::filesystem::create_directory(dir / "Ethernet_Update.xml");
    try {
        Compile_XML_Parameter(job, dir.path());
        // Reached only when nothing was thrown; it ends the test. An exception of another type is
        // not caught below and fails the test as well.
        FAIL() << "no error";
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find("Ethernet_Update.xml"), std::string::npos) << e.what();
    }
    // A second way to fail: the target folder does not exist, and saving must raise an error
    // instead of creating it.
    EXPECT_THROW(Compile_XML_Parameter(job, dir / "missing"), VarnistoError);
}
