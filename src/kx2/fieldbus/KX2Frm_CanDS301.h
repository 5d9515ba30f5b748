#pragma once
// CANopen / EtherCAT DS301 identity page ("CanOpen DS301"): device type, device name,
// software version, vendor ID, product code and revision number of the connected drive,
// read-only. The values live outside the image (runtime record); the drive file window
// shows only device type and vendor ID.
#include "canopen/Ds301.h"
#include "controls/Descpage.h"
#include "platform/Ucontrols.h"

class TKX2Frame_CanDS301 : public Descpage {
public:
    explicit TKX2Frame_CanDS301(int image);

    QGroupBox* GroupBox_DS301 = nullptr;
    Upanel *Panel_can_device_type_srt = nullptr, *Panel_can_device_name_str = nullptr,
           *Panel_can_software_version = nullptr, *Panel_can_vendor_ID_srt = nullptr,
           *Panel_can_product_code_srt = nullptr, *Panel_can_revision_number_srt = nullptr,
           *Panel_can_serial_number_srt = nullptr;
    QLabel *Panel_can_device_type_dat = nullptr, *Panel_can_device_name_dat = nullptr,
           *Panel_can_software_version_dat = nullptr, *Panel_can_vendor_ID_dat = nullptr,
           *Panel_can_product_code_dat = nullptr, *Panel_can_revision_number_dat = nullptr,
           *Panel_can_serial_number_dat = nullptr;

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    std::uint32_t read_time = 0;  // time of the last accepted list read
};

// Factory of the page's tree nodes (CANopen and EtherCAT).
Vpage* KX2can_ds301_make(const _Page_Node* node, int image);
