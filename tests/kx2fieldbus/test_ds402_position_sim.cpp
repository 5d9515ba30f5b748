// The DS402 positioner, position setting, input-x, homing and interpolation pages in the
// KX2 main window connected to the KX2 simulator on CANopen: the live positions move
// with the drive's polls, and what the fieldbus master rewrites in the drive (mode of
// operation, 201Ah, gear box, homing) shows on the pages. Screenshots of the pages in
// the three languages and of the drive file window are kept under the build folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <functional>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Ctrl.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_GearBox.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2simwindow.h"
#include "model/Homing.h"
#include "testutil.h"

namespace {

class Ds402PosSim : public Kx2SimWindow {
protected:
    Ds402PosSim() : Kx2SimWindow("ds402_pos_sim") {}

    template <class P>
    P* shown()
    {
        return w->ScrollBox_Menu->widget()->findChild<P*>();
    }
};

// The demand values, the measured position, the position error and the velocity offset
// come from the drive's polls and change while their tab is shown.
TEST_F(Ds402PosSim, LivePositionsMove)
{
    connect_window(0, KX2_BUS_CANOPEN);
    open_page(&KX2node_ds402_interp);
    auto* ip = shown<Descpage>();
    ASSERT_TRUE(ip);
    QLabel* mis_dat = named<QLabel>(ip, "Panel_pos_mis_dat");
    const QString mis = mis_dat->text();
    EXPECT_TRUE(pump_until([&] { return mis_dat->text() != mis; }));

    open_page(&KX2node_ds402_position);
    auto* pos = shown<Vpage>();
    ASSERT_TRUE(pos);
    named<QTabWidget>(pos, "PageControl_pos")->setCurrentIndex(1);
    for (const char* name : {"Panel_pos_deman_value_dat", "Panel_pos_deman_value_inc_dat", "Panel_pos_mis_inc_dat",
                             "Panel_velocity_offset_dat"}) {  // 6062h, 60FCh, 6063h, 60B1h
        SCOPED_TRACE(name);
        QLabel* value = named<QLabel>(pos, name);
        ASSERT_TRUE(value);
        const QString first = value->text();
        EXPECT_TRUE(pump_until([&] { return value->text() != first; }));
        EXPECT_NE(value->text(), "-----");
    }
}

// While the fieldbus master controls the drive it rewrites the mode of operation, the
// flag byte 201Ah, the gear box and the homing set-up: each page shows what the drive
// holds, without writing anything back.
TEST_F(Ds402PosSim, WhatTheMasterRewritesShows)
{
    connect_window(0, KX2_BUS_CANOPEN);
    auto drive = [this](std::size_t off, int size) {
        std::lock_guard<std::mutex> g(sim->m);
        return size == 1 ? int(std::int8_t(sim->image[off])) : int(std::int16_t(rd_le16(sim->image + off)));
    };
    struct Case {
        const _Page_Node* node;
        std::size_t offset;  // what the master rewrites
        int size;
        std::function<bool(Vpage*, int)> shows;  // the page shows the drive's value
    };
    const Case cases[] = {
        {&KX2node_ds402_ctrl, 7128, 1,
         [](Vpage* p, int mode) {
             auto* f = dynamic_cast<TKX2Frame_CanDS402_Ctrl*>(p);
             return f && f->ComboBox_modes_of_operation->currentText().startsWith(QStringLiteral("[%1]").arg(mode));
         }},
        {&KX2node_ds402_pos_ctrl, 7185, 1,
         [](Vpage* p, int flags) {
             auto* box = p ? named<QCheckBox>(p, "CheckBox_enable_pos_limit") : nullptr;
             return box && box->isChecked() == bool(flags & 0x01);
         }},
        {&KX2node_ds402_gearbox, 1666, 2,
         [](Vpage* p, int numerator) {
             QLineEdit* num = p ? memo_of(p, "FlowPanel_grbx_ratio_num") : nullptr;
             return num && num->text() == QString::number(numerator);
         }},
        {&KX2node_ds402_homing, 7152, 1,
         [](Vpage* p, int method) {
             auto* box = p ? named<QComboBox>(p, "ComboBox_hp_homing_method") : nullptr;
             const int item = box ? box->currentIndex() : -1;
             return item >= 0 && KX2homing_methods[item] == method;
         }},
    };
    std::vector<int> before;
    for (const Case& c : cases)
        before.push_back(drive(c.offset, c.size));
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->set_bus_master(true);
        sim->master_rewrites = true;
        sim->ds402_master_period = 4;
    }
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.edit_state == 0x01; }));
    const std::size_t writes = [this] {
        std::lock_guard<std::mutex> g(sim->m);
        return sim->requests.size();
    }();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(page_node_title(c.node, 1));
        open_page(c.node);
        Vpage* page = page_of(c.node, 0);
        ASSERT_TRUE(page);
        EXPECT_TRUE(pump_until([&] {
            const int now = drive(c.offset, c.size);
            return now != before[i] && c.shows(page, now);
        }));
    }
    std::lock_guard<std::mutex> g(sim->m);
    for (std::size_t r = writes; r < sim->requests.size(); ++r)
        EXPECT_NE(sim->requests[r][1] >> 2, 4) << "a parameter write while the master controls the drive";
}

TEST_F(Ds402PosSim, Screenshots)
{
    connect_window(0, KX2_BUS_CANOPEN);
    shoot_pages({{&KX2node_ds402_position, "kx2fbpage_ds402_position"},
                 {&KX2node_ds402_pos_ctrl, "kx2fbpage_ds402_pos_ctrl"},
                 {&KX2node_ds402_pos_inx, "kx2fbpage_ds402_pos_inx"},
                 {&KX2node_ds402_homing, "kx2fbpage_ds402_homing"},
                 {&KX2node_ds402_interp, "kx2fbpage_ds402_interp"}},
                KX2_BUS_CANOPEN, [](QWidget* page, const char* file) { EXPECT_LE(page->width(), 660) << file; });
}

}  // namespace
