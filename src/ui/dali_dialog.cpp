#include "ui/dali_dialog.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "dali/dali_check.h"
#include "dali/dali_grids.h"
#include "dali/dali_table_specs.h"
#include "dali/device_table.h"
#include "dali/function_references.h"
#include "tables/conversions.h"
#include "ui/grid/grid_view.h"
#include "ui/qt_text.h"
#include "util/errors.h"

namespace varnisto {

namespace {

constexpr int Client_Width = 1200;
constexpr int Client_Height = 496;
constexpr int Page_Margin = 4;

// Entry of the notice about rows of DALI2_Access.xml that did not fit the tables.
constexpr int Text_Surplus_Rows = 764;
// Entries of the question before dropping changes and of the refusal of an empty row.
constexpr int Text_Discard_Changes = 770;
constexpr int Text_Empty_Row = 771;
// How a screen reader names a row of the rule tables.
constexpr int Text_Row_Name = 772;

}  // namespace

TFDALI_Access::TFDALI_Access(AppContext& ctx, QWidget* parent)
    : RuleTableDialog(ctx, "PC_DALI", Page_Margin, {{"Btn_Select_All", 252}, {"Btn_Clear_All", 370}}, parent),
      devices_(add_table(device_table_spec(), "TS_Select_Device", "ACG_Device")),
      access_(add_table(access_table_spec(), "TS_Set_Access", "ASG", &Do_Copy)),
      functions_(add_table(function_table_spec(), "TS_Functions", "ACG", &Do_Copy_Fun)) {
    setObjectName(QStringLiteral("FDALI_Access"));
    frame_texts_ = {Text_Discard_Changes, Text_Empty_Row, Text_Row_Name};
    // The devices' names are the dialog's texts, not the file's.
    keep_rows_when_closed(Page_Select_Device);
    build_tables();
    build_menus();
    Set_Lang();
    tabs_->setCurrentIndex(Page_Select_Device);
    Set_Buttons();
}

void TFDALI_Access::build_tables() {
    fit_to_screen(this, QSize(Client_Width, Client_Height));
    L_SW_Desc_->resize(Client_Width - 20, L_SW_Desc_->height());
    ACG_Device_ = view(Page_Select_Device);
    ASG_ = view(Page_Set_Access);
    ACG_ = view(Page_Functions);
    ACG_Device_->set_fixed_column(false);
    Btn_Select_All_ = bar_button("Btn_Select_All");
    Btn_Clear_All_ = bar_button("Btn_Clear_All");
    connect(Btn_Select_All_, &QPushButton::clicked, this, &TFDALI_Access::On_Select_All);
    connect(Btn_Clear_All_, &QPushButton::clicked, this, &TFDALI_Access::On_Clear_All);

    for (GridView* v : {ASG_, ACG_}) {
        v->set_enter_key_rule([this] { return ctx_.state.enable_jump_field_tables; });
        v->set_header_double_click_rule([this] { return ctx_.state.Double_Click_Auto_Size; });
    }
    // Only a choice from the list carries the event's Condition with it; typed text does not.
    connect(ACG_, &GridView::itemChosen, this, [this](int row, int col, const QString& text) {
        if (col != Fun_Value) return;
        // The Condition it carries is part of the same step as the choice.
        amend_last_step(Page_Functions, {row, col}, [&] {
            SetConditionOnEvent(from_q(text), functions_, row);
            ACG_->refresh();
        });
    });
}

void TFDALI_Access::build_menus() {
    auto* min_max = new QMenu(this);
    min_max->setObjectName(QStringLiteral("PM_Min_Max"));
    // Captions in Set_Lang.
    connect(min_max->addAction(QString()), &QAction::triggered, this,
            [this] { set_all_devices(Dev_Col_Min_Max, "Y"); });
    connect(min_max->addAction(QString()), &QAction::triggered, this,
            [this] { set_all_devices(Dev_Col_Min_Max, "N"); });
    ACG_Device_->set_header_menu(Dev_Col_Min_Max, min_max);

    auto* recall = new QMenu(this);
    recall->setObjectName(QStringLiteral("PM_Recall_Level"));
    for (std::string_view level : Recall_Level_Names) {
        connect(recall->addAction(QString()), &QAction::triggered, this,
                [this, level] { set_all_devices(Dev_Col_Recall, std::string(level)); });
    }
    ACG_Device_->set_header_menu(Dev_Col_Recall, recall);
}

void TFDALI_Access::Set_Lang() {
    const StringTable& t = ctx_.texts;
    setWindowTitle(to_q(t[600]));
    L_SW_Code_->setText(to_q(ctx_.state.SW_Code));
    L_SW_Desc_->setText(to_q(t[601]));
    Btn_OK_->setText(to_q(t[602]));
    Btn_Cancel_->setText(to_q(t[603]));
    Btn_Select_All_->setText(to_q(t[604]));
    Btn_Clear_All_->setText(to_q(t[605]));
    // The row operations share their captions with the Modbus access dialog.
    Btn_Delete_Row_->setText(to_q(t[1704]));
    Btn_Insert_Row_->setText(to_q(t[1705]));
    Btn_Copy_Row_->setText(to_q(t[1706]));
    Btn_Paste_Row_->setText(to_q(t[1707]));
    Btn_OK_->setToolTip(to_q(t[606]));
    Btn_Cancel_->setToolTip(to_q(t[607]));
    Btn_Select_All_->setToolTip(to_q(t[608]));
    Btn_Clear_All_->setToolTip(to_q(t[609]));
    // The header menus: the buttons' captions for Min-Max; each level after 781 for Recall Level
    // (the level is the cell's own text, which stays as the file holds it).
    const QList<QAction*> min_max = findChild<QMenu*>(QStringLiteral("PM_Min_Max"))->actions();
    min_max[0]->setText(to_q(t[604]));
    min_max[1]->setText(to_q(t[605]));
    const QList<QAction*> recall = findChild<QMenu*>(QStringLiteral("PM_Recall_Level"))->actions();
    for (qsizetype i = 0; i < recall.size(); ++i)
        recall[i]->setText(to_q(t[781] + std::string(Recall_Level_Names[static_cast<size_t>(i)])));
    tabs_->setTabText(Page_Select_Device, to_q(t[2555]));
    tabs_->setTabText(Page_Set_Access, to_q(t[2556]));
    tabs_->setTabText(Page_Functions, to_q(t[2557]));
    name_tables();
    set_dali_grid_texts(devices_, access_, functions_, t);
    Hint_.clear();
    for (int c = 1; c < access_.column_total(); ++c) Hint_.push_back(access_.column(c).hint);
    Hint_Fun_.clear();
    for (int c = 1; c < functions_.column_total(); ++c) Hint_Fun_.push_back(functions_.column(c).hint);
    for (GridView* v : {ACG_Device_, ASG_, ACG_}) v->apply_columns();
    set_frame_texts();
}

// Select All and Clear All act on the device table alone, so they are shown only on its page.
void TFDALI_Access::Set_Buttons() {
    const bool devices = current_tab() == Page_Select_Device;
    Btn_Select_All_->setVisible(devices);
    Btn_Clear_All_->setVisible(devices);
    show_row_buttons();
}

// The qualifier is needed: without it the name would find this method itself, which takes no
// arguments.
void TFDALI_Access::Compile_Function() { varnisto::Compile_Function(functions_, access_); }

void TFDALI_Access::tab_changed() {
    Set_Buttons();
    Compile_Function();
}

void TFDALI_Access::load_tables() {
    ProjectTables tables;
    tables.devices = read_device_table(ctx_.state.DALI_Access_File);
    const RuleReadReport report = read_rule_tables(ctx_.state.DALI2_Access_File, tables.rules);
    fill_tables(tables);
    Do_Copy = false;
    for (GridView* v : {ACG_Device_, ASG_, ACG_}) {
        v->refresh();
        if (v->current_row() == 0) v->set_current_cell({1, 1});
    }
    if (current_tab() == Page_Select_Device) ACG_Device_->setFocus();
    Set_Buttons();
    Compile_Function();
    if (report.has_surplus()) {
        // Told once per opening, after the dialog is up, since OK would drop those rows.
        const std::string notice =
            format_entry(ctx_.texts[Text_Surplus_Rows], {report.surplus_functions, report.surplus_access});
        QTimer::singleShot(0, this, [this, notice] { ctx_.prompts.warning(notice); });
    }
}

std::optional<CheckFailure> TFDALI_Access::check_tables() {
    return Controllo_dati(collect_tables().rules, ctx_.texts, Get_Decimal_Separator());
}

void TFDALI_Access::save_tables() {
    const ProjectTables tables = collect_tables();
    // A Function keeps the Mnemonic it was chosen with; one that differs now is told, not refused.
    const std::vector<std::string> renamed = function_reference_warnings(tables.rules, ctx_.texts);
    if (!renamed.empty()) ctx_.prompts.warning(joined_warnings(renamed, ctx_.texts));
    write_device_table(tables.devices, ctx_.state.DALI_Access_File);
    write_rule_tables(tables.rules, ctx_.state.DALI2_Access_File);
}

std::vector<std::filesystem::path> TFDALI_Access::written_files() const {
    return {ctx_.state.DALI_Access_File, ctx_.state.DALI2_Access_File};
}

std::string TFDALI_Access::delete_question(int row) const { return format_entry(ctx_.texts[2554], {row}); }

// Shared by the buttons and the header menus: writes one text into the given column of every
// device row, 1 to data_rows() inclusive. It sets the model directly, so the view needs the
// refresh to show it.
void TFDALI_Access::set_all_devices(int column, const std::string& text) {
    // After the open edit, which would otherwise later write its old value over these.
    run_action([&] {
        for (int r = 1; r <= devices_.data_rows(); ++r) devices_.set_text(r, column, text);
        ACG_Device_->refresh();
    });
}

// Touches only the enabled column; the Min/Max and recall columns have their own header menus.
void TFDALI_Access::On_Select_All() { set_all_devices(Dev_Col_Enabled, "Y"); }

void TFDALI_Access::On_Clear_All() { set_all_devices(Dev_Col_Enabled, "N"); }

}  // namespace varnisto
