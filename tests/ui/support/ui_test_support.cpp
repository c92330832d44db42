#include "ui_test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QMessageBox>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"

namespace varnisto::test {

QString save_screenshot(QWidget* window, const QString& name) {
    QString dir = qEnvironmentVariable("VARNISTO_SCREENSHOTS");
    if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    if (!window->isVisible()) window->show();
    window->ensurePolished();
    QCoreApplication::processEvents();
    QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    window->grab().save(path);
    return path;
}

QString save_message_screenshot(const QString& text, bool question, const QString& name) {
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Critical,
                    QStringLiteral("Orvalo - Configurator QC31590"), text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box.show();
    return save_screenshot(&box, name);
}

QDialog* click_and_handle_modal(QAbstractButton* button, const std::function<void(QDialog*)>& inside,
                                int limit_ms) {
    QDialog* seen = nullptr;
    QTimer poll;
    constexpr int step_ms = 5;
    poll.setInterval(step_ms);
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && !seen) {
            seen = d;
            inside(d);
        }
        if (++ticks * step_ms > limit_ms) {
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
        }
    });
    poll.start();
    QTest::mouseClick(button, Qt::LeftButton);
    return seen;
}

bool ever_shown_when_opened(QDialog* dialog, bool modal) {
    bool shown = false;
    QTimer probe;
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        shown = dialog->isVisible();
        dialog->reject();
    });
    probe.start(0);
    const int result = modal ? dialog->exec() : (dialog->show(), dialog->result());
    // A probe that never ran has seen nothing: count that as shown, so the caller's check fails.
    const bool probed = QTest::qWaitFor([&] { return !probe.isActive(); }, 2000);
    return !probed || shown || result != QDialog::Rejected || dialog->isVisible();
}

void click_cell(GridView* view, int row, int col, Qt::KeyboardModifiers mods) {
    const QModelIndex i = view->grid_model()->index(row - 1, col);
    view->scrollTo(i);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(i).center());
}

void click_row_number(GridView* view, int row, Qt::KeyboardModifiers mods) {
    view->scrollTo(view->grid_model()->index(row - 1, 1));
    QHeaderView* h = view->verticalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, mods,
                      QPoint(h->width() / 2, h->sectionViewportPosition(row - 1) + 4));
}

void click_tab(QTabWidget* tabs, int tab) {
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
    QCOMPARE(tabs->currentIndex(), tab);
}

}  // namespace varnisto::test
