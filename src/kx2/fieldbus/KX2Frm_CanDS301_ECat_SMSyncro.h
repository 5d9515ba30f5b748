#pragma once
// EtherCAT sync-manager synchronisation page (read-only): sync mode, cycle times and
// supported sync modes of the output (1C32h) and input (1C33h) sync managers, one tab
// each; only the visible tab's objects are polled.
#include <QTabWidget>

#include "kx2/fieldbus/Kx2ecatpage.h"

// The rows of one tab (0 output, 1 input).
struct KX2sm_sync_tab {
    enum Row { SYNC_MODE, CYCLE_TIME, SYNC_MODE_SUPP, MIN_CYCLE_TIME, CALC_COPY_TIME, DELAY_TIME, ROWS };
    QWidget* sheet = nullptr;
    Upanel* str[ROWS] = {};
    QLabel* dat[ROWS] = {};
    // Shown by the form but never filled.
    Upanel *sync0_cycle_time_str = nullptr, *cycle_time_small_cnt_str = nullptr;
    std::size_t offset[ROWS] = {};
};

// Text of a value of the row in the image field (sync mode as its table text, supported
// modes in hexadecimal, times in decimal).
QString KX2sm_sync_text(int row, const std::uint8_t* field);

class TKX2Frame_CanDS301_ECat_SMSyncro : public Kx2ecat_tabpage {
public:
    explicit TKX2Frame_CanDS301_ECat_SMSyncro(int image);
    QGroupBox* GroupBox_DS301_synchronization = nullptr;
    QTabWidget* PageControl_smsyncro = nullptr;
    KX2sm_sync_tab tabs[2];  // output, input

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;
};

// Factory of the page's tree node.
Vpage* KX2ecat_sm_sync_make(const _Page_Node* node, int image);
