#pragma once
// FindBar: the find bar of the table dialogs, shown over the grid on screen. It finds the
// cells whose text holds what is typed (case ignored): every column shown, check boxes aside.
// Typing goes to the first match from the current cell on; Enter and the Next button go to the
// next match, Shift+Enter and Previous to the one before, both wrapping round; the label
// tells which match is current and how many there are. Escape closes the bar and gives the
// focus back to the grid.
#include <QFrame>
#include <QPointer>
#include <vector>

#include "lang/string_table.h"
#include "tables/grid.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace varnisto {

class GridView;

// The cells of the table `view` shows whose text holds `needle`, case ignored, row by row:
// the columns the view shows, check-box cells left out. Nothing for an empty needle.
std::vector<CellPos> find_cells(const GridView& view, const QString& needle);

class FindBar : public QFrame {
    Q_OBJECT
public:
    FindBar(const StringTable& texts, QWidget* parent);

    // Shows the bar for `view` with the focus in its field, its text selected.
    void open_on(GridView* view);
    // Searches the grid `view` (the bar stays as it is); for a change of tab.
    void set_view(GridView* view);
    // Hides the bar and gives the focus back to the grid.
    void close_bar();
    // (Re)applies the texts from the string table.
    void Set_Lang();
    // The text looked for, kept while the bar is closed.
    QString text() const;
    void set_text(const QString& text);
    // Places the bar in a corner of `cells` (the grid's cells, in the parent's coordinates):
    // top right, else whichever corner leaves the current match uncovered. Kept for the moves
    // from match to match.
    void place_over(const QRect& cells);

    // The matches as last found and the index of the current one (-1 when none is current).
    const std::vector<CellPos>& matches() const { return matches_; }
    int current_match() const { return current_; }

    // Finds again and moves to the next (`forward`) or previous match from the current cell.
    void step(bool forward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Finds the matches; `from_current` goes to the first at or after the current cell.
    void search(bool from_current);
    void go_to(int match);
    void show_count();
    // Moves the bar off the current match, within the cells last given to place_over.
    void place();

    const StringTable& texts_;
    QLabel* L_Find_ = nullptr;
    QLineEdit* E_Find_ = nullptr;
    QLabel* L_Find_Count_ = nullptr;
    QToolButton* Btn_Find_Previous_ = nullptr;
    QToolButton* Btn_Find_Next_ = nullptr;
    QToolButton* Btn_Find_Close_ = nullptr;
    QPointer<GridView> view_;
    QRect cells_;
    std::vector<CellPos> matches_;
    int current_ = -1;
};

}  // namespace varnisto
