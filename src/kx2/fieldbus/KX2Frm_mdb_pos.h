#pragma once
// Modbus positioner page: how target positions are managed (one position, a position
// from an analog input, or the 64-entry position table run by input selection,
// cyclically or by start inputs), the single position's data, and the position table
// with its motion sequences in a grid with in-cell editors.
#include <QTabWidget>
#include <array>

#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbtable.h"

// Sequences of the position table: per entry its sequence number and a mark byte (bit 0
// the entry continues the sequence of the one before, bit 1 the sequence's parity).
using KX2mdb_seq_mark = Kx2fb_program_mark;
using KX2mdb_seq_marks = Kx2fb_program_marks;
// The marks of each image (0 drive, 1 drive file), rebuilt from the entry flags.
extern KX2mdb_seq_marks pos_seq_marks[2];
void KX2mdb_pos_sequence(int image);

// Inputs set to "Select/Start" on the image's control type (0 when the control type
// runs no start inputs).
int KX2mdb_pos_start_inputs(int image);

// What a table row looks like (class-library colours).
struct KX2mdb_pos_look {
    std::uint32_t background = 0;  // data cells
    std::uint32_t text = 0;        // data cell texts
    std::uint32_t number = 0;      // the row number in its circle
    bool seq_shown = false;        // the sequence number box (not in mode 3)
    std::uint32_t seq_colour = 0;
};
KX2mdb_pos_look KX2mdb_pos_row_look(int image, int row);

// Texts of the position tables (also the Profinet traversing-block table): absolute /
// relative (flags bit 0), the position settings 0..2, the column titles (position,
// velocity, accel., decel., time, abs./rel., velocity mode, position setting, output),
// and the refusal of a blend into the next entry on the last one.
extern Msg3 KX2mdb_pos_abs_items[2];
extern Msg3 KX2mdb_pos_setting_items[3];
extern Msg3 KX2mdb_pos_col_titles[9];
extern Msg3 KX2mdb_pos_refused;
// Text of a position setting 0..2; "-----" for any other value.
QString KX2mdb_pos_setting_text(unsigned setting);

class TKX2Frame_mdb_pos : public Kx2fb_table_page {
public:
    explicit TKX2Frame_mdb_pos(int image);

    Kx2fb_combo *pos_mode = nullptr, *tipo_single_inedge_or_cont = nullptr, *w_dati_or_analog = nullptr,
                *set_input_an0 = nullptr, *set_input_an1 = nullptr, *pos_single_assol_relativ = nullptr,
                *tipo_cicli_man_or_aut = nullptr, *tipo_ciclico_or_aciclico = nullptr;
    QLabel *Panel_flgx_tipo_single_inedge_or_cont = nullptr, *Panel_flgx_w_dati_or_analog = nullptr,
           *Panel_flgx_set_input_an0 = nullptr, *Panel_flgx_set_input_an1 = nullptr,
           *Panel_flgx_pos_single_assol_relativ = nullptr, *Panel_flgx_tipo_cicli_man_aut = nullptr,
           *Panel_flgx_tipo_ciclico_aciclico = nullptr;
    QWidget *Panel_TabSheet_one = nullptr, *Panel_TabSheet_tab = nullptr;
    QTabWidget* PageControl_pos_single_analog = nullptr;
    QWidget *TabSheet_dati_quota = nullptr, *TabSheet_quota_analog = nullptr;
    QGroupBox *GroupBox_quota_speed = nullptr, *GroupBox_tabella_quote = nullptr, *GroupBox_quote_cicliche = nullptr;
    Kx2fb_edit *pos_rif = nullptr, *pos_speed = nullptr, *pos_accel = nullptr, *pos_decel = nullptr,
               *pos_analog_max = nullptr, *pos_analog_min = nullptr, *FS_speed_analog_one = nullptr,
               *FS_speed_analog_tab = nullptr, *index_quote_cl = nullptr, *cnt_cicli = nullptr;
    QLabel *Panel_mdb_pos_one_mis_dat = nullptr, *Panel_mdb_pos_tab_mis_dat = nullptr,
           *Panel_index_select_dat = nullptr, *Panel_pos_num_dat = nullptr;
    Upanel *Panel_mdb_pos_one_mis_str = nullptr, *Panel_mdb_pos_tab_mis_str = nullptr,
           *Panel_index_select_str = nullptr, *Panel_pos_num_str = nullptr;

    std::uint16_t shadow_cycle = 0, shadow_number = 0;

    std::uint16_t mode() const { return KX2fb_word(image(), 1788); }
    // Columns of the table by mode and 0622h bit 0.
    void column_step();
    void cap_rows(int width);
    void layout_step();
    void show_flag_words();
    void ComboBox_pos_modeChange();
    void flag_bit_changed(Kx2fb_combo* c);
    void ComboBox_set_input_anChange(Kx2fb_combo* c);
    void ComboBox_pos_single_assol_relativChange();
    _Page_Size page_size() const override;

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;
    // The single and analog position read one list, the table modes another with the
    // table's halves in turn; other modes read nothing.
    int poll_group() const override;

private:
    void draw_cell(QPainter& p, int col, int row, const QRect& r);
    void show_selection();
};

Vpage* KX2mdb_pos_make(const _Page_Node* node, int image);
