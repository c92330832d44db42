#pragma once
#include <QDialog>
#include <array>
#include <string>

#include "app/app_context.h"
#include "report/data_map.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace varnisto {

// The data map of the active configuration: the read data area, the write data area and the
// DALI-2 data array as grids of 16 bytes a line, each byte coloured by the row that uses it
// (its row number in the cell, the Mnemonic in the tool tip), free bytes white, bytes shared on
// different bits amber, bytes used twice red; beside each grid the rows with their bytes.
class TFDataMap : public QDialog {
    Q_OBJECT
public:
    explicit TFDataMap(AppContext& ctx, QWidget* parent = nullptr);

    // (Re)applies every text from the string table.
    void Set_Lang();
    // Reads the Modbus and DALI-2 files of the active configuration and draws their map.
    // Throws VarnistoError when a file cannot be read or is not well-formed.
    void Show_Data();

    // For a closed map: gives back its cells, which the next Show_Data makes again.
    void release_contents();
    // What the user left, for a map made again in its place: its size.
    struct Kept {
        QSize size;
    };
    Kept kept() const { return {size()}; }
    void take(const Kept& kept) { resize(kept.size); }

    const report::DataMap& map() const { return map_; }
    QTableWidget* grid(int area) const { return grids_[static_cast<size_t>(area)]; }
    QTableWidget* legend(int area) const { return legends_[static_cast<size_t>(area)]; }

private:
    void fill(int area);

    AppContext& ctx_;
    report::DataMap map_;
    QLabel* L_SW_Code_ = nullptr;
    QLabel* L_SW_Desc_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::array<QLabel*, 3> keys_{};
    std::array<QTableWidget*, 3> grids_{};
    std::array<QTableWidget*, 3> legends_{};
    QPushButton* Btn_Close_ = nullptr;
};

}  // namespace varnisto
