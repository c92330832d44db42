#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "lang/string_table.h"
#include "scripted_prompts.h"
#include "ui/about_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;

class TestAboutDialog : public QObject {
    Q_OBJECT
private slots:
    void fixed_texts_and_size();
    void logo_and_web_label_open_the_home_page();
    void screenshot();

private:
    SharedState state_;
    StringTable texts_;
    test::ScriptedPrompts prompts_;
    AppContext ctx_{state_, texts_, prompts_};

    void init_state() { state_.Maker_Web_Address = "http://maker.test"; }
};

void TestAboutDialog::fixed_texts_and_size() {
    init_state();
    TFAbout dlg(ctx_);
    dlg.show();
    QCOMPARE(dlg.size(), QSize(425, 148));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("About..."));
    auto text = [&](const char* name) { return dlg.findChild<QLabel*>(QString::fromLatin1(name))->text(); };
    QCOMPARE(text("L_Software"), QStringLiteral("Software Varnisto "));
    QVERIFY(dlg.findChild<QLabel*>(QStringLiteral("L_Software"))->font().bold());
    QCOMPARE(text("L_SW_Desc"), QStringLiteral("DALI / Modbus Master - Converter"));
    QCOMPARE(text("L_SW_Code_Caption"), QStringLiteral("Software Code : "));
    QCOMPARE(text("L_SW_Code"), QStringLiteral("QC31590"));
    QCOMPARE(text("L_Version_Caption"), QStringLiteral("Version :"));
    QCOMPARE(text("L_Version"), QStringLiteral("1.101"));
    QCOMPARE(text("L_Doc_Code_Caption"), QStringLiteral("Document Code :"));
    QCOMPARE(text("L_Doc_Code"), QStringLiteral("QM31590"));
    QCOMPARE(text("L_Web"), QStringLiteral("http://maker.test"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("I_Logo"))->pixmap().size(), QSize(81, 81));
    // The texts are fixed: a language change does not reach them.
    texts_.set(12, "Informazioni");
    QCOMPARE(text("L_Software"), QStringLiteral("Software Varnisto "));
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
}

void TestAboutDialog::logo_and_web_label_open_the_home_page() {
    init_state();
    TFAbout dlg(ctx_);
    QStringList opened;
    dlg.open_url = [&](const QString& u) { opened << u; };
    dlg.show();
    QTest::mouseClick(dlg.findChild<QLabel*>(QStringLiteral("I_Logo")), Qt::LeftButton);
    QTest::mouseClick(dlg.findChild<QLabel*>(QStringLiteral("L_Web")), Qt::LeftButton);
    QTest::mouseClick(dlg.findChild<QLabel*>(QStringLiteral("L_Version")), Qt::LeftButton);
    const QString home = QStringLiteral("http://maker.test/HOME/default.asp?frompg=QC31590");
    QCOMPARE(opened, (QStringList{home, home}));
}

void TestAboutDialog::screenshot() {
    init_state();
    TFAbout dlg(ctx_);
    QVERIFY(!test::save_screenshot(&dlg, QStringLiteral("about")).isEmpty());
}

QTEST_MAIN(TestAboutDialog)
#include "test_about_dialog.moc"
