#include "ui/repeat_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "ui/accessibility.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"

namespace varnisto {

RepeatDialog::RepeatDialog(AppContext& ctx, int step_label, RepeatRequest defaults,
                           std::function<std::optional<std::string>(const RepeatRequest&)> make,
                           QWidget* parent)
    : QDialog(parent), ctx_(ctx), request_(defaults), make_(std::move(make)) {
    setObjectName(QStringLiteral("FRepeat"));
    setFont(dialog_font());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    const StringTable& t = ctx_.texts;
    QString title = to_q(t[Text_Repeat_Command]);
    if (title.endsWith(QStringLiteral("..."))) title.chop(3);
    setWindowTitle(title);

    struct Field {
        const char* label;
        const char* name;
        int text;
        int low;
        int high;
        long long value;
    };
    // Steps may go down as well as up; the rule refuses copies that leave the data area.
    const Field fields[] = {
        {"L_Copies", "SE_Copies", Text_Repeat_Copies, 1, 9999, defaults.copies},
        {"L_Slave_Step", "SE_Slave_Step", step_label, -9999, 9999, defaults.slave_step},
        {"L_Position_Step", "SE_Position_Step", Text_Repeat_Position_Step, -9999, 9999,
         defaults.position_step},
    };
    QSpinBox* boxes[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Field& f = fields[i];
        QLabel* label = make_label(this, f.label, QRect(16, 18 + 34 * i, 200, 20), to_q(t[f.text]));
        auto* box = make_widget<QSpinBox>(this, f.name, QRect(220, 16 + 34 * i, 96, 24));
        box->setRange(f.low, f.high);
        box->setValue(static_cast<int>(f.value));
        label->setBuddy(box);
        name_control(box, label->text(), label);
        boxes[i] = box;
    }
    SE_Copies_ = boxes[0];
    SE_Slave_Step_ = boxes[1];
    SE_Position_Step_ = boxes[2];

    ButtonBar bar(this, 44, QSize(112, 28), 8);
    bar.panel()->setGeometry(0, 120, 332, 44);
    Btn_OK_ = bar.add("Btn_OK", 92);
    Btn_Cancel_ = bar.add("Btn_Cancel", 212);
    Btn_OK_->setText(to_q(t[1702]));
    Btn_Cancel_->setText(to_q(t[1703]));
    Btn_OK_->setDefault(true);
    connect(Btn_OK_, &QPushButton::clicked, this, &RepeatDialog::Btn_OKClick);
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(332, 164);
    SE_Copies_->setFocus();
}

void RepeatDialog::Btn_OKClick() {
    try {
        RepeatRequest q = request_;
        q.copies = SE_Copies_->value();
        q.slave_step = SE_Slave_Step_->value();
        q.position_step = SE_Position_Step_->value();
        if (const auto refusal = make_(q)) {
            ctx_.prompts.error(*refusal);
            return;
        }
        accept();
    } catch (const std::exception& e) {
        show_general_error(ctx_.prompts, e);
    }
}

}  // namespace varnisto
