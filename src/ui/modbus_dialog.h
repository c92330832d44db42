#pragma once
#include <QDialog>

#include "app/app_context.h"
#include "tables/grid.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace varnisto {

class GridView;

// Set Access: the Modbus read and write request tables of the active configuration,
// kept in ModbusM_SetAccess.xml.
class TFSetAccess : public QDialog {
    Q_OBJECT
public:
    explicit TFSetAccess(AppContext& ctx, QWidget* parent = nullptr);
    ~TFSetAccess() override;

    // (Re)applies every text from the string table.
    void Set_Lang();
    // Refills both tables from the file and resets tab and copy flags; tells the user once
    // when the file has more rows than a table holds. False (after showing the error) when
    // the file cannot be read: the dialog must not open, or OK would overwrite it.
    bool Show_Data();
    // Shows the dialog modally after Show_Data; Rejected without showing when that failed.
    int exec() override;

    Grid& read_table() { return read_; }
    Grid& write_table() { return write_; }
    GridView* read_view() const { return read_view_; }
    GridView* write_view() const { return write_view_; }

    bool Do_Copy_In_Read = false;
    bool Do_Copy_In_Write = false;

public slots:
    void Btn_OK_Click();
    void Btn_Delete_Row_Click();
    void Btn_Insert_Row_Click();
    void Btn_Copy_Row_Click();
    void Btn_Paste_Row_Click();

private:
    bool read_active() const;
    Grid& active_grid() { return read_active() ? read_ : write_; }
    GridView* active_view() const;
    template <typename F>
    void guarded(F&& f);

    AppContext& ctx_;
    Grid read_;
    Grid write_;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QTabWidget* PC_Access = nullptr;
    QWidget* TS_Modbus_Read = nullptr;
    QWidget* TS_Modbus_Write = nullptr;
    GridView* read_view_ = nullptr;
    GridView* write_view_ = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Delete_Row = nullptr;
    QPushButton* Btn_Insert_Row = nullptr;
    QPushButton* Btn_Copy_Row = nullptr;
    QPushButton* Btn_Paste_Row = nullptr;
};

}  // namespace varnisto
