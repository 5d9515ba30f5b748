#pragma once
// Modbus cam engaging page: how the cam engages (immediately, at a master phase or
// through a ramp) and the data of each way.
#include <QTabWidget>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_cam_agg : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_cam_agg(int image);
    QGroupBox *GroupBox_camma_aggancio = nullptr, *GroupBox_aggancio_in_fase = nullptr,
              *GroupBox_aggancio_in_rampa = nullptr;
    Kx2fb_combo* modo_aggancio = nullptr;
    QTabWidget* PageControl_modo_agg = nullptr;
    QWidget *TabSheet_agg_immediato = nullptr, *TabSheet_agg_in_fase = nullptr, *TabSheet_agg_in_rampa = nullptr;
    Kx2fb_edit *fase_start = nullptr, *fase_start_agg = nullptr, *spazio_agg_master = nullptr,
               *spazio_agg_slave = nullptr;

    // The sheet of the engagement type of the image (another value keeps the shown one).
    void show_sheet();
    void ComboBox_modo_aggancioChange();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void refresh_all() override;
    void tick() override;
};

// Factory of the page's tree node.
Vpage* KX2mdb_cam_agg_make(const _Page_Node* node, int image);
