#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "exchange/table_exchange.h"
#include "image/image_builder.h"
#include "image/image_records.h"
#include "image/image_unpack.h"
#include "lang/string_table.h"
#include "maximal_configuration.h"
#include "report/configuration_report.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// The entries kept for the editors of other converter models, which this build never shows.
const std::vector<std::pair<int, int>> reserved_ranges = {{31, 38},     {905, 999},   {1000, 1199},
                                                          {1300, 1699}, {1900, 2499}, {2600, 2699}};

const std::string Marker = "RESERVED-ENTRY";

// A family language file that fills every reserved entry.
StringTable marker_table() {
    std::string file;
    for (const auto& [first, last] : reserved_ranges)
        for (int i = first; i <= last; ++i) file += "STR " + std::to_string(i) + " = " + Marker + "\n";
    test::TempDir dir;
    test::write_text(dir / "Family.lng", file);
    StringTable t;
    EXPECT_TRUE(t.Load_Language_File(dir / "Family.lng"));
    EXPECT_EQ(t[905], Marker);
    return t;
}

fs::path shipped_italian() {
    return test::fixtures_dir().parent_path().parent_path() / "share" / "LANGUAGE" / "Italiano.lng";
}

TEST(ReservedEntries, HoldTheFillerInTheBuiltInTable) {
    const StringTable english;
    for (const auto& [first, last] : reserved_ranges)
        for (int i = first; i <= last; ++i) EXPECT_EQ(english[i], " ") << "entry " << i;
}

TEST(ReservedEntries, AFileFillingThemChangesNoTextOfTheReport) {
    const StringTable texts = marker_table();
    const test::MaximalConfiguration config;
    const report::ConfigurationReport r = report::make_report(config.files, "Site", "now", texts);
    const std::string html = report::report_html(r, texts);
    EXPECT_EQ(html.find(Marker), std::string::npos) << html.substr(0, 2000);
    EXPECT_NE(html.find("Data Map"), std::string::npos);
}

// The exchange's menus, titles, questions and refusals.
TEST(ReservedEntries, AFileFillingThemChangesNoTextOfTheExchange) {
    const StringTable texts = marker_table();
    for (int e = exchange::Text_Menu_Export; e <= exchange::Text_Check_At; ++e)
        EXPECT_NE(texts[e], Marker) << "entry " << e;
    const std::vector<std::pair<TableId, std::string>> refused = {
        {TableId::Read, ""},
        {TableId::Read, "Slave_ID,Colour\r\n1,red\r\n"},
        {TableId::Read, "Slave_ID,Type,slave id\r\n"},
        {TableId::Read, "\"Slave_ID\r\n"},
        {TableId::Read,
         "Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position\r\n300,Holding Register,0,1,100,0,0\r\n"},
        {TableId::Devices, "DALI_ID_DEVICE\r\nY\r\n"},
    };
    for (const auto& [id, csv] : refused) {
        const exchange::Imported got = exchange::import_csv(table_spec(id), csv, {}, texts, ',');
        ASSERT_FALSE(got.tables) << csv;
        EXPECT_EQ(got.refusal.find(Marker), std::string::npos) << got.refusal;
        EXPECT_GT(got.refusal.size(), 10u) << csv;
    }
}

// The table's own check names its row; the refusal says which number is the file's line and
// which the table's row, in English and in Italian (the line break in a cell makes them two apart).
TEST(ImportRefusal, NamesTheFileLineAndTheTableRowAsSuch) {
    StringTable italian;
    ASSERT_TRUE(italian.Load_Language_File(shipped_italian()));
    const std::string csv =
        "Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position,Mnemonic\r\n"
        "1,Holding Register,0,1,100,0,0,\"two\r\nlines\"\r\n"
        "300,Holding Register,0,1,100,0,1,x\r\n";
    const exchange::Imported en =
        exchange::import_csv(table_spec(TableId::Read), csv, {}, StringTable(), ',');
    EXPECT_EQ(
        en.refusal,
        "Error!!! File line 4 (table row 2), column Slave_ID: Error row 2!! [Modbus Read] Slave ID must be "
        "between 1 and 247");
    const exchange::Imported it = exchange::import_csv(table_spec(TableId::Read), csv, {}, italian, ',');
    EXPECT_EQ(it.refusal.rfind("Errore!!! Riga 4 del file (riga 2 della tabella), colonna Slave_ID: ", 0), 0u)
        << it.refusal;
}

// From Image's list of what the image does not give back, in the table's language.
TEST(UnpackLines, AreInTheChosenLanguage) {
    StringTable italian;
    ASSERT_TRUE(italian.Load_Language_File(shipped_italian()));
    const test::MaximalConfiguration config;
    const image::BuildResult built = image::Build_Image(config.files);
    test::TempDir dir;
    const image::UnpackResult en = image::unpack_image(built.image, dir / "en");
    const image::UnpackResult it = image::unpack_image(built.image, dir / "it", italian);
    ASSERT_EQ(en.not_recovered, image::texts_never_in_an_image());
    ASSERT_EQ(it.not_recovered.size(), en.not_recovered.size());
    EXPECT_EQ(en.not_recovered.front(), "Mnemonics of every row (left empty)");
    EXPECT_EQ(it.not_recovered.front(), "i Mnemonici di ogni riga (lasciati vuoti)");
    for (std::size_t i = 0; i < en.not_recovered.size(); ++i)
        EXPECT_NE(it.not_recovered[i], en.not_recovered[i]) << en.not_recovered[i];

    // A request whose function is neither a read nor a write: a part no project file holds.
    std::vector<std::uint8_t> odd = built.image;
    odd[image::Request_Table_Offset + 9] = 7;  // the first request's function
    const image::UnpackResult lost = image::unpack_image(odd, dir / "odd", italian);
    EXPECT_NE(std::find(lost.not_recovered.begin(), lost.not_recovered.end(),
                        "richiesta Modbus 1: la funzione 7 non è né una lettura né una scrittura"),
              lost.not_recovered.end())
        << ::testing::PrintToString(lost.not_recovered);

    // An image built without ParGen.xml adds a line of its own.
    fs::create_directories(dir / "empty");
    const image::BuildResult bare = image::Build_Image(image::ImageFiles::in_folder(dir / "empty"));
    const image::UnpackResult no_par_gen = image::unpack_image(bare.image, dir / "bare", italian);
    EXPECT_EQ(
        no_par_gen.not_recovered.back(),
        "ParGen.xml: l'immagine contiene i valori di una configurazione senza di esso (baud rate 0), quindi "
        "non è stato scritto");
}

}  // namespace
