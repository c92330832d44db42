#pragma once
// The small kit every dialog is built from: the dialog font, the title panel, labels, edits
// and buttons placed by pixel, the IP byte row, the button bar and the grid page.
//
// Names in the UI layer:
// - A control keeps its given name as its objectName (Btn_OK, E_IP1, ACG_Read), and the member
//   that holds it is that name with a trailing underscore (Btn_OK_, E_IP_ for a row of them).
// - Every other private data member is snake_case with a trailing underscore (ctx_, loaded_).
//   Public fields and accessors carry no underscore (Do_Copy, Form_Type, read_view()).
// - Given operations and event handlers keep their given spelling (Set_Lang, FormShow, On_OK,
//   Btn_OK_Click, Btn_OKClick); our own functions and slots are snake_case (build_window).
#include <QAbstractButton>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <array>
#include <string>
#include <utility>

namespace varnisto {

// Verdana 8, the type of every dialog and table; where Verdana is not installed, the family
// of dialog_font_family().
QFont dialog_font();

// The dialog font's families in the order wanted: Verdana first, then those that look most
// like it (what fontconfig itself puts in its place).
QStringList dialog_font_preferences();

// The first of `preferred` that `installed` holds (as QFontDatabase::families() names them,
// case aside, a foundry in brackets aside); the first of `preferred` when it holds none.
QString first_installed(const QStringList& preferred, const QStringList& installed);

// The dialog font's family, chosen once per process from the installed ones: a family that is
// not installed makes every font made of it search fontconfig's fallbacks again.
QString dialog_font_family();

// Does, once per process, what the first dialog shown would otherwise do on the click: loads
// the title's 32-pixel type and the bold type (the column titles are measured in bold), draws
// the product `code` in the title's type, and the find bar's pictures. Nothing is kept but Qt's
// process-wide font and glyph caches and those pictures. (Drawing every character of the tables
// in both types as well saved 2.5-3 M instructions on the click for 26 M of idle work and more
// memory held: not done.)
void warm_up_dialog_type(const QString& code);

// The title panel every dialog carries: the product code in large grey type (L_SW_Code)
// over a bold grey description (L_SW_Desc).
struct TitlePanel {
    QFrame* panel;
    QLabel* code;
    QLabel* desc;
};

// Gives the two title labels their type: the code in 32-pixel grey Verdana, the description
// in bold grey Verdana 8; for dialogs that place them on their own background.
void style_title_labels(QLabel* code, QLabel* desc);

// Builds the title panel as a child of `parent`; the caller places it.
TitlePanel make_title_panel(QWidget* parent, const QString& sw_code);

// Starts a resizable dialog laid out top to bottom: the dialog type, a maximize button, and the
// title panel (69 pixels high) as the first item of the returned layout.
struct TitledLayout {
    QVBoxLayout* layout;
    TitlePanel title;
};
TitledLayout start_titled_dialog(QDialog* dialog, const char* name, const QString& sw_code);

// A plain panel for a dialog's buttons; the caller places it and its buttons.
QFrame* make_bottom_panel(QWidget* parent);

// A widget of type W named `name` at `geometry` inside `parent`.
template <class W>
W* make_widget(QWidget* parent, const char* name, const QRect& geometry) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

// A label named `name` at `geometry`, showing `text`.
QLabel* make_label(QWidget* parent, const char* name, const QRect& geometry, const QString& text = QString());

// A push button named `name` at `geometry`. Enter presses it when it has the focus; it never
// becomes the default button by itself, so Enter in a field or a grid does not press it (a
// dialog that wants one sets it).
QPushButton* make_button(QWidget* parent, const char* name, const QRect& geometry);

// Enter on `button` while it has the focus presses it, as Space does.
void press_on_enter(QAbstractButton* button);

// Where a labelled field stands in its box: the label at `label_left`, the editor at
// `editor_left`, 3 pixels above the label's top so their texts line up; the label ends where
// the editor starts.
struct FieldColumns {
    int label_left;
    int editor_left;
    int editor_width;
    int editor_height;
    int label_height;

    QRect label_at(int label_top) const {
        return {label_left, label_top, editor_left - label_left - 2, label_height};
    }
    QRect editor_at(int editor_top) const { return {editor_left, editor_top, editor_width, editor_height}; }
};

// A label and its editor (W: QLineEdit, QComboBox) on one row whose label stands at
// `label_top`; for std::tie.
template <class W>
std::pair<QLabel*, W*> make_labelled(QWidget* parent, const char* label_name, const char* editor_name,
                                     const FieldColumns& c, int label_top) {
    QLabel* label = make_label(parent, label_name, c.label_at(label_top));
    W* editor = make_widget<W>(parent, editor_name, c.editor_at(label_top - 3));
    return {label, editor};
}

// A labelled one-line edit.
inline std::pair<QLabel*, QLineEdit*> make_labelled_edit(QWidget* parent, const char* label_name,
                                                         const char* edit_name, const FieldColumns& c,
                                                         int label_top) {
    return make_labelled<QLineEdit>(parent, label_name, edit_name, c, label_top);
}

// Four byte edits of an IPv4 address in a row, with a "." label in each gap, named
// base + "1" .. base + "4" (E_IP1 .. E_IP4). The bytes are typed one per field, as an
// address is written: a "." never reaches a field but moves on to the next one and selects its
// text, so a dotted address typed over old bytes replaces them; a field takes three characters
// typed at most; a dotted address pasted into a field fills the fields from it on (all four
// for a whole address). Texts set by the program are shown whole, however long.
class IpByteRow : public QObject {
    Q_OBJECT
public:
    struct Layout {
        int left;  // first field's left edge
        int top;
        int step;  // from one field's left edge to the next
        int edit_width;
        int height;
        Qt::Alignment dot_alignment;
        bool centred = false;  // the bytes centred in their fields
    };
    IpByteRow(QWidget* parent, const char* base, const Layout& layout);

    QLineEdit* operator[](std::size_t i) const { return edits_[i]; }
    const std::array<QLineEdit*, 4>& edits() const { return edits_; }
    std::array<std::string, 4> texts() const;
    void set_texts(const std::array<std::string, 4>& texts);
    // Tool tips from four consecutive string-table texts.
    void set_tool_tips(const std::array<QString, 4>& tips);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A pasted text holding dots, spread over field `i` and those after it.
    void spread(std::size_t i, const QString& text);

    std::array<QLineEdit*, 4> edits_{};
};

// Makes a label holding one link a control of its own: Tab stops on it once (Qt's own link
// navigation stops twice, and Shift+Tab may not get out), the focus shows, and Enter or Space
// follows the link as a click does (through linkActivated).
void make_keyboard_link(QLabel* label);

// Names the four byte fields for screen readers from `format`, which holds "%d" for the byte's
// number: "IP Address, byte 1" .. "IP Address, byte 4".
void name_byte_fields(const std::array<QLineEdit*, 4>& edits, const std::string& format);

// A row of push buttons of one size in a bar panel (P_Bottom) of height `height`; the
// caller adds the bar to its layout or places it.
class ButtonBar {
public:
    ButtonBar(QWidget* parent, int height, QSize button_size, int button_top);
    QFrame* panel() const { return panel_; }
    // A button at `left` in the bar.
    QPushButton* add(const char* name, int left);

private:
    QFrame* panel_;
    QSize size_;
    int top_;
};

// The largest client size a window of `window`'s screen can have inside the screen's
// available area, leaving room for the frame the window manager adds.
QSize available_client_size(const QWidget* window);

// `wanted` where the screen of `window` holds it, else bounded to the screen's available area.
QSize fitted_size(const QWidget* window, QSize wanted);

// Gives a window of fixed size the size `wanted` where its screen holds it (the size it was
// designed for). Where the screen does not, the window takes the available area and its
// content scrolls at `wanted` inside it (a window with a layout keeps the layout's minimum
// instead), so every control stays reachable. Call it again when `wanted` changes; a window
// on screen that grows past the screen's edge is moved back onto it (keep_on_screen).
void fit_to_screen(QWidget* window, QSize wanted);

// Moves a shown window up and left as far as needed for its frame to end inside its screen's
// available area, never past the area's top or left edge.
void keep_on_screen(QWidget* window);

}  // namespace varnisto
