#pragma once
#include <QDialog>
#include <array>
#include <chrono>
#include <string>

#include "app/app_context.h"
#include "app/launch.h"
#include "platform/echo_client.h"
#include "update/reachability.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnisto {

// The update dialog: the device's address and the update option, a reachability check, the
// job file and the run of the external updater.
class TFBoot : public QDialog {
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
    // The reachability check of the address in the four fields; true when the device answered.
    bool Send_Ping();

    // Replaces the echo client (tests put a fake device in the program's dialog).
    void set_echo_client(EchoClient& echo) { echo_ = &echo; }
    // Tests run the reachability check on a fake clock and the updater with a short limit.
    void set_ping_clock(PingClock* clock) { clock_ = clock ? clock : &steady_clock_; }
    void set_updater_limit(std::chrono::milliseconds limit) { updater_limit_ = limit; }
    // True while a reachability check or the updater runs.
    bool is_busy() const { return busy_; }

public slots:
    void Btn_UpdateClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string address_text() const;
    bool check_device(const std::string& address);
    void run_update();

    AppContext& ctx_;
    EchoClient* echo_;
    SteadyPingClock steady_clock_;
    PingClock* clock_ = &steady_clock_;
    std::chrono::milliseconds updater_limit_{Start_Program_Limit};
    bool busy_ = false;
    std::string ping_error_;

    QFrame* P_Title;
    QFrame* P_IP_Address;
    QFrame* P_Options;
    QFrame* P_Button;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* L_IP_Address;
    QLabel* L_Update_Option;
    std::array<QLineEdit*, 4> E_IP{};
    QComboBox* CB_Update_Options;
    QCheckBox* CB_Update_Option_Read_Back;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_Update;
};

}  // namespace varnisto
