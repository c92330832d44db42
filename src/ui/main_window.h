#pragma once
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_context.h"
#include "platform/http_client.h"

namespace varnisto {

class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;
class TFParGen;
class TFDALI_Access;
class EchoClient;
class TFBoot;
class TFDataMap;
class TFSetAccess;

// The main window: the numbered steps of the workflow; owns the shared state, the string
// table and the dialogs.
class TFVarnistoreFirmWare : public QWidget {
    Q_OBJECT

public:
    // Runs the whole start-up for the program folder `app_path` (the folder of the program
    // file, or a temporary folder in tests); `prompts` must outlive the window.
    TFVarnistoreFirmWare(const std::filesystem::path& app_path, Prompts& prompts, QWidget* parent = nullptr);
    ~TFVarnistoreFirmWare() override;

    SharedState& state() { return state_; }
    StringTable& texts() { return texts_; }
    AppContext& context() { return context_; }

    // The one click handler of all buttons of the window.
    void Btn_Click(QObject* sender);
    // Writes every text of the window from the string table, with the configuration lines.
    void Set_Lang();
    // Sets the four project-file paths from Conf_Path.
    void Set_Files();
    // Runs Set_Lang of this window, then of every dialog that has texts.
    void Change_Language();
    // Writes Varnisto.xml from the shared state; a failure is shown and false returned.
    bool Save_Setting();
    // Enables the update check exactly when both internet flags are set (keeping its interval).
    void Set_Update_Timer();
    // One tick of the update check.
    void Timer_UpdateTimer();

    // Dialogs with texts, in the order Change_Language runs their Set_Lang.
    enum class LanguageOrder {
        New_Project,
        OpenConf,
        SoftOptions,
        Boot,
        ParGen,
        DALI_Access,
        SetAccess,
        DataMap,
        Count
    };
    // Makes `set_lang` the Set_Lang that Change_Language runs at `order`.
    void set_language_user(LanguageOrder order, std::function<void()> set_lang);

    // The periodic update check: true when a newer version is offered. By default the
    // version query over the window's HTTP client; while it is empty no newer version is
    // ever reported.
    std::function<bool()> version_check;
    // Replaces the HTTP client of the version check, for the timer and the options dialog.
    void set_http(std::shared_ptr<HttpGetter> http);
    // Opens a web address or a file with the desktop's default program; false when no program
    // could be started for it. Tests replace it so nothing is opened.
    std::function<bool(const QUrl&)> open_url;
    // Asks where to save the configuration report, offering `suggested`; empty when cancelled.
    // A save dialog by default; tests answer it themselves.
    std::function<QString(const QString& suggested)> choose_report_file;

    QTimer* Timer_Update = nullptr;

    // The dialogs of the steps, each made when it is first needed. All but the update dialog
    // are deleted when their modal showing ends and made again at the next one, with what the
    // user left (Remade); the update dialog is kept for the rest of the run. A dialog takes its
    // texts from the string table when it is made, and Change_Language reaches the ones that
    // exist, so each shows the chosen language; most runs open few of them, and making all
    // eight at start cost start-up a quarter of its instructions. (Tests reach them here, e.g.
    // to set the update dialog's echo client and clocks before it opens; a reference to a
    // closed dialog is good until the event that closed it is handled.)
    TFNew_Project& FNew_Project();
    TFOpenConf& FOpenConf();
    TFAbout& FAbout();
    TFSoftOptions& FSoftOptions();
    TFParGen& FParGen();
    TFDALI_Access& FDALI_Access();
    TFSetAccess& FSetAccess();
    TFDataMap& FDataMap();
    TFBoot& FBoot();

    // True once the window, after its first painting, has paid the dialogs' process-wide
    // type and pictures (warm_up_dialog_type); idle_work_done() says so once.
    bool idle_work_is_done() const { return idle_work_done_; }

signals:
    void idle_work_done();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool idle_work_started_ = false;
    bool idle_work_done_ = false;
    void build_controls();
    // The two configuration lines and the window title, which names the active configuration.
    void Show_Conf_Lines();
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    // The report of the active configuration, saved where the user chooses and opened.
    void Make_Report();
    void open_modal(QDialog& dialog);
    void show_update_link(bool shown);
    // F1 in `window` opens the user manual.
    void add_help_key(QWidget* window);
    // Opens `url` through open_url; when nothing opens it (no browser or launcher on the
    // computer), says so with the path or address, since otherwise nothing would appear.
    void open_or_say(const QUrl& url);

    // A dialog of the window that gives back its window, with the drawing buffer at the
    // window's size (2.4 MB for the DALI dialog), when its modal showing ends: the next
    // showing makes new ones in well under a millisecond. A dialog that reads its files at
    // every showing also gives back the rows it read (release_contents); the rest it holds
    // stays. The freed memory goes back to the system. A dialog made again at each showing
    // (Remade) hands itself to `ended` instead.
    template <class Dialog>
    class Releasing : public Dialog {
    public:
        using Dialog::Dialog;
        std::function<void(Releasing&)> ended;
        int exec() override {
            const int result = Dialog::exec();
            if (ended)
                ended(*this);
            else
                release();
            return result;
        }
        void release() {
            if constexpr (requires(Dialog & d) { d.release_contents(); }) this->release_contents();
            this->destroy();
            give_back_freed_memory();
        }
    };
    static void give_back_freed_memory();

    // A dialog that gives back all it holds when its modal showing ends, the widgets too (0.4
    // to 0.9 MB each of the table dialogs, the parameters and the data map), and is made again
    // at its next showing (a few milliseconds) with what the user left (kept(), take(), where
    // it keeps anything). The closed one is deleted once the event that closed it is handled,
    // so a reference taken before stays good until then.
    template <class Dialog>
    struct Remade {
        QPointer<Dialog> dialog;
        std::function<void(Dialog&)> restore;  // what the user left, for the next one
    };
    // The slot's dialog, made when there is none: then `made` runs on it, and with an order its
    // Set_Lang joins Change_Language.
    template <class Dialog>
    Dialog& remade(Remade<Dialog>& slot, std::optional<LanguageOrder> order,
                   const std::function<void(Dialog&)>& made = {});

    SharedState state_;
    StringTable texts_;
    std::shared_ptr<HttpGetter> http_;
    Prompts& prompts_;
    AppContext context_;
    std::array<std::function<void()>, static_cast<size_t>(LanguageOrder::Count)> language_users_;

    // Null until first needed.
    Remade<TFNew_Project> FNew_Project_;
    Remade<TFOpenConf> FOpenConf_;
    Remade<TFAbout> FAbout_;
    Remade<TFSoftOptions> FSoftOptions_;
    Remade<TFParGen> FParGen_;
    Remade<TFDALI_Access> FDALI_Access_;
    TFBoot* FBoot_ = nullptr;
    Remade<TFSetAccess> FSetAccess_;
    Remade<TFDataMap> FDataMap_;

    QLabel* L_SW_Code_ = nullptr;
    QLabel* L_SW_Desc_ = nullptr;
    QLabel* L_Begin_ = nullptr;
    QLabel* L_Name_Conf_ = nullptr;
    QLabel* L_Name_Conf_L2_ = nullptr;
    QLabel* LL_Update_ = nullptr;
    QLabel* L_Web_ = nullptr;
    std::array<QLabel*, 5> L_Step_{};
    QToolButton* Btn_Info_ = nullptr;
    QToolButton* Btn_Opz_ = nullptr;
    QToolButton* Btn_Close_ = nullptr;
    QPushButton* Btn_New_ = nullptr;
    QPushButton* Btn_Open_ = nullptr;
    QPushButton* Btn_Prm_Gen_ = nullptr;
    QPushButton* Btn_DALI_Access_ = nullptr;
    QPushButton* Btn_ModM_SetAccess_ = nullptr;
    QPushButton* Btn_CreateBin_ = nullptr;
    // In the band below the steps: the configuration report (also Ctrl+P) and the data map.
    QPushButton* Btn_Report_ = nullptr;
    QPushButton* Btn_Data_Map_ = nullptr;
    QUrl update_link_;
    // The update dialog's reachability check pings through this client.
    std::unique_ptr<EchoClient> echo_client_;
};

}  // namespace varnisto
