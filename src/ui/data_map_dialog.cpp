#include "ui/data_map_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dali/rule_tables.h"
#include "modbus/modbus_file.h"
#include "report/configuration_report.h"
#include "ui/grid/steady_view.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"

namespace varnisto {

namespace {

constexpr int Bytes_A_Line = 16;
constexpr const char* area_names[] = {"Read", "Write", "DALI"};
constexpr int area_titles[] = {68, 69, 70};

QString colour_name(std::uint32_t rgb) { return QColor::fromRgb(rgb).name(); }

QTableWidgetItem* item(const QString& text) {
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return i;
}

}  // namespace

TFDataMap::TFDataMap(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    auto [layout, title] = start_titled_dialog(this, "FDataMap", to_q(ctx_.state.SW_Code));
    L_SW_Code_ = title.code;
    L_SW_Desc_ = title.desc;

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PC_Data_Map"));
    layout->addWidget(tabs_, 1);
    for (int a = 0; a < 3; ++a) {
        auto* page = new QWidget(tabs_);
        page->setObjectName(QStringLiteral("TS_Map_%1").arg(QLatin1String(area_names[a])));
        auto* v = new QVBoxLayout(page);
        keys_[static_cast<size_t>(a)] = new QLabel(page);
        keys_[static_cast<size_t>(a)]->setTextFormat(Qt::RichText);
        v->addWidget(keys_[static_cast<size_t>(a)]);
        auto* h = new QHBoxLayout;
        v->addLayout(h, 1);

        QTableWidget* grid = new SteadyView<QTableWidget>(page);
        grid->setObjectName(QStringLiteral("ACG_Map_%1").arg(QLatin1String(area_names[a])));
        grid->setColumnCount(Bytes_A_Line);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->horizontalHeader()->setDefaultSectionSize(40);
        grid->verticalHeader()->setDefaultSectionSize(20);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        QStringList columns;
        for (int c = 0; c < Bytes_A_Line; ++c) columns << QStringLiteral("+%1").arg(c);
        grid->setHorizontalHeaderLabels(columns);
        grid->setMinimumWidth(40 * Bytes_A_Line + 70);
        h->addWidget(grid, 0);
        grids_[static_cast<size_t>(a)] = grid;

        QTableWidget* legend = new SteadyView<QTableWidget>(page);
        legend->setObjectName(QStringLiteral("ACG_Map_Legend_%1").arg(QLatin1String(area_names[a])));
        legend->setColumnCount(3);
        legend->setEditTriggers(QAbstractItemView::NoEditTriggers);
        legend->setSelectionBehavior(QAbstractItemView::SelectRows);
        legend->verticalHeader()->hide();
        legend->verticalHeader()->setDefaultSectionSize(20);
        legend->horizontalHeader()->setStretchLastSection(true);
        legend->setColumnWidth(0, 50);
        legend->setColumnWidth(1, 160);
        h->addWidget(legend, 1);
        legends_[static_cast<size_t>(a)] = legend;
        tabs_->addTab(page, QString());
    }

    QFrame* bar = make_bottom_panel(this);
    bar->setFixedHeight(40);
    Btn_Close_ = make_button(bar, "Btn_Close", QRect(16, 6, 110, 28));
    connect(Btn_Close_, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(bar);
    resize(fitted_size(this, QSize(1060, 600)));  // narrower on a screen 1024 wide
    Set_Lang();
}

void TFDataMap::Set_Lang() {
    const StringTable& t = ctx_.texts;
    setWindowTitle(to_q(t[67]));
    L_SW_Desc_->setText(to_q(t[43]));
    L_SW_Desc_->adjustSize();
    Btn_Close_->setText(to_q(t[81]));
    for (int a = 0; a < 3; ++a) {
        tabs_->setTabText(a, to_q(t[area_titles[a]]));
        legends_[static_cast<size_t>(a)]->setHorizontalHeaderLabels(
            {to_q(t[75]), to_q(t[1721]), to_q(t[a == 2 ? 88 : 76])});
        fill(a);
    }
}

void TFDataMap::Show_Data() {
    ModbusTables modbus;
    Load_Modbus_Access(ctx_.state.ModbusM_SetAccess_File, modbus);
    RuleTables rules;
    read_rule_tables(ctx_.state.DALI2_Access_File, rules);
    map_ = report::make_data_map(modbus, rules);
    for (int a = 0; a < 3; ++a) fill(a);
    tabs_->setCurrentIndex(0);
}

void TFDataMap::release_contents() {
    map_ = report::DataMap{};
    for (int a = 0; a < 3; ++a) fill(a);
}

void TFDataMap::fill(int a) {
    const AreaMap& area = a == 0 ? map_.read : a == 1 ? map_.write : map_.dali;
    const StringTable& t = ctx_.texts;
    const auto swatch = [](std::uint32_t c) {
        return QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>")
            .arg(colour_name(c));
    };
    keys_[static_cast<size_t>(a)]->setText(
        (to_q(t[85]) + QString::number(area.free_bytes())).toHtmlEscaped() +
        QStringLiteral(" &nbsp;&nbsp; ") + swatch(report::Free_Colour) + QLatin1Char(' ') +
        to_q(t[71]).toHtmlEscaped() + QStringLiteral(" &nbsp; ") + swatch(report::Shared_Colour) +
        QLatin1Char(' ') + to_q(t[74]).toHtmlEscaped() + QStringLiteral(" &nbsp; ") +
        swatch(report::Twice_Colour) + QLatin1Char(' ') + to_q(t[73]).toHtmlEscaped());

    QTableWidget* grid = grids_[static_cast<size_t>(a)];
    const int lines = (area.size + Bytes_A_Line - 1) / Bytes_A_Line;
    grid->clearContents();
    grid->setRowCount(lines);
    QStringList offsets;
    for (int line = 0; line < lines; ++line) offsets << QString::number(line * Bytes_A_Line);
    grid->setVerticalHeaderLabels(offsets);
    for (int b = 0; b < area.size; ++b) {
        const auto& users = area.byte_users[static_cast<size_t>(b)];
        const bool twice = area.state(b) == ByteState::Twice;
        const QString rows = to_q(area.rows_text(b));
        QString tip = QStringLiteral("%1 %2").arg(to_q(t[89])).arg(b);
        for (int u : users) {
            const MapUser& user = area.users[static_cast<size_t>(u)];
            tip += QStringLiteral("\n%1 %2: %3").arg(to_q(t[75])).arg(user.row).arg(to_q(user.mnemonic));
        }
        QTableWidgetItem* cell = item(rows);
        cell->setTextAlignment(Qt::AlignCenter);
        cell->setBackground(QColor::fromRgb(report::byte_colour(area, b)));
        cell->setToolTip(tip);
        if (twice) {
            QFont bold = grid->font();
            bold.setBold(true);
            cell->setFont(bold);
            cell->setForeground(Qt::white);
        }
        grid->setItem(b / Bytes_A_Line, b % Bytes_A_Line, cell);
    }

    QTableWidget* legend = legends_[static_cast<size_t>(a)];
    legend->clearContents();
    legend->setRowCount(static_cast<int>(area.users.size()));
    for (size_t i = 0; i < area.users.size(); ++i) {
        const MapUser& u = area.users[i];
        QTableWidgetItem* row = item(QString::number(u.row));
        row->setBackground(QColor::fromRgb(report::row_colour(u.row)));
        legend->setItem(static_cast<int>(i), 0, row);
        legend->setItem(static_cast<int>(i), 1, item(to_q(u.mnemonic)));
        legend->setItem(static_cast<int>(i), 2,
                        item(u.first_byte() == u.last_byte()
                                 ? QString::number(u.first_byte())
                                 : QStringLiteral("%1\u2013%2").arg(u.first_byte()).arg(u.last_byte())));
    }
}

}  // namespace varnisto
