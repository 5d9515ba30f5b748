#pragma once
// KX2 main window: status bars and their cells, edit state, unsaved-data check and the
// polling of the live values.
#include <QString>
#include <cstdint>

#include "kx2/pages/Kx2editstate.h"

class Uimage;
class TKX2Form_main;
struct _Stb_Cell;
// What a status cell shows: text, its colour and weight, and the indicator colour.
struct KX2CellView {
    QString text;
    std::uint32_t colour;
    bool bold;
    std::uint32_t indicator;
};
KX2CellView KX2main_com_view();
KX2CellView KX2stb_com_view();
KX2CellView KX2main_drive_view();
KX2CellView KX2stb_alarm_view();
KX2CellView KX2stb_drive_state_view();
void KX2main_draw_com_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX2main_draw_drive_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX2main_draw_dcbus_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX2main_draw_firmware_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX2main_draw_store_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX2stb_draw_com_state(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX2stb_draw_drive_state(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX2stb_draw_alarm_state(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
extern _Stb_Cell* KX2main_stb_cells[7];
void KX2main_update_status(TKX2Form_main* form);
void KX2main_update_status_prog(TKX2Form_main* form);
void KX2main_redraw_status_bars(TKX2Form_main* form);
void KX2main_redraw_main_cell(std::uint16_t cell);
void KX2main_update_edit_state(TKX2Form_main* form, int mode);
std::uint8_t KX2main_get_alarm();
void KX2main_check_unsaved(TKX2Form_main* form);
void KX2main_poll_live_values(TKX2Form_main* form);
// Text and colour of the alarm panel of the system-state window.
void KX2main_set_alarm_panel(const QString& text, std::uint32_t colour);
