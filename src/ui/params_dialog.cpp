#include "ui/params_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <tuple>

#include "params/par_gen_check.h"
#include "ui/accessibility.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"

namespace varnisto {

namespace {

const QColor cream(0xF8, 0xF7, 0xED);

constexpr int box_left = 8;
constexpr int box_width = 296;
constexpr int box_gap = 6;
constexpr int collapsed_height = 26;
constexpr int first_box_top = 70;
constexpr int corner_left = 280;
constexpr int corner_top = 10;
constexpr int row_left = 16;
constexpr int list_left = 82;
constexpr int list_width = 192;
constexpr int edit_left = 148;
constexpr int edit_width = 126;
constexpr int control_height = 21;
constexpr int label_height = 16;
constexpr int check_height = 17;
constexpr int check_width = box_width - row_left - 4;
constexpr int byte_left = 16;  // the fields at 16, 82, 148 and 214
constexpr int byte_step = 66;
constexpr int byte_width = 60;

// A row label ends where its editor starts (lists start further left than edits).
constexpr FieldColumns list_field{row_left, list_left, list_width, control_height, label_height};
constexpr FieldColumns edit_field{row_left, edit_left, edit_width, control_height, label_height};

template <size_t N>
QComboBox* make_list(QWidget* parent, const char* name, int top,
                     const std::array<std::string_view, N>& items) {
    auto* cb = make_widget<QComboBox>(parent, name, list_field.editor_at(top));
    for (std::string_view item : items) cb->addItem(to_q(std::string(item)));
    return cb;
}

QCheckBox* make_check(QWidget* parent, const char* name, int top) {
    return make_widget<QCheckBox>(parent, name, QRect(row_left, top, check_width, check_height));
}

// The bytes of one address row, typed as an address is written.
std::array<QLineEdit*, 4> make_byte_row(QWidget* parent, const char* base, int top) {
    const IpByteRow::Layout layout{
        byte_left, top, byte_step, byte_width, control_height, Qt::AlignHCenter | Qt::AlignBottom};
    return (new IpByteRow(parent, base, layout))->edits();
}

int bottom_of(const QWidget* w) { return w->y() + w->height(); }

}  // namespace

CornerButton::CornerButton(Glyph glyph, QWidget* parent) : QAbstractButton(parent), glyph_(glyph) {
    // By keyboard only: a click leaves the focus where the user was typing.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    resize(11, 11);
}

void CornerButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.setBrush(underMouse() ? QColor(0xE8, 0xE8, 0xE0) : QColor(Qt::white));
    p.drawRect(0, 0, width() - 1, height() - 1);
    if (hasFocus()) {
        // Two pixels of the highlight colour: a dotted line would not show on 11 pixels.
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1, 1, width() - 2, height() - 2));
    }
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    const int c = width() / 2;
    if (glyph_ == Glyph::Cross) {
        p.drawLine(3, 3, width() - 4, height() - 4);
        p.drawLine(width() - 4, 3, 3, height() - 4);
    } else {
        p.drawLine(3, c, width() - 4, c);
        p.drawLine(c, 3, c, height() - 4);
    }
}

void CornerButton::keyPressEvent(QKeyEvent* event) {
    // Space is the button's own key; Enter acts too, as on the dialog's other buttons.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

TFParGen::TFParGen(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    install_accessible_interfaces();  // before the lists exist
    setObjectName(QStringLiteral("FParGen"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(dialog_font());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, cream);
    setPalette(pal);

    L_SW_Code_ = make_label(this, "L_SW_Code", QRect(8, 0, 296, 40));
    L_SW_Desc_ = make_label(this, "L_SW_Desc", QRect(10, 44, 294, label_height));
    style_title_labels(L_SW_Code_, L_SW_Desc_);

    // Caption on the frame line, as the layout's figures (26-pixel caption strip, corner
    // buttons 10 from the top) expect; the platform style puts it above the frame instead.
    const QString box_style = QStringLiteral(
        "QGroupBox { border: 1px solid #C8C6B8; border-radius: 2px; margin-top: 7px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;"
        " padding: 0px; background-color: #F8F7ED; }");
    boxes_[Box_Modbus_Master] =
        make_widget<QGroupBox>(this, "GB_Modbus_Master", QRect(box_left, first_box_top, box_width, 260));
    boxes_[Box_DALI] = make_widget<QGroupBox>(this, "GB_DALI", QRect(box_left, 336, box_width, 158));
    boxes_[Box_Ethernet] =
        make_widget<QGroupBox>(this, "GB_Modbus_TCP_Slave", QRect(box_left, 500, box_width, 190));

    for (QGroupBox* box : boxes_) box->setStyleSheet(box_style);

    // Modbus Master: rows 34 apart, labels at 24, 58, ..., editors 3 above their labels.
    QGroupBox* mm = boxes_[Box_Modbus_Master];
    L_Modbus_Master_Serial_ = make_label(mm, "L_Modbus_Master_Serial", list_field.label_at(24));
    CB_Serial_Modbus_Master_ = make_list(mm, "CB_Serial_Modbus_Master", 21, Serial_Items);
    L_Modbus_Master_Baud_ = make_label(mm, "L_Modbus_Master_Baud", list_field.label_at(58));
    CB_Baud_Modbus_Master_ = make_list(mm, "CB_Baud_Modbus_Master", 55, Baud_Items);
    L_Modbus_Master_Parity_ = make_label(mm, "L_Modbus_Master_Parity", list_field.label_at(92));
    CB_Par_Modbus_Master_ = make_list(mm, "CB_Par_Modbus_Master", 89, Parity_Items);
    L_Modbus_Master_Stop_Bit_ = make_label(mm, "L_Modbus_Master_Stop_Bit", list_field.label_at(126));
    CB_StopBits_Modbus_Master_ = make_list(mm, "CB_StopBits_Modbus_Master", 123, StopBits_Items);
    std::tie(L_Modbus_Master_TimeOut_, E_TO_Modbus_Master_) =
        make_labelled_edit(mm, "L_Modbus_Master_TimeOut", "E_TO_Modbus_Master", edit_field, 160);
    std::tie(L_Modbus_Master_Cyclic_Delay_, E_CD_Modbus_Master_) =
        make_labelled_edit(mm, "L_Modbus_Master_Cyclic_Delay", "E_CD_Modbus_Master", edit_field, 194);
    CB_Modbus_Master_Map_DALI_ = make_check(mm, "CB_Modbus_Master_Map_DALI", 228);

    QGroupBox* dali = boxes_[Box_DALI];
    std::tie(L_DALI_Console_Port_, E_DALI_Console_Port_) =
        make_labelled_edit(dali, "L_DALI_Console_Port", "E_DALI_Console_Port", edit_field, 24);
    CB_DALI_SwitchOff_ = make_check(dali, "CB_DALI_SwitchOff", 58);
    std::tie(L_DALI_TimeOut_, E_DALI_TimeOut_) =
        make_labelled_edit(dali, "L_DALI_TimeOut", "E_DALI_TimeOut", edit_field, 92);
    CB_DALI_En_DALI2_ = make_check(dali, "CB_DALI_En_DALI2", 126);
    // Never shown; its value still travels through the file unchanged.
    CB_DALI_Disable_Scan_ = make_check(dali, "CB_DALI_Disable_Scan", 126);
    CB_DALI_Disable_Scan_->hide();

    QGroupBox* eth = boxes_[Box_Ethernet];
    L_ModTCPs_IP_ = make_label(eth, "L_ModTCPs_IP", QRect(row_left, 24, check_width, label_height));
    E_IP_ = make_byte_row(eth, "E_IP", 43);
    L_ModTCPs_SM_ = make_label(eth, "L_ModTCPs_SM", QRect(row_left, 79, check_width, label_height));
    E_SM_ = make_byte_row(eth, "E_SM", 98);
    CB_ModTCPs_EN_GAT_ = make_check(eth, "CB_ModTCPs_EN_GAT", 134);
    E_GAT_ = make_byte_row(eth, "E_GAT", 154);

    static constexpr std::array<const char*, Box_Count> collapse_names{
        "Btn_Modbus_Master_Collapse", "Btn_DALI_Collapse", "Btn_Modbus_TCP_Slave_Collapse"};
    static constexpr std::array<const char*, Box_Count> expande_names{
        "Btn_Modbus_Master_Expande", "Btn_DALI_Expande", "Btn_Modbus_TCP_Slave_Expande"};
    for (int b = 0; b < Box_Count; ++b) {
        auto i = static_cast<size_t>(b);
        collapse_[i] = new CornerButton(CornerButton::Glyph::Cross, boxes_[i]);
        collapse_[i]->setObjectName(QString::fromLatin1(collapse_names[i]));
        expande_[i] = new CornerButton(CornerButton::Glyph::Plus, boxes_[i]);
        expande_[i]->setObjectName(QString::fromLatin1(expande_names[i]));
        connect(collapse_[i], &QAbstractButton::clicked, this, [this, b] { set_expanded(b, false); });
        connect(expande_[i], &QAbstractButton::clicked, this, [this, b] { set_expanded(b, true); });
    }

    Btn_OK_ = make_button(this, "Btn_OK", QRect(71, 703, 112, 28));
    Btn_Cancel_ = make_button(this, "Btn_Cancel", QRect(192, 703, 112, 28));
    Btn_OK_->setDefault(true);  // Enter in a field confirms the dialog
    connect(Btn_OK_, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel_, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);

    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textChanged, this, [this] { On_Change(); });
    // A pick counts as a change even when it is the item already shown.
    for (QComboBox* c : findChildren<QComboBox*>()) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] { On_Change(); });
        connect(c, &QComboBox::activated, this, [this] { On_Change(); });
    }
    for (QCheckBox* c : findChildren<QCheckBox*>())
        connect(c, &QCheckBox::toggled, this, [this] { On_Change(); });

    // What the fields show before any file has been read.
    fill(ParGen{});
    L_SW_Code_->setText(to_q(ctx_.state.SW_Code));
    Collapse_Expand_Creation();
    TAB_order();
    Move_GroupBoxs();
    Set_Lang();
    Is_Change_ = false;
}

void TFParGen::Collapse_Expand_Creation() {
    for (size_t i = 0; i < Box_Count; ++i) {
        expanded_[i] = true;
        collapse_[i]->move(corner_left, corner_top);
        expande_[i]->move(corner_left, corner_top);
        // Not hidden, the collapse button shows with its box; show() would polish it now.
        expande_[i]->hide();
    }
}

void TFParGen::TAB_order() {
    // Each box's corner button (only one of the two is shown) closes its box, so the dialog
    // still opens on the first field.
    QList<QWidget*> chain{
        CB_Serial_Modbus_Master_,   CB_Baud_Modbus_Master_,       CB_Par_Modbus_Master_,
        CB_StopBits_Modbus_Master_, E_TO_Modbus_Master_,          E_CD_Modbus_Master_,
        CB_Modbus_Master_Map_DALI_, collapse_[Box_Modbus_Master], expande_[Box_Modbus_Master],
        E_DALI_Console_Port_,       CB_DALI_SwitchOff_,           E_DALI_TimeOut_,
        CB_DALI_En_DALI2_,          collapse_[Box_DALI],          expande_[Box_DALI]};
    for (auto* row : {&E_IP_, &E_SM_, &E_GAT_})
        for (QLineEdit* e : *row) chain.push_back(e);
    // The GATEWAY check box follows its bytes, although it stands above them.
    chain.push_back(CB_ModTCPs_EN_GAT_);
    chain.push_back(collapse_[Box_Ethernet]);
    chain.push_back(expande_[Box_Ethernet]);
    chain.push_back(Btn_OK_);
    chain.push_back(Btn_Cancel_);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
}

void TFParGen::Move_GroupBoxs() {
    QGroupBox* mm = boxes_[Box_Modbus_Master];
    QGroupBox* dali = boxes_[Box_DALI];
    QGroupBox* eth = boxes_[Box_Ethernet];

    // The boxes are never hidden: they show with the dialog. A show() here, while the dialog
    // is not shown, would polish them and their style sheet ahead of time.
    mm->move(box_left, first_box_top);
    if (expanded_[Box_Modbus_Master]) mm->resize(box_width, bottom_of(CB_Modbus_Master_Map_DALI_) + 15);

    E_DALI_Console_Port_->move(edit_left, 21);
    L_DALI_Console_Port_->move(row_left, 24);
    CB_DALI_SwitchOff_->move(row_left, 58);
    E_DALI_TimeOut_->move(edit_left, 89);
    L_DALI_TimeOut_->move(row_left, 92);
    CB_DALI_En_DALI2_->move(row_left, 126);
    dali->move(box_left, bottom_of(mm) + box_gap);
    if (expanded_[Box_DALI]) dali->resize(box_width, bottom_of(CB_DALI_En_DALI2_) + 15);

    eth->move(box_left, bottom_of(dali) + box_gap);
    if (expanded_[Box_Ethernet]) eth->resize(box_width, bottom_of(E_GAT_[3]) + 15);

    const int buttons_top = bottom_of(eth) + 13;
    Btn_OK_->move(Btn_OK_->x(), buttons_top);
    Btn_Cancel_->move(Btn_Cancel_->x(), buttons_top);
    fit_to_screen(this, QSize(312, bottom_of(eth) + 54));
}

void TFParGen::set_expanded(int box, bool expanded) {
    auto i = static_cast<size_t>(box);
    if (!expanded) boxes_[i]->resize(box_width, collapsed_height);
    // The first row would show through the caption strip of a collapsed box; the rows below
    // it are cut off, and hidden too, so that neither Tab nor a screen reader finds them.
    for (QWidget* w : boxes_[i]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == collapse_[i] || w == expande_[i] || w == CB_DALI_Disable_Scan_) continue;
        w->setVisible(expanded);
    }
    // The focus stays on the corner, now on the other button.
    const bool had_focus = collapse_[i]->hasFocus() || expande_[i]->hasFocus();
    collapse_[i]->setVisible(expanded);
    expande_[i]->setVisible(!expanded);
    if (had_focus) (expanded ? collapse_[i] : expande_[i])->setFocus(Qt::TabFocusReason);
    expanded_[i] = expanded;
    Move_GroupBoxs();
}

void TFParGen::take(const Kept& kept) {
    for (int box = 0; box < Box_Count; ++box)
        if (!kept.expanded[static_cast<size_t>(box)]) set_expanded(box, false);
}

void TFParGen::Set_Lang() {
    const StringTable& t = ctx_.texts;
    auto q = [&t](int entry) { return to_q(t[entry]); };
    setWindowTitle(q(400));
    L_SW_Desc_->setText(q(401));
    Btn_OK_->setText(q(402));
    Btn_OK_->setToolTip(q(425));
    Btn_Cancel_->setText(q(403));
    Btn_Cancel_->setToolTip(q(426));
    boxes_[Box_Modbus_Master]->setTitle(q(1279));
    L_Modbus_Master_Serial_->setText(q(1280));
    L_Modbus_Master_Baud_->setText(q(1281));
    L_Modbus_Master_Parity_->setText(q(1282));
    L_Modbus_Master_Stop_Bit_->setText(q(1283));
    L_Modbus_Master_TimeOut_->setText(q(1284));
    L_Modbus_Master_Cyclic_Delay_->setText(q(1285));
    CB_Modbus_Master_Map_DALI_->setText(q(1264));
    CB_Modbus_Master_Map_DALI_->setToolTip(q(1265));
    boxes_[Box_DALI]->setTitle(q(463));
    L_DALI_Console_Port_->setText(q(464));
    E_DALI_Console_Port_->setToolTip(q(465));
    CB_DALI_SwitchOff_->setText(q(553));
    CB_DALI_SwitchOff_->setToolTip(q(555));
    L_DALI_TimeOut_->setText(q(554));
    E_DALI_TimeOut_->setToolTip(q(556));
    CB_DALI_En_DALI2_->setText(q(1292));
    CB_DALI_En_DALI2_->setToolTip(q(1293));
    CB_DALI_Disable_Scan_->setText(q(1290));
    CB_DALI_Disable_Scan_->setToolTip(q(1291));
    boxes_[Box_Ethernet]->setTitle(q(468));
    L_ModTCPs_IP_->setText(q(405));
    L_ModTCPs_SM_->setText(q(406));
    CB_ModTCPs_EN_GAT_->setText(q(407));
    CB_ModTCPs_EN_GAT_->setToolTip(q(435));
    for (int i = 0; i < 4; ++i) {
        auto k = static_cast<size_t>(i);
        E_IP_[k]->setToolTip(q(427 + i));
        E_SM_[k]->setToolTip(q(431 + i));
        E_GAT_[k]->setToolTip(q(436 + i));
    }
    name_controls();
}

void TFParGen::name_controls() {
    const StringTable& t = ctx_.texts;
    // Three of each corner button: each is named with its box.
    for (size_t i = 0; i < Box_Count; ++i) {
        const QString box = boxes_[i]->title().trimmed();
        collapse_[i]->setToolTip(to_q(t[409]));
        expande_[i]->setToolTip(to_q(t[410]));
        collapse_[i]->setAccessibleName(to_q(t[409]) + QLatin1Char(' ') + box);
        expande_[i]->setAccessibleName(to_q(t[410]) + QLatin1Char(' ') + box);
    }
    for (auto [field, label] :
         {std::pair<QWidget*, QLabel*>{CB_Serial_Modbus_Master_, L_Modbus_Master_Serial_},
          {CB_Baud_Modbus_Master_, L_Modbus_Master_Baud_},
          {CB_Par_Modbus_Master_, L_Modbus_Master_Parity_},
          {CB_StopBits_Modbus_Master_, L_Modbus_Master_Stop_Bit_},
          {E_CD_Modbus_Master_, L_Modbus_Master_Cyclic_Delay_},
          {E_DALI_Console_Port_, L_DALI_Console_Port_}})
        name_control(field, label->text(), label);
    // Both boxes have a "TimeOut (ms)": the box tells them apart.
    name_control(E_TO_Modbus_Master_,
                 boxes_[Box_Modbus_Master]->title().trimmed() + QStringLiteral(", ") +
                     L_Modbus_Master_TimeOut_->text(),
                 L_Modbus_Master_TimeOut_);
    name_control(E_DALI_TimeOut_,
                 boxes_[Box_DALI]->title().trimmed() + QStringLiteral(", ") + L_DALI_TimeOut_->text(),
                 L_DALI_TimeOut_);
    name_byte_fields(E_IP_, t[411]);
    name_byte_fields(E_SM_, t[412]);
    name_byte_fields(E_GAT_, t[413]);
}

void TFParGen::fill(const ParGen& p) {
    for (size_t i = 0; i < 4; ++i) {
        E_IP_[i]->setText(to_q(p.MTCPs_IP[i]));
        E_SM_[i]->setText(to_q(p.MTCPs_SUB[i]));
        E_GAT_[i]->setText(to_q(p.MTCPs_GAT[i]));
    }
    CB_ModTCPs_EN_GAT_->setChecked(p.MTCPs_EN_GAT);
    auto select = [](QComboBox* cb, int index) { cb->setCurrentIndex(shown_list_index(index, cb->count())); };
    select(CB_Serial_Modbus_Master_, p.ModbusM_SERIAL);
    select(CB_Baud_Modbus_Master_, p.ModbusM_BAUDRATE);
    select(CB_Par_Modbus_Master_, p.ModbusM_PARITY);
    select(CB_StopBits_Modbus_Master_, p.ModbusM_STOPBITS);
    E_TO_Modbus_Master_->setText(to_q(p.ModbusM_TIMEOUT));
    E_CD_Modbus_Master_->setText(to_q(p.ModbusM_CYCLIC));
    CB_Modbus_Master_Map_DALI_->setChecked(p.ModbusM_DALI_MAP);
    E_DALI_Console_Port_->setText(to_q(p.DALI_CONSOLE_PORT));
    CB_DALI_SwitchOff_->setChecked(p.DALI_SWITCH_OFF);
    E_DALI_TimeOut_->setText(to_q(p.DALI_TIMEOUT));
    CB_DALI_Disable_Scan_->setChecked(p.DALI_DISABLE_SCAN);
    CB_DALI_En_DALI2_->setChecked(p.DALI_ENABLE_DALI_2);
}

ParGen TFParGen::collect() const {
    ParGen p;
    for (size_t i = 0; i < 4; ++i) {
        p.MTCPs_IP[i] = from_q(E_IP_[i]->text());
        p.MTCPs_SUB[i] = from_q(E_SM_[i]->text());
        p.MTCPs_GAT[i] = from_q(E_GAT_[i]->text());
    }
    p.MTCPs_EN_GAT = CB_ModTCPs_EN_GAT_->isChecked();
    p.ModbusM_SERIAL = CB_Serial_Modbus_Master_->currentIndex();
    p.ModbusM_BAUDRATE = CB_Baud_Modbus_Master_->currentIndex();
    p.ModbusM_PARITY = CB_Par_Modbus_Master_->currentIndex();
    p.ModbusM_STOPBITS = CB_StopBits_Modbus_Master_->currentIndex();
    p.ModbusM_TIMEOUT = from_q(E_TO_Modbus_Master_->text());
    p.ModbusM_CYCLIC = from_q(E_CD_Modbus_Master_->text());
    p.ModbusM_DALI_MAP = CB_Modbus_Master_Map_DALI_->isChecked();
    p.DALI_CONSOLE_PORT = from_q(E_DALI_Console_Port_->text());
    p.DALI_SWITCH_OFF = CB_DALI_SwitchOff_->isChecked();
    p.DALI_TIMEOUT = from_q(E_DALI_TimeOut_->text());
    p.DALI_DISABLE_SCAN = CB_DALI_Disable_Scan_->isChecked();
    p.DALI_ENABLE_DALI_2 = CB_DALI_En_DALI2_->isChecked();
    return p;
}

void TFParGen::FormShow() {
    try {
        save_guard_.files_read({ctx_.state.ParGen_File});
        fill(Load_ParGen(ctx_.state.ParGen_File));
    } catch (const std::exception& e) {
        // The fields keep what they showed before.
        show_general_error(ctx_.prompts, e);
    }
    Is_Change_ = false;
    Move_GroupBoxs();
}

void TFParGen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

bool TFParGen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(event);
}

void TFParGen::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        Btn_CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFParGen::FormActivate() {
    if (y() < 0) move(x(), 0);
}

void TFParGen::Btn_OKClick() {
    try {
        const ParGen p = collect();
        if (auto failure = Controllo_Dati(p, ctx_.texts)) {
            ctx_.prompts.error(failure->text);
            return;
        }
        if (!save_guard_.save(ctx_, {ctx_.state.ParGen_File},
                              [&] { Save_ParGen(p, ctx_.state.ParGen_File); }))
            return;
        accept();
    } catch (const std::exception& e) {
        // Nothing was replaced; the user can try again or cancel.
        show_general_error(ctx_.prompts, e);
    }
}

void TFParGen::Btn_CancelClick() {
    if (Is_Change_ && !ctx_.prompts.question(ctx_.texts[424])) return;
    reject();
}

}  // namespace varnisto
