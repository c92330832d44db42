/*
 * Checks the CRC-32 function and the texts that report an update: the summary of the image file,
 * and the result of running the updater as an ok flag, a short line and a longer message. The
 * texts come from a StringTable, which gives English until a language file is loaded. The last
 * test loads the Italian file and compares it with an untouched table.
 */
#include <gtest/gtest.h>

#include <string>

#include "lang/string_table.h"
#include "test_files.h"
#include "update/update_report.h"

using namespace varnisto;
using namespace std::chrono_literals;

// 0xCBF43926 is the well-known check value of CRC-32 for these nine digits. A null pointer is
// accepted with length 0 and gives 0.
TEST(Crc32, KnownValues) {
    const std::string check = "123456789";
    EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xCBF43926u);
    EXPECT_EQ(crc32(nullptr, 0), 0u);
}

TEST(ImageSummary, NamesTheFileItsSizeAndCrc) {
    test::TempDir dir;
    StringTable t;
    auto p = dir / "bank.bin";
    test::write_text(p, "123456789");
    ImageFileSummary s = summarize_image_file(p);
    EXPECT_TRUE(s.present);
    EXPECT_EQ(s.size, 9u);
    EXPECT_EQ(image_summary_text(t, s), "Image to send: bank.bin, 9 bytes, CRC-32 CBF43926");

    // A missing file raises no error: the summary keeps the name and leaves out size and CRC.
    ImageFileSummary gone = summarize_image_file(dir / "nothing.bin");
    EXPECT_FALSE(gone.present);
    EXPECT_EQ(image_summary_text(t, gone), "Image to send: nothing.bin (missing)");
}

// The short line names only the updater's file, while the message gives its full path. Success has
// an empty message.
TEST(UpdaterReport, EveryOutcomeIsSaid) {
    using Outcome = LaunchResult::Outcome;
    StringTable t;
    const std::filesystem::path updater = "/opt/v/Ethernet_Update.exe";
    auto run = [](Outcome outcome, int exit_status, int signal, const char* reason) {
        LaunchResult r;
        r.outcome = outcome;
        r.exit_status = exit_status;
        r.signal = signal;
        r.reason = reason;
        return r;
    };
    struct Case {
        LaunchResult run;
        bool ok;
        std::string line;
        std::string message;
    };
    // A signal takes precedence over the exit status: with -1 and 15 only the signal is told. The
    // system's reason is added, after an empty line, only for NotStarted; Missing and
    // NotExecutable leave it out.
    const Case cases[] = {
        {run(Outcome::Ended, 0, 0, ""), true, "The updater has ended", ""},
        {run(Outcome::Ended, 3, 0, ""), false, "The updater has ended with exit status 3",
         "The updater has ended with exit status 3"},
        {run(Outcome::Ended, -1, 15, ""), false, "The updater was ended by signal 15",
         "The updater was ended by signal 15"},
        {run(Outcome::StillRunning, 0, 0, ""), false, "The updater is still running after 150 seconds",
         "The updater is still running after 150 seconds"},
        {run(Outcome::Missing, 0, 0, "No such file or directory"), false,
         "The updater is missing: Ethernet_Update.exe", "The updater is missing: /opt/v/Ethernet_Update.exe"},
        {run(Outcome::NotExecutable, 0, 0, "Permission denied"), false,
         "The updater is not executable: Ethernet_Update.exe",
         "The updater is not executable: /opt/v/Ethernet_Update.exe"},
        {run(Outcome::NotStarted, 0, 0, "Exec format error"), false,
         "The updater cannot be started: Ethernet_Update.exe",
         "The updater cannot be started: /opt/v/Ethernet_Update.exe\n\nExec format error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The limit is passed in milliseconds and told in seconds: 150000 ms becomes "150
        // seconds".
        UpdaterReport r = updater_report(t, c.run, updater, 150000ms);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(UpdaterReport, ItalianTextsAreShipped) {
    StringTable t;
    // Fatal, because the comparisons below mean nothing unless the Italian texts were loaded.
    ASSERT_TRUE(t.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" / "LANGUAGE" /
                                     "Italiano.lng"));
    StringTable english;
    // Both ends are included, so twelve texts are compared. Each must be non-empty, since front()
    // and back() are undefined on an empty string.
    for (int i = 838; i <= 849; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(t[i], english[i]);
        // Blanks where a value is joined on are kept.
        EXPECT_EQ(t[i].back() == ' ', english[i].back() == ' ');
        EXPECT_EQ(t[i].front() == ' ', english[i].front() == ' ');
    }
    LaunchResult failed;
    failed.outcome = LaunchResult::Outcome::Ended;
    failed.exit_status = 2;
    // The status is joined on at the end, so this also shows that the blank before it was kept.
    EXPECT_EQ(updater_report(t, failed, "u", 150000ms).line,
              "Il programma di aggiornamento è terminato con codice di uscita 2");
}
