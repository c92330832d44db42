#include "ui/boot_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/launch.h"
#include "formats/project_files.h"
#include "tables/conversions.h"
#include "ui/accessibility.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"
#include "update/job_file.h"
#include "update/update_report.h"

namespace varnisto {

namespace {

constexpr int Client_Width = 449;
constexpr int Title_Height = 69;
constexpr int Address_Height = 49;
constexpr int Options_Height = 72;
constexpr int Button_Height = 40;

QFrame* make_panel(QWidget* parent, const char* name, int height) {
    auto* p = make_widget<QFrame>(parent, name, QRect(0, 0, Client_Width, height));
    p->setFrameShape(QFrame::NoFrame);
    return p;
}

// The address bytes centred in narrow fields; "." moves on to the next byte.
constexpr IpByteRow::Layout address_row{226, 12, 52, 40, 24, Qt::AlignCenter, true};

QFont small_font() {
    QFont f = dialog_font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    return f;
}

}  // namespace

TFBoot::TFBoot(AppContext& ctx, EchoClient& echo, QWidget* parent)
    : QDialog(parent), ctx_(ctx), echo_(&echo) {
    install_accessible_interfaces();  // before the lists exist
    setObjectName(QStringLiteral("FBoot"));
    setFont(dialog_font());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    TitlePanel title = make_title_panel(this, to_q(ctx_.state.SW_Code));
    P_Title_ = title.panel;
    P_Title_->resize(Client_Width, Title_Height);
    L_SW_Code_ = title.code;
    L_SW_Desc_ = title.desc;
    L_SW_Desc_->resize(Client_Width - 2 * L_SW_Desc_->x(), L_SW_Desc_->height());
    auto* line = new QFrame(P_Title_);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, Title_Height - 2, Client_Width, 2);
    // Beside the product code: two lines of what the update is doing or how it ended.
    L_Status_ = make_label(P_Title_, "L_Status", QRect(176, 4, Client_Width - 176 - 8, 34));
    L_Status_->setWordWrap(true);
    L_Status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Status_->setFont(small_font());

    P_IP_Address_ = make_panel(this, "P_IP_Address", Address_Height);
    // Prompts wrap onto a second line in languages with longer texts.
    L_IP_Address_ = make_label(P_IP_Address_, "L_IP_Address", QRect(16, 4, 204, 40));
    L_IP_Address_->setWordWrap(true);
    E_IP_ = new IpByteRow(P_IP_Address_, "E_IP", address_row);
    E_IP_->set_texts({"0", "0", "0", "0"});

    P_Options_ = make_panel(this, "P_Options", Options_Height);
    L_Update_Option_ = make_label(P_Options_, "L_Update_Option", QRect(16, 2, 204, 36));
    L_Update_Option_->setWordWrap(true);
    CB_Update_Options_ = make_widget<QComboBox>(P_Options_, "CB_Update_Options", QRect(226, 8, 196, 24));
    CB_Update_Options_->setEditable(false);
    CB_Update_Option_Read_Back_ =
        make_widget<QCheckBox>(P_Options_, "CB_Update_Option_Read_Back", QRect(226, 40, 196, 22));
    // Under the option prompt: the image file, its size and CRC-32; the full path in its tip.
    L_Image_ = make_label(P_Options_, "L_Image", QRect(16, 40, 204, 30));
    L_Image_->setWordWrap(true);
    L_Image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    L_Image_->setFont(small_font());
    L_Image_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    P_Button_ = make_panel(this, "P_Button", Button_Height);
    auto* sep = new QFrame(P_Button_);
    sep->setFrameShape(QFrame::HLine);
    sep->setFrameShadow(QFrame::Sunken);
    sep->setGeometry(0, 0, Client_Width, 2);
    Btn_Cancel_ = make_button(P_Button_, "Btn_Cancel", QRect(16, 7, 130, 28));
    Btn_Update_ = make_button(P_Button_, "Btn_Update", QRect(Client_Width - 16 - 240, 7, 240, 28));
    // Enter after the address starts the update, as its button does: the device is checked first.
    Btn_Update_->setDefault(true);

    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Update_, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);
    // The image is not sent with the firmware alone.
    connect(CB_Update_Options_, &QComboBox::currentIndexChanged, this,
            [this](int option) { L_Image_->setEnabled(option != Update_Firmware); });
    set_updater_runner({});

    // Tab order follows the panels from the top.
    QWidget::setTabOrder((*E_IP_)[0], (*E_IP_)[1]);
    QWidget::setTabOrder((*E_IP_)[1], (*E_IP_)[2]);
    QWidget::setTabOrder((*E_IP_)[2], (*E_IP_)[3]);
    QWidget::setTabOrder((*E_IP_)[3], CB_Update_Options_);
    QWidget::setTabOrder(CB_Update_Options_, CB_Update_Option_Read_Back_);
    QWidget::setTabOrder(CB_Update_Option_Read_Back_, Btn_Cancel_);
    QWidget::setTabOrder(Btn_Cancel_, Btn_Update_);
}

void TFBoot::Set_Lang() {
    const StringTable& t = ctx_.texts;
    setWindowTitle(to_q(t[802]));
    L_SW_Desc_->setText(to_q(t[803]));
    L_IP_Address_->setText(to_q(t[806]));
    L_Update_Option_->setText(to_q(t[814]));
    CB_Update_Options_->clear();
    CB_Update_Options_->addItems({to_q(t[815]), to_q(t[816]), to_q(t[817])});
    CB_Update_Options_->setCurrentIndex(0);
    CB_Update_Option_Read_Back_->setText(to_q(t[818]));
    Btn_Cancel_->setText(to_q(t[819]));
    Btn_Update_->setText(to_q(t[820]));
    E_IP_->set_tool_tips({to_q(t[821]), to_q(t[822]), to_q(t[823]), to_q(t[824])});
    name_byte_fields(E_IP_->edits(), t[825]);
    name_control(CB_Update_Options_, L_Update_Option_->text(), L_Update_Option_);
    CB_Update_Options_->setToolTip(to_q(t[832]));
    CB_Update_Option_Read_Back_->setToolTip(to_q(t[833]));
    Btn_Cancel_->setToolTip(to_q(t[834]));
    Btn_Update_->setToolTip(to_q(t[835]));
}

void TFBoot::FormShow() {
    Set_Lang();
    L_SW_Code_->setText(to_q(ctx_.state.SW_Code));

    // Over Ethernet the dialog shows the address and the options under the title, and the
    // buttons at the bottom.
    int y = 0;
    for (QFrame* p : {P_Title_, P_IP_Address_, P_Options_, P_Button_}) {
        p->move(0, y);
        p->show();
        y += p->height();
    }
    fit_to_screen(this, QSize(Client_Width, y));

    if (!ctx_.state.Last_IP_Address.empty()) {
        IpCheck ip = Check_IP_Address(ctx_.state.Last_IP_Address);
        if (ip.valid) E_IP_->set_texts(ip.parts);
    }

    const int option = ctx_.state.Update_Option_Index;
    CB_Update_Options_->setCurrentIndex(option >= 0 && option < CB_Update_Options_->count() ? option : 0);
    CB_Update_Option_Read_Back_->setChecked(ctx_.state.Update_Read_Back);

    set_status({});
    show_image(summarize_image_file(image_path(ctx_.state.Conf_Path)));

    if ((*E_IP_)[0]->isEnabled()) (*E_IP_)[0]->setFocus();
}

void TFBoot::set_updater_runner(UpdaterRunner runner) {
    run_updater_ = runner ? std::move(runner) : UpdaterRunner(start_updater);
}

void TFBoot::set_status(const std::string& text) {
    L_Status_->setText(to_q(text));
    L_Status_->setToolTip(to_q(text));
}

void TFBoot::show_image(const ImageFileSummary& image) {
    L_Image_->setText(to_q(image_summary_text(ctx_.texts, image)));
    L_Image_->setToolTip(to_q(image.path.string()));
    L_Image_->setEnabled(CB_Update_Options_->currentIndex() != Update_Firmware);
}

void TFBoot::waiting(bool busy) {
    if (busy) {
        // Painted before the wait: the window is not served while the updater runs.
        L_Status_->repaint();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void TFBoot::process_events() { QCoreApplication::processEvents(); }

void TFBoot::done(int result) {
    if (busy_) abandoned_ = true;
    QDialog::done(result);
}

void TFBoot::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

std::string TFBoot::address_text() const { return join_ip_texts(E_IP_->texts()); }

bool TFBoot::Send_Ping() {
    const std::optional<std::string> address = canonical_ipv4(address_text());
    if (!address) {
        ping_res = Ping_None;
        return false;
    }
    PingOutcome out = varnisto::Send_Ping(
        *echo_, *address, *clock_, [] { QCoreApplication::processEvents(); }, [this] { return abandoned_; });
    ping_res = out.ping_res;
    return out.reachable;
}

void TFBoot::Btn_UpdateClick() {
    // The window keeps working during the check, so a second press must not start a second
    // check and a second updater.
    if (busy_) return;
    busy_ = true;
    abandoned_ = false;
    Btn_Update_->setEnabled(false);
    try {
        // The job names the address read now, even if a field is edited meanwhile.
        const UpdateChoice choice{address_text(), CB_Update_Options_->currentIndex(),
                                  CB_Update_Option_Read_Back_->isChecked()};
        UpdateSeams seams{*echo_, *clock_, run_updater_, updater_limit_};
        run_update(ctx_, choice, seams, *this);
    } catch (const std::exception& e) {
        set_status(e.what());
        show_general_error(ctx_.prompts, e);
    }
    Btn_Update_->setEnabled(true);
    busy_ = false;
}

}  // namespace varnisto
