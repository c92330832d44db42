#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "fit_checks.h"
#include "ui/about_dialog.h"
#include "ui/dali_dialog.h"
#include "ui/options_dialog.h"
#include "ui/qt_translation.h"
#include "ui_test_support.h"

using namespace varnisto;

namespace {

// The texts Qt itself gives a Yes button and a line edit's first menu entry, as they stand now.
QString yes_button_text() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                    QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

QString first_edit_menu_entry() {
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    return menu->actions().value(0)->text().section(QLatin1Char('\t'), 0, 0);  // without the shortcut
}

}  // namespace

class TestHelpAndQtTexts : public QObject {
    Q_OBJECT
private slots:
    void f1_in_every_window_opens_the_manual();
    void the_about_box_links_the_manual();
    void a_manual_that_nothing_opens_is_named();
    void qt_texts_follow_the_chosen_language();
    void qt_translation_takes_plain_locales_only();
    void dali_row_buttons_speak_the_language();
};

void TestHelpAndQtTexts::f1_in_every_window_opens_the_manual() {
    test::ShippedProgram p("English");
    std::vector<QUrl> opened;
    p.window->open_url = [&opened](const QUrl& u) {
        opened.push_back(u);
        return true;
    };
    const QUrl manual =
        QUrl::fromLocalFile(QString::fromStdString((p.dir / "MANUAL" / "index.html").string()));
    for (QWidget* w : p.windows()) {
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        opened.clear();
        QTest::keyClick(w, Qt::Key_F1);
        QVERIFY2(opened.size() == 1, qPrintable(w->objectName()));
        QCOMPARE(opened[0], manual);
        w->hide();
    }
}

void TestHelpAndQtTexts::the_about_box_links_the_manual() {
    test::ShippedProgram p("Italiano");
    auto* about = static_cast<QDialog*>(&p.window->FAbout());
    QVERIFY(about != nullptr);
    // The main window gives the about box its opener.
    std::vector<QUrl> via_window;
    p.window->open_url = [&via_window](const QUrl& u) {
        via_window.push_back(u);
        return true;
    };
    about->show();
    auto* link = about->findChild<QLabel*>(QStringLiteral("L_Manual"));
    QCOMPARE(link->text(), QStringLiteral("Manuale Utente"));
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(via_window.size(), std::size_t(1));
    QCOMPARE(via_window[0].toLocalFile(), QString::fromStdString((p.dir / "MANUAL" / "index.html").string()));
    about->hide();
}

void TestHelpAndQtTexts::a_manual_that_nothing_opens_is_named() {
    // As when QDesktopServices finds no launcher: the opener fails, and the path is said.
    for (const char* language : {"English", "Italiano"}) {
        test::ShippedProgram p(language);
        int tries = 0;
        p.window->open_url = [&tries](const QUrl&) {
            ++tries;
            return false;
        };
        const std::string manual = (p.dir / "MANUAL" / "index.html").string();
        const std::string said =
            std::string(language) == "English"
                ? "No program was found to open it; open it by hand:\n" + manual
                : "Non è stato trovato nessun programma per aprirlo; aprilo a mano:\n" + manual;
        auto* dali = static_cast<QDialog*>(&p.window->FDALI_Access());
        dali->show();
        QApplication::setActiveWindow(dali);
        QVERIFY(QTest::qWaitForWindowActive(dali));
        QTest::keyClick(dali, Qt::Key_F1);
        QCOMPARE(tries, 1);
        QCOMPARE(p.prompts.warnings(), std::vector<std::string>{said});
        dali->hide();

        p.prompts.clear();
        auto* about = static_cast<QDialog*>(&p.window->FAbout());
        about->show();
        QTest::mouseClick(about->findChild<QLabel*>(QStringLiteral("L_Manual")), Qt::LeftButton);
        QCOMPARE(tries, 2);
        QCOMPARE(p.prompts.warnings(), std::vector<std::string>{said});
        about->hide();
    }
}

void TestHelpAndQtTexts::qt_texts_follow_the_chosen_language() {
    const QString english_yes = QStringLiteral("&Yes");
    {
        test::ShippedProgram p("English");
        QCOMPARE(yes_button_text(), english_yes);
        QCOMPARE(first_edit_menu_entry(), QStringLiteral("&Undo"));
    }
    test::ShippedProgram p("Italiano");
    const QString italian_yes = yes_button_text();
    QVERIFY2(italian_yes != english_yes && !italian_yes.isEmpty(), qPrintable(italian_yes));
    QVERIFY(first_edit_menu_entry() != QStringLiteral("&Undo"));

    // Back to English in the options: Qt's texts follow at once.
    auto* options = static_cast<QDialog*>(&p.window->FSoftOptions());
    options->show();
    p.prompts.answers.push_back(true);  // "change the language?"
    QLabel* english = nullptr;
    for (int k = 1; k <= 6 && english == nullptr; ++k) {
        auto* l = options->findChild<QLabel*>(QStringLiteral("L_L%1").arg(k));
        if (l->text() == QStringLiteral("English")) english = l;
    }
    QVERIFY(english != nullptr);
    QTest::mouseClick(english, Qt::LeftButton);
    QCOMPARE(p.prompts.questions().size(), std::size_t(1));
    QCOMPARE(yes_button_text(), english_yes);
    QCOMPARE(first_edit_menu_entry(), QStringLiteral("&Undo"));
    options->hide();
}

// A language file's locale names Qt's translation file; anything but a plain name loads none.
void TestHelpAndQtTexts::qt_translation_takes_plain_locales_only() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* file : {"qtbase_it.qm", "qtbase_pt_BR.qm"})
        if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(file)))
            QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
    const std::pair<const char*, const char*> cases[] = {
        {"it", "qtbase_it.qm"},
        {"pt_BR", "qtbase_pt_BR.qm"},
        {"it_IT", "qtbase_it.qm"},  // Qt's own fallback
        {"", ""},
        {"en", ""},
        {"i", ""},
        {"ital", ""},
        {"IT", ""},
        {"it_", ""},
        {"it_I", ""},
        {"it_ITALY", ""},
        {"it-IT", ""},
        {"it_IT.UTF-8", ""},
        {"../it", ""},
        {"it/../it", ""},
        {" it", ""},
        {"it\n", ""},
        {"\xC3\xA8t", ""},
    };
    for (const auto& [locale, file] : cases) {
        const QString loaded = use_qt_translation(locale);
        QCOMPARE(QFileInfo(loaded).fileName(), QLatin1String(file));
        if (!loaded.isEmpty()) QVERIFY(yes_button_text() != QStringLiteral("&Yes"));
    }
    QCOMPARE(yes_button_text(), QStringLiteral("&Yes"));  // the last one loaded none
}

void TestHelpAndQtTexts::dali_row_buttons_speak_the_language() {
    test::ShippedProgram p("Italiano");
    auto* dali = static_cast<QDialog*>(&p.window->FDALI_Access());
    const std::pair<const char*, const char*> captions[] = {{"Btn_Delete_Row", "Cancella Riga"},
                                                            {"Btn_Insert_Row", "Inserisci Riga"},
                                                            {"Btn_Copy_Row", "Copia Riga"},
                                                            {"Btn_Paste_Row", "Incolla Riga"}};
    for (const auto& [name, text] : captions)
        QCOMPARE(dali->findChild<QPushButton*>(QString::fromLatin1(name))->text(), QString::fromUtf8(text));
}

QTEST_MAIN(TestHelpAndQtTexts)
#include "test_help_and_qt_texts.moc"
