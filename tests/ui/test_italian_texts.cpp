// Texts that were English whatever the language: the about box's labels, the device grid's
// header menus, From Image's list, and the find bar's count, which the bar must not cut.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/app_context.h"
#include "image/image_builder.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/about_dialog.h"
#include "ui/dali_dialog.h"
#include "ui/grid/grid_view.h"
#include "ui/open_conf_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

fs::path shipped_italian() {
    return test::fixtures_dir().parent_path().parent_path() / "share" / "LANGUAGE" / "Italiano.lng";
}

struct Env {
    test::TempDir dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    AppContext ctx{state, texts, prompts};
    explicit Env(bool italian) {
        state.set_app_path(dir.path());
        fs::create_directories(state.Projects_Path / "Site" / "bin");
        state.Set_Files();
        if (italian && !texts.Load_Language_File(shipped_italian())) qFatal("no Italian file");
    }
};

QStringList texts_of(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) out << a->text();
    return out;
}

}  // namespace

class TestItalianTexts : public QObject {
    Q_OBJECT
private slots:
    void labels_and_menus_data() {
        QTest::addColumn<bool>("italian");
        QTest::addColumn<QStringList>("about");
        QTest::addColumn<QStringList>("min_max");
        QTest::addColumn<QString>("recall_first");
        QTest::newRow("English") << false
                                 << QStringList{QStringLiteral("About..."),
                                                QStringLiteral("Software Code : "),
                                                QStringLiteral("Version :"),
                                                QStringLiteral("Document Code :")}
                                 << QStringList{QStringLiteral("Select All"), QStringLiteral("Clear All")}
                                 << QStringLiteral("Select All None");
        QTest::newRow("Italiano") << true
                                  << QStringList{QStringLiteral("Informazioni su..."),
                                                 QStringLiteral("Codice Software : "),
                                                 QStringLiteral("Versione :"),
                                                 QStringLiteral("Codice Documento :")}
                                  << QStringList{QStringLiteral("Seleziona Tutto"),
                                                 QStringLiteral("Deseleziona Tutto")}
                                  << QStringLiteral("Imposta tutti a None");
    }

    void labels_and_menus() {
        QFETCH(bool, italian);
        QFETCH(QStringList, about);
        QFETCH(QStringList, min_max);
        QFETCH(QString, recall_first);
        Env env(italian);
        TFAbout box(env.ctx);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QStringList shown{box.windowTitle()};
        for (const char* name : {"L_SW_Code_Caption", "L_Version_Caption", "L_Doc_Code_Caption"}) {
            auto* l = box.findChild<QLabel*>(QString::fromLatin1(name));
            shown << l->text();
            // Whole, before the value beside it.
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), name);
        }
        QCOMPARE(shown, about);
        test::save_screenshot(&box, italian ? QStringLiteral("about_italian") : QStringLiteral("about"));

        TFDALI_Access dali(env.ctx);
        QCOMPARE(texts_of(dali.findChild<QMenu*>(QStringLiteral("PM_Min_Max"))), min_max);
        const QStringList recall = texts_of(dali.findChild<QMenu*>(QStringLiteral("PM_Recall_Level")));
        QCOMPARE(recall.size(), 3);
        QCOMPARE(recall.front(), recall_first);
        // A change of language follows.
        env.texts.Fill_Default_Texts();
        dali.Set_Lang();
        QCOMPARE(texts_of(dali.findChild<QMenu*>(QStringLiteral("PM_Min_Max"))).front(),
                 QStringLiteral("Select All"));
    }

    void from_image_lists_its_lines_in_italian() {
        Env env(true);
        const std::vector<std::uint8_t> bytes =
            image::Build_Image(image::ImageFiles::in_folder(test::fixtures_dir() / "image_full")).image;
        const fs::path image = env.dir / "bank.bin";
        test::write_text(image, std::string(bytes.begin(), bytes.end()));
        TFOpenConf dlg(env.ctx);
        dlg.set_image_ask([&] { return TFOpenConf::ImageChoice{image, "Recuperata"}; });
        QTimer::singleShot(0, &dlg, [&dlg] {
            QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("Btn_From_Image")), Qt::LeftButton);
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(env.prompts.warnings().size(), size_t{1});
        const std::string message = env.prompts.warnings().front();
        QVERIFY2(message.starts_with(
                     "La configurazione è stata creata dall'immagine. Non recuperato:\n- i Mnemonici "
                     "di ogni riga (lasciati vuoti)\n"),
                 message.c_str());
        QVERIFY2(message.find("Mnemonics") == std::string::npos, message.c_str());
        QVERIFY2(message.find("Disabilita la scansione DALI") != std::string::npos, message.c_str());
    }

    // At 1024 x 768 the bar shows "Nessuna corrispondenza" whole (the picture is looked at).
    void find_bar_count_is_not_cut() {
        for (const bool italian : {false, true}) {
            Env env(italian);
            TFDALI_Access dali(env.ctx);
            QVERIFY(dali.Show_Data());
            dali.resize(1024, 768);
            dali.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dali));
            dali.findChildren<GridView*>().front()->setFocus();
            QTest::keyClick(&dali, Qt::Key_F, Qt::ControlModifier);
            auto* field = dali.findChild<QLineEdit*>(QStringLiteral("E_Find"));
            QVERIFY(field && field->isVisible());
            QTest::keyClicks(field, QStringLiteral("no such text"));
            auto* count = dali.findChild<QLabel*>(QStringLiteral("L_Find_Count"));
            QCOMPARE(count->text(),
                     italian ? QStringLiteral("Nessuna corrispondenza") : QStringLiteral("No match"));
            QVERIFY2(count->fontMetrics().horizontalAdvance(count->text()) <= count->contentsRect().width(),
                     qPrintable(QString::number(count->width())));
            test::save_screenshot(
                &dali, italian ? QStringLiteral("find_no_match_italian") : QStringLiteral("find_no_match"));
        }
    }
};

QTEST_MAIN(TestItalianTexts)
#include "test_italian_texts.moc"
