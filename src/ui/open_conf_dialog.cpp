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

#include "app/configurations.h"
#include "image/image_unpack.h"
#include "ui/accessibility.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"
#include "util/atomic_file.h"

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

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(16, 8, 16, 0);
    middle->setSpacing(4);
    middle->addWidget(Label1_);
    middle->addWidget(ListBox1_, 1);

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

void TFOpenConf::on_row_changed(int row) {
    if (row >= 0 && static_cast<size_t>(row) < SL_.size()) Name_Conf_ = SL_[static_cast<size_t>(row)];
}

}  // namespace varnisto
