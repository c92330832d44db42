#pragma once
#include <QDialog>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/app_context.h"
#include "app/launch.h"
#include "platform/echo_client.h"
#include "update/reachability.h"
#include "update/update_workflow.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnisto {

class IpByteRow;

// The update dialog: the device's address and the update option; the update itself (the
// reachability check, the job file, the run of the external updater) is run_update's, which
// the dialog shows on its status line.
class TFBoot : public QDialog, private UpdateView {
    Q_OBJECT
public:
    // `echo` sends the reachability check's requests (the ICMP client in the program).
    TFBoot(AppContext& ctx, EchoClient& echo, QWidget* parent = nullptr);

    // Mode of the dialog, set by the main window before every showing; 1 is the update over
    // Ethernet, the only one this model has.
    int Form_Type = 1;
    // Outcome of the latest echo attempt: 0 none yet, 1 reply, 2 no reply.
    int ping_res = Ping_None;

    void Set_Lang();
    void FormShow();
    // The reachability check of the address in the four fields, read as four decimal bytes;
    // true when the device answered. Any other text is false before any request is sent.
    bool Send_Ping();

    // Replaces the echo client (tests put a fake device in the program's dialog).
    void set_echo_client(EchoClient& echo) { echo_ = &echo; }
    // Tests run the reachability check on a fake clock and the updater with a short limit.
    void set_ping_clock(PingClock* clock) { clock_ = clock ? clock : &steady_clock_; }
    void set_updater_limit(std::chrono::milliseconds limit) { updater_limit_ = limit; }
    // Runs the updater; Start_Program in the program. Tests wrap it to look at the dialog
    // while the updater runs.
    using UpdaterRunner = varnisto::UpdaterRunner;
    void set_updater_runner(UpdaterRunner runner);
    // True while a reachability check or the updater runs.
    bool is_busy() const { return busy_; }

public slots:
    void Btn_UpdateClick();
    // Closing the dialog (Cancel, Escape, the close box) during a check abandons the update.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string address_text() const;
    void set_status(const std::string& text);
    void show_image(const ImageFileSummary& image);

    // What the update shows here.
    void status(const std::string& text) override { set_status(text); }
    void image(const ImageFileSummary& image) override { show_image(image); }
    void waiting(bool busy) override;
    void process_events() override;
    bool abandoned() override { return abandoned_; }
    void device_checked(const PingOutcome& ping) override { ping_res = ping.ping_res; }

    UpdaterRunner run_updater_;
    bool abandoned_ = false;

    AppContext& ctx_;
    EchoClient* echo_;
    SteadyPingClock steady_clock_;
    PingClock* clock_ = &steady_clock_;
    std::chrono::milliseconds updater_limit_{Start_Program_Limit};
    bool busy_ = false;

    QFrame* P_Title_;
    QFrame* P_IP_Address_;
    QFrame* P_Options_;
    QFrame* P_Button_;
    QLabel* L_SW_Code_;
    QLabel* L_SW_Desc_;
    QLabel* L_IP_Address_;
    QLabel* L_Update_Option_;
    QLabel* L_Status_;  // what the update is doing, or how it ended
    QLabel* L_Image_;   // the image that is sent
    IpByteRow* E_IP_ = nullptr;
    QComboBox* CB_Update_Options_;
    QCheckBox* CB_Update_Option_Read_Back_;
    QPushButton* Btn_Cancel_;
    QPushButton* Btn_Update_;
};

}  // namespace varnisto
