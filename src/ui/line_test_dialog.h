#pragma once
// TFLineTest: "Test on the line..." of Set Access. Plays the Modbus tables as they stand in
// Set Access on a serial port of the PC, each request once in table order, and shows per row
// what came back. Start sends the enabled reads; Send writes... sends the enabled writes
// (value 0) only after a question answered Yes. The run goes on a worker thread: the window
// stays live, its results come back to it through queued calls, and Stop or closing the
// window ends the run at once, also while a request waits for its answer; the port closes
// when the worker ends.
#include <QDialog>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_context.h"
#include "line/line_test.h"
#include "modbus/modbus_rules.h"
#include "params/par_gen.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

namespace varnisto {

class LineResultModel;

class TFLineTest : public QDialog {
    Q_OBJECT
public:
    explicit TFLineTest(AppContext& ctx, QWidget* parent = nullptr);
    // Ends a run still going without waiting for it: its worker closes the port once the
    // request on the line gives up, within a slice of its wait.
    ~TFLineTest() override;

    // (Re)applies every text from the string table.
    void Set_Lang();
    // The tables to play and the communication parameters the line's fields start from; the
    // port list is looked up again and the results of an earlier run are cleared.
    void set_configuration(const ModbusTables& tables, const ParGen& params);

    // The message for a port that could not be opened, in the table's language.
    static std::string port_message(const PortError& error, const std::string& device,
                                    const StringTable& texts);

    // The line as the fields set it, on the port typed or chosen.
    SerialSettings settings() const;
    // A run is going (or its worker has not yet closed the port).
    bool running() const { return run_ != nullptr; }
    LineResultModel* results() const { return model_; }
    QLabel* summary_line() const { return L_Summary_; }

    void Btn_Start_Click();
    void Btn_Send_Writes_Click();
    void Btn_Stop_Click();

protected:
    void done(int result) override;

private:
    // What a worker shares with the window: the stop flag it reads before each request and
    // while it waits for an answer, and the window it reports to, null once the window is gone.
    struct Run {
        std::atomic<bool> stop{false};
        std::mutex mutex;
        TFLineTest* window = nullptr;
    };
    // Hands `call` to the window's thread, unless the window is gone; from the worker.
    template <typename F>
    static void post(Run& run, F&& call) {
        const std::lock_guard<std::mutex> lock(run.mutex);
        if (run.window != nullptr)
            QMetaObject::invokeMethod(run.window, std::forward<F>(call), Qt::QueuedConnection);
    }

    // The rows of `table` that a run sends: in use, enabled.
    std::vector<LineRow> rows_to_send(TableId table) const;
    // Starts a worker on `rows`; writes only when `writes`.
    void start_run(std::vector<LineRow> rows, bool writes);
    // From the worker, on the window's thread; calls of a run that is no longer current are dropped.
    void row_done(const std::shared_ptr<Run>& run, RowResult result);
    void port_failed(const std::shared_ptr<Run>& run, const PortError& error, const std::string& device);
    void run_ended(const std::shared_ptr<Run>& run, const LineTestSummary& summary);
    void worker_ended(const std::shared_ptr<Run>& run);
    // Waits for a worker that has said it ended.
    void join_worker();
    void show_progress();
    void set_buttons();

    AppContext& ctx_;
    ModbusTables tables_;
    std::vector<PlannedRequest> plan_;
    TableId shown_table_ = TableId::Read;
    int planned_ = 0;                 // requests of the current run
    std::shared_ptr<Run> run_;        // the worker going, until it has closed the port
    std::shared_ptr<Run> shown_run_;  // the run whose results the grid shows
    std::thread worker_;

    QLabel* L_SW_Code_ = nullptr;
    QLabel* L_SW_Desc_ = nullptr;
    QLabel* L_Port_ = nullptr;
    QComboBox* CB_Port_ = nullptr;
    QLabel* L_Baud_ = nullptr;
    QComboBox* CB_Baud_ = nullptr;
    QLabel* L_Parity_ = nullptr;
    QComboBox* CB_Parity_ = nullptr;
    QLabel* L_Stop_Bits_ = nullptr;
    QComboBox* CB_Stop_Bits_ = nullptr;
    QLabel* L_Timeout_ = nullptr;
    QSpinBox* SE_Timeout_ = nullptr;
    QPushButton* Btn_Start_ = nullptr;
    QPushButton* Btn_Send_Writes_ = nullptr;
    QPushButton* Btn_Stop_ = nullptr;
    QTableView* ACG_Results_ = nullptr;
    LineResultModel* model_ = nullptr;
    QLabel* L_Summary_ = nullptr;
    QPushButton* Btn_Close_ = nullptr;
    LineTestSummary last_summary_;
    bool have_summary_ = false;
    bool stopping_ = false;
};

}  // namespace varnisto
