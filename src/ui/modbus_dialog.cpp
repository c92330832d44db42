#include "ui/modbus_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "tables/row_operations.h"
#include "ui/grid/grid_view.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/title_panel.h"
#include "util/errors.h"

namespace varnisto {

namespace {

QPushButton* make_button(QWidget* bar, const char* name, int left) {
    auto* b = new QPushButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(left, 6, 110, 28);
    b->setAutoDefault(false);
    return b;
}

GridView* make_table(QWidget* page, const char* name, Grid* grid) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new GridView(page);
    view->setObjectName(QString::fromLatin1(name));
    view->set_grid(grid);
    layout->addWidget(view);
    return view;
}

}  // namespace

TFSetAccess::TFSetAccess(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), read_(make_read_table(ctx.texts)), write_(make_write_table(ctx.texts)) {
    setObjectName(QStringLiteral("FSetAccess"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Verdana"), 8));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TitlePanel title = make_title_panel(this, to_q(ctx_.state.SW_Code));
    title.panel->setFixedHeight(69);
    L_SW_Code = title.code;
    L_SW_Desc = title.desc;
    layout->addWidget(title.panel);

    PC_Access = new QTabWidget(this);
    PC_Access->setObjectName(QStringLiteral("PC_Access"));
    TS_Modbus_Read = new QWidget;
    TS_Modbus_Read->setObjectName(QStringLiteral("TS_Modbus_Read"));
    TS_Modbus_Write = new QWidget;
    TS_Modbus_Write->setObjectName(QStringLiteral("TS_Modbus_Write"));
    read_view_ = make_table(TS_Modbus_Read, "ACG_Read", &read_);
    write_view_ = make_table(TS_Modbus_Write, "ACG_Write", &write_);
    PC_Access->addTab(TS_Modbus_Read, QString());
    PC_Access->addTab(TS_Modbus_Write, QString());
    layout->addWidget(PC_Access, 1);

    QFrame* bar = make_bottom_panel(this);
    bar->setFixedHeight(40);
    Btn_OK = make_button(bar, "Btn_OK", 16);
    Btn_Cancel = make_button(bar, "Btn_Cancel", 134);
    Btn_Delete_Row = make_button(bar, "Btn_Delete_Row", 252);
    Btn_Insert_Row = make_button(bar, "Btn_Insert_Row", 370);
    Btn_Copy_Row = make_button(bar, "Btn_Copy_Row", 488);
    Btn_Paste_Row = make_button(bar, "Btn_Paste_Row", 606);
    layout->addWidget(bar);

    connect(Btn_OK, &QPushButton::clicked, this, &TFSetAccess::Btn_OK_Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Delete_Row, &QPushButton::clicked, this, &TFSetAccess::Btn_Delete_Row_Click);
    connect(Btn_Insert_Row, &QPushButton::clicked, this, &TFSetAccess::Btn_Insert_Row_Click);
    connect(Btn_Copy_Row, &QPushButton::clicked, this, &TFSetAccess::Btn_Copy_Row_Click);
    connect(Btn_Paste_Row, &QPushButton::clicked, this, &TFSetAccess::Btn_Paste_Row_Click);

    resize(956, 337);
    Set_Lang();
}

TFSetAccess::~TFSetAccess() {
    // The views read the grids, which are members and go before the child widgets would.
    delete PC_Access;
}

void TFSetAccess::Set_Lang() {
    const StringTable& t = ctx_.texts;
    setWindowTitle(to_q(t[1700]));
    L_SW_Desc->setText(to_q(t[1701]));
    Btn_OK->setText(to_q(t[1702]));
    Btn_Cancel->setText(to_q(t[1703]));
    Btn_Delete_Row->setText(to_q(t[1704]));
    Btn_Insert_Row->setText(to_q(t[1705]));
    Btn_Copy_Row->setText(to_q(t[1706]));
    Btn_Paste_Row->setText(to_q(t[1707]));
    PC_Access->setTabText(0, to_q(t[1708]));
    PC_Access->setTabText(1, to_q(t[1709]));
    set_read_titles(read_, t);
    set_write_titles(write_, t);
    read_view_->refresh();
    write_view_->refresh();
}

template <typename F>
void TFSetAccess::guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        show_general_error(ctx_.prompts, e);
    }
}

bool TFSetAccess::Show_Data() {
    ModbusLoadReport report;
    bool ok = true;
    try {
        ModbusTables tables;
        report = Load_Modbus_Access(ctx_.state.ModbusM_SetAccess_File, tables);
        fill_read_grid(read_, tables.read);
        fill_write_grid(write_, tables.write);
    } catch (const std::exception& e) {
        ok = false;
        clear_rule_table(read_);
        clear_rule_table(write_);
        show_general_error(ctx_.prompts, e);
    }
    PC_Access->setCurrentIndex(0);
    Do_Copy_In_Read = false;
    Do_Copy_In_Write = false;
    for (GridView* v : {read_view_, write_view_}) {
        v->refresh();
        v->set_current_cell({1, 1});
        v->scrollToTop();
    }
    if (ok && (report.read_rows_dropped > 0 || report.write_rows_dropped > 0)) {
        std::string text = ctx_.texts[1756];
        if (report.read_rows_dropped > 0) text += ctx_.texts[1708];
        if (report.read_rows_dropped > 0 && report.write_rows_dropped > 0) text += ", ";
        if (report.write_rows_dropped > 0) text += ctx_.texts[1709];
        ctx_.prompts.warning(text);
    }
    return ok;
}

int TFSetAccess::exec() {
    if (!Show_Data()) return QDialog::Rejected;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    return QDialog::exec();
}

bool TFSetAccess::read_active() const { return PC_Access->currentIndex() == 0; }

GridView* TFSetAccess::active_view() const { return read_active() ? read_view_ : write_view_; }

void TFSetAccess::Btn_OK_Click() {
    guarded([this] {
        read_view_->commit_edit();
        write_view_->commit_edit();
        const ModbusTables tables{collect_read_grid(read_), collect_write_grid(write_)};
        if (auto failure = Controllo_dati(tables, ctx_.texts)) {
            ctx_.prompts.error(failure->text);
            return;
        }
        try {
            Save_Modbus_Access(ctx_.state.ModbusM_SetAccess_File, tables);
        } catch (const std::exception& e) {
            // The old file is whole; the user may correct the cause and press OK again.
            show_general_error(ctx_.prompts, e);
            return;
        }
        accept();
    });
}

void TFSetAccess::Btn_Delete_Row_Click() {
    guarded([this] {
        GridView* view = active_view();
        view->commit_edit();
        const CellPos cur = view->current_cell();
        if (cur.row < 1) return;
        if (!ctx_.prompts.question(ctx_.texts[1755] + std::to_string(cur.row))) return;
        Grid_Delete_Row(cur.row, active_grid());
        view->refresh();
    });
}

void TFSetAccess::Btn_Insert_Row_Click() {
    guarded([this] {
        GridView* view = active_view();
        view->commit_edit();
        const CellPos cur = view->current_cell();
        if (cur.row < 1) return;
        Grid_Insert_Row(cur.row, active_grid(), false);
        view->refresh();
    });
}

void TFSetAccess::Btn_Copy_Row_Click() {
    guarded([this] {
        GridView* view = active_view();
        view->commit_edit();
        const CellPos cur = view->current_cell();
        if (cur.row < 1) return;
        Grid_Copy_Row(ctx_.state.Row_Clipboard, active_grid(), cur.row, ColumnScope::All);
        Do_Copy_In_Read = read_active();
        Do_Copy_In_Write = !read_active();
    });
}

void TFSetAccess::Btn_Paste_Row_Click() {
    guarded([this] {
        GridView* view = active_view();
        view->commit_edit();
        const CellPos cur = view->current_cell();
        if (cur.row < 1) return;
        const bool copied = read_active() ? Do_Copy_In_Read : Do_Copy_In_Write;
        if (Grid_Paste_Row(paste_prompts(ctx_), ctx_.state.Row_Clipboard, active_grid(), cur.row, copied, ColumnScope::All)) view->refresh();
    });
}

}  // namespace varnisto
