#pragma once
#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "platform/http_client.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace varnisto {

// The software options: language choice, internet and update check, table behaviour.
class TFSoftOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFSoftOptions(AppContext& ctx, QWidget* parent = nullptr);

    // (Re)applies the dialog's texts from the string table.
    void Set_Lang();

    // The main window's Change_Language: every dialog takes its texts again. Without it only
    // this dialog does.
    std::function<void()> change_language;
    // Opens an address in the browser; tests replace it so nothing is ever opened.
    std::function<void(const QString&)> open_url;
    // The HTTP client of the version check (a libcurl one unless replaced).
    void set_http(std::shared_ptr<HttpGetter> http) { http_ = std::move(http); }

    // File names of the language files found, sorted.
    std::vector<std::string> SL_Languages;
    // Language page shown, from 1.
    int Show_Page = 1;
    // The language chosen here; stored into Language_Name only by OK.
    std::string Language_In_Use;

    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    // Next (true) or Previous (false).
    void Btn_NextClick(bool next);
    // A click on the picture or the name of slot 1..6.
    void LangClick(int slot);
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick(const QString& link);
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepare();
    void show_picture(QLabel* picture, const std::string& file);

    AppContext& ctx_;
    std::shared_ptr<HttpGetter> http_;

    QLabel* L_SW_Code_;
    QLabel* L_SW_Desc_;
    QTabWidget* PC_Options_;
    QWidget* TS_Language_;
    QWidget* TS_Con_Options_;
    QWidget* TS_Soft_Settings_;
    QLabel* L_Sel_Lang_;
    std::array<QLabel*, 6> I_L_{};
    std::array<QLabel*, 6> L_L_{};
    QPushButton* Btn_Prev_;
    QPushButton* Btn_Next_;
    QLabel* L_Page_Lang_;
    QCheckBox* CB_En_Con_;
    QCheckBox* CB_Update_;
    QPushButton* Btn_Check_Update_;
    QLabel* LL_Check_Update_;
    QCheckBox* CB_Soft_Set_Jump_Table_;
    QCheckBox* CB_DoubleClick_Auto_Size_;
    QPushButton* Btn_OK_;
    QPushButton* Btn_Cancel_;
};

}  // namespace varnisto
