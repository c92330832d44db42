#pragma once
#include "app/app_context.h"
#include "params/par_gen.h"
#include "tables/grid.h"
#include "ui/rule_table_dialog.h"

class QLabel;
class QTimer;

namespace varnisto {

class GridView;
class TFLineTest;

// Set Access: the Modbus read and write request tables of the active configuration,
// kept in ModbusM_SetAccess.xml.
class TFSetAccess : public RuleTableDialog {
    Q_OBJECT
public:
    explicit TFSetAccess(AppContext& ctx, QWidget* parent = nullptr);

    // (Re)applies every text from the string table.
    void Set_Lang();

    Grid& read_table() { return read_; }
    Grid& write_table() { return write_; }
    GridView* read_view() const { return view(0); }
    GridView* write_view() const { return view(1); }

    // The line timing estimate under the tables, following every change of their rows.
    QLabel* timing_line() const { return L_Line_Timing_; }
    // Recomputes the status line now (changes to the tables do it once control returns).
    void update_timing();

    // "Test on the line...": opens the line test on the tables as they stand here, typed
    // rows included (saved or not), and the saved communication parameters.
    void open_line_test();
    // The line test window, once it was opened.
    TFLineTest* line_test() const { return line_test_; }
    // Once the line test was opened the dialog is kept whole when closed: the test's window,
    // its run and its results stay.
    bool keeps_itself() const { return line_test_ != nullptr; }
    // The line test window, made when first needed.
    TFLineTest& FLineTest();

    bool Do_Copy_In_Read = false;
    bool Do_Copy_In_Write = false;

public slots:
    void Btn_OK_Click() { ok(); }
    void Btn_Delete_Row_Click() { delete_row(); }
    void Btn_Insert_Row_Click() { insert_row(); }
    void Btn_Copy_Row_Click() { copy_row(); }
    void Btn_Paste_Row_Click() { paste_row(); }

protected:
    // Refills both tables from the file and resets tab and copy flags; tells the user once
    // when the file has more rows than a table holds.
    void load_tables() override;
    std::optional<CheckFailure> check_tables() override;
    // Read requests storing into the same bytes of the read area, and whether to save anyway.
    std::optional<std::string> check_warning() override;
    void save_tables() override;
    std::vector<std::filesystem::path> written_files() const override;
    std::string delete_question(int row) const override;

private:
    // The requests the line cannot carry, for OK's question.
    std::vector<std::string> timing_warnings_now() const;

    Grid& read_;
    Grid& write_;
    QLabel* L_Line_Timing_ = nullptr;
    QTimer* timing_timer_ = nullptr;
    ParGen params_;  // the serial line the requests run on, read with the tables
    QPushButton* Btn_Line_Test_ = nullptr;
    TFLineTest* line_test_ = nullptr;
};

}  // namespace varnisto
