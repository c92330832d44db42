#include "ui/dali_dialog.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "dali/dali_check.h"
#include "dali/dali_grids.h"
#include "dali/device_table.h"
#include "tables/conversions.h"
#include "tables/row_operations.h"
#include "ui/grid/grid_view.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/title_panel.h"
#include "util/errors.h"

namespace varnisto {

namespace {

constexpr int Client_Width = 1200;
constexpr int Client_Height = 496;
constexpr int Title_Height = 69;
constexpr int Bar_Height = 40;
constexpr int Button_Width = 110;
constexpr int Button_Height = 28;
constexpr int Button_Top = 6;

// Entry of the notice about rows of DALI2_Access.xml that did not fit the tables.
constexpr int Text_Surplus_Rows = 764;

QFont dialog_font() { return QFont(QStringLiteral("Verdana"), 8); }

QPushButton* make_button(QWidget* bar, const char* name, int left) {
    auto* b = new QPushButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, Button_Top, Button_Width, Button_Height);
    b->setFont(dialog_font());
    b->setAutoDefault(false);
    return b;
}

GridView* make_view(QWidget* page, const char* name, Grid* grid) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* view = new GridView(page);
    view->setObjectName(QLatin1String(name));
    view->set_grid(grid);
    layout->addWidget(view);
    return view;
}

}  // namespace

TFDALI_Access::TFDALI_Access(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), devices_(make_device_grid()), access_(make_access_grid()),
      functions_(make_function_grid()) {
    setObjectName(QStringLiteral("FDALI_Access"));
    setFont(dialog_font());
    build_window();
    build_menus();
    Set_Lang();
    PC_DALI->setCurrentIndex(Page_Select_Device);
    Set_Buttons();
}

// The views point into the grids, which are members: the views must go first.
TFDALI_Access::~TFDALI_Access() { delete PC_DALI; }

void TFDALI_Access::build_window() {
    setFixedSize(Client_Width, Client_Height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TitlePanel title = make_title_panel(this, to_q(ctx_.state.SW_Code));
    title.panel->setFixedHeight(Title_Height);
    title.desc->resize(Client_Width - 20, title.desc->height());
    L_SW_Code = title.code;
    L_SW_Desc = title.desc;
    layout->addWidget(title.panel);

    PC_DALI = new QTabWidget(this);
    PC_DALI->setObjectName(QStringLiteral("PC_DALI"));
    auto* ts_devices = new QWidget;
    ts_devices->setObjectName(QStringLiteral("TS_Select_Device"));
    auto* ts_access = new QWidget;
    ts_access->setObjectName(QStringLiteral("TS_Set_Access"));
    auto* ts_functions = new QWidget;
    ts_functions->setObjectName(QStringLiteral("TS_Functions"));
    PC_DALI->addTab(ts_devices, QString());
    PC_DALI->addTab(ts_access, QString());
    PC_DALI->addTab(ts_functions, QString());
    ACG_Device = make_view(ts_devices, "ACG_Device", &devices_);
    ACG_Device->set_fixed_column(false);
    ASG = make_view(ts_access, "ASG", &access_);
    ACG = make_view(ts_functions, "ACG", &functions_);
    layout->addWidget(PC_DALI, 1);

    QFrame* bar = make_bottom_panel(this);
    bar->setFixedHeight(Bar_Height);
    Btn_OK = make_button(bar, "Btn_OK", 16);
    Btn_Cancel = make_button(bar, "Btn_Cancel", 134);
    Btn_Select_All = make_button(bar, "Btn_Select_All", 252);
    Btn_Clear_All = make_button(bar, "Btn_Clear_All", 370);
    Btn_Delete_Row = make_button(bar, "Btn_Delete_Row", 252);
    Btn_Insert_Row = make_button(bar, "Btn_Insert_Row", 370);
    Btn_Copy_Row = make_button(bar, "Btn_Copy_Row", 488);
    Btn_Paste_Row = make_button(bar, "Btn_Paste_Row", 606);
    // Fixed English captions of the row operations.
    Btn_Delete_Row->setText(QStringLiteral("Delete Row"));
    Btn_Insert_Row->setText(QStringLiteral("Insert Row"));
    Btn_Copy_Row->setText(QStringLiteral("Copy Row"));
    Btn_Paste_Row->setText(QStringLiteral("Paste Row"));
    layout->addWidget(bar);

    connect(Btn_OK, &QPushButton::clicked, this, &TFDALI_Access::On_OK);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Select_All, &QPushButton::clicked, this, &TFDALI_Access::On_Select_All);
    connect(Btn_Clear_All, &QPushButton::clicked, this, &TFDALI_Access::On_Clear_All);
    connect(Btn_Delete_Row, &QPushButton::clicked, this, &TFDALI_Access::On_Delete_Row);
    connect(Btn_Insert_Row, &QPushButton::clicked, this, &TFDALI_Access::On_Insert_Row);
    connect(Btn_Copy_Row, &QPushButton::clicked, this, &TFDALI_Access::On_Copy_Row);
    connect(Btn_Paste_Row, &QPushButton::clicked, this, &TFDALI_Access::On_Paste_Row);
    connect(PC_DALI, &QTabWidget::currentChanged, this, [this] {
        Set_Buttons();
        Compile_Function();
    });

    for (GridView* v : {ASG, ACG}) {
        v->set_enter_key_rule([this] { return ctx_.state.enable_jump_field_tables; });
        v->set_header_double_click_rule([this] { return ctx_.state.Double_Click_Auto_Size; });
    }
    // Only a choice from the list carries the event's Condition with it; typed text does not.
    connect(ACG, &GridView::itemChosen, this, [this](int row, int col, const QString& text) {
        if (col != function_column(Fun_Value)) return;
        SetConditionOnEvent(from_q(text), functions_, row);
        ACG->refresh();
    });
}

void TFDALI_Access::build_menus() {
    auto* min_max = new QMenu(this);
    min_max->setObjectName(QStringLiteral("PM_Min_Max"));
    connect(min_max->addAction(QStringLiteral("Select All")), &QAction::triggered, this,
            [this] { set_all_devices(Dev_Col_Min_Max, "Y"); });
    connect(min_max->addAction(QStringLiteral("Clear All")), &QAction::triggered, this,
            [this] { set_all_devices(Dev_Col_Min_Max, "N"); });
    ACG_Device->set_header_menu(Dev_Col_Min_Max, min_max);

    auto* recall = new QMenu(this);
    recall->setObjectName(QStringLiteral("PM_Recall_Level"));
    for (std::string_view level : Recall_Level_Names) {
        const std::string caption = "Select All " + std::string(level);
        connect(recall->addAction(to_q(caption)), &QAction::triggered, this,
                [this, level] { set_all_devices(Dev_Col_Recall, std::string(level)); });
    }
    ACG_Device->set_header_menu(Dev_Col_Recall, recall);
}

void TFDALI_Access::Set_Lang() {
    const StringTable& t = ctx_.texts;
    setWindowTitle(to_q(t[600]));
    L_SW_Code->setText(to_q(ctx_.state.SW_Code));
    L_SW_Desc->setText(to_q(t[601]));
    Btn_OK->setText(to_q(t[602]));
    Btn_Cancel->setText(to_q(t[603]));
    Btn_Select_All->setText(to_q(t[604]));
    Btn_Clear_All->setText(to_q(t[605]));
    Btn_OK->setToolTip(to_q(t[606]));
    Btn_Cancel->setToolTip(to_q(t[607]));
    Btn_Select_All->setToolTip(to_q(t[608]));
    Btn_Clear_All->setToolTip(to_q(t[609]));
    PC_DALI->setTabText(Page_Select_Device, to_q(t[2555]));
    PC_DALI->setTabText(Page_Set_Access, to_q(t[2556]));
    PC_DALI->setTabText(Page_Functions, to_q(t[2557]));
    set_dali_grid_texts(devices_, access_, functions_, t);
    Hint.clear();
    for (int c = 1; c < access_.column_total(); ++c) Hint.push_back(access_.column(c).hint);
    Hint_Fun.clear();
    for (int c = 1; c < functions_.column_total(); ++c) Hint_Fun.push_back(functions_.column(c).hint);
    for (GridView* v : {ACG_Device, ASG, ACG}) v->apply_columns();
}

TFDALI_Access::Page TFDALI_Access::page() const { return static_cast<Page>(PC_DALI->currentIndex()); }

void TFDALI_Access::Set_Buttons() {
    const bool devices = page() == Page_Select_Device;
    Btn_Select_All->setVisible(devices);
    Btn_Clear_All->setVisible(devices);
    for (QPushButton* b : {Btn_Delete_Row, Btn_Insert_Row, Btn_Copy_Row, Btn_Paste_Row}) b->setVisible(!devices);
}

void TFDALI_Access::Compile_Function() { varnisto::Compile_Function(functions_, access_); }

void TFDALI_Access::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    try {
        Load_Tables();
    } catch (const std::exception& e) {
        show_general_error(ctx_.prompts, e);
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

void TFDALI_Access::Load_Tables() {
    fill_device_grid(devices_, read_device_table(ctx_.state.DALI_Access_File));
    RuleTables rules;
    const RuleReadReport report = read_rule_tables(ctx_.state.DALI2_Access_File, rules);
    fill_access_grid(access_, rules.access);
    fill_function_grid(functions_, rules.functions);
    Do_Copy = false;
    for (GridView* v : {ACG_Device, ASG, ACG}) {
        v->refresh();
        if (v->current_row() == 0) v->set_current_cell({1, 1});
    }
    if (page() == Page_Select_Device) ACG_Device->setFocus();
    Set_Buttons();
    Compile_Function();
    if (report.has_surplus()) {
        // Told once per opening, after the dialog is up, since OK would drop those rows.
        const std::string notice =
            format_entry(ctx_.texts[Text_Surplus_Rows], {report.surplus_functions, report.surplus_access});
        QTimer::singleShot(0, this, [this, notice] { ctx_.prompts.warning(notice); });
    }
}

void TFDALI_Access::set_all_devices(int column, const std::string& text) {
    for (int r = 1; r <= devices_.data_rows(); ++r) devices_.set_text(r, column, text);
    ACG_Device->refresh();
}

void TFDALI_Access::On_Select_All() { set_all_devices(Dev_Col_Enabled, "Y"); }

void TFDALI_Access::On_Clear_All() { set_all_devices(Dev_Col_Enabled, "N"); }

void TFDALI_Access::On_Delete_Row() {
    const Page p = page();
    if (p == Page_Select_Device) return;
    GridView* view = p == Page_Set_Access ? ASG : ACG;
    const int row = view->current_row();
    if (row < 1) return;
    if (!ctx_.prompts.question(format_entry(ctx_.texts[2554], {row}))) return;
    if (p == Page_Set_Access)
        Grid_Delete_Row_Chk(row, access_, true);
    else
        Grid_Delete_Row(row, functions_);
    view->refresh();
}

void TFDALI_Access::On_Insert_Row() {
    const Page p = page();
    if (p == Page_Select_Device) return;
    GridView* view = p == Page_Set_Access ? ASG : ACG;
    const int row = view->current_row();
    if (row < 1) return;
    if (p == Page_Set_Access)
        Grid_Insert_Row_Chk(row, access_, true);
    else
        Grid_Insert_Row(row, functions_, false);
    view->refresh();
}

void TFDALI_Access::On_Copy_Row() {
    const Page p = page();
    if (p == Page_Set_Access && ASG->current_row() >= 1) {
        Grid_Copy_Row_Chk(ctx_.state.Row_Clipboard, access_, ASG->current_row());
        Do_Copy = true;
    } else if (p == Page_Functions && ACG->current_row() >= 1) {
        Grid_Copy_Row(ctx_.state.Row_Clipboard, functions_, ACG->current_row());
        Do_Copy_Fun = true;
    }
}

void TFDALI_Access::On_Paste_Row() {
    const Page p = page();
    if (p == Page_Set_Access && ASG->current_row() >= 1) {
        Grid_Paste_Row_Chk(paste_prompts(ctx_), ctx_.state.Row_Clipboard, access_, ASG->current_row(), Do_Copy);
        ASG->refresh();
    } else if (p == Page_Functions && ACG->current_row() >= 1) {
        Grid_Paste_Row(paste_prompts(ctx_), ctx_.state.Row_Clipboard, functions_, ACG->current_row(), Do_Copy_Fun);
        ACG->refresh();
    }
}

void TFDALI_Access::On_OK() {
    try {
        const DeviceTable devices = collect_device_grid(devices_);
        RuleTables rules;
        rules.access = collect_access_grid(access_);
        rules.functions = collect_function_grid(functions_);
        if (auto failure = Controllo_dati(rules, ctx_.texts, Get_Decimal_Separator())) {
            ctx_.prompts.error(failure->text);
            return;
        }
        write_device_table(devices, ctx_.state.DALI_Access_File);
        write_rule_tables(rules, ctx_.state.DALI2_Access_File);
        accept();
    } catch (const std::exception& e) {
        show_general_error(ctx_.prompts, e);
    }
}

}  // namespace varnisto
