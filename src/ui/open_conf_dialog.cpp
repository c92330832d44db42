#include "ui/open_conf_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/configurations.h"
#include "ui/accessibility.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"

namespace varnisto {

TFOpenConf::TFOpenConf(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FOpenConf"));
    setFont(dialog_font());
    setSizeGripEnabled(true);

    TitlePanel title = make_title_panel(this, to_q(ctx_.state.SW_Code));
    title.panel->setFixedHeight(62);
    L_SW_Code_ = title.code;
    L_SW_Desc_ = title.desc;

    Label1_ = new QLabel(this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    ListBox1_ = new QListWidget(this);
    ListBox1_->setObjectName(QStringLiteral("ListBox1"));
    ListBox1_->setSelectionMode(QAbstractItemView::SingleSelection);

    QFrame* bottom = make_bottom_panel(this);
    bottom->setFixedHeight(44);
    Btn_OK_ = new QPushButton(bottom);
    Btn_OK_->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK_->setFixedSize(112, 28);
    Btn_OK_->setDefault(true);
    Btn_Cancel_ = new QPushButton(bottom);
    Btn_Cancel_->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel_->setFixedSize(112, 28);
    Btn_Cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK_);
    buttons->addWidget(Btn_Cancel_);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(16, 8, 16, 0);
    middle->setSpacing(4);
    middle->addWidget(Label1_);
    middle->addWidget(ListBox1_, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(title.panel);
    outer->addLayout(middle, 1);
    outer->addWidget(bottom);

    connect(ListBox1_, &QListWidget::currentRowChanged, this, &TFOpenConf::on_row_changed);
    connect(Btn_OK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);

    setMinimumSize(300, 220);
    resize(377, 351);
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    const StringTable& t = ctx_.texts;
    setWindowTitle(to_q(t[200]));
    L_SW_Desc_->setText(to_q(t[201]));
    Label1_->setText(to_q(t[202]));
    Btn_OK_->setText(to_q(t[203]));
    Btn_Cancel_->setText(to_q(t[204]));
    ListBox1_->setToolTip(to_q(t[205]));
    name_control(ListBox1_, Label1_->text(), Label1_);
    Btn_OK_->setToolTip(to_q(t[206]));
    Btn_Cancel_->setToolTip(to_q(t[207]));
}

void TFOpenConf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    try {
        FormShow();
    } catch (const std::exception& e) {
        show_general_error(ctx_.prompts, e);
    }
}

void TFOpenConf::FormShow() {
    SL_ = Load_Existing_Configuration(ctx_.state.Projects_Path);
    {
        QSignalBlocker block(ListBox1_);
        ListBox1_->clear();
        for (const std::string& name : SL_) ListBox1_->addItem(to_q(name));
    }
    int row = Search_Open_Conf(SL_, active_configuration_name(ctx_.state));
    if (row < 0 && !SL_.empty()) row = 0;
    Name_Conf_.clear();
    ListBox1_->setCurrentRow(row);
    on_row_changed(row);
    ListBox1_->setFocus();
}

void TFOpenConf::on_row_changed(int row) {
    if (row >= 0 && static_cast<size_t>(row) < SL_.size()) Name_Conf_ = SL_[static_cast<size_t>(row)];
}

}  // namespace varnisto
