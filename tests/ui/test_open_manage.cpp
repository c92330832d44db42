// Open Configuration: Duplicate, Rename and Delete of the configuration folders, by clicks.
#include <algorithm>

#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/app_context.h"
#include "app/configurations.h"
#include "app/settings.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/open_conf_dialog.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

struct Env {
    test::TempDir dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    AppContext ctx{state, texts, prompts};
    fs::path projects;
    Env() {
        state.set_app_path(dir.path());
        projects = state.Projects_Path;
        fs::create_directories(projects / "Site" / "bin");
        test::write_text(projects / "Site" / "ParGen.xml", "<ParGen>site</ParGen>");
        test::write_text(projects / "Site" / "bin" / "bank.bin", "image bytes");
        fs::create_directories(projects / "Other" / "bin");
        state.Set_Files();
    }
    // The folder names under PROJECTS, hidden ones included.
    std::vector<std::string> folders() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(projects)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

QPushButton* button(QWidget& w, const char* name) {
    auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b) qFatal("no %s", name);
    return b;
}

QStringList listed(QWidget& w) {
    auto* list = w.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QString current(QWidget& w) {
    auto* list = w.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    return list->currentItem() ? list->currentItem()->text() : QString();
}

void select(QWidget& w, const QString& name) {
    auto* list = w.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    const auto items = list->findItems(name, Qt::MatchExactly);
    if (items.size() != 1) qFatal("not listed");
    const QRect r = list->visualItemRect(items.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// A name prompt that answers `name` and records what it was offered.
TFOpenConf::NameAsk answer(std::string name, std::vector<std::string>* asked = nullptr) {
    return [name, asked](const std::string& title, const std::string& label, const std::string& offered) {
        if (asked) *asked = {title, label, offered};
        return std::optional<std::string>(name);
    };
}

}  // namespace

class TestOpenManage : public QObject {
    Q_OBJECT
private slots:
    void buttons_are_named();
    void duplicate_copies_the_folder_and_opens_the_copy();
    void duplicate_refusals_make_nothing_data();
    void duplicate_refusals_make_nothing();
    void duplicate_that_cannot_read_leaves_no_half_copy();
    void rename_of_the_active_one_keeps_it_active();
    void rename_refusals_change_nothing_data();
    void rename_refusals_change_nothing();
    void delete_moves_to_the_trash_after_the_question();
    void delete_no_changes_nothing();
    void delete_where_the_trash_cannot_be_made();
};

void TestOpenManage::buttons_are_named() {
    Env env;
    TFOpenConf dlg(env.ctx);
    QCOMPARE(button(dlg, "Btn_Duplicate")->text(), QStringLiteral("Duplicate..."));
    QCOMPARE(button(dlg, "Btn_Rename")->text(), QStringLiteral("Rename..."));
    QCOMPARE(button(dlg, "Btn_Delete")->text(), QStringLiteral("Delete..."));
}

void TestOpenManage::duplicate_copies_the_folder_and_opens_the_copy() {
    Env env;
    TFOpenConf dlg(env.ctx);
    std::vector<std::string> asked;
    dlg.set_name_ask(answer("Site 2", &asked));
    QTimer::singleShot(0, &dlg, [&dlg] {
        select(dlg, QStringLiteral("Site"));
        QTest::mouseClick(button(dlg, "Btn_Duplicate"), Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(dlg.Name_Conf(), std::string("Site 2"));
    QCOMPARE(asked, (std::vector<std::string>{"Duplicate Configuration", "Name of the copy", "Site"}));
    QCOMPARE(test::read_text(env.projects / "Site 2" / "ParGen.xml"), std::string("<ParGen>site</ParGen>"));
    QCOMPARE(test::read_text(env.projects / "Site 2" / "bin" / "bank.bin"), std::string("image bytes"));
    QCOMPARE(test::read_text(env.projects / "Site" / "ParGen.xml"), std::string("<ParGen>site</ParGen>"));
    QVERIFY(env.prompts.messages.empty());
}

void TestOpenManage::duplicate_refusals_make_nothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says");
    QTest::newRow("name taken") << QStringLiteral("Other")
                                << QStringLiteral(
                                       "Error! Name project is not valid because directory already exists");
    QTest::newRow("empty name") << QString() << QStringLiteral("Error! Name Project is not valid");
    QTest::newRow("leaving PROJECTS")
        << QStringLiteral("../Out") << QStringLiteral("Error! Name project is not valid");
    QTest::newRow("hidden name") << QStringLiteral(".trash")
                                 << QStringLiteral("Error! Name project is not valid");
    // A file holds the name: no folder can be written there.
    QTest::newRow("folder cannot be written")
        << QStringLiteral("Blocked") << QStringLiteral("Error! Name project is not valid");
}

void TestOpenManage::duplicate_refusals_make_nothing() {
    QFETCH(QString, name);
    QFETCH(QString, says);
    Env env;
    test::write_text(env.projects / "Blocked", "a file");
    const std::vector<std::string> before = env.folders();
    TFOpenConf dlg(env.ctx);
    dlg.show();
    dlg.set_name_ask(answer(name.toStdString()));
    select(dlg, QStringLiteral("Site"));
    QTest::mouseClick(button(dlg, "Btn_Duplicate"), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QCOMPARE(env.prompts.errors(), std::vector<std::string>{says.toStdString()});
    QCOMPARE(env.folders(), before);
    QVERIFY(!fs::exists(env.dir / "Out"));
    dlg.close();
}

void TestOpenManage::duplicate_that_cannot_read_leaves_no_half_copy() {
    Env env;
    // A link to nothing: the copy cannot read what it names.
    std::error_code ec;
    fs::create_symlink(env.dir / "gone", env.projects / "Site" / "lost.xml", ec);
    if (ec) QSKIP("links cannot be made here");  // Windows without the privilege
    const std::vector<std::string> before = env.folders();
    TFOpenConf dlg(env.ctx);
    dlg.show();
    dlg.set_name_ask(answer("Copy"));
    select(dlg, QStringLiteral("Site"));
    QTest::mouseClick(button(dlg, "Btn_Duplicate"), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QCOMPARE(env.prompts.errors().size(), size_t{1});
    const std::string error = env.prompts.errors().front();
    QVERIFY2(error.starts_with("Error! The configuration could not be copied\n"), error.c_str());
    QVERIFY2(error.find("lost.xml") != std::string::npos, error.c_str());
    QCOMPARE(env.folders(), before);
    QCOMPARE(listed(dlg), (QStringList{QStringLiteral("Other"), QStringLiteral("Site")}));
    dlg.close();
}

void TestOpenManage::rename_of_the_active_one_keeps_it_active() {
    Env env;
    Activate_Configuration(env.state, "Site");
    TFOpenConf dlg(env.ctx);
    dlg.show();
    std::vector<std::string> asked;
    dlg.set_name_ask(answer("Plant", &asked));
    QCOMPARE(current(dlg), QStringLiteral("Site"));
    QTest::mouseClick(button(dlg, "Btn_Rename"), Qt::LeftButton);
    QVERIFY(env.prompts.messages.empty());
    QCOMPARE(asked,
             (std::vector<std::string>{"Rename Configuration", "New name of the configuration", "Site"}));
    QCOMPARE(test::read_text(env.projects / "Plant" / "ParGen.xml"), std::string("<ParGen>site</ParGen>"));
    QVERIFY(!fs::exists(env.projects / "Site"));
    QCOMPARE(listed(dlg), (QStringList{QStringLiteral("Other"), QStringLiteral("Plant")}));
    QCOMPARE(current(dlg), QStringLiteral("Plant"));
    QCOMPARE(env.state.Conf_Name, std::string("Plant"));
    QCOMPARE(env.state.Conf_Path, env.projects / "Plant");
    QCOMPARE(read_settings(env.state.Settings_File).projectname, std::string("Plant"));
    // Renaming one that is not active leaves the active one alone.
    select(dlg, QStringLiteral("Other"));
    dlg.set_name_ask(answer("Spare"));
    QTest::mouseClick(button(dlg, "Btn_Rename"), Qt::LeftButton);
    QVERIFY(fs::is_directory(env.projects / "Spare"));
    QCOMPARE(env.state.Conf_Name, std::string("Plant"));
    dlg.close();
}

void TestOpenManage::rename_refusals_change_nothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says");
    QTest::newRow("name taken") << QStringLiteral("Other")
                                << QStringLiteral(
                                       "Error! Name project is not valid because directory already exists");
    QTest::newRow("leaving PROJECTS")
        << QStringLiteral("../Out") << QStringLiteral("Error! Name project is not valid");
    QTest::newRow("folder cannot be written")
        << QStringLiteral("Blocked") << QStringLiteral("Error! Name project is not valid");
}

void TestOpenManage::rename_refusals_change_nothing() {
    QFETCH(QString, name);
    QFETCH(QString, says);
    Env env;
    test::write_text(env.projects / "Blocked", "a file");
    Activate_Configuration(env.state, "Site");
    const std::vector<std::string> before = env.folders();
    TFOpenConf dlg(env.ctx);
    dlg.show();
    dlg.set_name_ask(answer(name.toStdString()));
    QTest::mouseClick(button(dlg, "Btn_Rename"), Qt::LeftButton);
    QCOMPARE(env.prompts.errors(), std::vector<std::string>{says.toStdString()});
    QCOMPARE(env.folders(), before);
    QVERIFY(!fs::exists(env.dir / "Out"));
    QCOMPARE(env.state.Conf_Name, std::string("Site"));
    dlg.close();
}

void TestOpenManage::delete_moves_to_the_trash_after_the_question() {
    Env env;
    Activate_Configuration(env.state, "Site");
    // One of that name was deleted before: this one goes beside it.
    fs::create_directories(env.projects / ".trash" / "Site");
    TFOpenConf dlg(env.ctx);
    dlg.show();
    env.prompts.answers = {true};
    QTest::mouseClick(button(dlg, "Btn_Delete"), Qt::LeftButton);
    QCOMPARE(env.prompts.questions().size(), size_t{1});
    const std::string question = env.prompts.questions().front();
    QVERIFY2(question.find((env.projects / "Site").string()) != std::string::npos, question.c_str());
    QVERIFY(env.prompts.errors().empty());
    QVERIFY(!fs::exists(env.projects / "Site"));
    QCOMPARE(test::read_text(env.projects / ".trash" / "Site-1" / "ParGen.xml"),
             std::string("<ParGen>site</ParGen>"));
    QCOMPARE(listed(dlg), QStringList{QStringLiteral("Other")});
    QVERIFY(env.state.Conf_Name.empty());
    QVERIFY(env.state.Conf_Path.empty());
    QCOMPARE(read_settings(env.state.Settings_File).projectname, std::string());
    dlg.close();
}

void TestOpenManage::delete_no_changes_nothing() {
    Env env;
    Activate_Configuration(env.state, "Site");
    const std::vector<std::string> before = env.folders();
    TFOpenConf dlg(env.ctx);
    dlg.show();
    env.prompts.answers = {false};
    QTest::mouseClick(button(dlg, "Btn_Delete"), Qt::LeftButton);
    QCOMPARE(env.prompts.questions().size(), size_t{1});
    QCOMPARE(env.prompts.messages.size(), size_t{1});
    QCOMPARE(env.folders(), before);
    QCOMPARE(listed(dlg), (QStringList{QStringLiteral("Other"), QStringLiteral("Site")}));
    QCOMPARE(env.state.Conf_Name, std::string("Site"));
    dlg.close();
}

void TestOpenManage::delete_where_the_trash_cannot_be_made() {
    Env env;
    // A file where the trash folder would go: nothing can be moved into it.
    test::write_text(env.projects / ".trash", "a file");
    Activate_Configuration(env.state, "Site");
    TFOpenConf dlg(env.ctx);
    dlg.show();
    QTest::mouseClick(button(dlg, "Btn_Delete"), Qt::LeftButton);
    QCOMPARE(env.prompts.errors().size(), size_t{1});
    const std::string error = env.prompts.errors().front();
    QVERIFY2(error.starts_with("Error! The configuration could not be moved to PROJECTS/.trash\n"),
             error.c_str());
    QVERIFY(fs::is_directory(env.projects / "Site"));
    QCOMPARE(env.state.Conf_Name, std::string("Site"));
    QCOMPARE(listed(dlg), (QStringList{QStringLiteral("Other"), QStringLiteral("Site")}));
    dlg.close();
}

QTEST_MAIN(TestOpenManage)
#include "test_open_manage.moc"
