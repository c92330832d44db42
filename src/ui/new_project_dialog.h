#pragma once
#include <QDialog>

#include "app/app_context.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace varnisto {

// New configuration: asks for a name, creates PROJECTS/<name> with an empty bin folder and
// makes it the active configuration. Accepted only once the folder exists.
class TFNew_Project : public QDialog {
    Q_OBJECT
public:
    explicit TFNew_Project(AppContext& ctx, QWidget* parent = nullptr);

    // (Re)applies the texts from the string table.
    void Set_Lang();

public slots:
    // Checks the typed name and creates the configuration; on a refusal shows its message
    // and stays open with the name as typed.
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& ctx_;
    QLabel* L_SW_Code_;
    QLabel* L_SW_Desc_;
    QLabel* Label1_;
    QLineEdit* E_New_Proj_;
    QPushButton* Btn_OK_;
    QPushButton* Btn_Cancel_;
};

}  // namespace varnisto
