#pragma once
// KX1 field bus page: the control source (the fieldbus type of the whole KX1
// application), where address and bit rate come from, the Modbus address, bit rate
// and parity, the CANopen node ID and bit rate, the communication time-out alarms,
// and the drive's address/bit-rate selector, polled.
#include <cstddef>
#include <cstdint>

#include "kx1/pages/KX1Frm_util.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

class KX1field_bus_page : public KX1hand_page {
public:
    explicit KX1field_bus_page(int image);
    ~KX1field_bus_page() override;

    void show_values() override;
    void set_texts() override;

    void show_modbus();
    void show_canopen();
    void show_bus_type();
    // The drive's address/bit-rate selector when it changed (drive page).
    void show_selector();

    Upanel* Panel_bus_control_type = nullptr;
    QComboBox* ComboBox_bus_control_type = nullptr;
    Upanel* Panel_mode_addr_bit_rate = nullptr;
    QComboBox* ComboBox_mode_addr_bit_rate = nullptr;
    QTabWidget* PageControl_filed_bus = nullptr;
    QWidget* TabSheet_ModBus = nullptr;
    QWidget* TabSheet_CanOpen = nullptr;
    // Modbus tab.
    QGroupBox* GroupBox_mdb_memoria = nullptr;
    Upanel* FlowPanel_mdb_addr_mem = nullptr;
    Upanel* Panel_modbus_bit_rate = nullptr;
    QComboBox* ComboBox_modbus_bit_rate = nullptr;
    QGroupBox* GroupBox_mdb_selettore = nullptr;
    Upanel* Panel_mdb_addr_selector = nullptr;
    QLabel* Panel_mdb_addr_selector_dat = nullptr;
    Upanel* Panel_mdb_bit_rate_selector = nullptr;
    QLabel* Panel_mdb_bit_rate_selector_dat = nullptr;
    Upanel* Panel_modbus_parity = nullptr;
    QComboBox* ComboBox_modbus_parity = nullptr;
    QGroupBox* GroupBox_mdb_alarm_timeout = nullptr;
    Upanel* FlowPanel_mdb_timeout = nullptr;
    QCheckBox* CheckBox_mdb_timeout_enable = nullptr;
    QLabel* Panel_mdb_timeout_on_off = nullptr;
    // CANopen tab.
    QGroupBox* GroupBox_can_memoria = nullptr;
    Upanel* FlowPanel_canbus_node_id = nullptr;
    Upanel* Panel_canopen_bit_rate = nullptr;
    QComboBox* ComboBox_canopen_bit_rate = nullptr;
    QGroupBox* GroupBox_can_selettore = nullptr;
    Upanel* Panel_can_addr_selector = nullptr;
    QLabel* Panel_can_addr_selector_dat = nullptr;
    Upanel* Panel_can_bit_rate_selector = nullptr;
    QLabel* Panel_can_bit_rate_selector_dat = nullptr;
    QGroupBox* GroupBox_can_alarm_timeout = nullptr;
    Upanel* FlowPanel_can_timeout = nullptr;
    QCheckBox* CheckBox_can_timeout_enable = nullptr;
    QLabel* Panel_can_timeout_on_off = nullptr;
    MemoUpDwx<std::uint16_t>* edit_node_id = nullptr;
    MemoUpDwx<std::uint16_t>* edit_mdb_addr = nullptr;
    MemoUpDwx<std::uint16_t>* edit_mdb_timeout = nullptr;
    MemoUpDwx<std::uint16_t>* edit_can_timeout = nullptr;

protected:
    void on_edit_state(std::uint8_t edit_state) override;
    // One tick of the page timer (drive page): the selector, and its query at most every 100 ms.
    void on_tick() override;

private:
    void show_selector_panels(bool live);
    void fill_combos();
    void type_change(int index);
    void mode_change(int index);
    void combo_change(std::size_t off, int index);
    void timeout_click(QCheckBox* box, QLabel* label, std::uint16_t bit);
    void write_field(std::size_t off);
};

Vpage* KX1field_bus_make(const _Page_Node* node, int image);
// The page shown for an image, or null.
KX1field_bus_page* KX1field_bus_of(int image);
