#include "leaving_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <vector>

namespace varnisto::test {

void add_leaving_ways() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel") << QStringLiteral("Cancel");
    QTest::newRow("Escape") << QStringLiteral("Escape");
    QTest::newRow("close box") << QStringLiteral("close box");
}

void leave_dialog(QDialog* dialog, const QString& way) {
    if (way == QStringLiteral("Cancel")) {
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"));
        QVERIFY(cancel != nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else if (way == QStringLiteral("Escape")) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr && dialog->isAncestorOf(target) ? target : dialog, Qt::Key_Escape);
    } else {
        dialog->close();  // what the window manager does for the close box
    }
}

void expect_leaves_unasked(QDialog* dialog, ScriptedPrompts& prompts, const QString& way) {
    leave_dialog(dialog, way);
    QVERIFY(!dialog->isVisible());
    QVERIFY(prompts.messages.empty());
}

void expect_leaving_asks(QDialog* dialog, ScriptedPrompts& prompts, const QString& way, bool no_first,
                         const std::function<void()>& still_changed) {
    if (no_first) {
        prompts.answers = {false};
        leave_dialog(dialog, way);
        QCOMPARE(prompts.questions(), std::vector<std::string>{Discard_Question});
        QVERIFY(dialog->isVisible());
        if (still_changed) still_changed();
        prompts.answers = {true};
        leave_dialog(dialog, way);
        QCOMPARE(prompts.questions().size(), size_t(2));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        return;
    }
    leave_dialog(dialog, way);
    QCOMPARE(prompts.questions(), std::vector<std::string>{Discard_Question});
    QVERIFY(!dialog->isVisible());
}

}  // namespace varnisto::test
