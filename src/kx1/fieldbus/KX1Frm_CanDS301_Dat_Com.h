#pragma once
// KX1 DS301 communication data page ("Dati Comunicazione"): COB-ID SYNC, guard time and
// life time factor (editable), COB-ID EMCY, the SDO COB-IDs, and the three store
// commands of 1010h (all, DS301, DS402) with the progress of the drive's store as it
// reports it.
#include <memory>

#include "canopen/Ds301.h"
#include "kx1/fieldbus/KX1Frm_CanDS301.h"

class QPushButton;
template <class T>
class MemoUpDwx;

class TKX1Frame_CanDS301_Dat_Com : public KX1ds301_page {
public:
    explicit TKX1Frame_CanDS301_Dat_Com(int image);
    ~TKX1Frame_CanDS301_Dat_Com() override;

    Upanel *Panel_can_cob_id_sync_str = nullptr, *Panel_can_COB_ID_emergency_str = nullptr,
           *Panel_sdo_cob_id_client_str = nullptr, *Panel_sdo_cob_id_Server_str = nullptr;
    QLabel *Panel_can_cob_id_sync_dat = nullptr, *Panel_can_COB_ID_emergency_dat = nullptr,
           *Panel_sdo_cob_id_client_dat = nullptr, *Panel_sdo_cob_id_Server_dat = nullptr;
    Upanel *FlowPanel_com_guard_time = nullptr, *FlowPanel_com_life_time_factor = nullptr;
    std::unique_ptr<MemoUpDwx<std::uint16_t>> guard_time;
    std::unique_ptr<MemoUpDwx<std::uint8_t>> life_time_factor;
    QGroupBox* GroupBox_store_parameters = nullptr;
    Can_grid* StringGrid_par_write = nullptr;
    QPushButton *BitBtn_save0 = nullptr, *BitBtn_save1 = nullptr, *BitBtn_save2 = nullptr;

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

    // Store entry 1..3 (subindex of 1010h): the "save" signature written to the drive.
    void save_click(int entry);
    void BitBtn_save0Click() { save_click(1); }
    void BitBtn_save1Click() { save_click(2); }
    void BitBtn_save2Click() { save_click(3); }
    // What a cell of the store grid shows.
    Can_cell store_cell(int col, int row) const;
    // The save buttons' rule: drive answering, PC control, and (from the store refresh)
    // the drive not writing its memory.
    static bool store_allowed(std::uint8_t edit_state);

private:
    void store_refresh();
    std::int64_t last_grid_ = 0;  // time of the last store refresh
};

// The store record the grid shows (entries 1..3 of 1010h: value, done, total).
extern Ds301_store_entry KX1ds301_store[3];

Vpage* KX1can_ds301_comm_make(const _Page_Node* node, int image);
