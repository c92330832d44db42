#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "app/app_context.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace varnisto {

// Open configuration: lists the configuration folders and returns the chosen name; the
// main window activates it.
class TFOpenConf : public QDialog {
    Q_OBJECT
public:
    explicit TFOpenConf(AppContext& ctx, QWidget* parent = nullptr);

    // (Re)applies the texts from the string table.
    void Set_Lang();
    // Rereads the folder list and preselects the active configuration, else the first entry.
    void FormShow();
    // The name the dialog returns: the selected entry, empty when the list is empty.
    const std::string& Name_Conf() const { return Name_Conf_; }
    // The configuration names found at the last showing.
    const std::vector<std::string>& SL() const { return SL_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void on_row_changed(int row);

    AppContext& ctx_;
    std::vector<std::string> SL_;
    std::string Name_Conf_;
    QLabel* L_SW_Code_;
    QLabel* L_SW_Desc_;
    QLabel* Label1_;
    QListWidget* ListBox1_;
    QPushButton* Btn_OK_;
    QPushButton* Btn_Cancel_;
};

}  // namespace varnisto
