/*
 * Asks for a configuration name in a fixed-size window, creates the configuration and makes it the
 * active one. OK leads to Btn_OKClick, which creates, activates and accepts in that order, so a
 * refusal or an exception on the way leaves the dialog open. Each new showing starts with an empty
 * name field.
 */
#include "ui/new_project_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/configurations.h"
#include "ui/accessibility.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"

namespace varnisto {

TFNew_Project::TFNew_Project(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FNew_Project"));
    setFont(dialog_font());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    TitlePanel title = make_title_panel(this, to_q(ctx_.state.SW_Code));
    title.panel->setGeometry(0, 0, 331, 62);
    L_SW_Code_ = title.code;
    L_SW_Desc_ = title.desc;

    Label1_ = make_label(this, "Label1", QRect(16, 70, 299, 16));
    E_New_Proj_ = make_widget<QLineEdit>(this, "E_New_Proj", QRect(16, 88, 299, 22));

    ButtonBar bar(this, 44, QSize(112, 28), 8);
    bar.panel()->setGeometry(0, 118, 331, 44);
    Btn_OK_ = bar.add("Btn_OK", 91);
    Btn_Cancel_ = bar.add("Btn_Cancel", 211);
    // Enter in the name confirms it, so OK is the default button and Cancel never is.
    Btn_OK_->setDefault(true);

    connect(Btn_OK_, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(331, 162);
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    const StringTable& t = ctx_.texts;
    setWindowTitle(to_q(t[100]));
    L_SW_Desc_->setText(to_q(t[101]));
    Label1_->setText(to_q(t[102]));
    Btn_OK_->setText(to_q(t[103]));
    Btn_Cancel_->setText(to_q(t[104]));
    E_New_Proj_->setToolTip(to_q(t[108]));
    // The label's text is passed on here, so Label1_ must already have its text in the new
    // language.
    name_control(E_New_Proj_, Label1_->text(), Label1_);
    Btn_OK_->setToolTip(to_q(t[109]));
    Btn_Cancel_->setToolTip(to_q(t[110]));
}

void TFNew_Project::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored; clearing the field then would lose a half-typed name.
    if (event->spontaneous()) return;
    E_New_Proj_->clear();
    E_New_Proj_->setFocus();
}

void TFNew_Project::Btn_OKClick() {
    try {
        const std::string name = from_q(E_New_Proj_->text());  // as typed, not trimmed
        const int refusal = Create_Configuration(ctx_.state.Projects_Path, name);
        // Zero means the configuration was created. Other values are the number of the text that
        // explains the refusal, so they index the string table directly.
        if (refusal != 0) {
            ctx_.prompts.error(ctx_.texts[refusal]);
            return;
        }
        Activate_Configuration(ctx_.state, name);
        accept();
    } catch (const std::exception& e) {
        show_general_error(ctx_.prompts, e);
    }
}

}  // namespace varnisto
