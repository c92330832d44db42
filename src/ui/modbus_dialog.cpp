#include "ui/modbus_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>

#include "modbus/modbus_areas.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "modbus/modbus_table_specs.h"
#include "timing/line_timing.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/line_test_dialog.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"

namespace varnisto {

TFSetAccess::TFSetAccess(AppContext& ctx, QWidget* parent)
    : RuleTableDialog(ctx, "PC_Access", 0, {}, parent),
      read_(add_table(read_table_spec(), "TS_Modbus_Read", "ACG_Read", &Do_Copy_In_Read)),
      write_(add_table(write_table_spec(), "TS_Modbus_Write", "ACG_Write", &Do_Copy_In_Write)) {
    setObjectName(QStringLiteral("FSetAccess"));
    // The question before dropping changes, the refusal of an empty row, a row's name.
    frame_texts_ = {1760, 1761, 1763};
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    set_one_copy_for_all_tables(true);
    // The status line under the tables; an edit, a row operation or an import restarts a
    // timer, so a burst of changes is estimated once.
    L_Line_Timing_ = new QLabel(this);
    L_Line_Timing_->setObjectName(QStringLiteral("L_Line_Timing"));
    L_Line_Timing_->setContentsMargins(6, 2, 6, 2);
    // Beside it, the test of the tables on a real line.
    Btn_Line_Test_ = make_button(this, "Btn_Line_Test", QRect());
    connect(Btn_Line_Test_, &QPushButton::clicked, this, &TFSetAccess::open_line_test);
    auto* status = new QHBoxLayout;
    status->setContentsMargins(0, 2, 6, 2);
    status->addWidget(L_Line_Timing_, 1);
    status->addWidget(Btn_Line_Test_);
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertLayout(box->indexOf(tabs_) + 1, status);
    setTabOrder(Btn_Paste_Row_, Btn_Line_Test_);  // after the bar: leaving a table still goes to OK
    timing_timer_ = new QTimer(this);
    timing_timer_->setSingleShot(true);
    timing_timer_->setInterval(0);
    connect(timing_timer_, &QTimer::timeout, this, &TFSetAccess::update_timing);
    for (GridView* v : {read_view(), write_view()}) {
        // The write tab's model comes when that tab is first shown.
        v->with_model([this](GridModel& m) {
            auto later = [this] { timing_timer_->start(); };
            connect(&m, &QAbstractItemModel::dataChanged, this, later);
            connect(&m, &QAbstractItemModel::modelReset, this, later);
            connect(&m, &QAbstractItemModel::rowsInserted, this, later);
            connect(&m, &QAbstractItemModel::rowsRemoved, this, later);
            connect(&m, &QAbstractItemModel::layoutChanged, this, later);
        });
    }
    resize(fitted_size(this, QSize(956, 337)));
    Set_Lang();
}

TFLineTest& TFSetAccess::FLineTest() {
    if (line_test_) return *line_test_;
    line_test_ = new TFLineTest(ctx_, this);
    // A window of its own: F1 there opens the manual as it does in Set Access, through the
    // help key the main window gave this dialog.
    if (auto* help = findChild<QShortcut*>(QStringLiteral("Help_Key"), Qt::FindDirectChildrenOnly)) {
        auto* key = new QShortcut(help->key(), line_test_);
        key->setObjectName(help->objectName());
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, help, &QShortcut::activated);
    }
    return *line_test_;
}

void TFSetAccess::open_line_test() {
    // What is typed counts, as for OK; nothing is saved for the test.
    commit_edits();
    FLineTest().set_configuration(collect_tables().modbus, params_);
    line_test_->open();
}

void TFSetAccess::Set_Lang() {
    const StringTable& t = ctx_.texts;
    setWindowTitle(to_q(t[1700]));
    L_SW_Desc_->setText(to_q(t[1701]));
    Btn_OK_->setText(to_q(t[1702]));
    Btn_Cancel_->setText(to_q(t[1703]));
    Btn_Delete_Row_->setText(to_q(t[1704]));
    Btn_Insert_Row_->setText(to_q(t[1705]));
    Btn_Copy_Row_->setText(to_q(t[1706]));
    Btn_Paste_Row_->setText(to_q(t[1707]));
    Btn_Line_Test_->setText(to_q(t[1764]));
    if (line_test_) line_test_->Set_Lang();
    tabs_->setTabText(0, to_q(t[1708]));
    tabs_->setTabText(1, to_q(t[1709]));
    name_tables();
    set_read_titles(read_, t);
    set_write_titles(write_, t);
    // The titles may be wider in this language: the columns follow them.
    read_view()->apply_columns();
    write_view()->apply_columns();
    set_frame_texts();
    timing_timer_->start();  // the status line in this language
}

void TFSetAccess::update_timing() {
    timing_timer_->stop();
    L_Line_Timing_->setText(to_q(
        timing_status(estimate_line_timing(params_, collect_tables().modbus, RuleTables{}), ctx_.texts)));
}

std::vector<std::string> TFSetAccess::timing_warnings_now() const {
    // A few of each kind, so that the question fits on the screen.
    return timing_warnings(estimate_line_timing(params_, collect_tables().modbus, RuleTables{}), ctx_.texts,
                           5, false);
}

void TFSetAccess::load_tables() {
    try {
        params_ = Load_ParGen(ctx_.state.ParGen_File);
    } catch (const std::exception&) {
        // The parameters dialog tells about that file; the estimate takes the defaults.
        params_ = ParGen{};
    }
    ModbusLoadReport report;
    try {
        ProjectTables tables;
        report = Load_Modbus_Access(ctx_.state.ModbusM_SetAccess_File, tables.modbus);
        fill_tables(tables);
    } catch (const std::exception&) {
        // Nothing half read stays behind.
        fill_tables(ProjectTables{});
        throw;
    }
    tabs_->setCurrentIndex(0);
    Do_Copy_In_Read = false;
    Do_Copy_In_Write = false;
    for (GridView* v : {read_view(), write_view()}) {
        v->refresh();
        v->set_current_cell({1, 1});
        v->scrollToTop();
    }
    update_timing();
    if (report.read_rows_dropped > 0 || report.write_rows_dropped > 0) {
        std::string text = ctx_.texts[1756];
        if (report.read_rows_dropped > 0) text += ctx_.texts[1708];
        if (report.read_rows_dropped > 0 && report.write_rows_dropped > 0) text += ", ";
        if (report.write_rows_dropped > 0) text += ctx_.texts[1709];
        ctx_.prompts.warning(text);
    }
}

std::optional<CheckFailure> TFSetAccess::check_tables() {
    return Controllo_dati(collect_tables().modbus, ctx_.texts);
}

std::optional<std::string> TFSetAccess::check_warning() {
    // One message for all of them, kept to a size a message box can show.
    std::vector<std::string> overlaps = read_overlap_warnings(collect_tables().modbus.read, ctx_.texts, 12);
    for (std::string& w : timing_warnings_now()) overlaps.push_back(std::move(w));
    if (overlaps.empty()) return std::nullopt;
    std::string text;
    for (const std::string& w : overlaps) text += w + "\n";
    return text + "\n" + ctx_.texts[1759];
}

void TFSetAccess::save_tables() {
    Save_Modbus_Access(ctx_.state.ModbusM_SetAccess_File, collect_tables().modbus);
}

std::vector<std::filesystem::path> TFSetAccess::written_files() const {
    return {ctx_.state.ModbusM_SetAccess_File};
}

std::string TFSetAccess::delete_question(int row) const { return ctx_.texts[1755] + std::to_string(row); }

}  // namespace varnisto
