// The pages in the KX2 main window connected to the KX2 simulator: an edit reaches the
// drive's image, and each page is rendered in the three languages (screenshots kept as
// artifacts under the build folder, not compared).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/pages/KX2Frm_field_bus.h"
#include "kx2/pages/KX2Frm_mem_alarm.h"
#include "kx2/pages/KX2Frm_pid_flux.h"
#include "kx2/pages/KX2Frm_pid_vel.h"
#include "link/Comx.h"
#include "platform/Usb.h"
#include "sim/Kx2sim.h"
#include "Kx2simwindow.h"
#include "testutil.h"

namespace {

class Kx2PagesSim : public Kx2SimWindow {
protected:
    Kx2PagesSim() : Kx2SimWindow("kx2pages_sim") {}
};

// The speed regulator page opened from the tree: a typed gain lands in the drive.
TEST_F(Kx2PagesSim, SpeedGainReachesTheDrive)
{
    connect_window(0);
    open_page(&KX2node_pid_vel);
    auto* f = dynamic_cast<KX2pid_vel_page*>(page_of(&KX2node_pid_vel, 0));
    ASSERT_TRUE(f && f->isVisible());
    EXPECT_EQ(f->kp()->memo->text().toInt(), rd_le16(Qx.kx2.par[0].raw + 1364)) << "shows the drive's value";
    f->kp()->memo->setFocus();
    f->kp()->memo->setText("1234");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(f->kp()->memo, &press);
    EXPECT_TRUE(pump_until([this] {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le16(sim->image + 1364) == 1234;
    }));
    EXPECT_EQ(rd_le16(Qx.kx2.par[0].raw + 1364), 1234);
}

// Every page on a BRANOL VEX drive (which has the braking resistor, the fan and the PID
// compatibility option),
// with the service access, in the three languages as the language menu switches them.
TEST_F(Kx2PagesSim, Screenshots)
{
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(out);
    test_service_switch("-Y");  // the service access: the reserved pages are listed
    connect_window(1);
    struct Page {
        const _Page_Node* node;
        const char* file;
    } pages[] = {
        {&KX2node_pid_vel, "pid_vel"},
        {&KX2node_pid_cor, "pid_cor"},
        {&KX2node_fpb_iq, "fpb_iq"},
        {&KX2node_filtro_notch, "filtro_notch"},
        {&KX2node_limiti, "limiti"},
        {&KX2node_observerpos, "observer_pos"},
        {&KX2node_resistenza_fren, "resistenza_fren"},
        {&KX2node_test_i2t, "test_i2t"},
        {&KX2node_fan_ctrl, "fan_ctrl"},
        {&KX2node_field_bus, "field_bus"},
        {&KX2node_setup_avanzato, "setup_avanzato"},
        {&KX2node_mem_alarm, "mem_alarm"},
        {&KX2node_modo_allarmi, "modo_allarmi"},
        {&KX2node_taglia_drive, "taglia_drive"},
        {&KX2node_soglie_tensione, "soglie_tensione"},
    };
    const char* names[3] = {"it", "en", "fr"};
    QAction* languages[3] = {w->Menu_Italiano, w->Menu_Inglese, w->Menu_Francese};
    for (int lang = 0; lang < 3; ++lang) {
        languages[lang]->trigger();
        ASSERT_EQ(SetDat.language, lang);
        for (const Page& p : pages) {
            open_page(p.node);
            await_served(6);  // a few polls
            QWidget* frame = w->ScrollBox_Menu->widget()->findChild<Vpage*>();
            ASSERT_TRUE(frame) << p.file;
            const QString path = out + "/kx2page_" + p.file + "_" + names[lang] + ".png";
            EXPECT_TRUE(frame->grab().save(path)) << path.toStdString();
        }
        // The flux page is not in the tree: shown in the page area through its node.
        KX2main_destroy_current_page(0);
        page_create(&KX2node_pid_flux, 0, w->ScrollBox_Menu);
        await_served(6);
        EXPECT_TRUE(page_of(&KX2node_pid_flux, 0)->grab().save(out + "/kx2page_pid_flux_" + names[lang] + ".png"));
        page_destroy(&KX2node_pid_flux, 0);
    }
}

// The control type chosen on the fieldbus page reaches the drive, the image is read
// again, and the tree trades the Modbus pages for the CANopen ones.
TEST_F(Kx2PagesSim, ControlTypeSwapsTheFieldbusSubtree)
{
    connect_window(0, 1);
    ASSERT_EQ(Qx.kx2.app.bus_type[0], 1);
    ASSERT_TRUE(KX2tree_find_node(w->TreeView_menu, &KX2node_mdb_stm));
    open_page(&KX2node_field_bus);
    TKX2Frame_field_bus* f = KX2field_bus_frame(0);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->ComboBox_bus_control_type->count(), 3);
    EXPECT_EQ(f->ComboBox_bus_control_type->currentIndex(), 1);
    f->ComboBox_bus_control_type->setCurrentIndex(2);
    bool transfer_dialog = false;  // the re-read runs behind the transfer dialog
    QTimer::singleShot(0,
                       [&] { transfer_dialog = dynamic_cast<TKX2Form_DatTxRx*>(QApplication::activeModalWidget()); });
    f->ComboBox_bus_control_typeChange();
    EXPECT_TRUE(transfer_dialog);
    EXPECT_TRUE(pump_until([this] {
        return Qx.kx2.app.bus_type[0] == 2 && KX2tree_find_node(w->TreeView_menu, &KX2node_can_ds301) &&
               !KX2tree_find_node(w->TreeView_menu, &KX2node_mdb_stm);
    }));
    {
        std::lock_guard<std::mutex> g(sim->m);
        EXPECT_EQ(rd_le16(sim->image + 88) & 0x18, 0x18);
        EXPECT_EQ(rd_le16(sim->image + 90), 2) << "the drive serves the new type";
    }
    EXPECT_EQ(rd_le16(Qx.kx2.par[0].raw + 90), 2) << "the image was read again";
    EXPECT_EQ(Qx.kx2.cur_node[0], &KX2node_field_bus) << "the page stays";
}

// Alarms the drive raises fill its alarm memory; the service user clears it.
TEST_F(Kx2PagesSim, AlarmMemoryFollowsTheDrive)
{
    test_service_switch("-Y");
    connect_window(0);
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->raise_alarm(1u << 10);  // code 11
        sim->record_alarm(0x05);
    }
    open_page(&KX2node_mem_alarm);
    TKX2Frame_mem_alarm* f = KX2mem_alarm_frame(0);
    ASSERT_TRUE(f);
    EXPECT_TRUE(pump_until([f] { return f->StringGrid_alarm->item(2, 2)->text() == "FA - [11]"; }));
    EXPECT_EQ(f->StringGrid_alarm->item(1, 2)->text(), "F  - [05]") << "newest first";
    ASSERT_TRUE(f->ControlBar_mem_alarm->isVisible());
    // A link that drops on a loaded machine (a few late replies) empties the send queue
    // with the clear in it, as it does for every request: the user would click again
    // once the drive is read again, and so does the test.
    const auto drive_cleared = [this] {
        std::lock_guard<std::mutex> g(sim->m);
        return std::all_of(sim->image + KX2_OFF(head_byte), sim->image + KX2_OFF(head_byte) + 17,
                           [](std::uint8_t b) { return b == 0; });
    };
    std::uint64_t idents = sim->ident_requests.load();
    int clicks = 1;
    f->BitBtn_canc_mem_alarm->click();
    EXPECT_TRUE(pump_until(
        [&] {
            if (drive_cleared())
                return true;
            if (sim->ident_requests.load() != idents && (Qx.kx2.link.image_flags.load() & IMG_READY)) {
                idents = sim->ident_requests.load();
                ++clicks;
                f->BitBtn_canc_mem_alarm->click();
            }
            return false;
        },
        30000))
        << "clicks " << clicks << ", link failures " << Qx.kx2.link.fail_count.load() << ", queued "
        << KX2com_queue_count();
    EXPECT_TRUE(pump_until([f] { return f->StringGrid_alarm->item(1, 2)->text() == "-----"; }));
}

}  // namespace
