#pragma once
// Fieldbus settings page: how the drive is controlled (its inputs or the fieldbus of
// its option board), the communication settings of each fieldbus, the rotary
// selectors beside the values in memory, the Profinet names and IP address and the
// drive's own device name.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <array>
#include <string>

#include "kx2/pages/Kx2page.h"

// A sheet of a bus with an address and a bit rate (Modbus, CANopen): the values in
// memory, the rotary selectors beside them and the timeout alarm.
struct KX2field_bus_serial {
    Kx2Edit* address = nullptr;
    QLabel* bit_rate_caption = nullptr;
    QComboBox* bit_rate = nullptr;
    QLabel* address_selector = nullptr;
    QLabel* address_selector_dat = nullptr;
    QLabel* bit_rate_selector = nullptr;
    QLabel* bit_rate_selector_dat = nullptr;
    QGroupBox* timeout_group = nullptr;
    Kx2Edit* timeout = nullptr;
    KX2page_on_off timeout_enable;
};

// A text the drive keeps (device name, Profinet name, IP address): the caption panel with
// the edit at its right, and the save button in its panel (Panel_salva_...) below.
struct KX2field_bus_entry {
    QLabel* caption = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* save = nullptr;
};

class TKX2Frame_field_bus : public TKX2Frame_page {
public:
    explicit TKX2Frame_field_bus(int image);

    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;
    // The page's helpers fill single controls under the same guard.
    using TKX2Frame_page::Filling;

    QLabel* Panel_bus_control_type = nullptr;
    QComboBox* ComboBox_bus_control_type = nullptr;
    QWidget* Panel_mode_addr_bit_rate_row = nullptr;
    QLabel* Panel_mode_addr_bit_rate = nullptr;
    QComboBox* ComboBox_mode_addr_bit_rate = nullptr;
    QStackedWidget* PageControl_filed_bus = nullptr;
    QWidget* TabSheet_ModBus = nullptr;
    QWidget* TabSheet_CanOpen = nullptr;
    QWidget* TabSheet_EtherCat = nullptr;
    QWidget* TabSheet_Profinet = nullptr;
    QWidget* TabSheet_ProfiBus = nullptr;
    // Memory and selector groups: Modbus, CANopen, EtherCAT, Profibus.
    std::array<QGroupBox*, 4> memory{};
    std::array<QGroupBox*, 4> selector{};
    // Modbus (address 92, timeout 98) with its parity, CANopen (node ID 100, timeout 104).
    KX2field_bus_serial modbus, canopen;
    QLabel* Panel_modbus_parity = nullptr;
    QComboBox* ComboBox_modbus_parity = nullptr;
    // EtherCAT
    Kx2Edit* station_alias = nullptr;  // FlowPanel_cfg_station_alias (106)
    QLabel* Panel_ecat_addr_selector = nullptr;
    QLabel* Panel_ecat_addr_selector_dat = nullptr;
    // Profinet
    QGroupBox* GroupBox_prf_namedev = nullptr;
    KX2field_bus_entry prf_name;  // Panel_prf_namedev, Edit_prf_namedev, BitBtn_Salva_prf_namedev
    KX2field_bus_entry ip;        // Panel_prf_ip_address, MaskEditIp_Address, BitBtn_prf_ip_address
    // Profibus
    Kx2Edit* profibus_addr = nullptr;  // FlowPanel_profibus_addr (110)
    QLabel* Panel_prfb_addr_selector = nullptr;
    QLabel* Panel_prfb_addr_selector_dat = nullptr;  // never filled
    // Device name
    QGroupBox* GroupBox_device_name = nullptr;
    KX2field_bus_entry name;  // Panel_nome, Edit_name, BitBtn_Salva

    // Per frame (with the base's time of the last request): which request comes next,
    // and the ticks the red save confirmation still shows.
    std::uint8_t toggle = 0;
    std::uint8_t colour_count = 0;

    void ComboBox_bus_control_typeChange();
    void ComboBox_mode_addr_bit_rateChange();
    void ComboBox_modbus_parityChange();
    void Edit_nameChange();
    void BitBtn_SalvaClick();
    void Edit_prf_namedevChange();
    void BitBtn_Salva_prf_namedevClick();
    void MaskEditIp_AddressChange();
    void MaskEditIp_AddressExit();
    void BitBtn_prf_ip_addressClick();
    void Timer_comTimer();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The page shown for an image index, or null.
TKX2Frame_field_bus* KX2field_bus_frame(int image);

// Sets the caption (parent panel) and memo font colour of an edit and enables or
// disables its memo and up-down.
void KX2fieldbus_set_editor_state(Kx2Edit* edit, std::uint32_t colour, bool enabled);

// The four numbers of an IP text of four three-character fields at 0, 4, 8 and 12
// (blanks skipped; a field may hold up to three digits, so up to 999); first number
// first.
std::array<unsigned, 4> KX2field_bus_parse_ip(const QString& text);
// "192.168.  1. 10": each number right-aligned in three characters.
QString KX2field_bus_format_ip(const std::array<unsigned, 4>& n);
// A name as the drive keeps it: the text encoded to 8 bits (a character without an
// 8-bit code becomes '?'), cut to `size` bytes and NUL-padded to the whole field.
std::string KX2field_bus_name_bytes(const QString& text, std::size_t size);
// The text of a name field of `size` bytes that need not end with a NUL.
QString KX2field_bus_name_text(const std::uint8_t* bytes, std::size_t size);
