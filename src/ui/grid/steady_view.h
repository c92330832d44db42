#pragma once
// SteadyView<View>: an item view (QTableView, QTableWidget...) that repaints, when its window
// is activated or deactivated and when it takes or loses the focus, only what that changes.
//
// Qt repaints every cell then. With a palette whose active and inactive colours are alike,
// only the current cell (its focus frame) and the selected cells can look different, and the
// view's frame (some styles mark the view that has the focus): those are repainted. Under X11
// a window is activated after its exposure has painted it, so each table was painted twice
// whenever its dialog was shown. With other palettes everything is repainted, as by Qt.
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QInputMethod>
#include <QItemSelectionModel>
#include <QPalette>
#include <QRegion>

namespace varnisto {

template <typename View>
class SteadyView : public View {
public:
    using View::View;

protected:
    bool viewportEvent(QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) && colours_alike()) {
            update_active_look();
            // Past QAbstractItemView's handling, which only repaints the whole viewport.
            return QAbstractScrollArea::viewportEvent(event);
        }
        return View::viewportEvent(event);
    }

    // As QAbstractItemView's, where there is a current cell, but for the repainting.
    void focusInEvent(QFocusEvent* event) override {
        const QModelIndex current = this->currentIndex();
        if (!current.isValid() || !colours_alike()) {
            View::focusInEvent(event);
            return;
        }
        this->setAttribute(Qt::WA_InputMethodEnabled, (current.flags() & Qt::ItemIsEditable) != 0);
        update_focus_look();
    }

    void focusOutEvent(QFocusEvent* event) override {
        if (!colours_alike()) {
            View::focusOutEvent(event);
            return;
        }
        if (qApp->autoSipEnabled()) QGuiApplication::inputMethod()->hide();
        update_focus_look();
    }

private:
    bool colours_alike() const {
        return this->palette().isEqual(QPalette::Active, QPalette::Inactive) &&
               this->viewport()->palette().isEqual(QPalette::Active, QPalette::Inactive);
    }

    // The cells whose look follows the window's activation and the view's focus.
    void update_active_look() {
        QRegion cells;
        if (const QItemSelectionModel* s = this->selectionModel())
            cells = this->visualRegionForSelection(s->selection());
        if (this->currentIndex().isValid()) cells += this->visualRect(this->currentIndex());
        if (!cells.isEmpty()) this->viewport()->update(cells);
    }

    void update_focus_look() {
        update_active_look();
        this->update(QRegion(this->rect()) - QRegion(this->contentsRect()));
    }
};

}  // namespace varnisto
