#include "ui/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QShortcut>
#include <QThreadPool>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/configurations.h"
#include "app/program_folders.h"
#include "app/settings.h"
#include "app/version_check.h"
#include "app/workflow.h"
#include "image/image_builder.h"
#include "platform/echo_client.h"
#include "ui/about_dialog.h"
#include "ui/accessibility.h"
#include "ui/boot_dialog.h"
#include "ui/dali_dialog.h"
#include "ui/data_map_dialog.h"
#include "ui/icons.h"
#include "ui/message_box_prompts.h"
#include "ui/modbus_dialog.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/options_dialog.h"
#include "ui/params_dialog.h"
#include "ui/qt_text.h"
#include "ui/qt_translation.h"
#include "ui/report_file.h"
#include "ui/save_guard.h"
#include "ui/widget_kit.h"
#include "util/errors.h"
#include "util/folder_lock.h"

namespace varnisto {

namespace {

constexpr int client_width = 694;
constexpr int client_height = 440;
// "No program was found to open it; open it by hand:", followed by the path or address.
constexpr int Text_Open_By_Hand = 90;

QString link_html(const QUrl& target, const QString& text) {
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(target.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
}

const QColor grey(0x80, 0x80, 0x80);

QPalette with_colour(QPalette palette, QPalette::ColorRole role, const QColor& colour) {
    palette.setColor(role, colour);
    return palette;
}

// The labels size themselves to their texts; they start at a label's first size.
constexpr QSize label_start(100, 30);

QPushButton* make_step_button(QWidget* parent, const char* name, int x, int y) {
    return make_button(parent, name, QRect(x, y, 170, 36));
}

QToolButton* make_icon_button(QWidget* parent, const char* name, int x, const QIcon& icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 8, 50, 50);
    b->setIcon(icon);
    b->setIconSize(QSize(40, 40));
    b->setAutoRaise(true);
    press_on_enter(b);
    return b;
}

}  // namespace

TFVarnistoreFirmWare::TFVarnistoreFirmWare(const std::filesystem::path& app_path, Prompts& prompts,
                                           QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      prompts_(prompts),
      context_{state_, texts_, prompts_} {
    // Qt's painting splits the filling of a shape of many lines (a frame, a table's grid)
    // among the pool's threads, one a processor, each with its stack and its own heap that
    // stay after the dialog closes; the program's shapes are small, and one thread paints
    // the dialogs as fast (0.2 MB less once they were shown).
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Before any window: the dialogs' lists are named for screen readers from the start.
    install_accessible_interfaces();
    open_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    choose_report_file = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, to_q(texts_[82]), suggested, report_file_filter(texts_));
    };
    http_ = std::make_shared<SystemHttpGetter>();
    version_check = [this] { return Check_Version(*http_, state_.Maker_Web_Address, state_.SW_Code); };

    // Step 1: the string table is a member, built before anything else.
    // Step 2: the controls.
    build_controls();

    // Step 3: the folders beside the program, or the user's for an installed copy.
    state_.set_program_folders(app_path, program_folders(app_path, XdgFolders::from_environment()));
    const std::filesystem::path refused = create_program_folders(state_);

    // Step 4: the settings, each value or its default.
    state_.Conf_Name.clear();
    std::string settings_refused;
    apply_settings(state_, read_settings(state_.Settings_File, &settings_refused));

    // Step 5: the update check.
    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    Timer_Update->setInterval(Update_Check_First_Interval_ms);
    connect(Timer_Update, &QTimer::timeout, this, [this] { Timer_UpdateTimer(); });
    Set_Update_Timer();

    // Step 6: title and title panel.
    setWindowTitle(to_q(main_window_title(state_)));
    L_SW_Code_->setText(to_q(state_.SW_Code));
    L_SW_Code_->adjustSize();
    L_SW_Desc_->setText(to_q(state_.SW_Desc));
    L_SW_Desc_->adjustSize();
    L_Web_->setText(link_html(QUrl(to_q(home_page_url(state_.Maker_Web_Address, state_.SW_Code))),
                              to_q(state_.Maker_Web_Address)));
    L_Web_->adjustSize();
    // The address is a build setting: keep a long one inside the window.
    if (L_Web_->x() + L_Web_->width() > client_width - 10)
        L_Web_->move(client_width - 10 - L_Web_->width(), L_Web_->y());

    // Steps 7 to 10: language, last configuration, texts and paths, row clipboard.
    std::string language_refused;
    Load_Language(texts_, state_.language_folders(), state_.Language_Name, &language_refused);
    use_qt_translation(texts_.locale());
    Restore_Last_Configuration(state_);
    Set_Lang();
    Set_Files();
    state_.Update_Read_Back = true;
    state_.Row_Clipboard = RowClipboard{};
    // The dialogs follow when first needed (FParGen() and the others).
    add_help_key(this);
    fit_to_screen(this, QSize(client_width, client_height));

    // Said once, before the first save fails on it.
    if (!refused.empty()) prompts_.warning(texts_[44] + "\n" + refused.string());
    // A settings or language file in the way (a folder, a pipe, far too large) is passed over
    // like a missing one; the user is told which.
    for (const std::string* why : {&settings_refused, &language_refused}) {
        if (!why->empty()) prompts_.warning(*why);
    }

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

TFVarnistoreFirmWare::~TFVarnistoreFirmWare() = default;

void TFVarnistoreFirmWare::build_controls() {
    setObjectName(QStringLiteral("FVarnistoreFirmWare"));
    setFont(dialog_font());
    setFixedSize(client_width, client_height);

    // The frame goes first so that the configuration lines are drawn over it. Colours come
    // from palettes: a style sheet would bring the style-sheet machinery into every start.
    auto* shape2 = new QFrame(this);
    shape2->setObjectName(QStringLiteral("Shape2"));
    shape2->setGeometry(80, 70, 348, 36);
    shape2->setFrameStyle(QFrame::Box | QFrame::Plain);  // a plain frame is drawn in WindowText
    shape2->setPalette(with_colour(shape2->palette(), QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0)));

    auto* shape1 = new QFrame(this);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setGeometry(10, 339, 674, 1);
    shape1->setAutoFillBackground(true);
    shape1->setPalette(with_colour(shape1->palette(), QPalette::Window, grey));

    L_SW_Code_ = make_label(this, "L_SW_Code", QRect(QPoint(16, 8), label_start));
    QFont big = dialog_font();
    big.setPointSize(20);
    big.setBold(true);
    L_SW_Code_->setFont(big);
    L_SW_Code_->setPalette(with_colour(L_SW_Code_->palette(), QPalette::WindowText, grey));
    L_SW_Desc_ = make_label(this, "L_SW_Desc", QRect(QPoint(16, 42), label_start));
    L_Begin_ = make_label(this, "L_Begin", QRect(QPoint(16, 84), label_start));
    L_Name_Conf_ = make_label(this, "L_Name_Conf", QRect(QPoint(87, 75), label_start));
    L_Name_Conf_L2_ = make_label(this, "L_Name_Conf_L2", QRect(QPoint(87, 88), label_start));
    for (QLabel* l : {L_Name_Conf_, L_Name_Conf_L2_}) l->resize(338, 14);

    LL_Update_ = make_label(this, "LL_Update", QRect(QPoint(208, 19), label_start));
    LL_Update_->setTextFormat(Qt::RichText);
    LL_Update_->hide();
    connect(LL_Update_, &QLabel::linkActivated, this,
            [this](const QString& link) { open_or_say(QUrl(link)); });

    L_Web_ = make_label(this, "L_Web", QRect(QPoint(565, 304), label_start));
    L_Web_->setTextFormat(Qt::RichText);
    connect(L_Web_, &QLabel::linkActivated, this, [this](const QString& link) { open_or_say(QUrl(link)); });

    Btn_Info_ = make_icon_button(this, "Btn_Info", 516, information_icon());
    Btn_Opz_ = make_icon_button(this, "Btn_Opz", 574, options_icon());
    Btn_Close_ = make_icon_button(this, "Btn_Close", 632, close_icon());

    const char* step_names[] = {"L_Step_1", "L_Step_2", "L_Step_3", "L_Step_4", "L_Step_5"};
    for (int i = 0; i < 5; ++i)
        L_Step_[static_cast<size_t>(i)] =
            make_label(this, step_names[i], QRect(QPoint(16, 128 + 44 * i), label_start));

    Btn_New_ = make_step_button(this, "Btn_New", 80, 112);
    Btn_Open_ = make_step_button(this, "Btn_Open", 258, 112);
    Btn_Prm_Gen_ = make_step_button(this, "Btn_Prm_Gen", 80, 156);
    Btn_DALI_Access_ = make_step_button(this, "Btn_DALI_Access", 80, 200);
    Btn_ModM_SetAccess_ = make_step_button(this, "Btn_ModM_SetAccess", 80, 244);
    Btn_CreateBin_ = make_step_button(this, "Btn_CreateBin", 80, 288);
    Btn_Report_ = make_step_button(this, "Btn_Report", 80, 352);
    Btn_Data_Map_ = make_step_button(this, "Btn_Data_Map", 258, 352);

    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             Btn_Info_, Btn_Opz_, Btn_Close_, Btn_New_, Btn_Open_, Btn_Prm_Gen_, Btn_DALI_Access_,
             Btn_ModM_SetAccess_, Btn_CreateBin_, Btn_Report_, Btn_Data_Map_}) {
        connect(b, &QAbstractButton::clicked, this, [this, b] { Btn_Click(b); });
    }
    auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(print, &QShortcut::activated, this, [this] { Btn_Click(Btn_Report_); });

    // The links are reached with Tab and followed with Enter, like the buttons.
    for (QLabel* link : {LL_Update_, L_Web_}) make_keyboard_link(link);
    // Top to bottom, left to right: the update notice, the three icon buttons, the steps, the
    // report and the data map below them, the maker's site.
    const QList<QWidget*> chain{LL_Update_,     Btn_Info_,        Btn_Opz_,
                                Btn_Close_,     Btn_New_,         Btn_Open_,
                                Btn_Prm_Gen_,   Btn_DALI_Access_, Btn_ModM_SetAccess_,
                                Btn_CreateBin_, Btn_Report_,      Btn_Data_Map_,
                                L_Web_};
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
}

namespace {

void give_back_memory() {
    // Qt's cache of drawn buttons, frames and gradients: the main window's few come back at
    // its next painting.
    QPixmapCache::clear();
#if defined(__GLIBC__)
    // glibc keeps freed pages inside its heap until told otherwise.
    malloc_trim(0);
#endif
}

// Deleted later (once the event that closed the dialog is handled), deletes a closed dialog,
// window and all, and then hands back the memory freed.
class DialogDrop : public QObject {
public:
    DialogDrop(QWidget* dialog, QObject* parent) : QObject(parent), dialog_(dialog) {}
    DialogDrop(const DialogDrop&) = delete;
    DialogDrop& operator=(const DialogDrop&) = delete;
    ~DialogDrop() override {
        delete dialog_.data();
        give_back_memory();
    }

private:
    QPointer<QWidget> dialog_;
};

}  // namespace

// No dialog has an effect outside itself when it is made, so making it late changes nothing else.
template <class Dialog>
Dialog& TFVarnistoreFirmWare::remade(Remade<Dialog>& slot, std::optional<LanguageOrder> order,
                                     const std::function<void(Dialog&)>& made) {
    if (slot.dialog) return *slot.dialog;
    auto* d = new Releasing<Dialog>(context_, this);
    add_help_key(d);
    if (made) made(*d);
    if (slot.restore) slot.restore(*d);
    d->ended = [&slot](Releasing<Dialog>& closed) {
        // A dialog with a window of its own still open or holding results keeps them.
        if constexpr (requires { closed.keeps_itself(); }) {
            if (closed.keeps_itself()) {
                closed.release();
                return;
            }
        }
        if constexpr (requires { closed.kept(); })
            slot.restore = [kept = closed.kept()](Dialog& next) { next.take(kept); };
        slot.dialog = nullptr;
        (new DialogDrop(&closed, closed.parent()))->deleteLater();
    };
    if constexpr (requires { d->Set_Lang(); }) {
        if (order) {
            set_language_user(*order, [&slot] {
                if (slot.dialog) slot.dialog->Set_Lang();
            });
        }
    }
    slot.dialog = d;
    return *d;
}

TFNew_Project& TFVarnistoreFirmWare::FNew_Project() {
    return remade(FNew_Project_, LanguageOrder::New_Project);
}

TFOpenConf& TFVarnistoreFirmWare::FOpenConf() { return remade(FOpenConf_, LanguageOrder::OpenConf); }

TFAbout& TFVarnistoreFirmWare::FAbout() {
    // Fixed texts: not part of Change_Language.
    return remade<TFAbout>(FAbout_, std::nullopt, [this](TFAbout& about) {
        about.open_url = [this](const QString& url) { open_or_say(QUrl(url)); };
    });
}

TFSoftOptions& TFVarnistoreFirmWare::FSoftOptions() {
    return remade<TFSoftOptions>(FSoftOptions_, LanguageOrder::SoftOptions, [this](TFSoftOptions& options) {
        options.change_language = [this] { Change_Language(); };
        options.open_url = [this](const QString& url) { open_or_say(QUrl(url)); };
        options.set_http(http_);
    });
}

TFParGen& TFVarnistoreFirmWare::FParGen() { return remade(FParGen_, LanguageOrder::ParGen); }

TFDALI_Access& TFVarnistoreFirmWare::FDALI_Access() {
    return remade(FDALI_Access_, LanguageOrder::DALI_Access);
}

TFBoot& TFVarnistoreFirmWare::FBoot() {
    if (!FBoot_) {
        echo_client_ = std::make_unique<IcmpEchoClient>();
        FBoot_ = new Releasing<TFBoot>(context_, *echo_client_, this);
        add_help_key(FBoot_);
        set_language_user(LanguageOrder::Boot, [d = FBoot_] { d->Set_Lang(); });
    }
    return *FBoot_;
}

TFSetAccess& TFVarnistoreFirmWare::FSetAccess() { return remade(FSetAccess_, LanguageOrder::SetAccess); }

TFDataMap& TFVarnistoreFirmWare::FDataMap() { return remade(FDataMap_, LanguageOrder::DataMap); }

void TFVarnistoreFirmWare::give_back_freed_memory() { give_back_memory(); }

void TFVarnistoreFirmWare::add_help_key(QWidget* window) {
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window);
    help->setObjectName(QStringLiteral("Help_Key"));
    // A dialog's shortcut works while it is the modal window the main window waits on.
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] { open_or_say(manual_url(state_)); });
}

void TFVarnistoreFirmWare::open_or_say(const QUrl& url) {
    if (open_url && open_url(url)) return;
    const QString where = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    prompts_.warning(texts_[Text_Open_By_Hand] + "\n" + from_q(where));
}

void TFVarnistoreFirmWare::set_http(std::shared_ptr<HttpGetter> http) {
    http_ = std::move(http);
    if (FSoftOptions_.dialog) FSoftOptions_.dialog->set_http(http_);
}

void TFVarnistoreFirmWare::set_language_user(LanguageOrder order, std::function<void()> set_lang) {
    language_users_[static_cast<size_t>(order)] = std::move(set_lang);
}

void TFVarnistoreFirmWare::Set_Lang() {
    const StringTable& t = texts_;
    auto q = [&t](int i) { return to_q(t[i]); };
    L_Begin_->setText(q(0));
    L_Begin_->adjustSize();
    for (int i = 0; i < 5; ++i) {
        L_Step_[static_cast<size_t>(i)]->setText(q(1 + i));
        L_Step_[static_cast<size_t>(i)]->adjustSize();
    }
    // The icon buttons have no caption: their hint names them for screen readers too.
    for (auto [button, text] :
         {std::pair{Btn_Info_, 12}, std::pair{Btn_Opz_, 13}, std::pair{Btn_Close_, 14}}) {
        button->setToolTip(q(text));
        button->setAccessibleName(q(text));
    }
    struct Caption {
        QPushButton* button;
        int text;
        int hint;
    };
    for (const Caption& c :
         {Caption{Btn_New_, 15, 22}, Caption{Btn_Open_, 16, 23}, Caption{Btn_Prm_Gen_, 20, 24},
          Caption{Btn_DALI_Access_, 21, 25}, Caption{Btn_ModM_SetAccess_, 29, 30},
          Caption{Btn_CreateBin_, 17, 26}, Caption{Btn_Report_, 40, 41}, Caption{Btn_Data_Map_, 42, 43}}) {
        c.button->setText(q(c.text));
        c.button->setToolTip(q(c.hint));
    }
    if (!update_link_.isEmpty()) {
        LL_Update_->setText(link_html(update_link_, q(19)));
        LL_Update_->adjustSize();
    }
    Show_Conf_Lines();
}

void TFVarnistoreFirmWare::Show_Conf_Lines() {
    auto [first, second] = configuration_lines(state_, texts_);
    L_Name_Conf_->setText(to_q(first));
    L_Name_Conf_L2_->setText(to_q(second));
    setWindowTitle(to_q(main_window_title(state_)));
}

void TFVarnistoreFirmWare::Set_Files() { state_.Set_Files(); }

void TFVarnistoreFirmWare::Change_Language() {
    use_qt_translation(texts_.locale());
    Set_Lang();
    for (const auto& set_lang : language_users_) {
        if (set_lang) set_lang();
    }
}

bool TFVarnistoreFirmWare::Save_Setting() {
    try {
        write_settings(state_.Settings_File, settings_of(state_));
        return true;
    } catch (const std::exception& e) {
        show_general_error(prompts_, e);
        return false;
    }
}

void TFVarnistoreFirmWare::Set_Update_Timer() {
    if (!update_check_enabled(state_)) {
        Timer_Update->stop();
    } else if (!Timer_Update->isActive()) {
        Timer_Update->start();  // keeps the interval it had
    }
}

void TFVarnistoreFirmWare::Timer_UpdateTimer() {
    Timer_Update->stop();
    bool newer = version_check && version_check();
    show_update_link(newer);
    Timer_Update->setInterval(Update_Check_Interval_ms);
    // The check cannot change the flags, but the timer never runs without them.
    if (update_check_enabled(state_)) Timer_Update->start();
}

void TFVarnistoreFirmWare::show_update_link(bool shown) {
    if (!shown) {
        LL_Update_->hide();
        return;
    }
    update_link_ = QUrl(to_q(download_page_url(state_.Maker_Web_Address)));
    LL_Update_->setText(link_html(update_link_, to_q(texts_[19])));
    LL_Update_->adjustSize();
    LL_Update_->show();
}

void TFVarnistoreFirmWare::Btn_Click(QObject* sender) {
    try {
        if (sender == Btn_New_) {
            Create_New_Project();
        } else if (sender == Btn_Open_) {
            Open_Project();
        } else if (sender == Btn_Close_) {
            close();
        } else if (sender == Btn_Info_) {
            open_modal(FAbout());
        } else if (sender == Btn_Opz_) {
            if (FSoftOptions().exec() == QDialog::Accepted) {
                Save_Setting();
                Set_Update_Timer();
            }
        } else if (!state_.has_configuration()) {
            prompts_.error(texts_[18]);
        } else if (sender == Btn_Prm_Gen_) {
            open_modal(FParGen());
        } else if (sender == Btn_DALI_Access_) {
            open_modal(FDALI_Access());
        } else if (sender == Btn_ModM_SetAccess_) {
            open_modal(FSetAccess());
        } else if (sender == Btn_CreateBin_) {
            Update_Device();
        } else if (sender == Btn_Report_) {
            Make_Report();
        } else if (sender == Btn_Data_Map_) {
            TFDataMap& map = FDataMap();
            map.Show_Data();  // a file that cannot be read is shown below; the map does not open
            map.exec();
        }
    } catch (const FolderBusy& e) {
        // The build waited for another writer of the configuration (varnisto-cli) in vain.
        report_folder_busy(context_, e);
    } catch (const std::exception& e) {
        show_general_error(prompts_, e);
    }
}

void TFVarnistoreFirmWare::open_modal(QDialog& dialog) { dialog.exec(); }

void TFVarnistoreFirmWare::Create_New_Project() {
    // The dialog itself sets Conf_Name and Conf_Path and calls Set_Files on OK.
    if (FNew_Project().exec() == QDialog::Accepted) Show_Conf_Lines();
}

void TFVarnistoreFirmWare::Open_Project() {
    const std::filesystem::path before = state_.Conf_Path;
    TFOpenConf& open = FOpenConf();  // closed, it stays until this click is handled
    if (open.exec() != QDialog::Accepted) {
        // Rename or Delete of the active configuration changed it even when nothing was chosen.
        if (state_.Conf_Path != before) Show_Conf_Lines();
        return;
    }
    // An empty name (nothing to choose from) leaves no configuration active.
    Activate_Configuration(state_, open.Name_Conf());
    Show_Conf_Lines();
}

void TFVarnistoreFirmWare::Update_Device() {
    // The image is rebuilt at every press, before the update dialog opens; a failure is
    // shown by Btn_Click and the dialog does not open.
    build_and_save_image(state_);
    FBoot().Form_Type = 1;
    FBoot().exec();
}

void TFVarnistoreFirmWare::Make_Report() {
    const std::string name = state_.Conf_Name.empty() ? std::string("report") : state_.Conf_Name;
    const QString file =
        choose_report_file ? choose_report_file(path_to_q(state_.Conf_Path / (name + ".pdf"))) : QString();
    if (file.isEmpty()) return;
    open_or_say(QUrl::fromLocalFile(path_to_q(write_configuration_report(context_, path_from_q(file)))));
}

void TFVarnistoreFirmWare::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (idle_work_started_) return;
    idle_work_started_ = true;
    // After the first painting, while the user has yet to click: what the first dialog would
    // pay for its type and pictures, once per process. The dialogs themselves are still made
    // when opened.
    QTimer::singleShot(0, this, [this] {
        warm_up_dialog_type(to_q(state_.SW_Code));
        idle_work_done_ = true;
        emit idle_work_done();
    });
}

void TFVarnistoreFirmWare::closeEvent(QCloseEvent* event) {
    // A failed save is shown once; the program still ends.
    Save_Setting();
    event->accept();
}

}  // namespace varnisto
