#pragma once
// What screen readers are told about our controls, beyond what each widget says itself.
#include <QString>

class QLabel;
class QWidget;

namespace varnisto {

// Makes a drop-down list report its accessible name (or its label's text) as its name and its
// current item as its value. Qt's own interface names a list by its current item on Linux,
// so "Serial" would be read as "RS232". Call it before the lists are made (an interface, once
// made, is kept for the widget's life), once the application object exists; it acts once.
void install_accessible_interfaces();

// Names `control` for screen readers; with a `label`, the label is also its buddy, so the
// label-for relation is reported and the label's mnemonic reaches it.
void name_control(QWidget* control, const QString& name, QLabel* label = nullptr);

}  // namespace varnisto
