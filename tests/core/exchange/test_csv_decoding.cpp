// The encoding of a CSV file from a spreadsheet: one encoding for the whole file.
#include <gtest/gtest.h>

#include <string>

#include "exchange/csv_text.h"

using namespace varnisto::exchange;

namespace {

struct DecodingCase {
    const char* name;
    std::string bytes;
    std::string text;  // expected when decoded
    int bad_line;
};

const std::string Cafe = "Caf\xC3\xA9";

}  // namespace

TEST(CsvDecoding, OneEncodingForTheWholeFile) {
    const DecodingCase cases[] = {
        {"ASCII", "a,b\r\n1,2\r\n", "a,b\r\n1,2\r\n", 0},
        {"UTF-8", "Mnemonic\r\n" + Cafe + "\r\n", "Mnemonic\r\n" + Cafe + "\r\n", 0},
        {"UTF-8 with mark", "\xEF\xBB\xBFMnemonic\n" + Cafe + "\n", "Mnemonic\n" + Cafe + "\n", 0},
        {"Windows-1252", "Mnemonic\r\nCaf\xE9 \x80\r\n", "Mnemonic\r\n" + Cafe + " \xE2\x82\xAC\r\n", 0},
        {"UTF-16 with mark", std::string("\xFF\xFEM\0\xE9\0", 6), "M\xC3\xA9", 0},
        // One stray byte in a UTF-8 file: decoding it all as Windows-1252 would turn row 1's
        // "Café" into "CafÃ©".
        {"UTF-8 and a stray byte", "Mnemonic\r\n" + Cafe + "\r\nx\r\ny\xFFz\r\n", "", 4},
        {"lone CR and LF count as lines", "a\rb\n" + Cafe + "\r\xFF", "", 4},
        {"stray byte before the first sequence", "\xFF\n" + Cafe, "", 1},
        {"mark and a stray byte", "\xEF\xBB\xBFok\r\nbad\x80\r\n", "", 2},
    };
    for (const DecodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvDecoding d = decode_csv_bytes(c.bytes);
        EXPECT_EQ(d.bad_line, c.bad_line);
        EXPECT_EQ(d.text, c.text);
    }
}
