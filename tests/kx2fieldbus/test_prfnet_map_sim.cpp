// The Profinet telegram map pages on a simulated Profinet drive in the KX2 main window:
// the drive's telegram in force and its map area reach the pages through the 100-byte
// single-object reads, a map sent from the editor reaches the drive and comes back as
// the telegram in force, and the pages are rendered in the three languages and for a
// drive file (screenshots kept under the build folder, not compared).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <mutex>

#include "core/Bytes.h"
#include "kx2/fieldbus/KX2Formx_PrfNet_Map.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_MapActive.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_MapCustom.h"
#include "kx2pages/Kx2simwindow.h"
#include "link/Comx.h"

namespace {

class PrfnetMapSim : public Kx2SimWindow {
protected:
    PrfnetMapSim() : Kx2SimWindow("kx2fieldbus_prfnet_map_sim") {}

    _Tlg_Map drive_active()
    {
        std::lock_guard<std::mutex> g(sim->m);
        _Tlg_Map m{};
        const std::vector<std::uint8_t>& v = sim->objects[241u << 8];
        if (v.size() == sizeof m)
            std::memcpy(&m, v.data(), sizeof m);
        return m;
    }
};

TEST_F(PrfnetMapSim, EditorMapReachesTheDrive)
{
    connect_window(0, 4);
    open_page(&KX2node_prfnet_map_active);
    auto* active = dynamic_cast<TKX2Frame_PrfNet_MapActive*>(page_of(&KX2node_prfnet_map_active, 0));
    ASSERT_TRUE(active && active->isVisible());
    // The telegram in force is the default one.
    EXPECT_TRUE(pump_until([active] {
        _Tlg_Map m;
        return active->shown_map(m) && m.setpoint_count == 8 && m.actual[6] == 12;
    }));
    EXPECT_TRUE(pump_until([active] { return active->Panel_NumMis_dat->text() == "7"; }));

    open_page(&KX2node_prfnet_map_custom);
    auto* custom = dynamic_cast<TKX2Frame_PrfNet_MapCustom*>(page_of(&KX2node_prfnet_map_custom, 0));
    ASSERT_TRUE(custom && custom->isVisible());
    // The PC takes the drive over from the fieldbus master: the map may be sent.
    take_remote_control();
    // The page's button opens the editor: two entries deleted, the map sent.
    void (*saved)(QWidget*, int) = KX2prfnet_map_editor;
    KX2prfnet_map_editor = [](QWidget* owner, int image) {
        TKX2Form_PrfNet_Map f(owner, image);
        f.show();
        EXPECT_TRUE(f.send_allowed()) << "edit state " << int(Qx.kx2.app.edit_state);
        f.StringGrid_MapParSet->setSelectedRow(4);  // entry 3: PNU 80
        f.BitBtn_MapSet_Canc->click();
        f.StringGrid_MapParMis->setSelectedRow(2);  // entry 1: PNU 803
        f.BitBtn_MapMis_Canc->click();
        f.BitBtn_invia->click();  // waits in the transfer dialog until the drive took it
    };
    custom->BitBtn_map_set->click();
    KX2prfnet_map_editor = saved;
    _Tlg_Map want{};
    const std::uint16_t set[] = {967, 802, 800, 81, 82, 83, 804}, act[] = {968, 801, 88, 230, 231, 12};
    std::copy(std::begin(set), std::end(set), want.setpoint);
    std::copy(std::begin(act), std::end(act), want.actual);
    want.setpoint_count = 7;
    want.actual_count = 6;
    EXPECT_TRUE(pump_until([&] {
        std::lock_guard<std::mutex> g(sim->m);
        return std::memcmp(sim->image + KX2PRF_MAP_OFFSET, &want, sizeof want) == 0;
    }));
    EXPECT_TRUE(pump_until([&] {
        const _Tlg_Map a = drive_active();
        return std::memcmp(&a, &want, sizeof want) == 0;
    }));
    EXPECT_TRUE(pump_until([custom] { return custom->Panel_NumSet_dat->text() == "7"; }));

    open_page(&KX2node_prfnet_map_active);
    active = dynamic_cast<TKX2Frame_PrfNet_MapActive*>(page_of(&KX2node_prfnet_map_active, 0));
    ASSERT_TRUE(active);
    EXPECT_TRUE(pump_until([active] { return active->Panel_NumMis_dat->text() == "6"; }));
    _Tlg_Map shown;
    ASSERT_TRUE(active->shown_map(shown));
    EXPECT_EQ(std::memcmp(&shown, &want, sizeof want), 0);
}

// A drive whose map area the fieldbus master changed: the custom page takes it into the
// connected drive's image.
TEST_F(PrfnetMapSim, CustomPageFollowsTheDrive)
{
    connect_window(0, 4);
    open_page(&KX2node_prfnet_map_custom);
    auto* custom = dynamic_cast<TKX2Frame_PrfNet_MapCustom*>(page_of(&KX2node_prfnet_map_custom, 0));
    ASSERT_TRUE(custom);
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le16(sim->image + KX2PRF_MAP_OFFSET + 2, 4242);
    }
    EXPECT_TRUE(pump_until([] { return rd_le16(Qx.kx2.par[0].raw + KX2PRF_MAP_OFFSET + 2) == 4242; }));
}

TEST_F(PrfnetMapSim, Screenshots)
{
    connect_window(0, 4);
    shoot_pages({{&KX2node_prfnet_map_active, "kx2fbpage_prfnet_map_active"},
                 {&KX2node_prfnet_map_custom, "kx2fbpage_prfnet_map_custom"}},
                4);
    // The editor in the three languages.
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots/";
    const char* names[3] = {"it", "en", "fr"};
    for (std::uint8_t lang = 0; lang < 3; ++lang) {
        SetDat.language = lang;
        TKX2Form_PrfNet_Map f(w, 0);
        f.show();
        f.StringGrid_MapParSet->setSelectedRow(3);
        EXPECT_TRUE(f.grab().save(out + "kx2form_prfnet_map_" + names[lang] + ".png"));
    }
}

}  // namespace
