/*
 * Builds a dialog's white title panel with its two styled labels, and the frameless panel for its
 * buttons, leaving their placement to the caller.
 */
#include "ui/title_panel.h"

namespace varnisto {

namespace {
const QColor title_grey(0x80, 0x80, 0x80);
}

void style_title_labels(QLabel* code, QLabel* desc) {
    QFont code_font(QStringLiteral("Verdana"));
    // A pixel size keeps the code inside its 38-pixel label at any font resolution, while the
    // description's 8 is in points.
    code_font.setPixelSize(32);
    code->setFont(code_font);
    // One palette serves both labels: the description also takes over the code label's other
    // colours, not just the grey.
    QPalette grey = code->palette();
    grey.setColor(QPalette::WindowText, title_grey);
    code->setPalette(grey);
    QFont desc_font(QStringLiteral("Verdana"), 8);
    desc_font.setBold(true);
    desc->setFont(desc_font);
    desc->setPalette(grey);
}

TitlePanel make_title_panel(QWidget* parent, const QString& sw_code) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("P_Title"));
    // A plain child widget does not paint its Window colour by itself; without this the white set
    // below would not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);

    auto* code = new QLabel(sw_code, panel);
    code->setObjectName(QStringLiteral("L_SW_Code"));
    code->setGeometry(8, 2, 300, 38);
    auto* desc = new QLabel(panel);
    desc->setObjectName(QStringLiteral("L_SW_Desc"));
    // Starts at 40, where the code label ends (2 + 38), so the two do not overlap.
    desc->setGeometry(10, 40, 300, 16);
    style_title_labels(code, desc);
    return {panel, code, desc};
}

QFrame* make_bottom_panel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("P_Bottom"));
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

}  // namespace varnisto
