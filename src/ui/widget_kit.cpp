/*
 * Measures what a window may take of its screen, sizes and moves it to fit, and builds the
 * dialogs' fonts, title panels, buttons, address fields and keyboard-operated links.
 * fit_to_screen() rests on the measuring and then calls keep_on_screen(), since a new size can
 * push an edge off the screen. Fonts come from dialog_font(), whose family is looked up once per
 * process. Key handling is added from outside by event filters: a filter that returns true has
 * used the key, while false lets the widget handle it as usual. Filters and widgets are owned
 * through their Qt parents, so nothing here deletes them.
 */
#include "ui/widget_kit.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "ui/icons.h"
#include "ui/qt_text.h"

namespace varnisto {

namespace {
const QColor title_grey(0x80, 0x80, 0x80);
}

// Title bar and borders of a window that is not shown yet, whose frame is not known.
constexpr QSize Frame_Allowance(16, 48);

// Gives the room for the client area, without the frame. With 1920 by 1040 pixels available and
// the allowance of 16 by 48, a window not shown yet gets 1904 by 992. The result is at least 100
// by 100, even on a smaller screen.
QSize available_client_size(const QWidget* window) {
    QScreen* screen = window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    // Without a screen there is no limit: bounding a size by Qt's largest widget size leaves
    // ordinary sizes as they are.
    if (screen == nullptr) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSize frame = window->frameGeometry().size() - window->size();
    // Until a window is shown its frame geometry equals its own, so the difference would be zero
    // and the title bar would not be counted.
    if (!window->isVisible() || frame.width() <= 0 || frame.height() <= 0) frame = Frame_Allowance;
    return (screen->availableGeometry().size() - frame).expandedTo(QSize(100, 100));
}

QSize fitted_size(const QWidget* window, QSize wanted) {
    return wanted.boundedTo(available_client_size(window));
}

// Fixes the window at the wanted size, or at what the screen gives with the content scrolled. May
// be called again for another size: a scrolled page made earlier is found by its name and used
// again, and it stays even when a later size would fit without it.
void fit_to_screen(QWidget* window, QSize wanted) {
    const QSize room = available_client_size(window);
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("Fit_Scroll"), Qt::FindDirectChildrenOnly);
    if (scroll == nullptr && wanted.width() <= room.width() && wanted.height() <= room.height()) {
        window->setFixedSize(wanted);
        keep_on_screen(window);
        return;
    }
    if (scroll == nullptr) {
        // The content moves, as it stands, into a scrolled page of its own.
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("Fit_Content"));
        // Listed before the scroll area exists, so that the area is not moved into its own page.
        const QList<QWidget*> children =
            window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (QLayout* layout = window->layout()) content->setLayout(layout);
        for (QWidget* child : children) {
            // Dialogs and other windows owned by this one are children too, but must not become
            // part of the page.
            if (child->isWindow()) continue;
            // Changing its parent hides a widget, so the state is read first and given back
            // afterwards. isHidden() is asked because in a window not shown yet no child is
            // visible, though none need have been hidden.
            const bool hidden = child->isHidden();
            const QRect geometry = child->geometry();
            child->setParent(content);
            child->setGeometry(geometry);
            child->setVisible(!hidden);
        }
        scroll = new QScrollArea(window);
        scroll->setObjectName(QStringLiteral("Fit_Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        // With a layout the page follows the size of the view; without one it keeps the fixed size
        // its children were placed for.
        scroll->setWidgetResizable(content->layout() != nullptr);
        scroll->setWidget(content);
        scroll->show();
    }
    QWidget* content = scroll->widget();
    QSize size = wanted.boundedTo(room);
    if (content->layout() == nullptr) {
        content->setFixedSize(wanted);
    } else {
        // A layout shrinks to its minimum before anything scrolls.
        content->setMinimumSize(content->layout()->minimumSize());
    }
    const QSize needed = content->layout() == nullptr ? wanted : content->minimumSize();
    // A scroll bar in one direction takes room from the other.
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    // Example with a bar of 16: 800 by 1200 wanted in a room of 1904 by 992 starts as 800 by 992.
    // The height is short, so the width becomes 816 and the vertical bar covers no content; the
    // width then suffices and the height stays 992.
    if (needed.height() > size.height()) size.setWidth(std::min(size.width() + bar, room.width()));
    if (needed.width() > size.width()) size.setHeight(std::min(size.height() + bar, room.height()));
    scroll->setGeometry(QRect(QPoint(0, 0), size));
    window->setFixedSize(size);
    keep_on_screen(window);
}

// Moves a shown window up or left when its frame passes the bottom or right edge of the screen. A
// window not shown yet is left alone, as its place and frame are not settled.
void keep_on_screen(QWidget* window) {
    if (!window->isVisible()) return;
    QScreen* screen = window->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    QPoint to = frame.topLeft();
    // Growing keeps the top where it was as long as the bottom still fits.
    if (frame.bottom() > area.bottom()) to.setY(std::max(area.top(), area.bottom() - frame.height() + 1));
    // QRect::right() is left plus width minus 1, hence the 1 added back. With an area from 0 to
    // 1919, a frame 800 wide at 1300 ends at 2099 and moves to 1120, ending at 1919. A frame wider
    // than the area starts at its left edge.
    if (frame.right() > area.right()) to.setX(std::max(area.left(), area.right() - frame.width() + 1));
    if (to != frame.topLeft()) window->move(to);
}

QStringList dialog_font_preferences() {
    return {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"), QStringLiteral("Bitstream Vera Sans")};
}

// The order of `preferred` decides, not that of `installed`. When none is installed the first
// preference is returned, leaving the substitute to Qt; an empty list gives an empty string.
QString first_installed(const QStringList& preferred, const QStringList& installed) {
    for (const QString& want : preferred) {
        for (const QString& have : installed) {
            // Qt adds the foundry in brackets when several supply a family, so "Verdana [X]" has
            // to match "Verdana". The name returned is the one without a foundry.
            const qsizetype foundry = have.indexOf(QLatin1String(" ["));
            if (QStringView(have)
                    .left(foundry < 0 ? have.size() : foundry)
                    .compare(want, Qt::CaseInsensitive) == 0)
                return want;
        }
    }
    return preferred.value(0);
}

QString dialog_font_family() {
    // The first call asks the font database, so it must come after the application object is made.
    static const QString family = first_installed(dialog_font_preferences(), QFontDatabase::families());
    return family;
}

QFont dialog_font() { return QFont(dialog_font_family(), 8); }

// Nothing drawn here is kept; only the caches it fills matter. The two fonts must therefore stay
// the same as those in style_title_labels(), or the first dialog loads its fonts anew.
void warm_up_dialog_type(const QString& code) {
    QFont title = dialog_font();
    title.setPixelSize(32);
    QFont bold = dialog_font();
    bold.setBold(true);
    // Loading a font's engine is what its first use pays once per process.
    for (const QFont& font : {title, bold}) (void)QFontMetrics(font).height();
    // The title's large type draws only the product code, from a whole pixel as a label does.
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(title);
    painter.drawText(QPoint(0, 6), code);
    painter.end();
    // The find bar's pictures, drawn once per process.
    for (QIcon (*icon)() : {previous_icon, next_icon, dismiss_icon}) (void)icon();
}

void style_title_labels(QLabel* code, QLabel* desc) {
    QFont code_font = dialog_font();
    code_font.setPixelSize(32);
    code->setFont(code_font);
    QPalette grey = code->palette();
    grey.setColor(QPalette::WindowText, title_grey);
    code->setPalette(grey);
    QFont desc_font = dialog_font();
    desc_font.setBold(true);
    desc->setFont(desc_font);
    // Both labels get the palette made from that of `code`; one set on `desc` before is replaced.
    desc->setPalette(grey);
}

TitlePanel make_title_panel(QWidget* parent, const QString& sw_code) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("P_Title"));
    // A plain frame does not paint its background by itself, so without this the white set below
    // would not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);

    QLabel* code = make_label(panel, "L_SW_Code", QRect(8, 2, 300, 38), sw_code);
    QLabel* desc = make_label(panel, "L_SW_Desc", QRect(10, 40, 300, 16));
    style_title_labels(code, desc);
    return {panel, code, desc};
}

// Call this before the dialog is shown, as changing window flags hides a visible window, and on a
// dialog without a layout, as a second one would not be installed. The caller adds its content to
// the returned layout, below the title.
TitledLayout start_titled_dialog(QDialog* dialog, const char* name, const QString& sw_code) {
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setFont(dialog_font());
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TitlePanel title = make_title_panel(dialog, sw_code);
    title.panel->setFixedHeight(69);
    layout->addWidget(title.panel);
    return {layout, title};
}

QFrame* make_bottom_panel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("P_Bottom"));
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

QLabel* make_label(QWidget* parent, const char* name, const QRect& geometry, const QString& text) {
    auto* l = make_widget<QLabel>(parent, name, geometry);
    if (!text.isEmpty()) l->setText(text);
    return l;
}

namespace {
// Enter on a button that has the focus presses it, as Space does. Qt does so only for
// auto-default buttons, and those would also take an Enter typed in a grid of the dialog.
class EnterPresses : public QObject {
public:
    explicit EnterPresses(QAbstractButton* button) : QObject(button), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Enter of the number pad carries the keypad modifier, so that one is ignored; with
        // Ctrl, Shift or Alt the key is passed on.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Used up even when the button is disabled, so that Enter does not travel on to the dialog
        // and press its default button.
        if (button_->isEnabled()) button_->click();
        return true;
    }

private:
    QAbstractButton* button_;
};
}  // namespace

void press_on_enter(QAbstractButton* button) { button->installEventFilter(new EnterPresses(button)); }

QPushButton* make_button(QWidget* parent, const char* name, const QRect& geometry) {
    auto* b = make_widget<QPushButton>(parent, name, geometry);
    b->setAutoDefault(false);
    press_on_enter(b);
    return b;
}

IpByteRow::IpByteRow(QWidget* parent, const char* base, const Layout& layout) : QObject(parent) {
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string name = std::string(base) + std::to_string(i + 1);
        // With left 10, step 40 and edit width 30 the fields start at 10, 50, 90 and 130, and the
        // dots fill the gaps of 10 at 40, 80 and 120.
        const int left = layout.left + static_cast<int>(i) * layout.step;
        QLineEdit* e = make_widget<QLineEdit>(parent, name.c_str(),
                                              QRect(left, layout.top, layout.edit_width, layout.height));
        if (layout.centred) e->setAlignment(Qt::AlignCenter);
        e->installEventFilter(this);
        // Typed dots never get here: a dotted text was pasted.
        connect(e, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // textEdited is sent for the user's edits only, so the setText() calls in spread() and
            // set_texts() do not lead back here.
            if (text.contains(QLatin1Char('.'))) spread(i, text);
        });
        edits_[i] = e;
        if (i < 3) {
            const int gap_left = left + layout.edit_width;
            auto* gap = new QLabel(QStringLiteral("."), parent);
            gap->setGeometry(gap_left, layout.top, layout.step - layout.edit_width, layout.height);
            gap->setAlignment(layout.dot_alignment);
        }
    }
}

std::array<std::string, 4> IpByteRow::texts() const {
    std::array<std::string, 4> t;
    for (std::size_t i = 0; i < 4; ++i) t[i] = from_q(edits_[i]->text());
    return t;
}

void IpByteRow::set_texts(const std::array<std::string, 4>& texts) {
    for (std::size_t i = 0; i < 4; ++i) edits_[i]->setText(to_q(texts[i]));
}

void IpByteRow::set_tool_tips(const std::array<QString, 4>& tips) {
    for (std::size_t i = 0; i < 4; ++i) edits_[i]->setToolTip(tips[i]);
}

void IpByteRow::spread(std::size_t i, const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    // A whole address fills the row wherever it was pasted; a part of one, the fields from here.
    const std::size_t first = parts.size() == 4 ? 0 : i;
    if (first + static_cast<std::size_t>(parts.size()) > 4) return;  // left for the data check to name
    for (qsizetype k = 0; k < parts.size(); ++k)
        edits_[first + static_cast<std::size_t>(k)]->setText(parts[k].trimmed());
    // The text holds a dot, so there are at least two parts and the index cannot fall below zero.
    QLineEdit* last = edits_[first + static_cast<std::size_t>(parts.size()) - 1];
    last->setFocus(Qt::OtherFocusReason);
    last->end(false);
}

bool IpByteRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shortcuts (Ctrl+A, Ctrl+V, ...) are not typing, whatever text they carry.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QObject::eventFilter(watched, event);
    const QString typed = key->text();
    if (typed == QStringLiteral(".")) {
        for (std::size_t i = 0; i + 1 < 4; ++i) {
            QLineEdit* next = edits_[i + 1];
            if (watched == edits_[i] && next->isEnabled() && next->isVisible()) {
                // As Tab does: the next byte is selected, so typing replaces it.
                next->setFocus(Qt::TabFocusReason);
                next->selectAll();
            }
        }
        // The dot is used up even when the focus cannot move, in the last field or before a
        // disabled or hidden one, so a typed dot never enters a field.
        return true;
    }
    // A byte has three digits: a fourth typed character would only make the data check refuse it.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Selected characters count as gone, since typing replaces them: "192" with the 9 selected
    // counts as two and takes another digit. Backspace and the like carry no printable text and
    // pass.
    if (edit != nullptr && typed.size() == 1 && typed[0].isPrint() &&
        edit->text().size() - edit->selectedText().size() >= 3)
        return true;
    return QObject::eventFilter(watched, event);
}

namespace {
class KeyboardLink : public QObject {
public:
    explicit KeyboardLink(QLabel* label) : QObject(label), label_(label) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != label_) return false;
        if (event->type() == QEvent::Paint && label_->hasFocus()) {
            // The focus frame, drawn before the text as a "QLabel:focus { border: 1px dotted
            // palette(highlight) }" style sheet draws it: a style sheet brought the style-sheet
            // machinery into every start, for a frame seldom shown.
            QPainter p(label_);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(label_->palette().brush(QPalette::Highlight), 1, Qt::DotLine, Qt::FlatCap));
            const qreal right = label_->width() - 1;
            const qreal bottom = label_->height() - 1;
            p.drawLine(QLineF(0, bottom, right, bottom));
            p.drawLine(QLineF(right, 0, right, bottom));
            p.drawLine(QLineF(0, 0, 0, bottom));
            p.drawLine(QLineF(0, 0, right, 0));
            // The painter ends with this block, before the label opens its own on the same widget;
            // false lets the label then draw its text.
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
        static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
        const QRegularExpressionMatch m = href.match(label_->text());
        if (!m.hasMatch()) return false;
        // The text is HTML, so its entities are turned back. "&amp;" must come last: done first,
        // "&amp;lt;" would become "&lt;" and then "<" instead of staying "&lt;".
        QString target = m.captured(1);
        target.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // The same signal a mouse click sends, so one handler serves both.
        emit label_->linkActivated(target);
        return true;
    }

private:
    QLabel* label_;
};
}  // namespace

void make_keyboard_link(QLabel* label) {
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Must follow setTextInteractionFlags(), which sets a focus policy of its own; without focus
    // the label gets no keys.
    label->setFocusPolicy(Qt::StrongFocus);
    label->installEventFilter(new KeyboardLink(label));
}

// Names the fields for screen readers: "Byte %d" gives "Byte 1" to "Byte 4". This is plain text
// replacement, so other printf codes stay as written.
void name_byte_fields(const std::array<QLineEdit*, 4>& edits, const std::string& format) {
    for (std::size_t i = 0; i < 4; ++i)
        edits[i]->setAccessibleName(to_q(format).replace(QStringLiteral("%d"), QString::number(i + 1)));
}

ButtonBar::ButtonBar(QWidget* parent, int height, QSize button_size, int button_top)
    : panel_(make_bottom_panel(parent)), size_(button_size), top_(button_top) {
    panel_->setFixedHeight(height);
}

// The panel's minimum width only grows, so buttons may be added in any order. One 75 wide at 100
// asks for 183, which leaves 8 pixels to its right.
QPushButton* ButtonBar::add(const char* name, int left) {
    // A window narrowed to its screen scrolls before it cuts a button off.
    panel_->setMinimumWidth(std::max(panel_->minimumWidth(), left + size_.width() + 8));
    return make_button(panel_, name, QRect(QPoint(left, top_), size_));
}

}  // namespace varnisto
