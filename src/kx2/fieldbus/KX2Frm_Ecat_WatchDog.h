#pragma once
// EtherCAT watchdog page ("Watchdog"): the watchdog divider, the process-data and PDI
// watchdog times (also in ms), counters and status from the ESC register mirror, and
// the drive's sync type (object 2057h). Read only.
#include "kx2/fieldbus/Kx2ecatpage.h"

class TKX2Frame_Ecat_WatchDog : public Kx2ecat_regpage {
public:
    explicit TKX2Frame_Ecat_WatchDog(int image);
    QGroupBox *GroupBox_WatchDog = nullptr, *GroupBox_WatchDog_process_data = nullptr, *GroupBox_WatchDog_PDI = nullptr;
    Upanel *Panel_WD_Divider_str = nullptr, *Panel_WD_Time_Proc_Data_str = nullptr,
           *Panel_WD_Cnt_Proc_Data_str = nullptr, *Panel_WD_Status_Proc_Data_str = nullptr,
           *Panel_WD_Time_PDI_str = nullptr, *Panel_WD_Cnt_PDI_str = nullptr, *Panel_WD_ESC_DL_Status_str = nullptr;
    QLabel *Panel_WD_Divider_dat = nullptr, *Panel_WD_Time_Proc_Data_dat = nullptr,
           *Panel_WD_Time_Proc_Data_dat_ms = nullptr, *Panel_WD_Cnt_Proc_Data_dat = nullptr,
           *Panel_WD_Status_Proc_Data_dat = nullptr, *Panel_WD_Time_PDI_dat = nullptr,
           *Panel_WD_Time_PDI_dat_ms = nullptr, *Panel_WD_Cnt_PDI_dat = nullptr, *Panel_WD_ESC_DL_Status_dat = nullptr;

protected:
    void show_registers(bool all) override;
    void show_dashes() override;
    void on_texts() override;

private:
    void show_times();
};

// Factory of the page's tree node.
Vpage* KX2ecat_wdog_make(const _Page_Node* node, int image);
