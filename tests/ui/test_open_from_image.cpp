// Open Configuration: "From Image..." makes a new configuration from an image and opens it.
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/app_context.h"
#include "image/image_builder.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/open_conf_dialog.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// Members are built in the order written, so state, texts and prompts exist before ctx is made
// from them. The constructor body then prepares one project, Existing, and an image file built
// from the image_full fixture.
struct Env {
    test::TempDir dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    AppContext ctx{state, texts, prompts};
    fs::path image;
    Env() {
        state.set_app_path(dir.path());
        fs::create_directories(state.Projects_Path / "Existing" / "bin");
        state.Set_Files();
        const std::vector<std::uint8_t> bytes =
            image::Build_Image(image::ImageFiles::in_folder(test::fixtures_dir() / "image_full")).image;
        image = dir / "kept" / "bank.bin";
        test::write_text(image, std::string(bytes.begin(), bytes.end()));
    }
};

// Looks the button up by object name through the whole widget tree. qFatal ends the run when it is
// absent, so callers use the result without a null check.
QPushButton* from_image_button(QWidget& w) {
    auto* b = w.findChild<QPushButton*>(QStringLiteral("Btn_From_Image"));
    if (!b) qFatal("no Btn_From_Image");
    return b;
}

}  // namespace

class TestOpenFromImage : public QObject {
    Q_OBJECT
private slots:
    void makes_the_configuration_and_returns_its_name();
    void refusals_make_nothing_data();
    void refusals_make_nothing();
    void giving_up_changes_nothing();
};

void TestOpenFromImage::makes_the_configuration_and_returns_its_name() {
    Env env;
    TFOpenConf dlg(env.ctx);
    QCOMPARE(from_image_button(dlg)->text(), QStringLiteral("From Image..."));
    dlg.set_image_ask([&] { return TFOpenConf::ImageChoice{env.image, "Recovered"}; });
    // exec() blocks, so the click is queued first and runs once the dialog's event loop has
    // started.
    QTimer::singleShot(0, &dlg, [&dlg] { QTest::mouseClick(from_image_button(dlg), Qt::LeftButton); });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(dlg.Name_Conf(), std::string("Recovered"));
    const fs::path folder = env.state.Projects_Path / "Recovered";
    QVERIFY(fs::is_directory(folder / "bin"));
    // An image built again from the new folder must equal the file byte for byte, so whatever the
    // image holds has to survive the way into the folder and back.
    const std::vector<std::uint8_t> rebuilt = image::Build_Image(image::ImageFiles::in_folder(folder)).image;
    QCOMPARE(std::string(rebuilt.begin(), rebuilt.end()), test::read_text(env.image));
    // Success still brings one warning, which lists what an image cannot give back.
    QCOMPARE(env.prompts.warnings().size(), size_t{1});
    const std::string message = env.prompts.warnings().front();
    QVERIFY(message.starts_with("The configuration was made from the image. Not recovered from it:"));
    QVERIFY(message.find("Mnemonics") != std::string::npos);
    QVERIFY(env.prompts.errors().empty());
}

void TestOpenFromImage::refusals_make_nothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("short_image");
    QTest::addColumn<QString>("says");
    QTest::newRow("existing name")
        << QStringLiteral("Existing") << false
        << QStringLiteral("Error! Name project is not valid because directory already exists");
    QTest::newRow("empty name") << QString() << false << QStringLiteral("Error! Name Project is not valid");
    QTest::newRow("name leaving PROJECTS")
        << QStringLiteral("../Out") << false << QStringLiteral("Error! Name project is not valid");
    // The name is acceptable here, so only the five bytes written over the image can cause the
    // refusal.
    QTest::newRow("not an image") << QStringLiteral("New") << true << QStringLiteral("43264");
}

void TestOpenFromImage::refusals_make_nothing() {
    QFETCH(QString, name);
    QFETCH(bool, short_image);
    QFETCH(QString, says);
    Env env;
    if (short_image) test::write_text(env.image, "short");
    TFOpenConf dlg(env.ctx);
    // show() returns at once, unlike exec(), so the click can be sent directly and the still open
    // dialog examined afterwards.
    dlg.show();
    dlg.set_image_ask([&] { return TFOpenConf::ImageChoice{env.image, name.toStdString()}; });
    QTest::mouseClick(from_image_button(dlg), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QCOMPARE(env.prompts.errors().size(), size_t{1});
    const std::string error = env.prompts.errors().front();
    QVERIFY2(error.find(says.toStdString()) != std::string::npos, error.c_str());
    // Comparing the whole listing also catches a folder that was begun under another name and left
    // behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(env.state.Projects_Path))
        names.push_back(e.path().filename().string());
    QCOMPARE(names, std::vector<std::string>{"Existing"});
    QVERIFY(!fs::exists(env.dir / "Out"));
    dlg.close();
}

void TestOpenFromImage::giving_up_changes_nothing() {
    Env env;
    TFOpenConf dlg(env.ctx);
    dlg.show();
    // An empty optional stands for a user who gave up the choice: no message may appear and the
    // dialog stays open.
    dlg.set_image_ask([] { return std::nullopt; });
    QTest::mouseClick(from_image_button(dlg), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QVERIFY(env.prompts.messages.empty());
    dlg.close();
}

QTEST_MAIN(TestOpenFromImage)
#include "test_open_from_image.moc"
