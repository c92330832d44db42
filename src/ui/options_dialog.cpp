#include "ui/options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

#include "app/version_check.h"
#include "lang/language_list.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"

namespace varnisto {

namespace {

constexpr int Client_Width = 509;
constexpr int Client_Height = 373;

// Busy cursor for the blocking version query.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TFSoftOptions::TFSoftOptions(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), http_(std::make_shared<SystemHttpGetter>()) {
    setObjectName(QStringLiteral("FSoftOptions"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(dialog_font());
    setFixedSize(Client_Width, Client_Height);
    open_url = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };

    TitlePanel title = make_title_panel(this, to_q(ctx_.state.SW_Code));
    title.panel->setGeometry(0, 0, Client_Width, 64);
    L_SW_Code_ = title.code;
    L_SW_Desc_ = title.desc;
    L_SW_Desc_->resize(Client_Width - 2 * L_SW_Desc_->x(), L_SW_Desc_->height());

    PC_Options_ = new QTabWidget(this);
    PC_Options_->setObjectName(QStringLiteral("PC_Options"));
    PC_Options_->setGeometry(8, 72, Client_Width - 16, 250);

    // Language page: six slots in two columns of three.
    TS_Language_ = new QWidget;
    TS_Language_->setObjectName(QStringLiteral("TS_Language"));
    L_Sel_Lang_ = make_label(TS_Language_, "L_Sel_Lang", QRect(12, 8, 460, 18));
    for (int k = 0; k < 6; ++k) {
        const int x = k < 3 ? 24 : 252;
        const int y = 32 + (k % 3) * 54;
        const QByteArray pic = "I_L" + QByteArray::number(k + 1);
        const QByteArray name = "L_L" + QByteArray::number(k + 1);
        I_L_[static_cast<size_t>(k)] = make_label(TS_Language_, pic.constData(), QRect(x, y, 48, 48));
        L_L_[static_cast<size_t>(k)] =
            make_label(TS_Language_, name.constData(), QRect(x + 58, y + 14, 160, 20));
        for (QLabel* l : {I_L_[static_cast<size_t>(k)], L_L_[static_cast<size_t>(k)]}) {
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(this);
        }
        I_L_[static_cast<size_t>(k)]->setAlignment(Qt::AlignCenter);
        QLabel* slot_name = L_L_[static_cast<size_t>(k)];
        QFont f = slot_name->font();
        f.setUnderline(true);
        slot_name->setFont(f);
        // Tab reaches each language by its name; Space or Enter chooses it, as a click does.
        slot_name->setFocusPolicy(Qt::StrongFocus);
        slot_name->setStyleSheet(QStringLiteral(
            "QLabel:focus { background-color: palette(highlight); color: palette(highlighted-text); }"));
    }
    Btn_Prev_ = make_button(TS_Language_, "Btn_Prev", QRect(12, 194, 96, 24));
    L_Page_Lang_ = make_label(TS_Language_, "L_Page_Lang", QRect(140, 197, 200, 18));
    L_Page_Lang_->setAlignment(Qt::AlignCenter);
    Btn_Next_ = make_button(TS_Language_, "Btn_Next", QRect(373, 194, 96, 24));
    connect(Btn_Prev_, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
    connect(Btn_Next_, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });
    PC_Options_->addTab(TS_Language_, QString());

    // Connection page.
    TS_Con_Options_ = new QWidget;
    TS_Con_Options_->setObjectName(QStringLiteral("TS_Con_Options"));
    CB_En_Con_ = make_widget<QCheckBox>(TS_Con_Options_, "CB_En_Con", QRect(16, 16, 450, 20));
    CB_Update_ = make_widget<QCheckBox>(TS_Con_Options_, "CB_Update", QRect(40, 44, 430, 20));
    Btn_Check_Update_ = make_button(TS_Con_Options_, "Btn_Check_Update", QRect(40, 76, 300, 28));
    LL_Check_Update_ = make_label(TS_Con_Options_, "LL_Check_Update", QRect(40, 114, 430, 20));
    LL_Check_Update_->setOpenExternalLinks(false);
    make_keyboard_link(LL_Check_Update_);
    connect(LL_Check_Update_, &QLabel::linkActivated, this, &TFSoftOptions::LL_Check_UpdateLinkClick);
    connect(Btn_Check_Update_, &QPushButton::clicked, this, [this] { Btn_Check_UpdateClick(); });
    PC_Options_->addTab(TS_Con_Options_, QString());

    // Software settings page.
    TS_Soft_Settings_ = new QWidget;
    TS_Soft_Settings_->setObjectName(QStringLiteral("TS_Soft_Settings"));
    CB_Soft_Set_Jump_Table_ =
        make_widget<QCheckBox>(TS_Soft_Settings_, "CB_Soft_Set_Jump_Table", QRect(16, 16, 460, 20));
    CB_DoubleClick_Auto_Size_ =
        make_widget<QCheckBox>(TS_Soft_Settings_, "CB_DoubleClick_Auto_Size", QRect(16, 44, 460, 20));
    PC_Options_->addTab(TS_Soft_Settings_, QString());

    for (QCheckBox* c : {CB_En_Con_, CB_Update_, CB_Soft_Set_Jump_Table_, CB_DoubleClick_Auto_Size_})
        connect(c, &QCheckBox::toggled, this, [this] { Update_CheckBox(); });

    // Bottom panel.
    ButtonBar bottom(this, Client_Height - 328, QSize(88, 30), 8);
    bottom.panel()->move(0, 328);
    bottom.panel()->resize(Client_Width, Client_Height - 328);
    Btn_OK_ = bottom.add("Btn_OK", Client_Width - 196);
    Btn_Cancel_ = bottom.add("Btn_Cancel", Client_Width - 100);
    // Enter confirms the options wherever the focus is; no field gives it a meaning of its own.
    Btn_OK_->setDefault(true);
    connect(Btn_OK_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);

    L_SW_Code_->setText(to_q(ctx_.state.SW_Code));
    Set_Lang();
    fit_to_screen(this, QSize(Client_Width, Client_Height));
}

void TFSoftOptions::Set_Lang() {
    const StringTable& t = ctx_.texts;
    setWindowTitle(to_q(t[300]));
    L_SW_Desc_->setText(to_q(t[301]));
    PC_Options_->setTabText(0, to_q(t[302]));
    PC_Options_->setTabText(1, to_q(t[303]));
    PC_Options_->setTabText(2, to_q(t[319]));
    L_Sel_Lang_->setText(to_q(t[304]));
    L_Page_Lang_->setText(to_q(t[305] + "1" + t[306] + "1"));
    Btn_Prev_->setText(to_q(t[307]));
    Btn_Next_->setText(to_q(t[308]));
    CB_En_Con_->setText(to_q(t[309]));
    CB_Update_->setText(to_q(t[310]));
    Btn_Check_Update_->setText(to_q(t[311]));
    Btn_OK_->setText(to_q(t[312]));
    Btn_Cancel_->setText(to_q(t[313]));
    CB_Soft_Set_Jump_Table_->setText(to_q(t[320]));
    CB_DoubleClick_Auto_Size_->setText(to_q(t[321]));
}

void TFSoftOptions::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) prepare();
    QDialog::showEvent(event);
}

void TFSoftOptions::prepare() {
    const SharedState& s = ctx_.state;
    Language_In_Use = s.Language_Name;
    Create_Lang_List();
    Update_CheckBox();
    LL_Check_Update_->hide();
    PC_Options_->setCurrentWidget(TS_Language_);
    // Setting the boxes runs Update_CheckBox through their signals; once more for boxes
    // whose state did not change.
    CB_En_Con_->setChecked(s.enable_internet);
    CB_Update_->setChecked(s.enable_update);
    CB_Soft_Set_Jump_Table_->setChecked(s.enable_jump_field_tables);
    CB_DoubleClick_Auto_Size_->setChecked(s.Double_Click_Auto_Size);
    Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List() {
    SL_Languages = varnisto::Create_Lang_List(ctx_.state.language_folders());
    Show_Page = 1;
    Update_Lang_Page(1);
}

void TFSoftOptions::show_picture(QLabel* picture, const std::string& file) {
    QPixmap pixmap;
    // A picture that exists but cannot be read is left out like a missing one.
    if (!file.empty() && pixmap.load(to_q(file))) {
        picture->setPixmap(pixmap.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture->show();
    } else {
        picture->clear();
        picture->hide();
    }
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    const LangPage page = varnisto::Update_Lang_Page(SL_Languages, Num_Page, ctx_.texts,
                                                     ctx_.state.language_folders(), Language_In_Use);
    L_Sel_Lang_->setText(to_q(page.sel_lang_text));
    L_Page_Lang_->setText(to_q(page.page_text));
    Btn_Prev_->setVisible(page.prev_visible);
    Btn_Next_->setVisible(page.next_visible);
    for (size_t k = 0; k < page.entries.size(); ++k) {
        const LangSlot& slot = page.entries[k];
        L_L_[k]->setVisible(slot.visible);
        if (!slot.visible) {
            I_L_[k]->hide();
            continue;
        }
        L_L_[k]->setText(to_q(slot.name));
        show_picture(I_L_[k], utf8_text(slot.picture));
    }
}

void TFSoftOptions::Btn_NextClick(bool next) {
    Show_Page = Turn_Lang_Page(Show_Page, SL_Languages.size(), next);
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
    try {
        const long index = static_cast<long>(Lang_Slots_Per_Page) * (Show_Page - 1) + slot - 1;
        if (slot < 1 || slot > Lang_Slots_Per_Page || index < 0 ||
            index >= static_cast<long>(SL_Languages.size()))
            return;
        const std::string name = lang_name_at(SL_Languages, Show_Page, slot);
        if (!ctx_.prompts.question(language_question(ctx_.texts, Language_In_Use, name))) return;
        Language_In_Use = name;
        // The texts change at once; Language_Name (and the settings file) only with OK.
        SharedState& s = ctx_.state;
        const std::string remembered = s.Language_Name;
        s.Language_Name = name;
        Load_Language(ctx_.texts, s.language_folders(), s.Language_Name);
        s.Language_Name = remembered;
        if (change_language)
            change_language();
        else
            Set_Lang();
        // Set_Lang resets the page label; draw the page again so it names the page shown.
        Update_Lang_Page(Show_Page);
    } catch (const std::exception& e) {
        show_general_error(ctx_.prompts, e);
    }
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (size_t k = 0; k < I_L_.size(); ++k) {
            if (watched == I_L_[k] || watched == L_L_[k]) {
                LangClick(static_cast<int>(k) + 1);
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool press =
            key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        for (size_t k = 0; press && k < L_L_.size(); ++k) {
            if (watched == L_L_[k]) {
                LangClick(static_cast<int>(k) + 1);
                return true;  // Enter chooses the language here, it does not press OK
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFSoftOptions::Update_CheckBox() {
    CB_Update_->setEnabled(CB_En_Con_->isChecked());
    Btn_Check_Update_->setEnabled(CB_Update_->isEnabled() && CB_Update_->isChecked());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    VersionOffer offer = VersionOffer::None;
    {
        WaitCursor busy;
        offer = check_version_offer(*http_, ctx_.state.Maker_Web_Address, ctx_.state.SW_Code);
    }
    if (offer == VersionOffer::Newer) {
        const QString target = to_q(download_page_url(ctx_.state.Maker_Web_Address));
        LL_Check_Update_->setTextFormat(Qt::RichText);
        LL_Check_Update_->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                      .arg(target.toHtmlEscaped(), to_q(ctx_.texts[314]).toHtmlEscaped()));
    } else {
        LL_Check_Update_->setTextFormat(Qt::PlainText);
        // A server that could not be asked has not said that there is nothing new.
        LL_Check_Update_->setText(to_q(ctx_.texts[offer == VersionOffer::Unreachable ? 322 : 315]));
    }
    LL_Check_Update_->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& link) {
    if (open_url) open_url(link);
}

void TFSoftOptions::Btn_OKClick() {
    SharedState& s = ctx_.state;
    s.Language_Name = Language_In_Use;
    s.enable_internet = CB_En_Con_->isChecked();
    s.enable_update = CB_Update_->isChecked();
    s.enable_jump_field_tables = CB_Soft_Set_Jump_Table_->isChecked();
    s.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size_->isChecked();
    accept();
}

}  // namespace varnisto
