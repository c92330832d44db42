#pragma once
#include <QFrame>
#include <QLabel>
#include <QString>

namespace varnisto {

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

// A plain panel for a dialog's buttons; the caller places it and its buttons.
QFrame* make_bottom_panel(QWidget* parent);

}  // namespace varnisto
