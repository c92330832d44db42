#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "dali/rule_tables.h"
#include "tables/grid.h"

class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

namespace varnisto {

class GridView;

// The DALI access dialog: the 64 DALI devices, the DALI-2 access rules and the function
// rules on three tabs. Every showing reloads DALI_Access.xml and DALI2_Access.xml; OK checks
// the rule tables and writes both files.
class TFDALI_Access : public QDialog {
    Q_OBJECT
public:
    // Tabs in their order.
    enum Page { Page_Select_Device, Page_Set_Access, Page_Functions };

    explicit TFDALI_Access(AppContext& ctx, QWidget* parent = nullptr);
    ~TFDALI_Access() override;

    // (Re)applies every text of the dialog from the string table.
    void Set_Lang();

    // The three tables as the dialog holds them (for the row operations and tests).
    Grid& device_grid() { return devices_; }
    Grid& access_grid() { return access_; }
    Grid& function_grid() { return functions_; }

    bool Do_Copy = false;
    bool Do_Copy_Fun = false;

public slots:
    // Checks the rule tables and, when they pass, writes both files and closes with OK.
    void On_OK();
    void On_Select_All();
    void On_Clear_All();
    void On_Delete_Row();
    void On_Insert_Row();
    void On_Copy_Row();
    void On_Paste_Row();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build_window();
    void build_menus();
    void Load_Tables();
    void Set_Buttons();
    void Compile_Function();
    void set_all_devices(int column, const std::string& text);
    Page page() const;

    AppContext& ctx_;
    Grid devices_;
    Grid access_;
    Grid functions_;
    std::vector<std::string> Hint;
    std::vector<std::string> Hint_Fun;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QTabWidget* PC_DALI = nullptr;
    GridView* ACG_Device = nullptr;
    GridView* ASG = nullptr;
    GridView* ACG = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Select_All = nullptr;
    QPushButton* Btn_Clear_All = nullptr;
    QPushButton* Btn_Delete_Row = nullptr;
    QPushButton* Btn_Insert_Row = nullptr;
    QPushButton* Btn_Copy_Row = nullptr;
    QPushButton* Btn_Paste_Row = nullptr;
};

}  // namespace varnisto
