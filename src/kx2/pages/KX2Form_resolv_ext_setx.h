#pragma once
// Resolver settings dialog: the resolver's transformation ratio, sine/cosine balancing
// and excitation frequency, the resolver phase and the eight fault bits of the
// resolver-to-digital converter, and the converter's reset. Modal; the opener sets the
// image index (0 the connected drive, 1 the drive file) before showing it.
#include <QDialog>
#include <cstdint>
#include <memory>

#include "controls/MemoUpDwx.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTimer;
class Upanel;

class TKX2Form_resolv_ext_set : public QDialog {
public:
    explicit TKX2Form_resolv_ext_set(QWidget* owner);
    ~TKX2Form_resolv_ext_set() override;

    QFrame* ControlBar_resolv = nullptr;
    QPushButton* BitBtn_reset_resolver = nullptr;
    QGroupBox* GroupBox_resolver_setup = nullptr;
    Upanel* FlowPanel_resolv_amplitude = nullptr;
    Upanel* FlowPanel_resolv_balancing = nullptr;
    Upanel* FlowPanel_resolv_freq = nullptr;
    Upanel* Panel_res_posx_str = nullptr;
    QLabel* Panel_res_posx_dat = nullptr;
    QLabel* Panel_res_posx_dat_deg = nullptr;
    QGroupBox* GroupBox_resolver_stato = nullptr;
    QTableWidget* StringGrid_resolver_stato = nullptr;
    QFrame* Panel_close = nullptr;
    QPushButton* BitBtn_close = nullptr;
    QStatusBar* StatusBar_Com = nullptr;
    QTimer* Timer_com = nullptr;

    std::uint8_t image_index = 0;
    std::uint16_t shown_phase = 0;
    std::uint16_t status_copy = 0;
    std::uint32_t last_request = 0;
    // Ratio (60), balancing (62), frequency (64); they exist while the dialog is shown.
    std::unique_ptr<MemoUpDwx<std::uint16_t>> edits[3];

    void FormShow();
    void FormClose();
    void BitBtn_reset_resolverClick();
    void Timer_comTimer();
    void set_texts();
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
};

// Creates the dialog for an image, shows it modally and deletes it.
void KX2resolv_open(QWidget* owner, int image);
// The dialog while it is shown (null otherwise).
TKX2Form_resolv_ext_set* KX2resolv_dialog();
