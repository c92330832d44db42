#pragma once
#include <QAbstractButton>
#include <QDialog>
#include <array>

#include "app/app_context.h"
#include "params/par_gen.h"
#include "ui/save_guard.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnisto {

// The 11 x 11 picture button in a group box's corner: a small cross (collapse) or plus (expand).
// Tab reaches it, Space or Enter presses it, and a frame in the highlight colour shows the focus.
class CornerButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { Cross, Plus };
    CornerButton(Glyph glyph, QWidget* parent);
    QSize sizeHint() const override { return {11, 11}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Glyph glyph_;
};

// Communication parameters of the converter (ParGen.xml): three collapsible group boxes,
// Modbus Master, DALI and Ethernet. Each showing refills the fields from the file.
class TFParGen : public QDialog {
    Q_OBJECT
public:
    explicit TFParGen(AppContext& ctx, QWidget* parent = nullptr);

    // (Re)applies the texts from the string table.
    void Set_Lang();
    // Loads ParGen_File into the fields (a broken file is shown and leaves them as they
    // were), clears Is_Change and lays the boxes out.
    void FormShow();
    // Stacks the boxes, places the buttons and sizes the window.
    void Move_GroupBoxs();
    // Moves the window down to the top of the screen when it lies above it.
    void FormActivate();

    // The values the fields show now.
    ParGen collect() const;
    // Shows `p` in the fields.
    void fill(const ParGen& p);
    // True once the user has changed anything since the fields were last filled.
    bool Is_Change() const { return Is_Change_; }
    bool GB_Modbus_Master_Visible() const { return expanded_[0]; }
    bool GB_DALI_Visible() const { return expanded_[1]; }
    bool GB_Modbus_TCP_Slave_Visible() const { return expanded_[2]; }
    // What the user left, for a dialog made again in its place: the boxes open or closed.
    struct Kept {
        std::array<bool, 3> expanded{true, true, true};
    };
    Kept kept() const { return {expanded_}; }
    void take(const Kept& kept);

public slots:
    // Data check, then save (holding the folder's lock, asking before overwriting a change
    // another program made since the showing); closes with OK only when the file has been written.
    void Btn_OKClick();
    // Closes with Cancel, asking first when something was changed.
    void Btn_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    // Escape does what Cancel does (the close box still closes without asking).
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum Box { Box_Modbus_Master, Box_DALI, Box_Ethernet, Box_Count };

    void Collapse_Expand_Creation();
    void TAB_order();
    // Names every field for screen readers (part of Set_Lang).
    void name_controls();
    void set_expanded(int box, bool expanded);
    void On_Change() { Is_Change_ = true; }

    AppContext& ctx_;
    // ParGen_File as it was read, so that OK asks before overwriting another program's change.
    SaveGuard save_guard_;
    bool Is_Change_ = false;
    std::array<bool, Box_Count> expanded_{true, true, true};

    QLabel* L_SW_Code_;
    QLabel* L_SW_Desc_;
    std::array<QGroupBox*, Box_Count> boxes_{};
    std::array<CornerButton*, Box_Count> collapse_{};
    std::array<CornerButton*, Box_Count> expande_{};

    // Modbus Master
    QLabel* L_Modbus_Master_Serial_;
    QLabel* L_Modbus_Master_Baud_;
    QLabel* L_Modbus_Master_Parity_;
    QLabel* L_Modbus_Master_Stop_Bit_;
    QLabel* L_Modbus_Master_TimeOut_;
    QLabel* L_Modbus_Master_Cyclic_Delay_;
    QComboBox* CB_Serial_Modbus_Master_;
    QComboBox* CB_Baud_Modbus_Master_;
    QComboBox* CB_Par_Modbus_Master_;
    QComboBox* CB_StopBits_Modbus_Master_;
    QLineEdit* E_TO_Modbus_Master_;
    QLineEdit* E_CD_Modbus_Master_;
    QCheckBox* CB_Modbus_Master_Map_DALI_;

    // DALI
    QLabel* L_DALI_Console_Port_;
    QLineEdit* E_DALI_Console_Port_;
    QCheckBox* CB_DALI_SwitchOff_;
    QLabel* L_DALI_TimeOut_;
    QLineEdit* E_DALI_TimeOut_;
    QCheckBox* CB_DALI_En_DALI2_;
    QCheckBox* CB_DALI_Disable_Scan_;

    // Ethernet
    QLabel* L_ModTCPs_IP_;
    QLabel* L_ModTCPs_SM_;
    QCheckBox* CB_ModTCPs_EN_GAT_;
    std::array<QLineEdit*, 4> E_IP_{};
    std::array<QLineEdit*, 4> E_SM_{};
    std::array<QLineEdit*, 4> E_GAT_{};

    QPushButton* Btn_OK_;
    QPushButton* Btn_Cancel_;
};

}  // namespace varnisto
