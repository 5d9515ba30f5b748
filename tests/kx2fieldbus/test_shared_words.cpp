// Words a page shares with other pages and with the fieldbus master, on the fake link:
// while the master controls the drive it sets a bit the page does not show; after the
// master hands the drive back to the PC, the user changes the page's own bit, and the
// word written carries the master's bit too (the page took the word whole).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <cstring>
#include <string>

#include "controls/Descpage.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2fakelink.h"
#include "model/Kx2busx.h"
#include "testutil.h"

namespace {

void tick_page(Vpage* p)
{
    if (auto* d = dynamic_cast<Descpage*>(p))
        d->tick();
}

// A field of image 0 / its landing copy, a byte or a little-endian word.
void set_field(int image, std::size_t offset, int size, std::uint16_t v)
{
    Qx.kx2.par[image].raw[offset] = std::uint8_t(v);
    if (size == 2)
        Qx.kx2.par[image].raw[offset + 1] = std::uint8_t(v >> 8);
}

struct Case {
    const char* name;
    std::uint16_t bus;
    const _Page_Node* shown;   // the page shown while the master acts
    const _Page_Node* edited;  // the page the user changes afterwards
    std::size_t offset;
    int size;
    std::uint16_t index;   // object written (register or PNU)
    std::uint16_t master;  // the bits the master set
    const char* control;   // check box clicked, or combo box picked
    int item;              // the item picked (-1: a check box)
    std::uint16_t written;
    unsigned line = 0;  // product line (the output-2 rows show on line 1 only)
};

class Kx2SharedWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        area.resize(1200, 1000);
        area.show();
    }
    void TearDown() override { SetDat.kx2_flags = std::uint8_t(SetDat.kx2_flags & ~0x18u); }
    Kx2FakeLink link;
    QWidget area;
};

TEST_F(Kx2SharedWords, AWriteKeepsTheBitsTheMasterSet)
{
    const Case cases[] = {
        // positioner input word 0600h, shared by the positioner, position parameter and input-x pages
        {"position parameters", KX2_BUS_MODBUS, &KX2node_mdb_pos_par, &KX2node_mdb_pos_par, 1780, 2, 0x0600, 0x0010,
         "CheckBox_limit_pos", -1, 0x0012},
        {"input x", KX2_BUS_MODBUS, &KX2node_mdb_pos_tac, &KX2node_mdb_pos_tac, 1780, 2, 0x0600, 0x0002,
         "CheckBox_enable_inx_tac", -1, 0x0012},
        {"positioner", KX2_BUS_MODBUS, &KX2node_mdb_pos, &KX2node_mdb_pos, 1780, 2, 0x0600, 0x0010,
         "ComboBox_pos_single_assol_relativ", 1, 0x0030},
        {"positioner, then parameters", KX2_BUS_MODBUS, &KX2node_mdb_pos, &KX2node_mdb_pos_par, 1780, 2, 0x0600, 0x0010,
         "CheckBox_limit_pos", -1, 0x0012},
        {"position parameters, then input x", KX2_BUS_MODBUS, &KX2node_mdb_pos_par, &KX2node_mdb_pos_tac, 1780, 2,
         0x0600, 0x0008, "CheckBox_enable_inx_tac", -1, 0x0018},
        // digital-input page: level word 0433h (bits 11-15 belong to no input), measure word
        // 0414h, analog-use word 0200h
        {"input levels", KX2_BUS_MODBUS, &KX2node_mdb_input, &KX2node_mdb_input, 6430, 2, 0x0433, 0x1002,
         "ComboBox_input0_polarity", 1, 0x1003},
        {"position measure", KX2_BUS_MODBUS, &KX2node_mdb_input, &KX2node_mdb_input, 6408, 2, 0x0414, 0x0201,
         "CheckBox_inx_pos_mis_enable", -1, 0x0281},
        {"analog inputs as digital", KX2_BUS_MODBUS, &KX2node_mdb_input, &KX2node_mdb_input, 1360, 2, 0x0200, 0x0021,
         "ComboBox_set_input_an0", 1, 0x0025},
        // speed flag word 0500h: frequency mode, auxiliary reference, ramps and S ramps
        {"main speed, frequency mode", KX2_BUS_MODBUS, &KX2node_mdb_vel, &KX2node_mdb_vel, 1590, 2, 0x0500, 0x0004,
         "ComboBox_rif_freq_modo", 1, 0x0005},
        {"auxiliary speed", KX2_BUS_MODBUS, &KX2node_mdb_vel_aux, &KX2node_mdb_vel_aux, 1590, 2, 0x0500, 0x0008,
         "CheckBox_enable_aux_speed", -1, 0x000C},
        {"ramps", KX2_BUS_MODBUS, &KX2node_mdb_rampe, &KX2node_mdb_rampe, 1590, 2, 0x0500, 0x0005,
         "CheckBox_enable_rampe", -1, 0x000D},
        {"S ramps", KX2_BUS_MODBUS, &KX2node_mdb_rampe, &KX2node_mdb_rampe, 1590, 2, 0x0500, 0x0009,
         "CheckBox_enable_rampe_S", -1, 0x0019},
        {"main speed, then auxiliary speed", KX2_BUS_MODBUS, &KX2node_mdb_vel, &KX2node_mdb_vel_aux, 1590, 2, 0x0500,
         0x0008, "CheckBox_enable_aux_speed", -1, 0x000C},
        // input set-up word 0200h on the speed and torque pages
        {"main speed, analog input 1", KX2_BUS_MODBUS, &KX2node_mdb_vel, &KX2node_mdb_vel, 1360, 2, 0x0200, 0x0020,
         "ComboBox_set_input_an0", 1, 0x0024},
        {"auxiliary speed, analog input 2", KX2_BUS_MODBUS, &KX2node_mdb_vel_aux, &KX2node_mdb_vel_aux, 1360, 2, 0x0200,
         0x0004, "ComboBox_set_type_input_7", 1, 0x000C},
        {"torque, analog input 1", KX2_BUS_MODBUS, &KX2node_mdb_torque, &KX2node_mdb_torque, 1360, 2, 0x0200, 0x0008,
         "ComboBox_set_type_input_6", 1, 0x000C},
        // torque flag word 0800h
        {"torque reference", KX2_BUS_MODBUS, &KX2node_mdb_torque, &KX2node_mdb_torque, 5364, 2, 0x0800, 0x0100,
         "ComboBox_rif_coppia", 1, 0x0101},
        // reversal bits of the factor page: bit 0 of 0400h and of the positioner input word 0600h
        {"speed reversal", KX2_BUS_MODBUS, &KX2node_mdb_factor, &KX2node_mdb_factor, 6406, 2, 0x0400, 0x0002,
         "CheckBox_vel_polarity", -1, 0x0003},
        {"position reversal", KX2_BUS_MODBUS, &KX2node_mdb_factor, &KX2node_mdb_factor, 1780, 2, 0x0600, 0x0010,
         "CheckBox_pos_polarity", -1, 0x0011},
        // gear-box disengaging position type 0700h, cam disengaging flags 101Ch
        {"gear-box position type", KX2_BUS_MODBUS, &KX2node_mdb_gearbox_sgnc, &KX2node_mdb_gearbox_sgnc, 1664, 2,
         0x0700, 0x0100, "ComboBox_grbx_pos_sgnc_as_rel", 1, 0x0101},
        {"cam cyclic position kind", KX2_BUS_MODBUS, &KX2node_mdb_cam_sga, &KX2node_mdb_cam_sga, 3164, 2, 0x101C,
         0x0008, "ComboBox_pos_inx_ass_rel", 1, 0x000A},
        {"cam acyclic position kind", KX2_BUS_MODBUS, &KX2node_mdb_cam_sga, &KX2node_mdb_cam_sga, 3164, 2, 0x101C,
         0x0008, "ComboBox_pos_acy_ass_rel", 1, 0x000C},
        // Profidrive position settings: the flag word (the same image word) is taken whole too
        {"Profinet position settings", KX2_BUS_PROFINET, &KX2node_prfnet_pos_ctrl, &KX2node_prfnet_pos_ctrl, 1780, 2,
         103, 0x0008, "CheckBox_enable_limit_pos", -1, 0x000A},
        // output-2 bit 6 of 0222h on the input pages of every fieldbus (product line 1)
        {"Modbus inputs, output 2", KX2_BUS_MODBUS, &KX2node_mdb_input, &KX2node_mdb_input, 1466, 2, 0x0222, 0x1201,
         "ComboBox_set_brn_out2_analog2", 1, 0x1241, 1},
        {"DS402 inputs, output 2", KX2_BUS_CANOPEN, &KX2node_ds402_input, &KX2node_ds402_input, 1466, 2, 0x207C, 0x1201,
         "ComboBox_set_brn_out2_analog2", 1, 0x1241, 1},
        {"Profinet inputs, output 2", KX2_BUS_PROFINET, &KX2node_prfnet_input, &KX2node_prfnet_input, 1466, 2, 442,
         0x1201, "ComboBox_set_brn_out2_analog2", 1, 0x1241, 1},
        {"Profibus inputs, output 2", KX2_BUS_PROFIBUS, &KX2node_prfbus_input, &KX2node_prfbus_input, 1466, 2, 442,
         0x1201, "ComboBox_set_brn_out2_analog2", 1, 0x1241, 1},
        // input level words: bits above the page's inputs
        {"DS402 input levels", KX2_BUS_CANOPEN, &KX2node_ds402_input, &KX2node_ds402_input, 7202, 2, 0x2076, 0x0100,
         "ComboBox_input0_polarity", 1, 0x0101},
        {"Profinet input levels", KX2_BUS_PROFINET, &KX2node_prfnet_input, &KX2node_prfnet_input, 7378, 2, 437, 0x0100,
         "ComboBox_input0_polarity", 1, 0x0101},
        // Profibus input setting word, shared with the output-lock bit 5 of the control
        // variables page
        {"Profibus input setting", KX2_BUS_PROFIBUS, &KX2node_prfbus_input, &KX2node_prfbus_input, 7892, 2, 202, 0x0120,
         "CheckBox_fine_corsa_CW_enable", -1, 0x0121},
        {"Profibus input level", KX2_BUS_PROFIBUS, &KX2node_prfbus_input, &KX2node_prfbus_input, 7892, 2, 202, 0x0120,
         "ComboBox_fine_corsa_home_volt", 1, 0x0130},
        {"Profibus output lock", KX2_BUS_PROFIBUS, &KX2node_prfbus_ctrl_var, &KX2node_prfbus_ctrl_var, 7892, 2, 202,
         0x0101, "CheckBox_set_out_lock", -1, 0x0121},
        // rounding kind: bit 3 of the Profinet position flags, bit 2 of the Profibus byte
        {"Profinet rounding", KX2_BUS_PROFINET, &KX2node_prfnet_pos, &KX2node_prfnet_pos, 1780, 2, 103, 0x0012,
         "ComboBox_pos_jerk_time_one", 1, 0x001A},
        // Profinet SATZANW: the block number and the mode bit 15 are the page's, bit 10
        // is not
        {"Profinet positioning mode", KX2_BUS_PROFINET, &KX2node_prfnet_pos, &KX2node_prfnet_pos, 7330, 2, 802, 0x0405,
         "ComboBox_pos_mode", 1, 0x8405},
        {"Profibus rounding", KX2_BUS_PROFIBUS, &KX2node_prfbus_pos, &KX2node_prfbus_pos, 7894, 1, 100, 0x11,
         "ComboBox_pos_jerk_time", 1, 0x15},
        // reversal bits of the Profidrive factor page
        {"Profidrive speed reversal", KX2_BUS_PROFINET, &KX2node_prfdrv_factor, &KX2node_prfdrv_factor, 7376, 2, 100,
         0x0010, "CheckBox_vel_polarity", -1, 0x0011},
        {"Profidrive position reversal", KX2_BUS_PROFINET, &KX2node_prfdrv_factor, &KX2node_prfdrv_factor, 1780, 2, 103,
         0x0008, "CheckBox_pos_polarity", -1, 0x0009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18u) | (c.line << 3));
        const std::size_t offset = c.offset;
        link.set_bus_type(c.bus);
        for (int image : {0, 4})
            set_field(image, offset, c.size, 0);
        link.set_edit_state(0x01);  // the master controls the drive
        Vpage* page = page_create(c.shown, 0, &area);
        ASSERT_TRUE(page);
        link.take();
        set_field(4, offset, c.size, c.master);
        link.tick(10);
        tick_page(page);
        EXPECT_TRUE(link.take(4).empty()) << "a polled change sends nothing";

        link.set_edit_state(0x09);  // handed back to the PC
        if (c.edited != c.shown) {
            page_destroy(c.shown, 0);
            page = page_create(c.edited, 0, &area);
            ASSERT_TRUE(page);
        } else {
            page_set_edit_state(c.edited, 0x09);
        }
        link.take();
        if (c.item < 0) {
            auto* box = page->findChild<QCheckBox*>(c.control);
            ASSERT_TRUE(box);
            ASSERT_TRUE(box->isEnabled());
            box->setFocus();
            box->click();
        } else {
            auto* box = page->findChild<QComboBox*>(c.control);
            ASSERT_TRUE(box);
            box->setCurrentIndex(c.item);
            emit box->activated(c.item);
        }
        const auto sent = link.take(4);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].index, c.index);
        EXPECT_EQ(sent[0].value & (c.size == 1 ? 0xFFu : 0xFFFFu), c.written);
        page_destroy(c.edited, 0);
        link.answer_list();
    }
}

}  // namespace
