#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "app/workflow.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"

using namespace varnisto;

// The real message boxes (the only part the scripted prompts of the other tests stand in
// for): each carries the program's title, and a question's answer comes from its buttons.
class TestMessageBoxPrompts : public QObject {
    Q_OBJECT

    // Presses `key` on the next message box that opens and records its title.
    void answer_next_box(Qt::Key key, QString* title) {
        QTimer::singleShot(0, this, [this, key, title] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                answer_next_box(key, title);  // not shown yet
                return;
            }
            *title = box->windowTitle();
            QTest::keyClick(box, key);
        });
    }

private slots:
    void everyBoxCarriesTheProgramTitle() {
        MessageBoxPrompts prompts(to_q(program_title()));
        const QString expected = QStringLiteral("Orvalo - Configurator ") + to_q(SharedState{}.SW_Code) +
                                 QStringLiteral(" - DALI / Modbus Master");
        QString title;
        answer_next_box(Qt::Key_Return, &title);
        prompts.error("Error!");
        QCOMPARE(title, expected);
        title.clear();
        answer_next_box(Qt::Key_Return, &title);
        prompts.warning("Careful");
        QCOMPARE(title, expected);
        title.clear();
        answer_next_box(Qt::Key_Y, &title);
        QVERIFY(prompts.question("Sure?"));
        QCOMPARE(title, expected);
        answer_next_box(Qt::Key_Escape, &title);
        QVERIFY(!prompts.question("Sure?"));
        QVERIFY(title != QCoreApplication::applicationName());
    }
};

QTEST_MAIN(TestMessageBoxPrompts)
#include "test_message_box_prompts.moc"
