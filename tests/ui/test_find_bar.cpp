// The find bar over a table on screen: it never hides the match it went to, and its count is
// never cut, in English and in Italian.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "app/app_context.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/find_bar.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/modbus_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;

namespace {

// `rows` read rules; the Mnemonic of row n is "lamp n", and rows 2 and the last say "PIR".
ModbusTables rules_with_pir(int rows) {
    // Rows past the given count keep what ModbusTables starts with. The index is unchecked, so
    // rows must not exceed the size of t.read.
    ModbusTables t;
    for (int r = 0; r < rows; ++r) {
        ReadRule& rd = t.read[static_cast<size_t>(r)];
        // The texts go in column order, the Mnemonic last. With 4 rows the Mnemonics are "lamp 1",
        // "PIR 2", "lamp 3" and "PIR 4", and no other text holds "PIR", so a search finds exactly
        // two matches.
        rd.texts = {
            "",
            "Y",
            std::to_string(r + 1),
            "Holding Register",
            std::to_string(r),
            "1",
            "1000",
            "3",
            "0",
            "",
            "N",
            r == 1 || r == rows - 1 ? "PIR " + std::to_string(r + 1) : "lamp " + std::to_string(r + 1)};
    }
    return t;
}

// Pixels of `image` that are not fully transparent.
int drawn_pixels(const QImage& image) {
    // Half-transparent edge pixels count too, as any alpha above 0 does.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

// A CellPos counts rows from 1 and the model from 0, hence the minus 1; the column goes in as it
// is. visualRect answers in viewport coordinates, so the corner is mapped to the dialog, which
// must be an ancestor of the viewport.
QRect on_dialog(GridView* v, const CellPos& cell, QWidget* dialog) {
    const QRect r = v->visualRect(v->grid_model()->index(cell.row - 1, cell.col));
    return {v->viewport()->mapTo(dialog, r.topLeft()), r.size()};
}

}  // namespace

class TestFindBar : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempDir> dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    std::unique_ptr<AppContext> ctx;

    // The focus widget is looked up again for each key, so typing follows the focus if it moves.
    // Keys must be Latin-1, because toLatin1 gives 0 for other characters.
    void type(const QString& keys) {
        for (QChar ch : keys) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }

private slots:
    // Qt Test runs this before each data row. The fixture object is shared by all rows, so the
    // default texts are filled in again here, or an Italian row could leave its language to the
    // next one.
    void init() {
        dir = std::make_unique<test::TempDir>();
        state = SharedState{};
        state.Conf_Path = dir->path();
        state.Set_Files();
        texts.Fill_Default_Texts();
        prompts.clear();
        ctx = std::make_unique<AppContext>(AppContext{state, texts, prompts});
    }
    // Runs even after a failed check. The context goes before the folder, the reverse of the order
    // in init.
    void cleanup() {
        ctx.reset();
        dir.reset();
    }

    void neverCoversTheMatch_data() {
        QTest::addColumn<bool>("italian");
        QTest::addColumn<int>("rows");
        QTest::newRow("English, 4 rows") << false << 4;
        // 40 rows in a dialog 337 pixels high would leave under 9 pixels each, so reaching the
        // last match takes scrolling.
        QTest::newRow("English, 40 rows") << false << 40;
        QTest::newRow("Italiano, 4 rows") << true << 4;
        QTest::newRow("Italiano, 40 rows") << true << 40;
    }

    // "PIR" in row 2, right under the bar's first place at the top right, and in the last row:
    // each match the bar goes to is left in sight, and the bar stays over the cells.
    void neverCoversTheMatch() {
        QFETCH(bool, italian);
        QFETCH(int, rows);
        if (italian)
            QVERIFY(texts.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                             "LANGUAGE" / "Italiano.lng"));
        // The rules reach the dialog through this file, so it is written before the dialog is
        // built.
        Save_Modbus_Access(state.ModbusM_SetAccess_File, rules_with_pir(rows));
        TFSetAccess dlg(*ctx);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Where bar and cells lie depends on the dialog's size, so it is pinned before any
        // position is compared.
        QCOMPARE(dlg.size(), QSize(956, 337));
        GridView* v = dlg.read_view();
        // Starting from row 1 makes row 2 the first match, and the click gives the table the focus
        // for Ctrl+F.
        test::click_cell(v, 1, RdSlaveID);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        FindBar* bar = dlg.find_bar();
        QVERIFY(bar->isVisible());
        type(QStringLiteral("PIR"));
        auto* count = bar->findChild<QLabel*>(QStringLiteral("L_Find_Count"));
        const QRect cells(v->viewport()->mapTo(&dlg, QPoint(0, 0)), v->viewport()->size());
        const QString of = italian ? QStringLiteral("di") : QStringLiteral("of");
        // The third entry is the wrap from the last match back to the first: with 40 rows the path
        // is 2, 40, 2.
        const std::vector<CellPos> expected{{2, RdMnemonic}, {rows, RdMnemonic}, {2, RdMnemonic}};
        for (size_t i = 0; i < expected.size(); ++i) {
            // Typing alone has already gone to the first match, so Return is pressed only from the
            // second pass on.
            if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(v->current_cell(), expected[i]);
            // The last 2 is plain text, the number of matches. The three passes read "1 of 2", "2
            // of 2" and "1 of 2".
            QCOMPARE(count->text(), QStringLiteral("%1 %2 2").arg(i == 1 ? 2 : 1).arg(of));
            // Taken afresh on each pass, since scrolling moves the cells.
            const QRect match = on_dialog(v, expected[i], &dlg);
            QVERIFY2(cells.contains(match.center()), "the match is scrolled into sight");
            QVERIFY2(!bar->geometry().intersects(match),
                     qPrintable(QStringLiteral("match %1 %2 %3x%4 under the bar at %5 %6 %7x%8")
                                    .arg(match.x())
                                    .arg(match.y())
                                    .arg(match.width())
                                    .arg(match.height())
                                    .arg(bar->x())
                                    .arg(bar->y())
                                    .arg(bar->width())
                                    .arg(bar->height())));
            QVERIFY(cells.contains(bar->geometry()));
        }
        QVERIFY(prompts.messages.empty());
    }

    // Each of the bar's three buttons shows a picture of its own at the size it is drawn at, and
    // says what it does in its tool tip.
    void buttonsShowPicturesAndTips() {
        // The window is the bar's parent and deletes it, so the bar needs no delete of its own.
        QWidget window;
        auto* bar = new FindBar(texts, &window);
        window.show();
        const std::pair<const char*, QString> buttons[] = {
            {"Btn_Find_Previous", QStringLiteral("Previous match (Shift+Enter)")},
            {"Btn_Find_Next", QStringLiteral("Next match (Enter)")},
            {"Btn_Find_Close", QStringLiteral("Close the find bar (Esc)")}};
        std::vector<QImage> pictures;
        for (const auto& [name, tip] : buttons) {
            auto* b = bar->findChild<QToolButton*>(QString::fromLatin1(name));
            QVERIFY2(b != nullptr, name);
            QCOMPARE(b->toolTip(), tip);
            QVERIFY2(!b->icon().isNull(), name);
            const QImage picture = b->icon().pixmap(b->iconSize()).toImage();
            // A QIcon does not scale a pixmap up, so a picture stored too small would fail here.
            QCOMPARE(picture.size(), b->iconSize());
            // Drawn, but not a filled square.
            const int drawn = drawn_pixels(picture);
            // For a 16 by 16 picture this asks for more than 64 drawn pixels, and the next check
            // for fewer than 256.
            QVERIFY2(drawn > picture.width() * picture.height() / 4, name);
            QVERIFY2(drawn < picture.width() * picture.height(), name);
            for (const QImage& other : pictures) QVERIFY2(other != picture, name);
            pictures.push_back(picture);
        }
    }

    // The longest thing the count says, "No match" in Italian, shows whole.
    void countIsNeverCut_data() {
        QTest::addColumn<bool>("italian");
        QTest::newRow("English") << false;
        QTest::newRow("Italiano") << true;
    }
    void countIsNeverCut() {
        QFETCH(bool, italian);
        if (italian)
            QVERIFY(texts.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                             "LANGUAGE" / "Italiano.lng"));
        Save_Modbus_Access(state.ModbusM_SetAccess_File, rules_with_pir(4));
        TFSetAccess dlg(*ctx);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        test::click_cell(dlg.read_view(), 1, RdSlaveID);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        type(QStringLiteral("no such text"));
        auto* count = dlg.find_bar()->findChild<QLabel*>(QStringLiteral("L_Find_Count"));
        QCOMPARE(count->text(),
                 italian ? QStringLiteral("Nessuna corrispondenza") : QStringLiteral("No match"));
        // text() returns the whole string even when the label draws it cut, so the room is
        // measured in the label's own font.
        QVERIFY2(
            count->contentsRect().width() >= count->fontMetrics().horizontalAdvance(count->text()),
            qPrintable(
                QStringLiteral("%1 in %2 pixels").arg(count->text()).arg(count->contentsRect().width())));
        // A label can be wide enough and still stick out of the bar. Its geometry is relative to
        // its parent, so this holds only while the label sits directly in the bar.
        QVERIFY(dlg.find_bar()->rect().contains(count->geometry()));
        // A failed check returns earlier, so the picture is saved only when the checks above
        // passed.
        if (italian) test::save_screenshot(&dlg, QStringLiteral("find_bar_no_match_italian"));
    }
};

QTEST_MAIN(TestFindBar)
#include "test_find_bar.moc"
