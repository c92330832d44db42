/*
 * Builds a small fixed-size dialog from labels placed at pixel positions, and turns clicks on
 * three of them into addresses to open. The constructor makes the widgets and fills in the product
 * values, while the translated captions wait for showEvent. Mouse and key events of the logo and
 * the two links pass through eventFilter, which calls Open_Home_Page or Open_Manual. Both hand
 * their address to open_url, the one way out to the browser.
 */
#include "ui/about_dialog.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include "app/version.h"
#include "app/version_check.h"
#include "ui/icons.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"

namespace varnisto {

namespace {

constexpr int Client_Width = 425;
constexpr int Client_Height = 148;

}  // namespace

TFAbout::TFAbout(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FAbout"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(dialog_font());
    // The rectangles below are absolute and no layout moves them, so they must fit this size: the
    // widest labels end at 110 + 305 = 415 of 425.
    setFixedSize(Client_Width, Client_Height);
    open_url = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };

    I_Logo_ = make_label(this, "I_Logo", QRect(12, 10, 81, 81));
    I_Logo_->setPixmap(logo_picture());
    I_Logo_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the dialog watches the label's events itself.
    I_Logo_->installEventFilter(this);

    // The only button, so Enter presses it.
    auto* ok = make_widget<QPushButton>(this, "Btn_OK", QRect(12, 106, 81, 28));
    ok->setText(QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Captions start at 110 and are 230 - 110 = 120 wide, so they end where the values begin.
    const int x = 110;
    const int value_x = 230;
    QLabel* name =
        make_label(this, "L_Software", QRect(x, 10, 300, 18), QStringLiteral("Software Varnisto "));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    make_label(this, "L_SW_Desc", QRect(x, 30, 305, 18), to_q(ctx_.state.SW_Desc));
    make_label(this, "L_SW_Code_Caption", QRect(x, 52, value_x - x, 18));
    make_label(this, "L_SW_Code", QRect(value_x, 52, 180, 18), to_q(ctx_.state.SW_Code));
    make_label(this, "L_Version_Caption", QRect(x, 70, value_x - x, 18));
    make_label(this, "L_Version", QRect(value_x, 70, 180, 18), QString::fromLatin1(software_version));
    make_label(this, "L_Doc_Code_Caption", QRect(x, 88, value_x - x, 18));
    make_label(this, "L_Doc_Code", QRect(value_x, 88, 180, 18), QStringLiteral("QM31590"));

    L_Web_ = make_label(this, "L_Web", QRect(x, 120, 305, 18), to_q(ctx_.state.Maker_Web_Address));
    L_Web_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Web_->setStyleSheet(
        QStringLiteral("QLabel { color: #0645ad; } QLabel:focus { border: 1px dotted #0645ad; }"));
    // Tab reaches the link and Enter or Space follows it.
    L_Web_->setFocusPolicy(Qt::StrongFocus);
    QFont link = L_Web_->font();
    link.setUnderline(true);
    L_Web_->setFont(link);
    L_Web_->setCursor(Qt::PointingHandCursor);
    L_Web_->installEventFilter(this);

    // Its caption is the language's, set each time the box is shown.
    L_Manual_ = make_label(this, "L_Manual", QRect(x, 120, 150, 18));
    L_Manual_->setStyleSheet(QStringLiteral("color: #0645ad;"));
    L_Manual_->setFont(link);
    L_Manual_->setCursor(Qt::PointingHandCursor);
    L_Manual_->installEventFilter(this);
}

QUrl manual_url(const SharedState& state) {
    return QUrl::fromLocalFile(to_q((state.Manual_Path / "index.html").string()));
}

void TFAbout::Open_Manual() {
    // Full encoding keeps the address valid as plain text, a space in the path becoming %20. An
    // empty open_url is skipped, since calling it would throw.
    if (open_url) open_url(manual_url(ctx_.state).toString(QUrl::FullyEncoded));
}

void TFAbout::showEvent(QShowEvent* event) {
    setWindowTitle(to_q(ctx_.texts[46]));
    // These names must match the ones given in the constructor, because the result of findChild is
    // used without a null check.
    for (const auto& [name, entry] : {std::pair{"L_SW_Code_Caption", 47}, std::pair{"L_Version_Caption", 48},
                                      std::pair{"L_Doc_Code_Caption", 49}})
        findChild<QLabel*>(QString::fromLatin1(name))->setText(to_q(ctx_.texts[entry]));
    L_Manual_->setText(to_q(ctx_.texts[45]));
    QDialog::showEvent(event);
}

void TFAbout::Open_Home_Page() {
    if (open_url) open_url(to_q(home_page_url(ctx_.state.Maker_Web_Address, ctx_.state.SW_Code)));
}

bool TFAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == L_Manual_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Open_Manual();
        return true;
    }
    if ((watched == I_Logo_ || watched == L_Web_) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Open_Home_Page();
        return true;
    }
    // Returning true keeps Enter from reaching the dialog, where it would press OK and close the
    // box. Other keys, such as Tab and Escape, go on as usual.
    if (watched == L_Web_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            Open_Home_Page();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace varnisto
