#pragma once
#include <string>
#include <vector>

#include "app/app_context.h"
#include "dali/rule_tables.h"
#include "tables/grid.h"
#include "ui/rule_table_dialog.h"

class QPushButton;

namespace varnisto {

class GridView;

// The DALI access dialog: the 64 DALI devices, the DALI-2 access rules and the function
// rules on three tabs. Every showing reloads DALI_Access.xml and DALI2_Access.xml; OK checks
// the rule tables and writes both files.
class TFDALI_Access : public RuleTableDialog {
    Q_OBJECT
public:
    // Tabs in their order.
    enum Page { Page_Select_Device, Page_Set_Access, Page_Functions };

    explicit TFDALI_Access(AppContext& ctx, QWidget* parent = nullptr);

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
    void On_OK() { ok(); }
    void On_Select_All();
    void On_Clear_All();
    void On_Delete_Row() { delete_row(); }
    void On_Insert_Row() { insert_row(); }
    void On_Copy_Row() { copy_row(); }
    void On_Paste_Row() { paste_row(); }

protected:
    void load_tables() override;
    std::optional<CheckFailure> check_tables() override;
    void save_tables() override;
    std::vector<std::filesystem::path> written_files() const override;
    std::string delete_question(int row) const override;
    void tab_changed() override;

private:
    void build_tables();
    void build_menus();
    void Set_Buttons();
    void Compile_Function();
    void set_all_devices(int column, const std::string& text);

    Grid& devices_;
    Grid& access_;
    Grid& functions_;
    std::vector<std::string> Hint_;
    std::vector<std::string> Hint_Fun_;

    GridView* ACG_Device_ = nullptr;
    GridView* ASG_ = nullptr;
    GridView* ACG_ = nullptr;
    QPushButton* Btn_Select_All_ = nullptr;
    QPushButton* Btn_Clear_All_ = nullptr;
};

}  // namespace varnisto
