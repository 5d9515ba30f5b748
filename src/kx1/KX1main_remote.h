#pragma once
// KX1 main window: remote control of the drive from the PC. The remote switch hands the
// drive between its fieldbus master (or its own inputs) and the PC; with a fieldbus the
// bus bar (Power, Oper., Reset, Halt) sets the requests the drive-control machines work
// on, without one the I/O bar forces the six virtual inputs I.0-I.5; the mode bar of
// the drive's control mode toggles bits of the fieldbus control word.
#include <cstdint>

class QToolButton;
class TKX1Form_main;
class Utoolbar;

// The six mode bars.
enum KX1ModeBar : std::uint8_t {
    KX1BAR_CAN_POS,
    KX1BAR_CAN_VEL,
    KX1BAR_CAN_HP,
    KX1BAR_CAN_GRBX,
    KX1BAR_MDB_POS,
    KX1BAR_MDB_GRBX,
    KX1BAR_COUNT,
    KX1BAR_NONE = KX1BAR_COUNT
};

// Builds the remote switch bar, the bus and I/O bars and the mode bars into the window's
// remote row and connects their handlers; run once from the window's constructor.
void KX1main_create_remote(TKX1Form_main* w);
Utoolbar* KX1main_mode_bar(KX1ModeBar bar);
QToolButton* KX1main_mode_button(const char* name);
// The mode bar of a fieldbus type and the drive's control-mode byte.
KX1ModeBar KX1main_mode_bar_of(std::uint16_t bus_type, std::int8_t mode);

// Remote-control requests (power, operation, halt), kept where the drive-control
// machines read them.
constexpr std::uint8_t KX1REQ_POWER = 0x01, KX1REQ_OPERATIVE = 0x02, KX1REQ_HALT = 0x04;
std::uint8_t KX1main_requests();

// On every status refresh of a served, compatible drive with on = 1 (hand-over, button
// states, alarms); with on = 0 at connect, disconnect and show (switch disabled).
void KX1main_sync_remote(int on);
// Steps the drive-control machine of the fieldbus while the drive reports PC control.
void KX1main_run_drive_control();
// Which bars show, by fieldbus type and control mode; run by the edit-state update.
void KX1main_show_remote_bars();
void KX1main_remote_set_texts(unsigned language);
// What the commissioning windows take from this window: bars, buttons, cells, the close
// handshake and the pages; run once from the window's constructor.
void KX1main_install_commissioning_hooks();
// Forgets a pending hand-over (connect, disconnect).
void KX1main_reset_handover();

// Handlers.
void KX1main_SpeedButton_bus_remoteClick(TKX1Form_main* w);
void KX1main_SpeedButton_bus_powerClick(TKX1Form_main* w);
void KX1main_SpeedButton_bus_operativeClick(TKX1Form_main* w);
void KX1main_BitBtn_bus_reset_alarmClick(TKX1Form_main* w);
void KX1main_SpeedButton_bus_haltClick(TKX1Form_main* w);
void KX1main_io_inputClick(TKX1Form_main* w, unsigned input);
void KX1main_mode_buttonClick(const char* name);
