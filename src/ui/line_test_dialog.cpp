/*
 * Runs a line test: it sends the planned read or write requests over a serial port and shows the
 * outcomes as they arrive. set_configuration builds the plan and presets the line settings; the
 * two send buttons pick rows from that plan and hand them to start_run, which opens the port on a
 * worker thread. The worker reports through post, which leads to row_done, port_failed or
 * run_ended, and last to worker_ended. run_ is the run whose thread is still to be joined,
 * shown_run_ the one whose results the grid accepts. Stopping only raises a flag in the shared
 * Run.
 */
#include "ui/line_test_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <utility>

#include "formats/par_gen_format.h"
#include "ui/grid/steady_view.h"
#include "ui/line_result_model.h"
#include "ui/qt_text.h"
#include "ui/serial_port_list.h"
#include "ui/widget_kit.h"
#include "util/text.h"

namespace varnisto {

namespace {

enum Text {
    Title = 1765,
    Label_Port = 1766,
    Start = 1767,
    Send_Writes = 1768,
    Stop = 1769,
    Summary = 1865,
    None = 1866,
    Stopped = 1867,
    Progress = 1868,
    Stopping = 1869,
    Writes_Question = 1870,
    Port_Missing = 1871,
    Port_Permission = 1872,
    Port_Busy = 1873,
    Port_Not_Serial = 1874,
    Port_Bad_Settings = 1875,
    Port_Other = 1876,
    No_Port = 1877,
    No_Reads = 1878,
    No_Writes = 1879,
    Results_Name = 1880,
    Label_Baud = 1281,
    Label_Parity = 1282,
    Label_Stop_Bits = 1283,
    Label_Timeout = 1284,
    Close = 81,
    Table_Read = 1708,
    Table_Write = 1709,
};

// The port's time-out as the port takes it.
constexpr int Min_Timeout_ms = 1;
constexpr int Max_Timeout_ms = 100000;
// Rows named one by one in the summary; the rest are counted in the grid.
constexpr std::size_t Rows_Named = 20;

// Joins the texts with commas and ends with ", ..." when items are left over. Items 3, 5, 7 with
// limit 2 give "3, 5, ..."; with limit 3 they give "3, 5, 7", since the dots need a further item.
template <typename Range, typename F>
std::string joined(const Range& items, F&& text, std::size_t limit) {
    std::string out;
    std::size_t n = 0;
    for (const auto& item : items) {
        if (n == limit) {
            out.append(", ...");
            break;
        }
        if (n++ > 0) out.append(", ");
        out.append(text(item));
    }
    return out;
}

// Bridges the parity codes of Parity_List and the letters of SerialSettings. set_configuration and
// settings both go through it, so the two directions agree.
char parity_letter(int code) { return code == 0 ? 'N' : code == 1 ? 'O' : code == 2 ? 'E' : '?'; }

// The buddy lets a mnemonic in the label's text move the focus to the editor. The text itself
// comes from Set_Lang.
QLabel* field_label(QWidget* parent, const char* name, QWidget* buddy) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

// The items are added in array order, because settings later uses the chosen index to look up
// Baud_List and Parity_List: the texts and those lists must keep the same order.
template <std::size_t N>
QComboBox* list(QWidget* parent, const char* name, const std::array<std::string_view, N>& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (std::string_view item : items)
        c->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
    return c;
}

}  // namespace

TFLineTest::TFLineTest(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    auto [layout, title] = start_titled_dialog(this, "FLineTest", to_q(ctx_.state.SW_Code));
    L_SW_Code_ = title.code;
    L_SW_Desc_ = title.desc;

    auto* body = new QWidget(this);
    auto* fields = new QGridLayout(body);
    fields->setContentsMargins(10, 8, 10, 4);
    fields->setHorizontalSpacing(6);
    CB_Port_ = new QComboBox(body);
    CB_Port_->setObjectName(QStringLiteral("CB_Port"));
    // Editable, so that a device missing from the list can be typed; NoInsert keeps typed names
    // out of the list.
    CB_Port_->setEditable(true);
    CB_Port_->setInsertPolicy(QComboBox::NoInsert);
    CB_Port_->setMinimumContentsLength(28);
    CB_Port_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    L_Port_ = field_label(body, "L_Port", CB_Port_);
    CB_Baud_ = list(body, "CB_Baud", Baud_Items);
    L_Baud_ = field_label(body, "L_Baud", CB_Baud_);
    CB_Parity_ = list(body, "CB_Parity", Parity_Items);
    L_Parity_ = field_label(body, "L_Parity", CB_Parity_);
    CB_Stop_Bits_ = list(body, "CB_Stop_Bits", StopBits_Items);
    L_Stop_Bits_ = field_label(body, "L_Stop_Bits", CB_Stop_Bits_);
    SE_Timeout_ = new QSpinBox(body);
    SE_Timeout_->setObjectName(QStringLiteral("SE_Timeout"));
    SE_Timeout_->setRange(Min_Timeout_ms, Max_Timeout_ms);
    L_Timeout_ = field_label(body, "L_Timeout", SE_Timeout_);

    auto* line = new QHBoxLayout;
    for (auto [label, editor] : {std::pair<QLabel*, QWidget*>{L_Baud_, CB_Baud_},
                                 {L_Parity_, CB_Parity_},
                                 {L_Stop_Bits_, CB_Stop_Bits_},
                                 {L_Timeout_, SE_Timeout_}}) {
        line->addWidget(label);
        line->addWidget(editor);
        line->addSpacing(12);
    }
    line->addStretch(1);

    auto* buttons = new QHBoxLayout;
    Btn_Start_ = make_button(body, "Btn_Start", QRect(0, 0, 110, 28));
    Btn_Send_Writes_ = make_button(body, "Btn_Send_Writes", QRect(0, 0, 110, 28));
    Btn_Stop_ = make_button(body, "Btn_Stop", QRect(0, 0, 110, 28));
    for (QPushButton* b : {Btn_Start_, Btn_Send_Writes_, Btn_Stop_}) {
        // The layout overrides the rectangles given above, so the size has to be set as a minimum
        // too.
        b->setMinimumSize(110, 28);
        buttons->addWidget(b);
    }
    fields->addWidget(L_Port_, 0, 0);
    fields->addWidget(CB_Port_, 0, 1);
    fields->addLayout(buttons, 0, 2);
    fields->addLayout(line, 1, 1, 1, 2);
    fields->setColumnStretch(1, 1);
    layout->addWidget(body);

    model_ = new LineResultModel(ctx_.texts, this);
    ACG_Results_ = new SteadyView<QTableView>(this);
    ACG_Results_->setObjectName(QStringLiteral("ACG_Results"));
    ACG_Results_->setModel(model_);
    ACG_Results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ACG_Results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ACG_Results_->verticalHeader()->hide();
    ACG_Results_->verticalHeader()->setDefaultSectionSize(20);
    ACG_Results_->setWordWrap(false);
    QHeaderView* header = ACG_Results_->horizontalHeader();
    // Values takes the width that the fixed columns leave, as it can hold the longest text.
    header->setSectionResizeMode(LineResultModel::ColValues, QHeaderView::Stretch);
    for (auto [column, width] :
         {std::pair{LineResultModel::ColRow, 50}, std::pair{LineResultModel::ColSlave, 70},
          std::pair{LineResultModel::ColFunction, 80}, std::pair{LineResultModel::ColAddress, 80},
          std::pair{LineResultModel::ColResult, 250}, std::pair{LineResultModel::ColResponse, 110}})
        ACG_Results_->setColumnWidth(column, width);
    auto* grid_box = new QVBoxLayout;
    grid_box->setContentsMargins(10, 4, 10, 4);
    grid_box->addWidget(ACG_Results_);
    layout->addLayout(grid_box, 1);

    L_Summary_ = new QLabel(this);
    L_Summary_->setObjectName(QStringLiteral("L_Summary"));
    L_Summary_->setWordWrap(true);
    L_Summary_->setContentsMargins(10, 2, 10, 6);
    // Keeps QLabel from reading a text that looks like markup as rich text.
    L_Summary_->setTextFormat(Qt::PlainText);
    layout->addWidget(L_Summary_);

    QFrame* bar = make_bottom_panel(this);
    bar->setFixedHeight(40);
    Btn_Close_ = make_button(bar, "Btn_Close", QRect(16, 6, 110, 28));
    layout->addWidget(bar);

    connect(Btn_Start_, &QPushButton::clicked, this, &TFLineTest::Btn_Start_Click);
    connect(Btn_Send_Writes_, &QPushButton::clicked, this, &TFLineTest::Btn_Send_Writes_Click);
    connect(Btn_Stop_, &QPushButton::clicked, this, &TFLineTest::Btn_Stop_Click);
    connect(Btn_Close_, &QPushButton::clicked, this, &QDialog::reject);
    // Each call places its second widget after its first, so the calls form one chain and must
    // stay in this order.
    setTabOrder(CB_Port_, Btn_Start_);
    setTabOrder(Btn_Start_, Btn_Send_Writes_);
    setTabOrder(Btn_Send_Writes_, Btn_Stop_);
    setTabOrder(Btn_Stop_, CB_Baud_);
    setTabOrder(CB_Baud_, CB_Parity_);
    setTabOrder(CB_Parity_, CB_Stop_Bits_);
    setTabOrder(CB_Stop_Bits_, SE_Timeout_);
    setTabOrder(SE_Timeout_, ACG_Results_);
    setTabOrder(ACG_Results_, Btn_Close_);

    resize(fitted_size(this, QSize(900, 560)));
    // These two need the widgets and the model to exist: the first fills the combo boxes and
    // clears the grid, and both write to L_Summary_.
    set_configuration(ModbusTables{}, ParGen{});
    Set_Lang();
}

TFLineTest::~TFLineTest() {
    // The worker's request gives up within a slice of its wait; the window does not wait for it.
    if (run_) {
        const std::lock_guard<std::mutex> lock(run_->mutex);
        run_->window = nullptr;
        run_->stop = true;
    }
    // Destroying a joinable std::thread would end the program. The detached worker holds its own
    // shared_ptr to the Run, so the stop flag it reads outlives this window.
    if (worker_.joinable()) worker_.detach();
}

void TFLineTest::Set_Lang() {
    const StringTable& t = ctx_.texts;
    setWindowTitle(to_q(t[Title]));
    L_SW_Desc_->setText(to_q(t[Title]));
    L_SW_Desc_->adjustSize();
    L_Port_->setText(to_q(t[Label_Port]));
    L_Baud_->setText(to_q(t[Label_Baud]));
    L_Parity_->setText(to_q(t[Label_Parity]));
    L_Stop_Bits_->setText(to_q(t[Label_Stop_Bits]));
    L_Timeout_->setText(to_q(t[Label_Timeout]));
    Btn_Start_->setText(to_q(t[Start]));
    Btn_Send_Writes_->setText(to_q(t[Send_Writes]));
    Btn_Stop_->setText(to_q(t[Stop]));
    Btn_Close_->setText(to_q(t[Close]));
    ACG_Results_->setAccessibleName(to_q(t[Results_Name]));
    CB_Port_->lineEdit()->setPlaceholderText(to_q(t[No_Port]));
    // Runs after the new texts are set, since sizeHint depends on them. A longer translation
    // widens the button, a shorter one leaves it at 110.
    for (QPushButton* b : {Btn_Start_, Btn_Send_Writes_, Btn_Stop_})
        b->setMinimumWidth(std::max(110, b->sizeHint().width()));
    model_->retranslate();
    show_progress();
}

// Replaces the plan and resets the line fields, the grid and the summary. It doesn't stop a worker
// that is still busy; it only cuts that run off from the display.
void TFLineTest::set_configuration(const ModbusTables& tables, const ParGen& params) {
    tables_ = tables;
    plan_ = plan_line_test(tables_);
    const SerialSettings line = line_settings(params, std::string());
    const auto baud = std::find_if(Baud_List.begin(), Baud_List.end(),
                                   [&](const BaudItem& b) { return b.rate == line.baud; });
    // A rate outside Baud_List leaves the box with no choice (-1), which settings turns into rate
    // 0. Parity works alike and gives '?'.
    CB_Baud_->setCurrentIndex(baud == Baud_List.end() ? -1 : static_cast<int>(baud - Baud_List.begin()));
    const auto parity = std::find_if(Parity_List.begin(), Parity_List.end(),
                                     [&](const TextCode& p) { return parity_letter(p.code) == line.parity; });
    CB_Parity_->setCurrentIndex(parity == Parity_List.end() ? -1
                                                            : static_cast<int>(parity - Parity_List.begin()));
    CB_Stop_Bits_->setCurrentIndex(line.stop_bits == 2 ? 1 : 0);
    SE_Timeout_->setValue(std::clamp(line.response_timeout_ms, Min_Timeout_ms, Max_Timeout_ms));

    // The list as the computer has it now; the port typed or chosen last stays. None is taken
    // for the user: the first one found may be wired to something else.
    const QString port = CB_Port_->currentText();
    // Clearing also wipes the edit text, and the first item added to an empty box becomes current.
    // The text is therefore saved before and put back after, even when it is empty.
    CB_Port_->clear();
    for (const std::string& p : serial_ports()) CB_Port_->addItem(to_q(p));
    CB_Port_->setEditText(port);

    // What an earlier run still sends back no longer belongs here.
    shown_run_.reset();
    model_->clear();
    have_summary_ = false;
    set_buttons();
    show_progress();
}

// Reads the fields as they stand now. It touches widgets, so it belongs on the window's thread.
SerialSettings TFLineTest::settings() const {
    SerialSettings s;
    s.device = from_q(CB_Port_->currentText().trimmed());
    const int baud = CB_Baud_->currentIndex();
    s.baud = baud >= 0 ? Baud_List[static_cast<std::size_t>(baud)].rate : 0;
    const int parity = CB_Parity_->currentIndex();
    s.parity = parity >= 0 ? parity_letter(Parity_List[static_cast<std::size_t>(parity)].code) : '?';
    // Index 1 means two stop bits; index 0 or no choice means one.
    s.stop_bits = CB_Stop_Bits_->currentIndex() == 1 ? 2 : 1;
    s.response_timeout_ms = SE_Timeout_->value();
    return s;
}

std::string TFLineTest::port_message(const PortError& error, const std::string& device,
                                     const StringTable& texts) {
    switch (error.problem) {
        case PortProblem::Missing:
            return fill_placeholders(texts[Port_Missing], {device});
        case PortProblem::Permission:
            return fill_placeholders(texts[Port_Permission], {device});
        case PortProblem::Busy:
            return fill_placeholders(texts[Port_Busy], {device});
        case PortProblem::NotSerial:
            return fill_placeholders(texts[Port_Not_Serial], {device});
        case PortProblem::BadSettings:
            return fill_placeholders(texts[Port_Bad_Settings], {device, error.message});
        case PortProblem::Other:
            break;
    }
    // Other shares this ending, where the error's own message is all there is to explain the
    // failure.
    return fill_placeholders(texts[Port_Other], {device, error.message});
}

// Rows with a planning problem are included: only the table and the enabled mark decide.
std::vector<LineRow> TFLineTest::rows_to_send(TableId table) const {
    std::vector<LineRow> rows;
    for (const PlannedRequest& p : plan_)
        if (p.id.table == table && p.enabled) rows.push_back(p.id);
    return rows;
}

void TFLineTest::Btn_Start_Click() {
    if (running()) return;
    if (settings().device.empty()) {
        ctx_.prompts.error(ctx_.texts[No_Port]);
        return;
    }
    std::vector<LineRow> rows = rows_to_send(TableId::Read);
    if (rows.empty()) {
        ctx_.prompts.warning(ctx_.texts[No_Reads]);
        return;
    }
    // With false, allow_writes stays off for the whole run.
    start_run(std::move(rows), false);
}

void TFLineTest::Btn_Send_Writes_Click() {
    if (running()) return;
    const SerialSettings line = settings();
    if (line.device.empty()) {
        ctx_.prompts.error(ctx_.texts[No_Port]);
        return;
    }
    std::vector<LineRow> rows = rows_to_send(TableId::Write);
    // Counts only rows without a planning problem, so the question names what can really be sent.
    // Three good rows for slaves 5, 2 and 5 give a count of 3 and the slaves "2, 5", as the set
    // sorts and drops repeats.
    int writes = 0;
    std::set<int> slaves;
    for (const PlannedRequest& p : plan_)
        if (p.id.table == TableId::Write && p.enabled && p.problem.empty()) {
            ++writes;
            slaves.insert(p.slave);
        }
    if (writes == 0) {
        ctx_.prompts.warning(ctx_.texts[No_Writes]);
        return;
    }
    // Writes move real plant: nothing goes out unless this is answered Yes.
    std::string where = line.device;
    where.append(" (").append(line.text()).append(")");
    // The limit is the set's own size, so the user sees each slave concerned and never the dots.
    const std::string question = fill_placeholders(
        ctx_.texts[Writes_Question], {std::to_string(writes),
                                      joined(
                                          slaves, [](int s) { return std::to_string(s); }, slaves.size()),
                                      where});
    if (!ctx_.prompts.question(question)) return;
    start_run(std::move(rows), true);
}

// Returns at once: run_ stays set until worker_ended, and meanwhile stopping_ makes further clicks
// do nothing.
void TFLineTest::Btn_Stop_Click() {
    if (!run_ || stopping_) return;
    run_->stop = true;
    stopping_ = true;
    set_buttons();
    show_progress();
}

// QDialog leads accept, reject and the window's close button here, so one override covers the ways
// to close it.
void TFLineTest::done(int result) {
    // Closing the window ends the run; the worker closes the port as soon as its request gives up.
    if (run_) {
        run_->stop = true;
        stopping_ = true;
    }
    QDialog::done(result);
}

// Expects that no run is going on, which both callers check. The join comes first because
// assigning to a std::thread that is still joinable would end the program.
void TFLineTest::start_run(std::vector<LineRow> rows, bool writes) {
    join_worker();  // a worker that already said it ended
    model_->clear();
    have_summary_ = false;
    stopping_ = false;
    shown_table_ = writes ? TableId::Write : TableId::Read;
    // Read before rows is moved into the options below.
    planned_ = static_cast<int>(rows.size());
    auto run = std::make_shared<Run>();
    run->window = this;
    run_ = run;
    shown_run_ = run;
    LineTestOptions options;
    options.rows = std::move(rows);
    options.allow_writes = writes;
    // Points into the Run, which the worker's lambda keeps alive through its captured shared_ptr.
    options.stop = &run->stop;
    // The captures are evaluated here, on the window's thread: the worker gets copies of the
    // settings, plan and options and doesn't read the widgets or plan_ while they may change.
    worker_ = std::thread([this, run, line = settings(), plan = plan_, options] {
        try {
            PortError error;
            std::unique_ptr<ModbusPort> port = ModbusPort::open(line, error);
            if (!port) {
                post(*run, [this, run, error, device = line.device] { port_failed(run, error, device); });
            } else {
                port->set_stop(&run->stop);
                // The callback copies each result into the posted call, because the reference it
                // receives need not last until that call runs.
                const LineTestSummary summary = run_line_test(
                    *port, plan, options,
                    [this, run](const RowResult& r) { post(*run, [this, run, r] { row_done(run, r); }); });
                port.reset();  // closed before the window hears the run ended
                post(*run, [this, run, summary] { run_ended(run, summary); });
            }
        } catch (const std::exception& e) {
            // An exception is reported like a port that failed to open, so neither leaves a
            // summary behind.
            PortError error{PortProblem::Other, e.what()};
            post(*run, [this, run, error, device = line.device] { port_failed(run, error, device); });
        }
        // Sent last on all paths, after success, a failed open or an exception; without it the
        // thread would stay unjoined and run_ set.
        post(*run, [this, run] { worker_ended(run); });
    });
    set_buttons();
    show_progress();
}

void TFLineTest::row_done(const std::shared_ptr<Run>& run, RowResult result) {
    // Results of a run that set_configuration has cut off may still arrive and would mix with the
    // new plan's grid.
    if (run != shown_run_) return;
    model_->add(std::move(result));
    ACG_Results_->scrollToBottom();
    show_progress();
}

void TFLineTest::port_failed(const std::shared_ptr<Run>& run, const PortError& error,
                             const std::string& device) {
    // A window already closed shows no message about its port.
    if (run != shown_run_ || !isVisible()) return;
    ctx_.prompts.error(port_message(error, device, ctx_.texts));
}

void TFLineTest::run_ended(const std::shared_ptr<Run>& run, const LineTestSummary& summary) {
    if (run != shown_run_) return;
    // The worker hasn't been joined yet, so run_ stays set until worker_ended follows.
    last_summary_ = summary;
    have_summary_ = true;
    show_progress();
}

void TFLineTest::worker_ended(const std::shared_ptr<Run>& run) {
    // Compared with run_, not shown_run_: a run no longer shown must still be joined and cleared
    // before another can start.
    if (run != run_) return;
    // The wait is short, as the worker had nothing left to do after posting this call.
    join_worker();
    run_.reset();
    stopping_ = false;
    set_buttons();
    show_progress();
}

void TFLineTest::join_worker() {
    if (worker_.joinable()) worker_.join();
}

// Must be called after run_ or stopping_ changes, as nothing else updates these widgets. The
// settings are locked during a run because the worker uses the copy taken at its start.
void TFLineTest::set_buttons() {
    const bool idle = !running();
    for (QWidget* w : std::initializer_list<QWidget*>{Btn_Start_, Btn_Send_Writes_, CB_Port_, CB_Baud_,
                                                      CB_Parity_, CB_Stop_Bits_, SE_Timeout_})
        w->setEnabled(idle);
    Btn_Stop_->setEnabled(running() && !stopping_);
}

void TFLineTest::show_progress() {
    const StringTable& t = ctx_.texts;
    std::string text;
    // The order matters. Stopping hides a summary until worker_ended clears the flag, and the
    // summary goes before the progress because it arrives while the run still counts as running.
    // After a failed open none applies and the label is emptied.
    if (stopping_) {
        text = t[Stopping];
    } else if (have_summary_) {
        const LineTestSummary& s = last_summary_;
        const auto number = [](int n) { return std::to_string(n); };
        std::vector<int> failed;
        for (const LineRow& r : s.failed_rows) failed.push_back(r.row);
        text = fill_placeholders(
            t[Summary], {t[shown_table_ == TableId::Write ? Table_Write : Table_Read],
                         s.answered_slaves.empty() ? t[None] : joined(s.answered_slaves, number, 247),
                         failed.empty() ? t[None] : joined(failed, number, Rows_Named)});
        // The finished summary becomes the placeholder of the Stopped text, so a stopped run still
        // names what it reached.
        if (s.stopped) text = fill_placeholders(t[Stopped], {text});
    } else if (running()) {
        // The grid's row count serves as the number done: 3 results of 12 planned rows give "3"
        // and "12".
        text = fill_placeholders(t[Progress], {std::to_string(model_->rowCount()), std::to_string(planned_)});
    }
    L_Summary_->setText(to_q(text));
}

}  // namespace varnisto
