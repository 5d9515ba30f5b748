#pragma once
// KX2 main window: fieldbus remote control from the PC. The remote button hands control
// between the fieldbus master and the PC; with a fieldbus the power bar (Power,
// Operation, Reset, Halt and the Profidrive coast-stop button) sets the requests the
// drive-enable state machines work on, and one mode toolbar, chosen by the bus type and
// the drive's control type, toggles bits of the control word (or forces the input that
// carries the bit's function); without a fieldbus the virtual-input bar forces inputs.
#include <cstdint>

class QLabel;
class QToolButton;
class TKX2Form_main;
class Utoolbar;

// The twelve mode toolbars.
enum KX2RemoteBar : std::uint8_t {
    KX2BAR_CAN_POS,
    KX2BAR_CAN_VEL,
    KX2BAR_CAN_HP,
    KX2BAR_CAN_GRBX,
    KX2BAR_MDB_POS,
    KX2BAR_MDB_VEL,
    KX2BAR_MDB_GRBX,
    KX2BAR_MDB_CAM,
    KX2BAR_PRFNET_VEL,
    KX2BAR_PRFNET_POS,
    KX2BAR_PRFBUS_POS,
    KX2BAR_PRFBUS_TRQ,
    KX2BAR_COUNT
};

// Builds the mode toolbars, the coast-stop button and the bus label into the window
// and connects their handlers; run once from the window's constructor.
void KX2main_create_remote_panel(TKX2Form_main* form);
// Controls of the panel that the form does not declare itself.
Utoolbar* KX2main_remote_bar(KX2RemoteBar bar);
QToolButton* KX2main_remote_button(const char* name);  // a mode button by its name
QToolButton* KX2main_coast_stop_button();              // "No Coast S." / "Ramp off"
QLabel* KX2main_bus_label();

// Every 20 ms from the status step: hand-over, enabling, stopping alarms and the state
// machine of the bus; false while no compatible drive answers.
void KX2main_supervise_remote(bool compatible);
// Layout of the power bar, the virtual-input bar and the mode toolbar.
void KX2main_layout_remote_panel();
void KX2main_hide_bus_toolbars();
void KX2main_show_can_toolbar();
void KX2main_update_bus_buttons();  // Modbus
void KX2main_show_prfnet_toolbar();
void KX2main_show_prfbus_toolbar();
// Control-type and bus labels.
void KX2main_show_control_type();
// Releases the buttons and clears the mode bits of the control word.
void KX2main_clear_bus_ctrl_word();
// Modbus command configuration from the inputs' Modbus functions.
void KX2main_map_mdb_inputs();
// A Modbus mode bit: through the input that carries the function, else the control word.
void KX2main_mdb_bit_set(unsigned bit, unsigned function);
void KX2main_mdb_bit_clear(unsigned bit, unsigned function);

// Handlers of the power bar and the remote button.
void KX2main_SpeedButton_bus_remoteClick(TKX2Form_main* form);
void KX2main_SpeedButton_bus_powerClick(TKX2Form_main* form);
void KX2main_SpeedButton_bus_operativeClick(TKX2Form_main* form);
void KX2main_BitBtn_bus_reset_alarmClick(TKX2Form_main* form);
void KX2main_SpeedButton_bus_haltClick(TKX2Form_main* form);
void KX2main_SpeedButton_bus_coast_stopClick(TKX2Form_main* form);
// A mode button (by name) after its down state flipped.
void KX2main_mode_buttonClick(TKX2Form_main* form, const char* name);

// Text of the control-type label for a bus type and control type (current language).
const char* KX2main_control_type_text(std::uint16_t bus, int ctrl_type, unsigned language);
