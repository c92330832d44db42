#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "app/settings.h"
#include "build_config.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/about_dialog.h"
#include "ui/dali_dialog.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

fs::path shipped_languages() {
    return test::fixtures_dir().parent_path().parent_path() / "share" / "LANGUAGE";
}

// An unpacked package: <root>/usr/bin for the program, the shipped languages under
// <root>/usr/share/varnisto, and a HOME of its own with no XDG variables set.
struct InstalledCopy {
    test::TempDir root;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TFVarnistoreFirmWare> window;
    QByteArray old_home = qgetenv("HOME");

    InstalledCopy() {
        fs::create_directories(bin());
        const fs::path languages = root / "usr" / build_config::install_datadir / "varnisto" / "LANGUAGE";
        fs::create_directories(languages);
        for (const auto& e : fs::directory_iterator(shipped_languages())) fs::copy(e.path(), languages);
        // The package carries English.lng too, made from the built-in texts at build time.
        test::write_text(languages / "English.lng", "LOCALE = en\r\nSTR 0000 = Begin\r\n");
        fs::create_directories(home());
        qputenv("HOME", QByteArray::fromStdString(home().string()));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
    ~InstalledCopy() {
        window.reset();
        qputenv("HOME", old_home);
    }
    fs::path bin() const { return root / "usr" / build_config::install_bindir; }
    fs::path home() const { return root / "home"; }
    fs::path data() const { return home() / ".local" / "share" / "varnisto"; }
    void start() {
        window = std::make_unique<TFVarnistoreFirmWare>(bin(), prompts);
        window->open_url = [](const QUrl&) { return true; };
        window->show();
    }
    // Every path under usr with its size, to see that nothing was written there.
    std::vector<std::pair<fs::path, std::uintmax_t>> tree() const {
        std::vector<std::pair<fs::path, std::uintmax_t>> out;
        for (const auto& e : fs::recursive_directory_iterator(root / "usr"))
            out.emplace_back(e.path(), e.is_regular_file() ? e.file_size() : 0);
        std::sort(out.begin(), out.end());
        return out;
    }
};

template <class W>
W* child(QWidget* w, const char* name) {
    return w->findChild<W*>(QString::fromLatin1(name));
}

}  // namespace

class TestInstalledCopy : public QObject {
    Q_OBJECT
private slots:
    void creates_a_configuration_under_the_data_folder_and_writes_nothing_into_its_tree();
    void the_options_list_the_shipped_languages_and_the_users_own();
    void a_program_folder_that_cannot_be_written_is_said_once_at_start();
};

void TestInstalledCopy::creates_a_configuration_under_the_data_folder_and_writes_nothing_into_its_tree() {
    InstalledCopy c;
    const auto before = c.tree();
    c.start();
    QVERIFY(c.window->state().Installed);
    QVERIFY(c.prompts.messages.empty());
    test::click_and_handle_modal(child<QPushButton>(c.window.get(), "Btn_New"), [](QDialog* dlg) {
        QTest::keyClicks(child<QLineEdit>(dlg, "E_New_Proj"), QStringLiteral("Site A"));
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    });
    QVERIFY(c.prompts.messages.empty());
    QVERIFY(fs::is_directory(c.data() / "PROJECTS" / "Site A" / "bin"));
    QCOMPARE(c.window->state().Conf_Path, c.data() / "PROJECTS" / "Site A");
    QVERIFY(c.window->close());
    const Settings saved = read_settings(c.home() / ".config" / "varnisto" / "Varnisto.xml");
    QCOMPARE(saved.projectname, std::string("Site A"));
    QVERIFY(c.tree() == before);

    // The next start finds it again.
    c.window.reset();
    c.start();
    QCOMPARE(child<QLabel>(c.window.get(), "L_Name_Conf_L2")->text(), QStringLiteral("Site A"));
}

void TestInstalledCopy::the_options_list_the_shipped_languages_and_the_users_own() {
    InstalledCopy c;
    test::write_text(c.data() / "LANGUAGE" / "Klingon.lng", "LOCALE = tlh\r\nSTR 0302 = Qapla'\r\n");
    c.start();
    auto* options = static_cast<QDialog*>(&c.window->FSoftOptions());
    options->show();
    QStringList shown;
    for (int k = 1; k <= 6; ++k) {
        auto* l = options->findChild<QLabel*>(QStringLiteral("L_L%1").arg(k));
        if (l->isVisibleTo(options)) shown << l->text();
    }
    QCOMPARE(shown,
             (QStringList{QStringLiteral("English"), QStringLiteral("Italiano"), QStringLiteral("Klingon")}));
    options->hide();
}

void TestInstalledCopy::a_program_folder_that_cannot_be_written_is_said_once_at_start() {
    test::TempDir dir;
    test::write_text(dir / "PROJECTS", "a file where the folder belongs");
    test::ScriptedPrompts prompts;
    auto window = std::make_unique<TFVarnistoreFirmWare>(dir.path(), prompts);
    QCOMPARE(prompts.messages.size(), std::size_t(1));
    QCOMPARE(prompts.warnings().size(), std::size_t(1));
    const std::string text = prompts.warnings()[0];
    QVERIFY(text.find("cannot write") != std::string::npos);
    QVERIFY(text.find((dir / "PROJECTS").string()) != std::string::npos);
    // Opening a dialog or two adds nothing.
    window->show();
    QApplication::processEvents();
    QCOMPARE(prompts.messages.size(), std::size_t(1));
}

QTEST_MAIN(TestInstalledCopy)
#include "test_installed_copy.moc"
