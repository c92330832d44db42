#include "ui_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>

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

}  // namespace varnisto::test
