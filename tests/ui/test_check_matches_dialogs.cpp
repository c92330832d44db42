// What the check of a folder says of the DALI and Modbus dialogs is what their OK does on
// the same files: the same refusal in the same words, or no refusal.
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "image/project_check.h"
#include "project_file_texts.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/dali_dialog.h"
#include "ui/modbus_dialog.h"

using namespace varnisto;

namespace {

using test::Access_Row;
using test::dali2;
using test::Function_Row;
using test::modbus;
using test::request;

}  // namespace

class TestCheckMatchesDialogs : public QObject {
    Q_OBJECT

    // Presses OK on `dlg`; its error, or "" when it closed without one.
    static std::string ok_says(QDialog* dlg, test::ScriptedPrompts& prompts) {
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg)) return "(not shown)";
        prompts.clear();
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        const std::vector<std::string> errors = prompts.errors();
        if (errors.empty()) return dlg->isVisible() ? "(open without an error)" : "";
        return errors.size() == 1 ? errors.front() : "(more than one error)";
    }

private slots:
    void okSaysWhatTheCheckSays_data() {
        QTest::addColumn<QString>("dali2_access");
        QTest::addColumn<QString>("modbus_access");
        const std::string empty_access = "<row Enable=\"N\" DeviceSensor=\"\"/>";
        const std::string empty_request = "<row Enable=\"N\" Slave_ID=\"\"/>";
        auto row = [](const char* name, const std::string& dali, const std::string& mb) {
            QTest::newRow(name) << QString::fromStdString(dali) << QString::fromStdString(mb);
        };
        row("tables_in_use", dali2(Access_Row, Function_Row), modbus(request("1"), request("2")));
        row("access_below_an_empty_row", dali2(empty_access + Access_Row, Function_Row), modbus("", ""));
        row("function_below_an_empty_row",
            dali2(Access_Row, std::string("<row Function=\" \"/>") + Function_Row), modbus("", ""));
        row("rows_past_the_rows_in_use", dali2(std::string(Access_Row) + empty_access, Function_Row),
            modbus(request("1") + empty_request, ""));
        row("read_below_an_empty_row", dali2("", ""), modbus(empty_request + request("x"), ""));
        row("write_below_an_empty_row", dali2("", ""),
            modbus(request("1"), request("1") + empty_request + request("2")));
        row("check_failure", dali2("", ""), modbus(request("0"), ""));
    }
    void okSaysWhatTheCheckSays() {
        QFETCH(QString, dali2_access);
        QFETCH(QString, modbus_access);
        test::TempDir dir;
        SharedState state;
        state.Conf_Path = dir.path();
        state.Set_Files();
        test::write_text(state.DALI2_Access_File, dali2_access.toStdString());
        test::write_text(state.ModbusM_SetAccess_File, modbus_access.toStdString());
        StringTable texts;
        texts.Fill_Default_Texts();
        const image::DialogChecks check =
            image::check_dialogs(image::ImageFiles::in_folder(dir.path()), texts);

        test::ScriptedPrompts prompts;
        AppContext ctx{state, texts, prompts};
        {
            TFDALI_Access dali(ctx);
            QCOMPARE(ok_says(&dali, prompts), check.dialogs[1].failure.value_or(""));
        }
        {
            TFSetAccess mb(ctx);
            QCOMPARE(ok_says(&mb, prompts), check.dialogs[2].failure.value_or(""));
        }
    }
};

QTEST_MAIN(TestCheckMatchesDialogs)
#include "test_check_matches_dialogs.moc"
