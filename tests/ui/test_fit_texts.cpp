#include <QApplication>
#include <QTabWidget>
#include <QtTest>

#include "fit_checks.h"
#include "ui_test_support.h"

using namespace varnisto;

namespace {

// Every text of `window` on every page of its tab widgets that does not fit; with
// VARNISTO_SCREENSHOTS set, each page is also saved as a picture.
QStringList clipped_on_every_page(QWidget* window, const QString& language) {
    window->show();
    QApplication::processEvents();
    QStringList clipped;
    const bool pictures = qEnvironmentVariableIsSet("VARNISTO_SCREENSHOTS");
    QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    tabs.removeIf([window](const QTabWidget* t) { return t->window() != window; });
    auto look = [&](const QString& page) {
        QApplication::processEvents();
        for (const QString& c : test::clipped_texts(window)) {
            if (!clipped.contains(c)) clipped << c;
        }
        if (pictures)
            test::save_screenshot(window, language + QLatin1Char('_') + window->objectName() + page);
    };
    if (tabs.isEmpty()) look(QString());
    for (QTabWidget* t : tabs) {
        const int shown = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            look(QLatin1Char('_') + QString::number(i));
        }
        t->setCurrentIndex(shown);
    }
    window->hide();
    return clipped;
}

}  // namespace

class TestFitTexts : public QObject {
    Q_OBJECT
private slots:
    void every_text_fits_data();
    void every_text_fits();
};

void TestFitTexts::every_text_fits_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("English");
    QTest::newRow("Italiano") << QStringLiteral("Italiano");
}

// Each window of the program laid out in each shipped language: no label, button, group,
// tab or grid header cuts its text.
void TestFitTexts::every_text_fits() {
    QFETCH(QString, language);
    test::ShippedProgram p(language.toStdString());
    QCOMPARE(QString::fromStdString(p.window->state().Language_Name), language);
    QVERIFY(p.window->state().has_configuration());
    QStringList clipped;
    for (QWidget* w : p.windows()) {
        QVERIFY(w != nullptr);
        clipped << clipped_on_every_page(w, language);
    }
    QVERIFY2(p.prompts.messages.empty(), "a window refused to open");
    QVERIFY2(clipped.isEmpty(), qPrintable(QStringLiteral("\n") + clipped.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestFitTexts)
#include "test_fit_texts.moc"
