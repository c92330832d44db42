/*
 * Supplies Qt's accessibility layer with an interface for drop-down lists that keeps the name and
 * the current item apart. Once install_accessible_interfaces has registered combo_factory, Qt
 * calls it when it needs an interface for a widget, and a null answer leaves the widget to the
 * other factories. name_control sets the name that the interface then reports.
 */
#include "ui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

namespace varnisto {

namespace {

class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return combo()->currentText();
        QString s = QAccessibleWidget::text(t);
        // A list nobody named (a table's cell editor) keeps telling its current item.
        if (t == QAccessible::Name && s.isEmpty()) s = combo()->currentText();
        return s;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view() != nullptr && combo()->view()->isVisible();
        s.editable = combo()->isEditable();
        return s;
    }

    // The list that pops up and, when text may be typed, its line.
    int childCount() const override { return combo()->isEditable() && combo()->lineEdit() ? 2 : 1; }
    // The order, popup list first and text line second, must agree with childCount and
    // indexOfChild, since a screen reader moves between them by index.
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        // Compares the widgets behind the interfaces, not the interface pointers.
        if (child->object() == combo()->view()) return 0;
        if (combo()->isEditable() && child->object() == combo()->lineEdit()) return 1;
        return -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    // Both actions toggle the popup, so pressing an open list closes it; other actions, such as
    // setting the focus, are left to the base class.
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (combo()->view() != nullptr && combo()->view()->isVisible())
                combo()->hidePopup();
            else
                combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// Qt asks with the object's own class name first and then with those of its base classes, so a
// class derived from QComboBox also arrives here under this name. Qt takes over the returned
// interface.
QAccessibleInterface* combo_factory(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QComboBox")) return nullptr;
    auto* combo = qobject_cast<QComboBox*>(object);
    return combo != nullptr ? new NamedComboBox(combo) : nullptr;
}

}  // namespace

void install_accessible_interfaces() {
    static bool installed = false;
    // A call made before the application object exists leaves the flag unset, so a later call can
    // still install the factory.
    if (installed || QCoreApplication::instance() == nullptr) return;
    installed = true;
    // The factory asked last is asked first: ours must come after the application's own for
    // Qt's widgets, which it installs as it starts.
    QAccessible::removeFactory(combo_factory);
    QAccessible::installFactory(combo_factory);
}

// `control` must not be null, while `label` may be; the name is set in either case.
void name_control(QWidget* control, const QString& name, QLabel* label) {
    control->setAccessibleName(name);
    if (label != nullptr) label->setBuddy(control);
}

}  // namespace varnisto
