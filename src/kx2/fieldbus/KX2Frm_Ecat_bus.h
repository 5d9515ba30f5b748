#pragma once
// EtherCAT state page ("EtherCat", root of the EtherCAT page tree): the AL control, AL
// status and AL status code registers of the drive's slave controller, the state name,
// the text of the status code and the EtherCAT state diagram. The registers come from
// the ESC register mirror, read with list reads of the general dictionary.
#include "controls/Descpage.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"

class TKX2Frame_Ecat_bus : public Descpage {
public:
    explicit TKX2Frame_Ecat_bus(int image);
    QGroupBox* GroupBox_state_machine = nullptr;
    Uimage* Image_block_control = nullptr;
    Upanel *Panel_AlStatusCode1_str = nullptr, *Panel_AlStatus_str = nullptr, *Panel_AlControl_str = nullptr,
           *Panel_AlStatusCode2_str = nullptr;
    QLabel *Panel_AlStatusCode1_dat = nullptr, *Panel_AlStatus_dat = nullptr, *Panel_state_machine_dat = nullptr,
           *Panel_AlControl_dat = nullptr, *Panel_AlStatusCode2_dat = nullptr;
    // The state index the diagram shows and whether it is drawn active.
    int drawn_state = 0;
    bool drawn_online = false;

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    void draw(int state, bool online);
    void show_status();
    void show_code();
    void blank();
};

// Factory of the page's tree node.
Vpage* KX2ecat_bus_make(const _Page_Node* node, int image);
