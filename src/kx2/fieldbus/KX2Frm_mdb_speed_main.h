#pragma once
// Modbus main speed page: where the main speed reference comes from (analog input with
// full scale, offset and filter; an internal speed; a pulse frequency; or the 64-row
// speed table, a row chosen by the drive), the measured speed, and in table mode the
// table in a grid with in-cell editors that follows the row the drive has selected.
#include <QTabWidget>

#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbtable.h"

// The reference a table row gives when it takes its speed from analog input 1: the
// reading times the full scale / 2^15 on product line 2, / 2^11 on the others, in
// single precision, truncated toward zero.
std::int32_t KX2mdb_speed_analog_ref(std::int16_t reading, std::uint32_t full_scale, unsigned line);

// Shows the main window's input/output images again at its next status tick.
void KX2mdb_redraw_io_images();

class TKX2Frame_mdb_speed_main : public Kx2fb_table_page {
public:
    explicit TKX2Frame_mdb_speed_main(int image);

    Kx2fb_combo *rif_main_vel = nullptr, *set_input_an0 = nullptr, *rif_freq_modo = nullptr;
    QLabel *Panel_flgx_set_input_an0 = nullptr, *Panel_par_cm_vel_flg_dat_freq_modo = nullptr;
    QWidget *Panel_TabSheet_velx = nullptr, *Panel_TabSheet_tab = nullptr;
    QTabWidget* PageControl_rif_main_vel = nullptr;
    QWidget *TabSheet_vel_analog = nullptr, *TabSheet_vel_interno = nullptr, *TabSheet_frequenza = nullptr;
    Kx2fb_edit *vel_main_analog_FS = nullptr, *vel_main_analog_Offset = nullptr, *filtro_PB = nullptr,
               *vel_main_interna = nullptr, *freq_main_imp_giro = nullptr, *FS_speed_analog_tab = nullptr;
    QLabel *Panel_vel_speed_ang_mis_dat = nullptr, *Panel_vel_speed_tab_mis_dat = nullptr,
           *Panel_vel_speed_tab_rif_dat = nullptr, *Panel_index_select_dat = nullptr;
    Upanel *Panel_vel_speed_ang_mis_str = nullptr, *Panel_vel_speed_tab_mis_str = nullptr,
           *Panel_vel_speed_tab_rif_str = nullptr, *Panel_index_select_str = nullptr;
    QGroupBox* GroupBox_table = nullptr;

    std::int32_t shown_ref = 0;     // reference last shown in table mode
    bool ref_stale = true;          // the reference is shown again at the next tick
    std::int16_t shown_analog = 0;  // analog reading behind the shown reference

    std::uint16_t kind() const { return KX2fb_word(image(), 1592); }
    // Layout by the reference kind of the image.
    void layout_kind();
    void ComboBox_rif_main_velChange();
    void ComboBox_set_input_an0Change();
    void ComboBox_rif_freq_modoChange();
    _Page_Size page_size() const override;

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;
    // Each reference kind reads a list of its own; the table kind reads the table's
    // halves in turn with it.
    int poll_group() const override;

private:
    void draw_cell(QPainter& p, int col, int row, const QRect& r);
    void show_selection();
    // The kind changed: the page's layout and its read list follow.
    void kind_changed();
};

// Factory of the page's tree node.
Vpage* KX2mdb_speed_main_make(const _Page_Node* node, int image);
