#pragma once
// EtherCAT watchdog page ("Watchdog"): the watchdog divider, the process-data and PDI
// watchdog times (also in ms), counters and status from the ESC register mirror, and
// the drive's sync type (object 2057h). Read only.
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_Ecat_WatchDog : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_Ecat_WatchDog(int image);
    QGroupBox *GroupBox_WatchDog = nullptr, *GroupBox_WatchDog_process_data = nullptr, *GroupBox_WatchDog_PDI = nullptr;
    Upanel *Panel_sync_mode_set_str = nullptr, *Panel_WD_Divider_str = nullptr, *Panel_WD_Time_Proc_Data_str = nullptr,
           *Panel_WD_Cnt_Proc_Data_str = nullptr, *Panel_WD_Status_Proc_Data_str = nullptr,
           *Panel_WD_Time_PDI_str = nullptr, *Panel_WD_Cnt_PDI_str = nullptr, *Panel_WD_ESC_DL_Status_str = nullptr;
    QLabel *Panel_sync_mode_set_dat = nullptr, *Panel_WD_Divider_dat = nullptr, *Panel_WD_Time_Proc_Data_dat = nullptr,
           *Panel_WD_Time_Proc_Data_dat_ms = nullptr, *Panel_WD_Cnt_Proc_Data_dat = nullptr,
           *Panel_WD_Status_Proc_Data_dat = nullptr, *Panel_WD_Time_PDI_dat = nullptr,
           *Panel_WD_Time_PDI_dat_ms = nullptr, *Panel_WD_Cnt_PDI_dat = nullptr, *Panel_WD_ESC_DL_Status_dat = nullptr;
    void show_values() override;
    void set_texts() override;
    void tick() override;
    bool alternate = false;  // the next read is the register list

private:
    void show_times();
};

// Factory of the page's tree node.
Vpage* KX2ecat_wdog_make(const _Page_Node* node, int image);
