#pragma once
// KX1 field bus page: the control source (the fieldbus type of the whole KX1
// application), where address and bit rate come from, the Modbus address, bit rate
// and parity, the CANopen node ID and bit rate, the communication time-out alarms,
// and the drive's address/bit-rate selector, polled.
#include <cstdint>

#include "core/Pagenode.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class QTimer;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

struct TKX1Frame_field_bus {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_bus_campo = nullptr;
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
    QTimer* Timer_com = nullptr;
};

void KX1field_bus_create(int image, QWidget* parent);
void KX1field_bus_destroy(int image);
void KX1field_bus_show_values(int image);
void KX1field_bus_set_texts(int image);
void KX1field_bus_set_edit_state(std::uint8_t edit_state);
void KX1field_bus_get_size(int image, _Page_Size* size);
void KX1field_bus_show_modbus(int image);
void KX1field_bus_show_canopen(int image);
void KX1field_bus_show_bus_type(int image);
void KX1field_bus_show_selector();
void KX1field_bus_timer_tick();
TKX1Frame_field_bus* KX1field_bus_frame(int image);
