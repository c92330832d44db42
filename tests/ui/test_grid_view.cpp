#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "tables/grid.h"
#include "ui/grid/grid_delegate.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/steady_view.h"

using namespace varnisto;

namespace {

enum Column { ColN, ColEnable, ColKind, ColType, ColText, ColHidden, ColEvent, ColumnCount };

Grid make_grid() {
    std::vector<GridColumn> cols(ColumnCount);
    cols[ColN].title = std::string("N");
    cols[ColN].width = 40;
    cols[ColEnable] = {"Enable", "Enable the rule", 50, CellEditor::CheckBox, false, false, 0xFFD8B0u, {},
                       {}};
    cols[ColKind] = {"Kind",    "Pick a kind",        80, CellEditor::List, false, false,
                     0xE0FAFEu, {"Device", "Sensor"}, {}};
    cols[ColType] = {"Type", "", 100, CellEditor::List, false, false, std::nullopt, {}, {}};
    cols[ColType].list_provider = [](const Grid& g, int row) {
        if (g.text(row, ColKind) == "Device") return std::vector<std::string>{"Lamp", "Relay"};
        if (g.text(row, ColKind) == "Sensor") return std::vector<std::string>{"Light", "Presence"};
        return std::vector<std::string>{};
    };
    cols[ColText] = {"Text", "", 80, CellEditor::Text, false, false, std::nullopt, {}, {}};
    cols[ColHidden] = {"Hidden", "", 60, CellEditor::Text, true, false, std::nullopt, {}, {}};
    cols[ColEvent] = {
        "Event", "", 120, CellEditor::EditableList, false, false, std::nullopt, {"Pressed", "Released"}, {}};
    return Grid(512, cols);
}

// What a widget's viewport painted since the last clear().
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* watched) { watched->installEventFilter(this); }
    QRegion painted;
    void clear() { painted = QRegion(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// The window's pixels as its backing store holds them, what the screen shows.
QImage shown(QWidget& window) { return window.screen()->grabWindow(window.winId()).toImage(); }

}  // namespace

class TestGridView : public QObject {
    Q_OBJECT

private:
    Grid grid = make_grid();
    GridView* view = nullptr;

    QModelIndex idx(int row, int col) { return view->grid_model()->index(row - 1, col); }

    GridListEditor* open_list(int row, int col) {
        view->setFocus();
        view->setCurrentIndex(idx(row, col));
        view->edit(idx(row, col));
        return view->viewport()->findChild<GridListEditor*>();
    }

private slots:
    void init() {
        grid = make_grid();
        view = new GridView;
        view->set_grid(&grid);
        view->resize(700, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    void cleanup() {
        delete view;
        view = nullptr;
    }

    void modelPassesTester() {
        grid.set_text(3, ColText, "x");
        grid.cell(4, ColText).has_check = true;
        QAbstractItemModelTester tester(view->grid_model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        view->refresh();
        QVERIFY(view->grid_model()->setData(idx(2, ColText), QStringLiteral("y")));
    }

    void columnsHeadersColoursAndHints() {
        QCOMPARE(view->grid_model()->rowCount(), 512);
        QVERIFY(view->isColumnHidden(ColN));  // shown as the vertical header
        QVERIFY(view->isColumnHidden(ColHidden));
        QVERIFY(!view->isColumnHidden(ColType));
        QCOMPARE(view->columnWidth(ColKind), 80);
        QCOMPARE(view->verticalHeader()->width(), 40);
        auto* m = view->grid_model();
        QCOMPARE(m->headerData(ColEnable, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Enable"));
        QCOMPARE(m->headerData(ColKind, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Pick a kind"));
        QVERIFY(!m->headerData(ColType, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QCOMPARE(m->headerData(511, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("512"));
        QCOMPARE(m->data(idx(7, ColEnable), Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xD8, 0xB0));
        grid.cell(7, ColKind).background = 0x112233u;
        QCOMPARE(m->data(idx(7, ColKind), Qt::BackgroundRole).value<QColor>(), QColor(0x11, 0x22, 0x33));
        QVERIFY(!m->data(idx(7, ColText), Qt::BackgroundRole).isValid());
    }

    void typingIntoCell() {
        view->setFocus();
        view->setCurrentIndex(idx(5, ColText));
        QTest::keyClick(view, 'A');  // the first key opens the editor
        auto* edit = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(edit != nullptr);
        QTest::keyClicks(edit, QStringLiteral("bc"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(grid.text(5, ColText), std::string("Abc"));
    }

    void readOnlyCellIsNotEdited() {
        grid.cell(2, ColText).read_only = true;
        view->setFocus();
        view->setCurrentIndex(idx(2, ColText));
        QTest::keyClicks(view, QStringLiteral("z"));
        QVERIFY(view->viewport()->findChild<QLineEdit*>() == nullptr);
        QVERIFY(!view->grid_model()->setData(idx(2, ColText), QStringLiteral("z")));
        QCOMPARE(grid.text(2, ColText), std::string());
    }

    void togglingCheckBoxes() {
        // Text family: the state is the text "Y" / "N".
        grid.set_text(3, ColEnable, "Y");
        view->refresh();
        QPoint centre = view->visualRect(idx(3, ColEnable)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(grid.text(3, ColEnable), std::string("N"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(grid.text(3, ColEnable), std::string("Y"));
        // Space on the current cell toggles too.
        view->setFocus();
        view->setCurrentIndex(idx(3, ColEnable));
        QTest::keyClick(view, Qt::Key_Space);
        QTRY_COMPARE(grid.text(3, ColEnable), std::string("N"));
        // A check box kept apart from the text leaves the text alone.
        grid.cell(4, ColText).has_check = true;
        grid.set_text(4, ColText, "label");
        view->refresh();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(idx(4, ColText)).center());
        QTRY_VERIFY(grid.cell(4, ColText).checked);
        QCOMPARE(grid.text(4, ColText), std::string("label"));
        // Read-only check boxes do not toggle.
        grid.cell(4, ColText).read_only = true;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(idx(4, ColText)).center());
        QTest::qWait(20);
        QVERIFY(grid.cell(4, ColText).checked);
    }

    void choosingFromListFollowsRow() {
        QSignalSpy chosen(view, &GridView::itemChosen);
        GridListEditor* combo = open_list(6, ColKind);
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->count(), 2);
        combo->showPopup();
        auto* popup = qobject_cast<QListView*>(combo->view());
        QVERIFY(popup != nullptr);
        QTRY_VERIFY(popup->isVisible());
        QRect r = popup->visualRect(popup->model()->index(1, 0));
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, r.center());
        QTRY_COMPARE(grid.text(6, ColKind), std::string("Sensor"));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 6);
        QCOMPARE(chosen.at(0).at(1).toInt(), int(ColKind));
        QCOMPARE(chosen.at(0).at(2).toString(), QStringLiteral("Sensor"));
        QTRY_VERIFY(view->viewport()->findChild<GridListEditor*>() == nullptr);

        // The Type list is built from the row's Kind when its editor opens.
        combo = open_list(6, ColType);
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->itemText(0), QStringLiteral("Light"));
        view->closePersistentEditor(idx(6, ColType));
        QTest::keyClick(combo, Qt::Key_Escape);
        QTRY_VERIFY(view->viewport()->findChild<GridListEditor*>() == nullptr);
        grid.set_text(7, ColKind, "Device");
        combo = open_list(7, ColType);
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->itemText(1), QStringLiteral("Relay"));
        QTest::keyClick(combo, Qt::Key_Escape);
        QTRY_VERIFY(view->viewport()->findChild<GridListEditor*>() == nullptr);
        QCOMPARE(grid.text(7, ColType), std::string());
    }

    void clickOnListCellOpensList() {
        view->setFocus();
        view->setCurrentIndex(idx(4, ColKind));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(idx(4, ColKind)).center());
        GridListEditor* combo = nullptr;
        QTRY_VERIFY((combo = view->viewport()->findChild<GridListEditor*>()) != nullptr);
        QTRY_VERIFY(combo->view()->isVisible());
        combo->hidePopup();
        QTest::keyClick(combo, Qt::Key_Escape);
    }

    // The keys the manual gives for a cell: F2 edits it, keeping its text; in a list cell
    // Alt+Down then opens the list, and Down / Enter choose from it.
    void f2EditsTheCellAndAltDownOpensItsList() {
        grid.set_text(5, ColText, "kept");
        view->refresh();
        view->setFocus();
        view->setCurrentIndex(idx(5, ColText));
        QTest::keyClick(view, Qt::Key_F2);
        auto* edit = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->text(), QStringLiteral("kept"));
        QCOMPARE(edit->selectedText(), QStringLiteral("kept"));  // typing replaces it, End keeps it
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("!"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(grid.text(5, ColText), std::string("kept!"));

        grid.set_text(6, ColKind, "Device");
        view->refresh();
        view->setFocus();
        view->setCurrentIndex(idx(6, ColKind));
        QTest::keyClick(view, Qt::Key_F2);
        GridListEditor* combo = nullptr;
        QTRY_VERIFY((combo = view->viewport()->findChild<GridListEditor*>()) != nullptr);
        QVERIFY(!combo->view()->isVisible());
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(combo->view()->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QTRY_COMPARE(grid.text(6, ColKind), std::string("Sensor"));
    }

    // Keys typed right after a click on a cell of the current row all land in the cell, in
    // every kind of column: the click schedules an editor for after the double-click time,
    // and the keys typed meanwhile must not be dropped.
    void keysTypedRightAfterAClickAllLand_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("same_cell");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        for (bool same : {true, false}) {
            const char* where = same ? "same cell" : "other cell of the row";
            QTest::addRow("text, %s", where) << 1 << same << QStringLiteral("34") << QStringLiteral("34");
            QTest::addRow("list, %s", where) << 2 << same << QStringLiteral("10") << QStringLiteral("10");
            QTest::addRow("list taking text, %s", where)
                << 3 << same << QStringLiteral("25") << QStringLiteral("25");
            // Each click on the box toggles it, and so does the space bar.
            QTest::addRow("check box, %s", where)
                << 5 << same << QStringLiteral(" ") << QString::fromLatin1(same ? "N" : "Y");
        }
    }
    void keysTypedRightAfterAClickAllLand() {
        QFETCH(int, column);
        QFETCH(bool, same_cell);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        std::vector<GridColumn> cols(6);
        cols[1] = {"Text", "", 80, CellEditor::Text, false, false, std::nullopt, {}, {}};
        std::vector<std::string> numbers;
        for (int i = 0; i < 128; ++i) numbers.push_back(std::to_string(i));
        cols[2] = {"Position", "", 80, CellEditor::List, false, false, std::nullopt, numbers, {}};
        cols[3] = {"Value", "",    80,           CellEditor::EditableList,
                   false,   false, std::nullopt, {"Pressed", "Released"},
                   {}};
        cols[4] = {"Other", "", 80, CellEditor::Text, false, false, std::nullopt, {}, {}};
        cols[5] = {"Enable", "", 50, CellEditor::CheckBox, false, false, std::nullopt, {}, {}};
        Grid g(20, cols);
        for (int c = 1; c <= 4; ++c) g.set_text(3, c, c == 3 ? "Pressed" : "12");
        g.set_text(3, 5, "Y");
        view->set_grid(&g);
        view->setFocus();
        // The row is current from an earlier click; then the cell is clicked and typed into at once.
        const int first = same_cell ? column : 4;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(idx(3, first)).center());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        if (auto* open = view->viewport()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            open && open->isVisible()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(idx(3, column)).center());
        for (QChar ch : typed) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        if (column != 5) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QString::fromStdString(g.text(3, column)), expected);
        view->set_grid(&grid);
    }

    void typedTextIsNotAChoice() {
        QSignalSpy chosen(view, &GridView::itemChosen);
        GridListEditor* combo = open_list(2, ColEvent);
        QVERIFY(combo != nullptr && combo->isEditable());
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("12.5"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(grid.text(2, ColEvent), std::string("12.5"));
        QCOMPARE(chosen.count(), 0);

        // Picking from the same kind of list is reported.
        combo = open_list(3, ColEvent);
        QVERIFY(combo != nullptr);
        combo->showPopup();
        auto* popup = qobject_cast<QListView*>(combo->view());
        QTRY_VERIFY(popup->isVisible());
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(popup->model()->index(0, 0)).center());
        QTRY_COMPARE(grid.text(3, ColEvent), std::string("Pressed"));
        QCOMPARE(chosen.count(), 1);
    }

    void rowHeaderClickSelectsRow() {
        QHeaderView* vh = view->verticalHeader();
        int y = vh->sectionViewportPosition(8) + vh->sectionSize(8) / 2;
        QTest::mouseClick(vh->viewport(), Qt::LeftButton, {}, QPoint(vh->width() / 2, y));
        QTRY_VERIFY(view->selectionModel()->isRowSelected(8, QModelIndex()));
        QCOMPARE(view->current_row(), 9);
    }

    void headerMenuAndFit() {
        QSignalSpy spy(view, &GridView::headerMenuRequested);
        QMenu menu;
        menu.addAction(QStringLiteral("Select All"));
        view->set_header_menu(ColKind, &menu);
        QHeaderView* hh = view->horizontalHeader();
        QPoint p(hh->sectionViewportPosition(ColKind) + 10, hh->height() / 2);
        emit hh->customContextMenuRequested(p);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), int(ColKind));
        QTRY_VERIFY(menu.isVisible());
        menu.hide();

        grid.set_text(1, ColText, "a rather long text that does not fit");
        view->refresh();
        view->fit_column(ColText);
        QVERIFY(view->columnWidth(ColText) > 150);
    }

    // A pasted text of megabytes is kept whole and edited whole, but a cell shows only its
    // start: eliding all of it took the window minutes to paint.
    void aHugeCellShowsItsStartAndKeepsItsText() {
        std::string huge(7u << 20, 'x');
        huge.replace(1022, 2, "\xC3\xA9");  // a letter across the cut
        grid.set_text(3, ColText, huge);
        view->refresh();
        auto* m = view->grid_model();
        const QString shown = m->data(idx(3, ColText), Qt::DisplayRole).toString();
        QVERIFY(shown.size() <= 1025);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QCOMPARE(shown.left(1022), QString(1022, QLatin1Char('x')));
        QVERIFY(!shown.contains(QChar::ReplacementCharacter));
        QCOMPARE(m->data(idx(3, ColText), Qt::EditRole).toString().size(), qsizetype(huge.size() - 1));
        QVERIFY(m->data(idx(3, ColText), Qt::AccessibleTextRole).toString().size() < 1100);
        grid.set_text(4, ColText, "short");
        QCOMPARE(m->data(idx(4, ColText), Qt::DisplayRole).toString(), QStringLiteral("short"));
        // The view paints it, and fitting the column to it stays within the window's reach.
        QVERIFY(!view->viewport()->grab().isNull());
        view->resizeColumnToContents(ColText);
        QVERIFY(view->columnWidth(ColText) < 20000);
        QCOMPARE(grid.text(3, ColText), huge);
    }

    void headerDoubleClickFollowsOption() {
        bool option = false;
        view->set_header_double_click_rule([&option] { return option; });
        grid.set_text(1, ColText, "a rather long text that does not fit");
        view->refresh();
        emit view->horizontalHeader()->sectionDoubleClicked(ColText);
        QCOMPARE(view->columnWidth(ColText), 80);
        option = true;
        emit view->horizontalHeader()->sectionDoubleClicked(ColText);
        QVERIFY(view->columnWidth(ColText) > 150);
    }

    // A change of focus or of the active window changes the look of the current cell (its
    // focus frame) and, where the palette's inactive colours differ, of the selected cells:
    // the screen shows what painting the whole table afresh shows, and where those colours
    // are alike only the cells that change are painted again, not the whole table.
    void focusAndActivationRepaintWhatTheyChange() {
        for (const bool alike : {true, false}) {
            for (const bool grid_view : {true, false}) {
                const QByteArray name = QByteArray(grid_view ? "GridView" : "QTableWidget") +
                                        (alike ? ", alike colours" : ", inactive colours");
                Grid cells = make_grid();
                QWidget window;
                auto* layout = new QVBoxLayout(&window);
                QAbstractItemView* table = nullptr;
                if (grid_view) {
                    auto* v = new GridView;
                    v->set_grid(&cells);
                    table = v;
                } else {
                    auto* w = new SteadyView<QTableWidget>(30, 4);
                    for (int r = 0; r < 30; ++r)
                        for (int c = 0; c < 4; ++c)
                            w->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1.%2").arg(r).arg(c)));
                    table = w;
                }
                QPalette colours = table->palette();
                for (int role = 0; role < QPalette::NColorRoles; ++role) {
                    const auto r = static_cast<QPalette::ColorRole>(role);
                    colours.setBrush(QPalette::Inactive, r, colours.brush(QPalette::Active, r));
                }
                colours.setColor(QPalette::Active, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
                colours.setColor(QPalette::Inactive, QPalette::Highlight,
                                 alike ? QColor(0x30, 0x8c, 0xc6) : QColor(0xc0, 0xc0, 0xc0));
                table->setPalette(colours);
                auto* button = new QPushButton(QStringLiteral("OK"));
                layout->addWidget(table);
                layout->addWidget(button);
                window.resize(600, 400);
                window.show();
                window.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&window));
                QWidget other;
                other.resize(100, 100);
                table->setFocus(Qt::TabFocusReason);
                // A current cell and a block of cells selected from it, as the keys make them.
                QTest::keyClick(table, Qt::Key_Down);
                QTest::keyClick(table, Qt::Key_Right);
                QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
                QTest::keyClick(table, Qt::Key_Right, Qt::ShiftModifier);
                QCoreApplication::processEvents();
                QCOMPARE(table->selectionModel()->selectedIndexes().size(), 4);
                PaintLog log(table->viewport());
                const std::pair<const char*, std::function<void()>> steps[] = {
                    {"focus to the button", [&] { button->setFocus(Qt::TabFocusReason); }},
                    {"focus back to the table", [&] { table->setFocus(Qt::BacktabFocusReason); }},
                    {"another window active",
                     [&] {
                         other.show();
                         other.activateWindow();
                         QVERIFY(QTest::qWaitForWindowActive(&other));
                     }},
                    {"the window active again",
                     [&] {
                         window.activateWindow();
                         QVERIFY(QTest::qWaitForWindowActive(&window));
                     }},
                };
                for (const auto& [what, step] : steps) {
                    const QByteArray where = name + ", " + what;
                    log.clear();
                    step();
                    QCoreApplication::processEvents();
                    QCoreApplication::processEvents();
                    const QRegion painted = log.painted;
                    const QImage screen = shown(window);
                    table->repaint();
                    table->viewport()->repaint();
                    QVERIFY2(screen == shown(window), where.constData());
                    if (!alike) continue;
                    // The current cell and the selected block with the grid lines inside it.
                    QRegion changing = table->visualRect(table->currentIndex());
                    for (const QItemSelectionRange& r : table->selectionModel()->selection())
                        changing += table->visualRect(r.topLeft()).united(table->visualRect(r.bottomRight()));
                    QVERIFY2(!painted.isEmpty(), where.constData());
                    QVERIFY2((painted - changing).isEmpty(), where.constData());
                }
            }
        }
    }

    void enterKeyFollowsOption() {
        bool option = true;
        view->set_enter_key_rule([&option] { return option; });
        view->setFocus();
        view->set_current_cell({512, ColEvent});
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->current_cell().row, 1);
        QCOMPARE(view->current_cell().col, int(ColEnable));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->current_cell().col, int(ColKind));
        option = false;
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->current_cell().col, int(ColKind));
    }
};

QTEST_MAIN(TestGridView)
#include "test_grid_view.moc"
