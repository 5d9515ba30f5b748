#pragma once
// Profinet positioning page. SATZANW bit 15 chooses the positioner's mode: Pos-Prog runs
// programs of the 64 traversing blocks of the image (edited in a grid, grouped into
// programs, the block being executed marked) from a chosen block number; Pos-MDI moves
// to the one set-point of the page. Both share the profile type and the rounding (jerk
// or smoothing time) and show the actual position, position error and velocity.
#include <QPushButton>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "controls/Descpage.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbtable.h"

// The program map of each image (0 drive, 1 drive file) and its last program number,
// rebuilt from the traversing blocks after every change of the table.
extern Kx2fb_program_marks KX2prfnet_pos_programs[2];
extern int KX2prfnet_pos_last_program[2];
void KX2prfnet_pos_group_programs(int image);

class TKX2Frame_PrfNet_Pos : public Descpage {
public:
    explicit TKX2Frame_PrfNet_Pos(int image);
    ~TKX2Frame_PrfNet_Pos() override;

    Kx2fb_combo *pos_mode = nullptr, *profile_one = nullptr, *profile_tab = nullptr, *rounding_one = nullptr,
                *rounding_tab = nullptr;
    QWidget *Panel_TabSheet_one = nullptr, *Panel_TabSheet_tab = nullptr;
    QGroupBox *GroupBox_singola_quota = nullptr, *GroupBox_tabella_quote = nullptr, *GroupBox_table = nullptr,
              *GroupBox_rounding_one = nullptr, *GroupBox_rounding_tab = nullptr;
    Kx2fb_edit *pos_rif = nullptr, *pos_speed = nullptr, *pos_accel = nullptr, *pos_decel = nullptr,
               *pos_jerk_one = nullptr, *pos_time_smooth_one = nullptr, *pos_jerk_tab = nullptr,
               *pos_time_smooth_tab = nullptr;
    // The block number to start from: an edit of the page's copy of SATZANW bits 0-9.
    Upanel* FlowPanel_pos_num_set = nullptr;
    std::unique_ptr<MemoUpDwx<std::uint16_t>> pos_num_set;
    std::uint16_t num_set = 0;
    QPushButton* SpeedButton_prf_pos_ass_relativ = nullptr;
    Upanel *Panel_mdi_mod_str = nullptr, *Panel_pos_mode_fb = nullptr, *FlowPanel_pos_num = nullptr,
           *Panel_pos_num_str = nullptr, *Panel_pos_one_mis_str = nullptr, *Panel_pos_tab_mis_str = nullptr,
           *Panel_pos_one_error_str = nullptr, *Panel_pos_tab_error_str = nullptr,
           *Panel_velocity_actual_value_one_str = nullptr, *Panel_velocity_actual_value_tab_str = nullptr;
    QLabel *Panel_mdi_mod_dat = nullptr, *Panel_pos_mode_fb_dat = nullptr, *Panel_pos_prog_num = nullptr,
           *Panel_pos_num_dat = nullptr, *Panel_pos_one_mis_dat = nullptr, *Panel_pos_tab_mis_dat = nullptr,
           *Panel_pos_one_error_dat = nullptr, *Panel_pos_tab_error_dat = nullptr,
           *Panel_velocity_actual_value_one_dat = nullptr, *Panel_velocity_actual_value_tab_dat = nullptr,
           *Panel_flgx_pos_jerk_time_one = nullptr, *Panel_flgx_pos_jerk_time_tab = nullptr;
    std::unique_ptr<Kx2fb_table> table;
    Kx2fb_table_poll table_poll;  // the program list, then the two halves of the table

    // Whether the image's SATZANW selects Pos-MDI.
    bool mdi() const;
    // Shows the panel of the mode and sizes the page for it.
    void layout_mode();
    // Jerk or time edits by rounding-word bit 3, and the rounding word in hexadecimal.
    void show_rounding();
    // Button and panel of Mdi Mod from its held value.
    void show_mdi_mod();

    void ComboBox_pos_modeChange();
    void profile_changed(Kx2fb_combo* chosen, Kx2fb_combo* other);
    void rounding_changed(Kx2fb_combo* chosen, Kx2fb_combo* other);
    void SpeedButton_prf_pos_ass_relativClick();
    // A committed block number goes into SATZANW bits 0-9 (the others kept).
    void block_number_committed();

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;

private:
    Kx2fb_edit* add_edit(QWidget* box, const char* name, char type, std::size_t offset, double min, double max,
                         int width);
    // A tab's rounding box `name` in `into`: the mode with its flag word, the jerk and the
    // smoothing time, their names ending in `tab`.
    std::tuple<QGroupBox*, Kx2fb_combo*, QLabel*, Kx2fb_edit*, Kx2fb_edit*>
    add_rounding(QWidget* into, const char* name, const std::string& tab);
    Kx2fb_combo* add_combo(QWidget* box, const char* name, const char* combo, std::size_t offset, int bit,
                           const Msg3* items, int width);
    void refresh();
    void poll();
    void draw_cell(QPainter& p, int col, int row, const QRect& r);
    // The block number SATZANW last put into the block-number edit.
    std::uint16_t shown_block_ = 0;
    std::uint16_t seen_pos_number_ = 0;
    std::uint32_t last_read_ = 0;  // time of the last read the link took
    std::vector<std::unique_ptr<Kx2fb_edit>> edits_;
    std::vector<std::unique_ptr<Kx2fb_combo>> combos_;
};

Vpage* KX2prfnet_pos_make(const _Page_Node* node, int image);
