#pragma once
// Modbus electronic cam page: the eight cams of the drive's cam block as a table
// (points, master and slave module, number of cams, cyclic or acyclic mode) edited in
// place, the master encoder input, the measured position and the cam the drive has
// selected; a double click on a cam's number or points opens the cam editor on it.
#include <QPushButton>

#include "controls/Descpage.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtable.h"

// Image bytes of the cam table page's fields.
constexpr std::size_t KX2MDB_CAM_FLAGS = 3164;    // master frequency mode word and cam flag word (101Ch)
constexpr std::size_t KX2MDB_CAM_MODES = 3166;    // bit k: cam k cyclic (101Dh)
constexpr std::size_t KX2MDB_CAM_NUM = 3174;      // encoder numerator (1021h)
constexpr std::size_t KX2MDB_CAM_DEN = 3176;      // encoder denominator (1022h)
constexpr std::size_t KX2MDB_CAM_MODULES = 3180;  // master, slave module of cam k at + 8k, + 8k + 4
constexpr std::size_t KX2MDB_CAM_NCAMS = 3244;    // number of cams of cam k at + 2k
constexpr std::size_t KX2MDB_CAM_COUNTS = 3260;   // point count of cam k at + 2k (the cam block)

// Whether eight point counts make a block that fits the pool: each at most 912 and
// together no more than 1,024.
bool KX2mdb_cam_counts_valid(const std::uint8_t* counts);

// How the page opens the cam editor on a cam (the editor window; tests watch the call).
extern void (*KX2mdb_cam_editor)(QWidget* owner, std::uint16_t cam);

class TKX2Frame_mdb_cam : public Descpage {
public:
    explicit TKX2Frame_mdb_cam(int image);
    ~TKX2Frame_mdb_cam() override;

    QGroupBox *GroupBox_camma_elettronica = nullptr, *GroupBox_table = nullptr, *GroupBox_encoder_master = nullptr;
    QPushButton* BitBtn_cam_table = nullptr;
    std::unique_ptr<Kx2fb_table> table;
    std::unique_ptr<Kx2fb_combo> freq_modo_master;
    QLabel* Panel_cam_flg_freq_modo_master = nullptr;
    std::unique_ptr<Kx2fb_edit> cam_enc_num, cam_enc_den;
    QLabel *Panel_mdb_pos_mis_dat = nullptr, *Panel_index_select_dat = nullptr;
    Upanel *Panel_mdb_pos_mis_str = nullptr, *Panel_index_select_str = nullptr;

    std::uint16_t drawn_selection = 0;  // selection index the grid was last painted for
    std::uint8_t step = 0;              // read turns: list, point counts, modules
    _Obj_Req counts_req, modules_req;
    bool list_active = false;  // the reads were named while the page's fieldbus was the drive's

    // The text of the cell (column 1..5) of cam k in the current language.
    QString cell_text(int col, int cam) const;
    // Opens the cam editor on cam k (a double click on its number or points).
    void open_editor(int cam);
    void ComboBox_freq_modo_masterChange();
    void BitBtn_cam_tableClick();
    void StringGrid_cam_datiDblClick(int row, int col);
    // The row keeping's second half: repaints when the drive selected another cam.
    void check_selection();

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;
    // The list, the point counts and the modules take turns.
    bool read_list(const _Obj_Item* list, std::uint16_t count, std::uint8_t cls) override;

private:
    void draw_cell(QPainter& p, int col, int row, const QRect& r);
    void show_selection();
    void show_mode_word();
};

// Factory of the page's tree node.
Vpage* KX2mdb_cam_make(const _Page_Node* node, int image);
