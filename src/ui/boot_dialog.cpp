#include "ui/boot_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/launch.h"
#include "tables/conversions.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/title_panel.h"
#include "update/job_file.h"

namespace varnisto {

namespace {

constexpr int Client_Width = 449;
constexpr int Title_Height = 69;
constexpr int Address_Height = 49;
constexpr int Options_Height = 72;
constexpr int Button_Height = 40;

QFrame* make_panel(QWidget* parent, const QString& name, int height) {
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::NoFrame);
    p->resize(Client_Width, height);
    return p;
}

QLabel* make_label(QWidget* parent, const QString& name, int x, int y, int w, int h) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, h);
    return l;
}

}  // namespace

TFBoot::TFBoot(AppContext& ctx, EchoClient& echo, QWidget* parent) : QDialog(parent), ctx_(ctx), echo_(&echo) {
    setObjectName(QStringLiteral("FBoot"));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    TitlePanel title = make_title_panel(this, to_q(ctx_.state.SW_Code));
    P_Title = title.panel;
    P_Title->resize(Client_Width, Title_Height);
    L_SW_Code = title.code;
    L_SW_Desc = title.desc;
    L_SW_Desc->resize(Client_Width - 2 * L_SW_Desc->x(), L_SW_Desc->height());
    auto* line = new QFrame(P_Title);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, Title_Height - 2, Client_Width, 2);

    P_IP_Address = make_panel(this, QStringLiteral("P_IP_Address"), Address_Height);
    // Prompts wrap onto a second line in languages with longer texts.
    L_IP_Address = make_label(P_IP_Address, QStringLiteral("L_IP_Address"), 16, 4, 204, 40);
    L_IP_Address->setWordWrap(true);
    for (int i = 0; i < 4; ++i) {
        auto* e = new QLineEdit(P_IP_Address);
        e->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        e->setGeometry(226 + i * 52, 12, 40, 24);
        e->setAlignment(Qt::AlignCenter);
        e->setText(QStringLiteral("0"));
        e->installEventFilter(this);
        E_IP[static_cast<std::size_t>(i)] = e;
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), P_IP_Address);
            dot->setGeometry(226 + i * 52 + 40, 12, 12, 24);
            dot->setAlignment(Qt::AlignCenter);
        }
    }

    P_Options = make_panel(this, QStringLiteral("P_Options"), Options_Height);
    L_Update_Option = make_label(P_Options, QStringLiteral("L_Update_Option"), 16, 2, 204, 36);
    L_Update_Option->setWordWrap(true);
    CB_Update_Options = new QComboBox(P_Options);
    CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
    CB_Update_Options->setEditable(false);
    CB_Update_Options->setGeometry(226, 8, 196, 24);
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    CB_Update_Option_Read_Back->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    CB_Update_Option_Read_Back->setGeometry(226, 40, 196, 22);

    P_Button = make_panel(this, QStringLiteral("P_Button"), Button_Height);
    auto* sep = new QFrame(P_Button);
    sep->setFrameShape(QFrame::HLine);
    sep->setFrameShadow(QFrame::Sunken);
    sep->setGeometry(0, 0, Client_Width, 2);
    Btn_Cancel = new QPushButton(P_Button);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setGeometry(16, 7, 130, 28);
    Btn_Update = new QPushButton(P_Button);
    Btn_Update->setObjectName(QStringLiteral("Btn_Update"));
    Btn_Update->setGeometry(Client_Width - 16 - 240, 7, 240, 28);
    // Enter in an address field must not start an update or close the dialog.
    Btn_Cancel->setAutoDefault(false);
    Btn_Update->setAutoDefault(false);

    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);

    // Tab order follows the panels from the top.
    QWidget::setTabOrder(E_IP[0], E_IP[1]);
    QWidget::setTabOrder(E_IP[1], E_IP[2]);
    QWidget::setTabOrder(E_IP[2], E_IP[3]);
    QWidget::setTabOrder(E_IP[3], CB_Update_Options);
    QWidget::setTabOrder(CB_Update_Options, CB_Update_Option_Read_Back);
    QWidget::setTabOrder(CB_Update_Option_Read_Back, Btn_Cancel);
    QWidget::setTabOrder(Btn_Cancel, Btn_Update);
}

void TFBoot::Set_Lang() {
    const StringTable& t = ctx_.texts;
    setWindowTitle(to_q(t[802]));
    L_SW_Desc->setText(to_q(t[803]));
    L_IP_Address->setText(to_q(t[806]));
    L_Update_Option->setText(to_q(t[814]));
    CB_Update_Options->clear();
    CB_Update_Options->addItems({to_q(t[815]), to_q(t[816]), to_q(t[817])});
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Option_Read_Back->setText(to_q(t[818]));
    Btn_Cancel->setText(to_q(t[819]));
    Btn_Update->setText(to_q(t[820]));
    for (int i = 0; i < 4; ++i) E_IP[static_cast<std::size_t>(i)]->setToolTip(to_q(t[821 + i]));
    CB_Update_Options->setToolTip(to_q(t[832]));
    CB_Update_Option_Read_Back->setToolTip(to_q(t[833]));
    Btn_Cancel->setToolTip(to_q(t[834]));
    Btn_Update->setToolTip(to_q(t[835]));
}

void TFBoot::FormShow() {
    Set_Lang();
    L_SW_Code->setText(to_q(ctx_.state.SW_Code));

    // Over Ethernet the dialog shows the address and the options under the title, and the
    // buttons at the bottom.
    int y = 0;
    for (QFrame* p : {P_Title, P_IP_Address, P_Options, P_Button}) {
        p->move(0, y);
        p->show();
        y += p->height();
    }
    setFixedSize(Client_Width, y);

    if (!ctx_.state.Last_IP_Address.empty()) {
        IpCheck ip = Check_IP_Address(ctx_.state.Last_IP_Address);
        if (ip.valid) {
            for (std::size_t i = 0; i < 4; ++i) E_IP[i]->setText(to_q(ip.parts[i]));
        }
    }

    const int option = ctx_.state.Update_Option_Index;
    CB_Update_Options->setCurrentIndex(option >= 0 && option < CB_Update_Options->count() ? option : 0);
    CB_Update_Option_Read_Back->setChecked(ctx_.state.Update_Read_Back);

    if (E_IP[0]->isEnabled()) E_IP[0]->setFocus();
}

void TFBoot::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (watched != E_IP[i]) continue;
            if (i < 3 && E_IP[i + 1]->isEnabled() && E_IP[i + 1]->isVisible()) E_IP[i + 1]->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::string TFBoot::address_text() const {
    std::array<std::string, 4> fields;
    for (std::size_t i = 0; i < 4; ++i) fields[i] = from_q(E_IP[i]->text());
    return join_ip_texts(fields);
}

bool TFBoot::Send_Ping() { return check_device(address_text()); }

bool TFBoot::check_device(const std::string& address) {
    PingOutcome out = varnisto::Send_Ping(*echo_, address, *clock_, [] { QCoreApplication::processEvents(); });
    ping_res = out.ping_res;
    ping_error_ = out.error;
    return out.reachable;
}

void TFBoot::Btn_UpdateClick() {
    // The window keeps working during the check, so a second press must not start a second
    // check and a second updater.
    if (busy_) return;
    busy_ = true;
    Btn_Update->setEnabled(false);
    try {
        run_update();
    } catch (const std::exception& e) {
        show_general_error(ctx_.prompts, e);
    }
    Btn_Update->setEnabled(true);
    busy_ = false;
}

void TFBoot::run_update() {
    // The job names the address that was checked, even if a field is edited meanwhile.
    const std::string address = address_text();
    if (!check_device(address)) {
        if (ping_res == Ping_No_Reply)
            ctx_.prompts.warning(ctx_.texts[836]);
        else
            // The client's reason below it: a missing right to ping must not read as a typing error.
            ctx_.prompts.error(ping_error_.empty() ? ctx_.texts[837] : ctx_.texts[837] + "\n\n" + ping_error_);
        return;
    }

    SharedState& s = ctx_.state;
    s.Last_IP_Address = address;
    s.Update_Option_Index = CB_Update_Options->currentIndex();
    s.Update_Read_Back = CB_Update_Option_Read_Back->isChecked();

    UpdateJob job;
    job.ip_address = address;
    job.update_option = s.Update_Option_Index;
    job.read_back = s.Update_Read_Back;
    job.master_path = s.Master_Path;
    job.conf_path = s.Conf_Path;
    Compile_XML_Parameter(job, s.App_Path, 0);  // throws on failure: the updater is then not started

    Start_Program(s.App_Path / Updater_File_Name, std::string(), false, updater_limit_);
}

}  // namespace varnisto
