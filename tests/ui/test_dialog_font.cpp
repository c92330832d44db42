// The dialog font's family: Verdana where it is installed, else the nearest installed family,
// so that the type the dialogs ask for is the type they get.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QtTest>

#include "ui/widget_kit.h"

using namespace varnisto;

class TestDialogFont : public QObject {
    Q_OBJECT

private slots:
    void verdanaWhereItIsInstalled() {
        const QStringList preferred = dialog_font_preferences();
        QCOMPARE(preferred.value(0), QStringLiteral("Verdana"));
        QCOMPARE(first_installed(preferred, {QStringLiteral("Arial"), QStringLiteral("DejaVu Sans"),
                                             QStringLiteral("Verdana")}),
                 QStringLiteral("Verdana"));
        // As the font database names them: another case, a foundry in brackets.
        QCOMPARE(first_installed(preferred,
                                 {QStringLiteral("DejaVu Sans"), QStringLiteral("verdana [Microsoft]")}),
                 QStringLiteral("Verdana"));
    }

    void nextPreferredWhereVerdanaIsMissing() {
        const QStringList preferred = dialog_font_preferences();
        QCOMPARE(
            first_installed(preferred, {QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Mono"),
                                        QStringLiteral("DejaVu Sans [PfEd]")}),
            QStringLiteral("DejaVu Sans"));
        // A family that only starts like a preferred one is another family.
        QCOMPARE(first_installed({QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")},
                                 {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Nimbus Sans")}),
                 QStringLiteral("Nimbus Sans"));
        // None installed: the font is still asked for by its first name, as before.
        QCOMPARE(first_installed(preferred, {QStringLiteral("Nimbus Sans")}), QStringLiteral("Verdana"));
    }

    // On this machine: the family chosen is installed, is the first preferred one installed, and
    // a label of the dialog font is drawn in it rather than in a fallback.
    void chosenFamilyIsInstalled() {
        const QStringList installed = QFontDatabase::families();
        QString expected;
        for (const QString& want : dialog_font_preferences()) {
            for (const QString& have : installed)
                if (have.section(QStringLiteral(" ["), 0, 0).compare(want, Qt::CaseInsensitive) == 0)
                    expected = want;
            if (!expected.isEmpty()) break;
        }
        if (expected.isEmpty()) QSKIP("none of the dialog font's families is installed here");
        QCOMPARE(dialog_font_family(), expected);
        QCOMPARE(dialog_font().family(), expected);
        QCOMPARE(dialog_font().pointSize(), 8);
        QLabel label(QStringLiteral("Set DALI Access"));
        label.setFont(dialog_font());
        QCOMPARE(QFontInfo(label.font()).family().compare(expected, Qt::CaseInsensitive), 0);
    }
};

QTEST_MAIN(TestDialogFont)
#include "test_dialog_font.moc"
