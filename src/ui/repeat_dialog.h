#pragma once
// Repeat for slaves: asks how many copies of the selected rows to make and the steps of their
// slave and Position, and makes them through the table's description.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "app/app_context.h"
#include "tables/repeat_rows.h"

class QLabel;
class QPushButton;
class QSpinBox;

namespace varnisto {

class RepeatDialog : public QDialog {
    Q_OBJECT
public:
    // `make` makes the copies of `request` (its numbers as the user set them), or returns why
    // not having changed nothing. `step_label`: the entry naming the slave step.
    RepeatDialog(AppContext& ctx, int step_label, RepeatRequest defaults,
                 std::function<std::optional<std::string>(const RepeatRequest&)> make, QWidget* parent);

    // OK: makes the copies and closes, or shows the refusal and stays open.
    void Btn_OKClick();

private:
    AppContext& ctx_;
    RepeatRequest request_;
    std::function<std::optional<std::string>(const RepeatRequest&)> make_;
    QSpinBox* SE_Copies_;
    QSpinBox* SE_Slave_Step_;
    QSpinBox* SE_Position_Step_;
    QPushButton* Btn_OK_;
    QPushButton* Btn_Cancel_;
};

}  // namespace varnisto
