#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>

#include "test_files.h"
#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/xml.h"

using namespace varnisto;

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporary) {
    test::TempDir dir;
    auto p = dir / "a.xml";
    test::write_text(p, "old");
    write_file_atomic(p, "new content");
    EXPECT_EQ(test::read_text(p), "new content");
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(AtomicFile, FailureKeepsOldFileAndNamesIt) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder's permissions do not stop writing into it on Windows "
                    "(test_atomic_replace_win covers a refused replace)";
#else
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
#endif
    test::TempDir dir;
    auto sub = dir / "ro";
    std::filesystem::create_directory(sub);
    auto p = sub / "a.xml";
    test::write_text(p, "old");
    std::filesystem::permissions(sub,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    try {
        write_file_atomic(p, "new");
        FAIL() << "no error";
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find("a.xml"), std::string::npos);
    }
    EXPECT_EQ(test::read_text(p), "old");
}

TEST(AtomicFile, ReadingAFolderIsAnError) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "d.xml");
    EXPECT_THROW(read_file(dir / "d.xml"), VarnistoError);
    EXPECT_THROW(read_file(dir / "missing.xml"), VarnistoError);
}

TEST(AtomicFile, MissingFolderIsReported) {
    test::TempDir dir;
    EXPECT_THROW(write_file_atomic(dir / "no" / "such" / "f.bin", "x"), VarnistoError);
}

TEST(Xml, RootIsFirstElementWhateverItsName) {
    auto doc = load_xml_text("<!-- c --><Other><A>1</A></Other><!--SW_VERSION = 1.101-->", "t");
    EXPECT_STREQ(document_root(doc).name(), "Other");
    EXPECT_EQ(child_text(document_root(doc), "A").value(), "1");
    EXPECT_FALSE(child_text(document_root(doc), "B").has_value());
}

TEST(Xml, KeepsBlanksOfAFieldButNotIndentation) {
    auto doc = load_xml_text("<R>\n  <A> </A>\n  <B>  x </B>\n  <C/>\n</R>", "t");
    auto root = document_root(doc);
    EXPECT_EQ(child_text(root, "A").value(), " ");
    EXPECT_EQ(child_text(root, "B").value(), "  x ");
    EXPECT_EQ(child_text(root, "C").value(), "");
    int elements = 0;
    for (auto c : root.children()) elements += c.type() == pugi::node_element;
    EXPECT_EQ(elements, 3);
}

TEST(Xml, NotWellFormedNamesFileAndLine) {
    test::TempDir dir;
    auto p = dir / "ParGen.xml";
    test::write_text(p, "<Par_Gen>\n<A>1</A>\n<B>2</C>\n</Par_Gen>");
    try {
        load_xml_file(p);
        FAIL() << "no error";
    } catch (const VarnistoError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("ParGen.xml"), std::string::npos) << m;
        EXPECT_NE(m.find("line 3"), std::string::npos) << m;
    }
}

// The place of an error is counted in the file as written, whatever the parser changed in the
// text it read (line breaks in attributes become blanks, names and texts are cut).
TEST(Xml, ErrorPlaceCountsTheLinesAsWritten) {
    test::TempDir dir;
    auto p = dir / "ModbusM_SetAccess.xml";
    test::write_text(p,
                     "<EtherNetIP_to_Modbus>\n<Modbus_Read><row Mnemonic=\"a\nb\r\nc\"\n"
                     "Enable=\"Y\"/></Modbus_Read>\n<Modbus_Write></Modbus_Read>\n</EtherNetIP_to_Modbus>");
    try {
        load_xml_file(p);
        FAIL() << "no error";
    } catch (const VarnistoError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("ModbusM_SetAccess.xml"), std::string::npos) << m;
        EXPECT_NE(m.find("at line 6, column 17"), std::string::npos) << m;
    }
}

TEST(Xml, ProjectDocumentHasCommentAfterRootAndNoDeclaration) {
    pugi::xml_document doc;
    auto root = start_project_document(doc, "Par_Gen");
    append_text_element(root, "MTCPs_IP1", "010");
    append_text_element(root, "Empty", "");
    root.append_child("row").append_attribute("Mnemonic").set_value("a \"q\" & <b>");
    std::string s = xml_to_string(doc);
    EXPECT_EQ(s.rfind("<Par_Gen>", 0), 0u) << s;
    EXPECT_NE(s.find("</Par_Gen><!--SW_VERSION = 1.101-->"), std::string::npos) << s;
    auto back = load_xml_text(s, "t");
    EXPECT_EQ(child_text(document_root(back), "MTCPs_IP1").value(), "010");
    EXPECT_EQ(child_text(document_root(back), "Empty").value(), "");
    EXPECT_EQ(attribute_text(document_root(back).child("row"), "Mnemonic").value(), "a \"q\" & <b>");
}

TEST(Xml, ReadsUtf16WithByteOrderMark) {
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<R><A>x</A></R>")) {
        utf16 += c;
        utf16 += '\0';
    }
    auto doc = load_xml_text(utf16, "t");
    EXPECT_EQ(child_text(document_root(doc), "A").value(), "x");
}

// A write that fails midway (the file-size limit stands in for a full disk, and works for root).
#ifdef _WIN32
TEST(AtomicFile, WriteFailingMidwayKeepsOldFileWhole) {
    GTEST_SKIP() << "needs fork and a file-size limit (setrlimit), which Windows lacks";
}
#else
TEST(AtomicFile, WriteFailingMidwayKeepsOldFileWhole) {
    test::TempDir dir;
    auto p = dir / "bank.bin";
    const std::string old(100, 'o');
    test::write_text(p, old);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{200, 200};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        try {
            write_file_atomic(p, std::string(43264, 'n'));
        } catch (const VarnistoError& e) {
            ::_exit(std::string(e.what()).find("bank.bin") != std::string::npos ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error raised, 2: error does not name the file";
    EXPECT_EQ(test::read_text(p), old);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1) << "temporary file left behind";
}
#endif
