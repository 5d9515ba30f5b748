#pragma once
// DS301 communication data page ("Dati Comunicazione"): COB-ID SYNC, guard time, life
// time factor, COB-ID EMCY, the SDO COB-IDs, and the "Store Parameters" command (1010h,1)
// with the progress of the drive's store.
//
// A store runs so: the button (allowed while the drive answers, the PC may edit and
// the drive does not hold writes back) raises a request; the next store run puts the
// "save" signature into the entry, zeroes its progress, stops the page timer and
// starts a 500 ms pause; when the pause ends the timer runs again and the signature is
// written, after the rule, the connection and the drive's identity were checked once
// more. A request is dropped when the link stops or another drive is identified
// before it is sent, and when the page is shown anew.
#include <memory>

#include "canopen/Ds301.h"
#include "controls/Descpage.h"
#include "controls/MemoUpDwx.h"
#include "platform/Ucontrols.h"

class QPushButton;

class TKX2Frame_CanDS301_Dat_Com : public Descpage {
public:
    explicit TKX2Frame_CanDS301_Dat_Com(int image);

    QGroupBox* GroupBox_DS301_dat_com = nullptr;
    Upanel *Panel_can_cob_id_sync_srt = nullptr, *Panel_can_COB_ID_emergency_srt = nullptr,
           *Panel_sdo_cob_id_client_srt = nullptr, *Panel_sdo_cob_id_Server_srt = nullptr;
    QLabel *Panel_can_cob_id_sync_dat = nullptr, *Panel_can_COB_ID_emergency_dat = nullptr,
           *Panel_sdo_cob_id_client_dat = nullptr, *Panel_sdo_cob_id_Server_dat = nullptr;
    // The edits go before their panels (members die before the page's widgets).
    std::unique_ptr<MemoUpDwx<std::uint16_t>> FlowPanel_com_guard_time;
    std::unique_ptr<MemoUpDwx<std::uint8_t>> FlowPanel_com_life_time_factor;
    QGroupBox* GroupBox_store_parameters = nullptr;
    Can_grid* StringGrid_par_write = nullptr;
    QPushButton* BitBtn_save0 = nullptr;
    // The pause between the start of a store and the write of its signature.
    QTimer* store_pause = nullptr;

    void BitBtn_save0Click();
    // End of the store pause (the timeout of store_pause; public for tests).
    void store_pause_done();
    // The store button's rule: drive answering, PC may edit, drive not holding writes back.
    static bool store_allowed();
    bool store_requested() const { return store_request; }
    // What a cell of the store grid shows.
    Can_cell store_cell(int col, int row) const;

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;

private:
    void store_run();
    bool same_drive() const;

    bool store_request = false;
    bool store_armed = false;  // a pause is running and its write is still due
    std::uint32_t last_store = 0;
    std::uint32_t request_ident = 0;  // identification count of the link when the request was made
};

Vpage* KX2can_ds301_comm_make(const _Page_Node* node, int image);
