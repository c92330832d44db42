// The windows that save project files and another program writing the same configuration
// meanwhile (varnisto-cli import, started for real): nothing is overwritten without a word,
// and an OK never writes while the other program holds the folder.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "app/configurations.h"
#include "app_env.h"
#include "dali/device_table.h"
#include "exchange/table_exchange.h"
#include "exchange_tables.h"
#include "modbus/modbus_file.h"
#include "modbus_rows.h"
#include "params/par_gen.h"
#include "run_program.h"
#include "ui/dali_dialog.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/modbus_dialog.h"
#include "ui/params_dialog.h"
#include "ui_test_support.h"
#include "util/folder_lock.h"

using namespace varnisto;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

enum class Which { Communication, DaliAccess, SetAccess };

constexpr int Text_Changed_Since_Read = 91;
constexpr int Text_Folder_Busy = 92;

// An entry with its "%s" replaced by the quoted name, as the windows show it.
std::string named(const std::string& entry, const fs::path& name) {
    std::string text = entry;
    text.replace(text.find("%s"), 2, "\"" + utf8_text(name) + "\"");
    return text;
}

// The CSV files of two tables, full, for varnisto-cli import.
struct CsvFiles {
    test::TempDir dir;
    fs::path read = dir / "modbus-read.csv";
    fs::path functions = dir / "functions.csv";
    CsvFiles() {
        const exchange::ProjectTables full = test::full_odd_tables();
        test::write_text(read, exchange::export_csv(table_spec(TableId::Read), full));
        test::write_text(functions, exchange::export_csv(table_spec(TableId::Functions), full));
    }
};

// One of the three windows over the active configuration, with the user's change to make by
// real input and a way to tell that it was saved.
class Window {
public:
    Window(test::AppEnv& env, Which which) : env_(env), which_(which) {
        const SharedState& s = env_.state;
        switch (which_) {
            case Which::Communication:
                Save_ParGen(ParGen{}, s.ParGen_File);
                dlg_ = std::make_unique<TFParGen>(env_.ctx);
                break;
            case Which::DaliAccess:
                write_device_table(default_device_table(), s.DALI_Access_File);
                write_rule_tables(RuleTables{}, s.DALI2_Access_File);
                dlg_ = std::make_unique<TFDALI_Access>(env_.ctx);
                break;
            case Which::SetAccess: {
                ModbusTables t;
                for (size_t i = 0; i < 3; ++i) {
                    const std::string slave = std::to_string(i + 1), position = std::to_string(i * 4);
                    const auto row =
                        test::modbus_row({{"slave", slave.c_str()}, {"position", position.c_str()}});
                    t.read[i] = test::as_read_rule(row);
                    t.write[i] = test::as_write_rule(row);
                    t.read[i][RdMnemonic] = "rule " + slave;
                }
                Save_Modbus_Access(s.ModbusM_SetAccess_File, t);
                dlg_ = std::make_unique<TFSetAccess>(env_.ctx);
                break;
            }
        }
    }

    QDialog* dialog() const { return dlg_.get(); }
    void open() {
        dlg_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg_.get()));
    }
    // The user's change, typed or clicked.
    void edit() {
        switch (which_) {
            case Which::Communication: {
                auto* e = dlg_->findChild<QLineEdit*>(QStringLiteral("E_CD_Modbus_Master"));
                QTest::mouseClick(e, Qt::LeftButton);
                QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(e, QStringLiteral("250"));
                QCOMPARE(e->text(), QStringLiteral("250"));
                break;
            }
            case Which::DaliAccess:
                QTest::mouseClick(button("Btn_Select_All"), Qt::LeftButton);
                break;
            case Which::SetAccess: {
                auto* a = static_cast<TFSetAccess*>(dlg_.get());
                test::click_cell(a->read_view(), 1, RdMnemonic);
                for (QChar ch : QStringLiteral("by hand"))
                    QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QTRY_COMPARE(a->read_table().text(1, RdMnemonic), std::string("by hand"));
                break;
            }
        }
    }
    void press_ok() { QTest::mouseClick(button("Btn_OK"), Qt::LeftButton); }
    // The project files hold the user's change.
    bool edit_saved() const {
        const SharedState& s = env_.state;
        switch (which_) {
            case Which::Communication:
                return Load_ParGen(s.ParGen_File).ModbusM_CYCLIC == "250";
            case Which::DaliAccess:
                return read_device_table(s.DALI_Access_File)[0].Enabled;
            case Which::SetAccess: {
                ModbusTables t;
                Load_Modbus_Access(s.ModbusM_SetAccess_File, t);
                return t.read[0][RdMnemonic] == "by hand" && t.read[3][RdSlaveID].empty();
            }
        }
        return false;
    }
    // The file of this window that varnisto-cli import changes (none for Set Communication),
    // and the import's arguments.
    fs::path imported_file() const {
        return which_ == Which::DaliAccess ? env_.state.DALI2_Access_File : env_.state.ModbusM_SetAccess_File;
    }
    std::vector<std::string> import_here(const CsvFiles& csv) const {
        if (which_ == Which::DaliAccess) return import_args("functions", csv.functions);
        return import_args("modbus-read", csv.read);
    }
    // An import into another window's file only.
    std::vector<std::string> import_elsewhere(const CsvFiles& csv) const {
        if (which_ == Which::SetAccess) return import_args("functions", csv.functions);
        return import_args("modbus-read", csv.read);
    }
    // The file another writer changes here, and what it writes.
    fs::path written_file() const {
        switch (which_) {
            case Which::Communication:
                return env_.state.ParGen_File;
            case Which::DaliAccess:
                return env_.state.DALI2_Access_File;
            case Which::SetAccess:
                return env_.state.ModbusM_SetAccess_File;
        }
        return {};
    }
    static std::string others_content() { return "<written by another program/>"; }

private:
    QPushButton* button(const char* name) const {
        return dlg_->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    std::vector<std::string> import_args(const char* table, const fs::path& csv) const {
        return {"import", utf8_text(env_.state.Conf_Path), table, utf8_text(csv)};
    }

    test::AppEnv& env_;
    Which which_;
    std::unique_ptr<QDialog> dlg_;
};

void add_windows() {
    QTest::addColumn<Which>("which");
    QTest::newRow("Set Communication") << Which::Communication;
    QTest::newRow("DALI Access") << Which::DaliAccess;
    QTest::newRow("Set Access") << Which::SetAccess;
}

}  // namespace

Q_DECLARE_METATYPE(Which)

class TestOtherWriters : public QObject {
    Q_OBJECT

private slots:
    // An import runs while the window is open; its OK asks, naming the file. No keeps the
    // window open and the import's rows on disk; Yes writes the window's rows.
    void okAsksBeforeOverwritingAnImport_data() {
        QTest::addColumn<Which>("which");
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("DALI Access, No") << Which::DaliAccess << false;
        QTest::newRow("DALI Access, Yes") << Which::DaliAccess << true;
        QTest::newRow("Set Access, No") << Which::SetAccess << false;
        QTest::newRow("Set Access, Yes") << Which::SetAccess << true;
    }
    void okAsksBeforeOverwritingAnImport() {
        QFETCH(Which, which);
        QFETCH(bool, overwrite);
        test::AppEnv env("Site A");
        const CsvFiles csv;
        Window w(env, which);
        w.open();
        w.edit();
        const test::ProgramRun run = test::run_cli(w.import_here(csv));
        QVERIFY2(run.code == 0, run.err.c_str());
        const std::string imported = test::read_text(w.imported_file());
        env.prompts.answers = {overwrite};
        w.press_ok();
        QCOMPARE(env.prompts.questions(),
                 std::vector<std::string>{named(env.texts[Text_Changed_Since_Read], w.imported_file())});
        QVERIFY(env.prompts.errors().empty());
        if (overwrite) {
            QCOMPARE(w.dialog()->result(), int(QDialog::Accepted));
            QVERIFY(!w.dialog()->isVisible());
            QVERIFY(w.edit_saved());
            QVERIFY(test::read_text(w.imported_file()) != imported);
        } else {
            QVERIFY(w.dialog()->isVisible());
            QCOMPARE(test::read_text(w.imported_file()), imported);
            QVERIFY(!w.edit_saved());
        }
    }

    // Set Communication's file changed, made or removed by another program: OK asks; No
    // leaves it so, the window open; a second OK answered Yes saves.
    void setCommunicationAsksWhenItsFileChanged_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("changed") << 0;
        QTest::newRow("appeared") << 1;
        QTest::newRow("vanished") << 2;
    }
    void setCommunicationAsksWhenItsFileChanged() {
        QFETCH(int, kind);
        test::AppEnv env("Site A");
        Window w(env, Which::Communication);
        const fs::path file = env.state.ParGen_File;
        if (kind == 1) fs::remove(file);
        w.open();
        w.edit();
        if (kind == 2)
            fs::remove(file);
        else
            test::write_text(file, Window::others_content());
        env.prompts.answers = {false};
        w.press_ok();
        const std::vector<std::string> asked{named(env.texts[Text_Changed_Since_Read], file)};
        QCOMPARE(env.prompts.questions(), asked);
        QVERIFY(w.dialog()->isVisible());
        if (kind == 2)
            QVERIFY(!fs::exists(file));
        else
            QCOMPARE(test::read_text(file), Window::others_content());
        env.prompts.clear();
        env.prompts.answers = {true};
        w.press_ok();
        QCOMPARE(env.prompts.questions(), asked);
        QCOMPARE(w.dialog()->result(), int(QDialog::Accepted));
        QVERIFY(w.edit_saved());
    }

    // Files of the window untouched (an import changed another window's file): OK asks nothing.
    void unchangedFilesAskNothing_data() { add_windows(); }
    void unchangedFilesAskNothing() {
        QFETCH(Which, which);
        test::AppEnv env("Site A");
        const CsvFiles csv;
        Window w(env, which);
        w.open();
        w.edit();
        const test::ProgramRun run = test::run_cli(w.import_elsewhere(csv));
        QVERIFY2(run.code == 0, run.err.c_str());
        w.press_ok();
        QVERIFY(env.prompts.messages.empty());
        QCOMPARE(w.dialog()->result(), int(QDialog::Accepted));
        QVERIFY(w.edit_saved());
    }

    // OK pressed while another writer holds the folder waits for it, and so sees what it wrote.
    void okWaitsForAnotherWriter_data() { add_windows(); }
    void okWaitsForAnotherWriter() {
        QFETCH(Which, which);
        test::AppEnv env("Site A");
        env.state.Window_Lock_Wait = 20s;
        Window w(env, which);
        w.open();
        w.edit();
        std::promise<void> held;
        std::thread other([&] {
            const FolderLock lock(env.state.Conf_Path);
            held.set_value();
            std::this_thread::sleep_for(300ms);
            test::write_text(w.written_file(), Window::others_content());
        });
        held.get_future().wait();
        env.prompts.answers = {false};
        w.press_ok();
        other.join();
        QCOMPARE(env.prompts.questions(),
                 std::vector<std::string>{named(env.texts[Text_Changed_Since_Read], w.written_file())});
        QVERIFY(env.prompts.errors().empty());
        QVERIFY(w.dialog()->isVisible());
        QCOMPARE(test::read_text(w.written_file()), Window::others_content());
    }

    // Held longer than the window waits: OK says so, writes nothing and stays open; once the
    // other writer has finished, OK saves.
    void okSaysSoWhenTheFolderIsHeldTooLong_data() { add_windows(); }
    void okSaysSoWhenTheFolderIsHeldTooLong() {
        QFETCH(Which, which);
        test::AppEnv env("Site A");
        env.state.Window_Lock_Wait = 50ms;
        Window w(env, which);
        w.open();
        w.edit();
        const std::string before = test::read_text(w.written_file());
        {
            const FolderLock other(env.state.Conf_Path);
            w.press_ok();
            QCOMPARE(env.prompts.errors(),
                     std::vector<std::string>{named(env.texts[Text_Folder_Busy], env.state.Conf_Path)});
            QVERIFY(env.prompts.questions().empty());
            QVERIFY(w.dialog()->isVisible());
            QCOMPARE(test::read_text(w.written_file()), before);
            QVERIFY(!w.edit_saved());
        }
        env.prompts.clear();
        w.press_ok();
        QVERIFY(env.prompts.messages.empty());
        QCOMPARE(w.dialog()->result(), int(QDialog::Accepted));
        QVERIFY(w.edit_saved());
    }

    // Update Device UDP builds bank.bin holding the folder too: held too long, it says so and
    // neither saves an image nor opens the update window.
    void buildInTheWindowSaysSoWhenTheFolderIsHeldTooLong() {
        test::TempDir dir;
        test::ScriptedPrompts prompts;
        fs::create_directories(dir / "PROJECTS");
        QCOMPARE(Create_Configuration(dir / "PROJECTS", "Site A"), 0);
        TFVarnistoreFirmWare window(dir.path(), prompts);
        window.show();
        Activate_Configuration(window.state(), "Site A");
        window.state().Window_Lock_Wait = 50ms;
        const fs::path folder = window.state().Conf_Path;
        int opened = 0;
        QTimer::singleShot(0, &window, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++opened;
                d->reject();
            }
        });
        {
            const FolderLock other(folder);
            QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_CreateBin")),
                              Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        QCOMPARE(prompts.errors(), std::vector<std::string>{named(window.texts()[Text_Folder_Busy], folder)});
        QCOMPARE(opened, 0);
        QVERIFY(!fs::exists(folder / "bin" / "bank.bin"));
    }
};

QTEST_MAIN(TestOtherWriters)
#include "test_other_writers.moc"
