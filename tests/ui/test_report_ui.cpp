#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "app/configurations.h"
#include "lang/string_table.h"
#include "modbus/modbus_file.h"
#include "params/par_gen.h"
#include "report/configuration_report.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/data_map_dialog.h"
#include "ui/main_window.h"
#include "ui/modbus_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

fs::path shipped_italian() {
    return test::fixtures_dir().parent_path().parent_path() / "share" / "LANGUAGE" / "Italiano.lng";
}

// The program on a temporary folder with the fixture configuration "Site" active.
struct Program {
    test::TempDir dir;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TFVarnistoreFirmWare> window;
    std::vector<QUrl> opened;
    bool opens = true;  // false: as when no launcher is found on the computer
    std::vector<QString> offered;
    QString answer;  // what the save dialog answers

    fs::path site() const { return dir / "PROJECTS" / "Site"; }
    void start(bool with_configuration = true) {
        if (with_configuration) {
            fs::create_directories(site() / "bin");
            for (const char* name :
                 {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml", "ModbusM_SetAccess.xml"})
                fs::copy_file(test::fixtures_dir() / "image_full" / name, site() / name);
        }
        fs::create_directories(dir / "LANGUAGE");
        fs::copy_file(shipped_italian(), dir / "LANGUAGE" / "Italiano.lng");
        window = std::make_unique<TFVarnistoreFirmWare>(dir.path(), prompts);
        window->open_url = [this](const QUrl& url) {
            opened.push_back(url);
            return opens;
        };
        window->choose_report_file = [this](const QString& suggested) {
            offered.push_back(suggested);
            return answer;
        };
        if (with_configuration) {
            Activate_Configuration(window->state(), "Site");
            window->Set_Files();
            window->Set_Lang();
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    void italian() {
        window->state().Language_Name = "Italiano";
        Load_Language(window->texts(), window->state().Language_Path, window->state().Language_Name);
        window->Change_Language();
    }
};

}  // namespace

class TestReportUi : public QObject {
    Q_OBJECT
private slots:
    void buttonsStandInTheBandBelowTheSteps() {
        Program p;
        p.start();
        QPushButton* report = p.button("Btn_Report");
        QPushButton* map = p.button("Btn_Data_Map");
        QVERIFY(report && map);
        QCOMPARE(report->geometry(), QRect(80, 352, 170, 36));
        QCOMPARE(map->geometry(), QRect(258, 352, 170, 36));
        QCOMPARE(p.button("Btn_CreateBin")->geometry(), QRect(80, 288, 170, 36));
        QCOMPARE(report->text(), QStringLiteral("Configuration Report"));
        QCOMPARE(map->text(), QStringLiteral("Data Map"));
        test::save_screenshot(p.window.get(), QStringLiteral("main_window_report_en"));
        p.italian();
        QCOMPARE(report->text(), QStringLiteral("Rapporto di Configurazione"));
        QCOMPARE(map->text(), QStringLiteral("Mappa dei Dati"));
        for (QPushButton* b : {report, map})
            QVERIFY(b->fontMetrics().horizontalAdvance(b->text()) < b->width() - 8);
        test::save_screenshot(p.window.get(), QStringLiteral("main_window_report_it"));
    }

    void reportIsSavedWhereChosenAndOpened() {
        Program p;
        p.start();
        p.answer = QString::fromStdString((p.dir / "out" / "site report").string());  // no suffix: PDF
        fs::create_directories(p.dir / "out");
        QTest::mouseClick(p.button("Btn_Report"), Qt::LeftButton);
        QVERIFY2(p.prompts.messages.empty(),
                 p.prompts.messages.empty() ? "" : p.prompts.messages[0].text.c_str());
        QCOMPARE(p.offered, std::vector<QString>{QString::fromStdString((p.site() / "Site.pdf").string())});
        const fs::path pdf = p.dir / "out" / "site report.pdf";
        QCOMPARE(test::read_text(pdf).substr(0, 5), std::string("%PDF-"));
        QCOMPARE(p.opened, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(pdf.string()))});

        // Ctrl+P, an HTML name, in Italian.
        p.italian();
        p.answer = QString::fromStdString((p.dir / "out" / "r.HTML").string());
        QTest::keyClick(p.window.get(), Qt::Key_P, Qt::ControlModifier);
        const std::string html = test::read_text(p.dir / "out" / "r.HTML");
        QVERIFY(html.find("<h1>Rapporto di Configurazione</h1>") != std::string::npos);
        QVERIFY(html.find("<td><bdi>Site</bdi></td>") != std::string::npos);
        QCOMPARE(p.opened.size(), size_t(2));
    }

    void aReportThatNothingOpensIsNamedToOpenByHand() {
        Program p;
        p.start();
        p.opens = false;
        fs::create_directories(p.dir / "out");
        const fs::path pdf = p.dir / "out" / "site.pdf";
        p.answer = QString::fromStdString(pdf.string());
        QTest::mouseClick(p.button("Btn_Report"), Qt::LeftButton);
        QCOMPARE(test::read_text(pdf).substr(0, 5), std::string("%PDF-"));
        QCOMPARE(p.opened.size(), size_t(1));
        QCOMPARE(
            p.prompts.warnings(),
            std::vector<std::string>{"No program was found to open it; open it by hand:\n" + pdf.string()});
        QVERIFY(p.prompts.errors().empty());
        const std::string english = p.prompts.warnings()[0];

        p.prompts.clear();
        p.italian();
        const fs::path html = p.dir / "out" / "site.html";
        p.answer = QString::fromStdString(html.string());
        QTest::keyClick(p.window.get(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(fs::exists(html));
        QCOMPARE(p.prompts.warnings(),
                 std::vector<std::string>{
                     "Non è stato trovato nessun programma per aprirlo; aprilo a mano:\n" + html.string()});
        // Shown last: a message box shown offscreen takes the active window from the program.
        test::save_message_screenshot(QString::fromStdString(english), false,
                                      QStringLiteral("report_not_opened_en"));
        test::save_message_screenshot(QString::fromStdString(p.prompts.warnings()[0]), false,
                                      QStringLiteral("report_not_opened_it"));
    }

    void cancelOrNoConfigurationWritesNothing() {
        Program p;
        p.start(false);
        p.answer = QString::fromStdString((p.dir / "r.pdf").string());
        QTest::mouseClick(p.button("Btn_Report"), Qt::LeftButton);
        QTest::mouseClick(p.button("Btn_Data_Map"), Qt::LeftButton);
        QCOMPARE(p.prompts.errors(),
                 (std::vector<std::string>{"Error! Project not Valid", "Error! Project not Valid"}));
        QVERIFY(p.offered.empty());
        QVERIFY(!fs::exists(p.dir / "r.pdf"));

        Program q;
        q.start();
        q.answer.clear();  // the save dialog cancelled
        QTest::keyClick(q.window.get(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(q.offered.size(), size_t(1));
        QVERIFY(q.opened.empty());
        QVERIFY(q.prompts.messages.empty());
    }

    void dataMapShowsTheRowsOfEachByte() {
        Program p;
        p.start();
        // Row 4 over the last coil byte of row 3, so one byte is used twice.
        std::string modbus = test::read_text(p.site() / "ModbusM_SetAccess.xml");
        modbus.replace(modbus.find("Position=\"40\""), 13, "Position=\"21\"");
        test::write_text(p.site() / "ModbusM_SetAccess.xml", modbus);
        bool seen = false;
        QDialog* d = test::click_and_handle_modal(p.button("Btn_Data_Map"), [&](QDialog* dlg) {
            auto* map = qobject_cast<TFDataMap*>(dlg);
            QVERIFY(map);
            QTableWidget* read = map->grid(0);
            QCOMPARE(read->objectName(), QStringLiteral("ACG_Map_Read"));
            QCOMPARE(read->rowCount(), 8);
            QCOMPARE(map->grid(1)->rowCount(), 97);  // 1540 bytes
            QCOMPARE(map->grid(2)->rowCount(), 91);  // positions 0..1440
            QCOMPARE(read->item(0, 0)->text(), QStringLiteral("1"));
            QCOMPARE(read->item(0, 0)->background().color(), QColor::fromRgb(report::row_colour(1)));
            QVERIFY(read->item(0, 0)->toolTip().contains(QStringLiteral("meter")));
            QCOMPARE(read->item(1, 5)->text(), QStringLiteral("3+4"));  // byte 21
            QCOMPARE(read->item(1, 5)->background().color(), QColor::fromRgb(report::Twice_Colour));
            QCOMPARE(read->item(7, 15)->text(), QString());  // free
            QCOMPARE(read->item(7, 15)->background().color(), QColor::fromRgb(report::Free_Colour));
            QCOMPARE(map->legend(0)->rowCount(), 3);
            QCOMPARE(map->legend(0)->item(2, 1)->text(), QStringLiteral("inputs"));
            QCOMPARE(map->legend(0)->item(2, 2)->text(), QStringLiteral("21\u201324"));
            test::save_screenshot(dlg, QStringLiteral("data_map_read_en"));
            map->findChild<QTabWidget*>(QStringLiteral("PC_Data_Map"))->setCurrentIndex(2);
            test::save_screenshot(dlg, QStringLiteral("data_map_dali_en"));
            seen = true;
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("Btn_Close")), Qt::LeftButton);
        });
        QVERIFY(d && seen);
        QVERIFY(!d->isVisible());

        p.italian();
        d = test::click_and_handle_modal(p.button("Btn_Data_Map"), [&](QDialog* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Mappa dei Dati"));
            test::save_screenshot(dlg, QStringLiteral("data_map_read_it"));
            dlg->accept();
        });
        QVERIFY(d);
    }

    void dataMapOfAnUnreadableFileDoesNotOpen() {
        Program p;
        p.start();
        test::write_text(p.site() / "ModbusM_SetAccess.xml", "<EtherNetIP_to_Modbus><");
        QDialog* d = test::click_and_handle_modal(
            p.button("Btn_Data_Map"), [](QDialog* dlg) { dlg->reject(); }, 300);
        QVERIFY(d == nullptr);
        QCOMPARE(p.prompts.errors().size(), size_t(1));
    }

    // Set Access: OK names the overlapping read requests once; No keeps the dialog open.
    void setAccessOkWarnsOfOverlappingReads() {
        test::TempDir dir;
        SharedState state;
        state.ModbusM_SetAccess_File = dir / "ModbusM_SetAccess.xml";
        // A line that keeps the requests' Poll Times: the overlap is the only warning.
        state.ParGen_File = dir / "ParGen.xml";
        ParGen line;
        line.ModbusM_CYCLIC = "0";
        Save_ParGen(line, state.ParGen_File);
        std::string modbus = test::read_text(test::fixtures_dir() / "image_full" / "ModbusM_SetAccess.xml");
        modbus.replace(modbus.find("Position=\"40\""), 13, "Position=\"21\"");
        test::write_text(state.ModbusM_SetAccess_File, modbus);
        StringTable texts;
        test::ScriptedPrompts prompts;
        AppContext ctx{state, texts, prompts};
        TFSetAccess dlg(ctx);
        QVERIFY(dlg.Show_Data());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QPushButton* ok = dlg.findChild<QPushButton*>(QStringLiteral("Btn_OK"));

        prompts.answers = {false};
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(prompts.questions(),
                 std::vector<std::string>{
                     "Warning! [Modbus Read] Rows 3 and 4 store into the same byte 21 of the read "
                     "data area: they overwrite each other\n\nSave anyway?"});
        QVERIFY(dlg.isVisible());
        QCOMPARE(test::read_text(state.ModbusM_SetAccess_File), modbus);

        prompts.clear();
        prompts.answers = {true};
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(prompts.questions().size(), size_t(1));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        ModbusTables saved;
        Load_Modbus_Access(state.ModbusM_SetAccess_File, saved);
        QCOMPARE(saved.read[3][RdPosition], std::string("21"));

        // Without overlaps OK asks nothing.
        QVERIFY(dlg.Show_Data());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.read_table().set_text(4, RdPosition, "40");
        prompts.clear();
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(prompts.messages.empty());
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(TestReportUi)
#include "test_report_ui.moc"
