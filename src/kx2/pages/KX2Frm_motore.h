#pragma once
// Motor page: motor type, pole pairs, nominal data, the data of the two induction
// control modes (field-oriented and V/Hz), the frequency jumps and the V/Hz
// characteristic as a table with an in-cell edit and as a curve; for the connected
// drive the motor parameters and six live values of the field-oriented mode are polled.
#include <QComboBox>
#include <QMenu>
#include <QTableWidget>
#include <QTabWidget>
#include <memory>

#include "core/Messaggi.h"
#include "kx2/pages/Kx2page.h"

class DiagramxLt;
using Kx2Edit32 = MemoUpDwx<std::uint32_t>;

class TKX2Frame_motore : public TKX2Frame_page {
public:
    explicit TKX2Frame_motore(int image);
    ~TKX2Frame_motore() override;

    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;

    Upanel* Panel_motor_type = nullptr;
    QComboBox* ComboBox_motor_type = nullptr;
    QTabWidget* PageControl_mot = nullptr;
    QWidget* TabSheet_set_dati_I = nullptr;
    QWidget* TabSheet_set_dati_II = nullptr;
    Upanel* Panel_poli_motore = nullptr;
    QComboBox* ComboBox_poli_motore_rotativo = nullptr;
    QLabel* Panel_poli_motore_linear = nullptr;
    QFrame* Panel_async_par_cm = nullptr;
    Upanel* Panel_tipo_connessione = nullptr;
    QComboBox* ComboBox_tipo_connessione = nullptr;
    QGroupBox* GroupBox_salti_frequenza = nullptr;
    QTabWidget* PageControl_asincrono = nullptr;
    QWidget* TabSheet_Asincrono_FOC = nullptr;
    QWidget* TabSheet_Asincrono_V_Hz = nullptr;
    QGroupBox* GroupBox_voltage_freq = nullptr;
    QTableWidget* StringGrid_VHz_dati = nullptr;
    QWidget* Panel_graph = nullptr;
    Upanel* FlowPanel_dat_grid_u16 = nullptr;
    QMenu* popup = nullptr;
    QAction* Popup_Allinea_VHz = nullptr;
    QLabel* live_str[6] = {};  // Panel_ld_set_nom_str ...
    QLabel* live_dat[6] = {};  // Panel_ld_set_nom_dat ...
    QTimer* Timer_chk = nullptr;

    std::unique_ptr<Kx2Edit32> pitch;  // FlowPanel_passo_polare (u32 at 200)
    std::unique_ptr<Kx2Edit> grid_edit;
    std::unique_ptr<DiagramxLt> chart;
    std::uint8_t created = 0;
    std::uint16_t vhz_f[5] = {};  // the table as last drawn
    std::uint16_t vhz_v[5] = {};

    // The edit bound to the u16 field at an image offset (null when the page has none).
    Kx2Edit* edit_at(std::size_t offset) const;

    void ComboBox_motor_typeChange();
    void ComboBox_poli_motore_rotativoChange();
    void ComboBox_tipo_connessioneChange();
    void StringGrid_VHz_datiSelectCell();
    void Popup_Allinea_VHzClick();
    void Timer_comTimer();
    void Timer_chkTimer();

private:
    Upanel* new_row(QWidget* into, const char* name);
};

// Redisplay of the first sheet's edits, and of the jump, field-oriented and V/Hz
// sheets, after a calibration changed image 0 (nothing when the frame does not exist).
void KX2motore_show_dati_I(int image);
void KX2motore_show_dati_II(int image);
// Layout by motor type.
void KX2motore_show_type(int image);
// Voltage of the V/Hz characteristic of an image in percent of the nominal voltage,
// at x = the frequency as a fraction of the nominal frequency.
float KX2motore_vhz_voltage(int image, float x);
void KX2motore_draw_vhz_curve(int image);
// Places the in-cell edit over the grid's current cell and binds it to that point.
void KX2motore_place_grid_edit(int image);

// What the page asks of the main window, which sits above the pages; filled while it
// exists, null otherwise.
struct _Kx2_Motore_Hooks {
    void (*update_drive_buttons)(std::uint8_t edit_state) = nullptr;
    void (*show_units)() = nullptr;
};
extern _Kx2_Motore_Hooks KX2motore_hooks;

// Texts of the five motor types (image byte 218), shared with the motor data editor.
extern const Msg3 KX2motor_type_texts[5];

TKX2Frame_motore* KX2motore_frame(int image);
// The object list the next poll asks for (by motor type and fieldbus), its length and
// dictionary selector; null when nothing is polled.
const _Obj_Item* KX2motore_poll_list(std::uint16_t* count, std::uint8_t* selector);
