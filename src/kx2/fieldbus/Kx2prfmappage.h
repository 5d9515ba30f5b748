#pragma once
// What the active and the custom telegram map pages share: two map grids side by side
// (setpoint and actual-value entries) with their counts, the active telegram number,
// and the poll: a single-object read of the whole 100-byte map into its landing copy
// and a one-entry list read of the active telegram number. A landing map that differs
// from the shown one byte for byte is taken over and drawn.
#include <QPushButton>

#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2prfmap.h"
#include "kx2/pages/Kx2page.h"
#include "kx2/service/Kx2grid.h"

class TKX2Frame_prfnet_map : public Descpage {
public:
    // custom: the image's own map with the editor button; otherwise the drive's active
    // telegram.
    TKX2Frame_prfnet_map(int image, bool custom);

    const bool custom;
    QGroupBox *GroupBox_MapSet = nullptr, *GroupBox_MapMis = nullptr;
    TKX2Grid *StringGrid_MapParSet = nullptr, *StringGrid_MapParMis = nullptr;
    Upanel *Panel_NumSet_str = nullptr, *Panel_NumMis_str = nullptr, *Panel_telegram_str = nullptr;
    QLabel *Panel_NumSet_dat = nullptr, *Panel_NumMis_dat = nullptr, *Panel_telegram_dat = nullptr;
    QPushButton* BitBtn_map_set = nullptr;  // custom page only
    // Both grids drawn again (counted, so that a test sees an identical reply draw nothing).
    std::uint32_t redraws = 0;

    // The record shown (image map area, or the drive's active telegram), and the landing
    // copy of its single-object read; null when the page shows no map (active map of the
    // drive file).
    std::uint8_t* shown() const;
    std::uint8_t* landing() const;
    // A copy of the shown record; false when there is none.
    bool shown_map(_Tlg_Map& out) const;

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;

private:
    void show_counts();
    void redraw_grids();
};
