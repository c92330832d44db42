// What the check of a folder says of the DALI and Modbus dialogs is what their OK does on
// the same files: the same refusal in the same words, or no refusal.
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "image/project_check.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/dali_dialog.h"
#include "ui/modbus_dialog.h"

using namespace varnisto;

namespace {

const char* const Access_Row =
    "<row Enable=\"Y\" DeviceSensor=\"Device\" Type=\"Dimmer\" ChannelNumber=\"1\" Instance=\"0\" "
    "Command=\"0\" TimeSend=\"0\" TimeOut=\"0\" Position=\"0\" Function=\"0 - None\" NumBytes=\"1\" "
    "Mnemonic=\"\"/>";
const char* const Function_Row =
    "<row Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" Channel=\"DALI Broadcast\" Val=\"\" "
    "Next_Function=\"\" Mnemonic=\"\"/>";

std::string request(const std::string& slave_id) {
    return "<row Enable=\"Y\" Slave_ID=\"" + slave_id +
           "\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"100\" MaxError=\"0\" "
           "Position=\"0\" Bit=\"\" OnChange=\"N\" OnCMD=\"N\" Swap=\"N\" Mnemonic=\"\"/>";
}

std::string dali2(const std::string& access, const std::string& functions) {
    return "<DALI2_Access><DALI2_SetAccess_Rules>" + access +
           "</DALI2_SetAccess_Rules><DALI2_Functions_Rules>" + functions +
           "</DALI2_Functions_Rules></DALI2_Access>";
}

std::string modbus(const std::string& reads, const std::string& writes) {
    return "<EtherNetIP_to_Modbus><Modbus_Read>" + reads + "</Modbus_Read><Modbus_Write>" + writes +
           "</Modbus_Write></EtherNetIP_to_Modbus>";
}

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
