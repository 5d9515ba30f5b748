#pragma once
// Profinet communication data page (the "Profinet" root of a Profinet drive's tree):
// vendor and device IDs, station name, device type, serial number, order ID, the three
// MAC addresses and the IP address, subnet mask and gateway that the drive's Profinet
// board reports. Read-only: the whole 128-byte block is read with one single-object
// read into its landing copy and taken over when the two differ.
#include "controls/Descpage.h"
#include "kx2/fieldbus/Kx2prfinfo.h"
#include "platform/Ucontrols.h"

class QLabel;
class QLineEdit;

class TKX2Frame_PrfNet_ComDat : public Descpage {
public:
    explicit TKX2Frame_PrfNet_ComDat(int image);

    QGroupBox *GroupBox_Mac = nullptr, *GroupBox_Ip = nullptr;
    Upanel *Panel_VendorID = nullptr, *Panel_DeviceID = nullptr, *Panel_StationName = nullptr,
           *Panel_DeviceVendorType = nullptr, *Panel_Serialnumber = nullptr, *Panel_OrderId = nullptr,
           *Panel_InterfaceMac = nullptr, *Panel_Port1Mac = nullptr, *Panel_Port2Mac = nullptr,
           *Panel_IPAddress = nullptr, *Panel_SubnetMask = nullptr, *Panel_Gateway = nullptr;
    QLabel *Panel_VendorID_dat = nullptr, *Panel_DeviceID_dat = nullptr, *Panel_StationName_dat = nullptr,
           *Panel_DeviceVendorType_dat = nullptr, *Panel_Serialnumber_dat = nullptr, *Panel_OrderId_dat = nullptr,
           *Panel_InterfaceMac_dat = nullptr, *Panel_Port1Mac_dat = nullptr, *Panel_Port2Mac_dat = nullptr;
    QLineEdit *MaskEditIp_Address = nullptr, *MaskEditSubnetMask = nullptr, *MaskEditGateway = nullptr;

    int shows = 0;  // times the whole block was written into the controls (tests)

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    void show_block(const std::uint8_t* block);
    std::uint32_t last_read = 0;  // time of the last block read the link took
};

// The block and its landing copy in the runtime record.
std::uint8_t* KX2pn_com_block();
std::uint8_t* KX2pn_com_landing();

Vpage* KX2prfnet_com_make(const _Page_Node* node, int image);
