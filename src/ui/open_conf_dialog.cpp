#include "ui/open_conf_dialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/configuration_folders.h"
#include "app/configurations.h"
#include "app/settings.h"
#include "image/image_unpack.h"
#include "ui/accessibility.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"
#include "util/atomic_file.h"
#include "util/path_text.h"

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
    Btn_From_Image_ = new QPushButton(bottom);
    Btn_From_Image_->setObjectName(QStringLiteral("Btn_From_Image"));
    Btn_From_Image_->setFixedSize(112, 28);
    Btn_From_Image_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->setSpacing(8);
    buttons->addWidget(Btn_From_Image_);
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK_);
    buttons->addWidget(Btn_Cancel_);

    // The management buttons beside the list, so the bottom row keeps its buttons where they were.
    auto make_side_button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(96);
        b->setFixedHeight(28);
        b->setAutoDefault(false);
        return b;
    };
    Btn_Duplicate_ = make_side_button("Btn_Duplicate");
    Btn_Rename_ = make_side_button("Btn_Rename");
    Btn_Delete_ = make_side_button("Btn_Delete");
    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(8);
    side->addWidget(Btn_Duplicate_);
    side->addWidget(Btn_Rename_);
    side->addWidget(Btn_Delete_);
    side->addStretch(1);
    auto* list_row = new QHBoxLayout;
    list_row->setContentsMargins(0, 0, 0, 0);
    list_row->setSpacing(8);
    list_row->addWidget(ListBox1_, 1);
    list_row->addLayout(side);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(16, 8, 16, 8);
    middle->setSpacing(4);
    middle->addWidget(Label1_);
    middle->addLayout(list_row, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(title.panel);
    outer->addLayout(middle, 1);
    outer->addWidget(bottom);

    connect(ListBox1_, &QListWidget::currentRowChanged, this, &TFOpenConf::on_row_changed);
    connect(Btn_OK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_From_Image_, &QPushButton::clicked, this, [this] {
        try {
            From_Image();
        } catch (const std::exception& e) {
            show_general_error(ctx_.prompts, e);
        }
    });
    image_ask_ = [this] { return ask_for_image(); };
    const auto guarded = [this](void (TFOpenConf::*action)()) {
        return [this, action] {
            try {
                (this->*action)();
            } catch (const std::exception& e) {
                show_general_error(ctx_.prompts, e);
            }
        };
    };
    connect(Btn_Duplicate_, &QPushButton::clicked, this, guarded(&TFOpenConf::Duplicate));
    connect(Btn_Rename_, &QPushButton::clicked, this, guarded(&TFOpenConf::Rename));
    connect(Btn_Delete_, &QPushButton::clicked, this, guarded(&TFOpenConf::Delete));
    name_ask_ = [this](const std::string& ask_title, const std::string& label, const std::string& offered) {
        return ask_for_name(ask_title, label, offered);
    };

    setMinimumSize(300, 220);
    resize(fitted_size(this, QSize(377, 351)));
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
    Btn_From_Image_->setText(to_q(t[208]));
    Btn_From_Image_->setToolTip(to_q(t[209]));
    Btn_Duplicate_->setText(to_q(t[232]));
    Btn_Duplicate_->setToolTip(to_q(t[233]));
    Btn_Rename_->setText(to_q(t[234]));
    Btn_Rename_->setToolTip(to_q(t[235]));
    Btn_Delete_->setText(to_q(t[236]));
    Btn_Delete_->setToolTip(to_q(t[237]));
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

std::optional<TFOpenConf::ImageChoice> TFOpenConf::ask_for_image() {
    const QString file = QFileDialog::getOpenFileName(this, to_q(ctx_.texts[210]), QString(),
                                                      QStringLiteral("bank.bin (*.bin);;* (*)"));
    if (file.isEmpty()) return std::nullopt;
    const std::filesystem::path image = path_from_q(file);
    // Offer the name of the configuration the image was built in: <name>/bin/bank.bin.
    std::filesystem::path suggested = image.parent_path();
    if (suggested.filename() == Image_Folder_Name) suggested = suggested.parent_path();
    bool ok = false;
    const QString name = QInputDialog::getText(this, to_q(ctx_.texts[100]), to_q(ctx_.texts[102]),
                                               QLineEdit::Normal, to_q(suggested.filename().string()), &ok);
    if (!ok) return std::nullopt;
    return ImageChoice{image, from_q(name)};
}

void TFOpenConf::From_Image() {
    const std::optional<ImageChoice> choice = image_ask_ ? image_ask_() : std::nullopt;
    if (!choice) return;
    const std::string bytes = read_file(choice->image);
    const std::span<const std::uint8_t> image_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                    bytes.size());
    // The same refusals as a new configuration's name, before anything is made.
    if (int refusal = Create_Configuration(ctx_.state.Projects_Path, choice->name)) {
        ctx_.prompts.error(ctx_.texts[refusal]);
        return;
    }
    const std::filesystem::path folder = ctx_.state.Projects_Path / choice->name;
    image::UnpackResult result;
    try {
        result = image::unpack_image(image_bytes, folder, ctx_.texts);
    } catch (...) {
        // The folder was made just now and holds nothing else.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        throw;
    }
    std::string message = ctx_.texts[211];
    for (const std::string& line : result.not_recovered) message += "\n- " + line;
    ctx_.prompts.warning(message);
    Name_Conf_ = choice->name;
    accept();
}

std::optional<std::string> TFOpenConf::ask_for_name(const std::string& title, const std::string& label,
                                                    const std::string& offered) {
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, to_q(title), to_q(label), QLineEdit::Normal, to_q(offered), &ok);
    if (!ok) return std::nullopt;
    return from_q(name);
}

std::string TFOpenConf::selected() const {
    const int row = ListBox1_->currentRow();
    if (row < 0 || static_cast<size_t>(row) >= SL_.size()) return {};
    return SL_[static_cast<size_t>(row)];
}

bool TFOpenConf::is_active(const std::string& name) const {
    return !ctx_.state.Conf_Path.empty() && active_configuration_name(ctx_.state) == name;
}

void TFOpenConf::set_active(const std::string& name) {
    Activate_Configuration(ctx_.state, name);
    // The folder the settings name has changed now, not at the program's end.
    write_settings(ctx_.state.Settings_File, settings_of(ctx_.state));
}

void TFOpenConf::reload(const std::string& name) {
    FormShow();
    const int row = Search_Open_Conf(SL_, name);
    if (row >= 0) ListBox1_->setCurrentRow(row);
}

void TFOpenConf::Duplicate() {
    const std::string from = selected();
    if (from.empty()) return;
    const StringTable& t = ctx_.texts;
    const std::optional<std::string> to = name_ask_ ? name_ask_(t[238], t[239], from) : std::nullopt;
    if (!to) return;
    std::string detail;
    if (int refusal = Duplicate_Configuration(ctx_.state.Projects_Path, from, *to, detail)) {
        ctx_.prompts.error(detail.empty() ? t[refusal] : t[refusal] + "\n" + detail);
        return;
    }
    Name_Conf_ = *to;
    accept();
}

void TFOpenConf::Rename() {
    const std::string from = selected();
    if (from.empty()) return;
    const StringTable& t = ctx_.texts;
    const std::optional<std::string> to = name_ask_ ? name_ask_(t[240], t[244], from) : std::nullopt;
    if (!to || *to == from) return;
    const bool was_active = is_active(from);
    std::string detail;
    if (int refusal = Rename_Configuration(ctx_.state.Projects_Path, from, *to, detail)) {
        ctx_.prompts.error(detail.empty() ? t[refusal] : t[refusal] + "\n" + detail);
        return;
    }
    reload(*to);
    if (was_active) set_active(*to);
}

void TFOpenConf::Delete() {
    const std::string name = selected();
    if (name.empty()) return;
    const StringTable& t = ctx_.texts;
    const std::filesystem::path folder = ctx_.state.Projects_Path / utf8_path(name);
    if (!ctx_.prompts.question(t[245] + "\n" + utf8_text(folder))) return;
    const bool was_active = is_active(name);
    std::filesystem::path moved_to;
    std::string detail;
    if (int failure = Trash_Configuration(ctx_.state.Projects_Path, name, moved_to, detail)) {
        ctx_.prompts.error(t[failure] + "\n" + detail);
        return;
    }
    FormShow();
    if (was_active) set_active(std::string());
}

void TFOpenConf::on_row_changed(int row) {
    if (row >= 0 && static_cast<size_t>(row) < SL_.size()) Name_Conf_ = SL_[static_cast<size_t>(row)];
}

}  // namespace varnisto
