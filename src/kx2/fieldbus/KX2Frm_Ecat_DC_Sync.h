#pragma once
// EtherCAT DC sync page ("DC Sync"): the distributed-clock activation with its two
// bits, the SYNC0 cycle time, the system time difference, the speed counter start and
// the two filter depths from the ESC register mirror, and the drive's sync type
// (object 2057h). Read only.
#include "kx2/fieldbus/Kx2ecatpage.h"

class TKX2Frame_Ecat_DC_Sync : public Kx2ecat_regpage {
public:
    explicit TKX2Frame_Ecat_DC_Sync(int image);
    QGroupBox *GroupBox_DC_Sync = nullptr, *GroupBox_DC_Sync_par = nullptr, *GroupBox_DC_Sync_Ctrl = nullptr;
    Upanel *Panel_Reg_DC_Activation_str = nullptr, *Panel_Bit0_Sync_Out_Unit_activation_str = nullptr,
           *Panel_Bit1_SYNC0_generation_str = nullptr, *Panel_cycleTimeSync0_str = nullptr,
           *Panel_Panel_SystemTimeDiff_str = nullptr, *Panel_Speed_Counter_Start_str = nullptr,
           *Panel_SysTimeDiffFilterDepth_str = nullptr, *Panel_SpeedCounterFilterDepth_str = nullptr;
    QLabel *Panel_Reg_DC_Activation_dat = nullptr, *Panel_Bit0_Sync_Out_Unit_activation_dat = nullptr,
           *Panel_Bit1_SYNC0_generation_dat = nullptr, *Panel_cycleTimeSync0_dat = nullptr,
           *Panel_SystemTimeDiff_dat = nullptr, *Panel_Speed_Counter_Start_dat = nullptr,
           *Panel_SysTimeDiffFilterDepth_dat = nullptr, *Panel_SpeedCounterFilterDepth_dat = nullptr;

protected:
    void show_registers(bool all) override;
    void show_dashes() override;
    void on_texts() override;
};

// Factory of the page's tree node.
Vpage* KX2ecat_dc_make(const _Page_Node* node, int image);
