// The KX1 fieldbus pages on the KX1 link's queue (no drive answers): bit names by control
// type and mode, register pairs, the setting edits' ranges, the input pages' bits and
// layout, the torque pages, and what the word pages show when the link goes.
#include "kx1fb_test.h"

#include <QGroupBox>
#include <QTest>

#include "core/Vpage.h"
#include "kx1/KX1tree.h"

// ---- bit names ---------------------------------------------------------------------------

TEST(Kx1FieldbusWords, BitNamesFollowTheControlTypeOrMode)
{
    struct Case {
        bool can;
        int word;
        int type;  // Modbus control type or DS402 mode index
        int bit;
        unsigned lang;
        const char* name;
        bool used;
    };
    const Case cases[] = {
        // Modbus control word: positioner names on bits 4 to 8 only for type 3.
        {false, 0, 3, 4, 1, "Start Position", true},
        {false, 0, 3, 8, 0, "Quota abs / rel", true},
        {false, 0, 2, 7, 2, "D\u00e9phasage", true},
        {false, 0, 0, 4, 1, "Manufac. specific", false},
        // A type the drive reports outside 0 to 3 names as type 0.
        {false, 0, 7, 4, 1, "Manufac. specific", false},
        {false, 1, 7, 15, 1, "Speed reached", true},
        {false, 1, 1, 15, 1, "Reserved", false},
        {false, 1, 2, 6, 0, "Asse Elet. abilitato", true},
        {false, 1, 3, 6, 1, "Set-point acknow.", true},
        {false, 2, 0, 0, 1, "Manufac. specific", false},
        {false, 2, 3, 0, 1, "Position", true},
        {false, 2, 3, 9, 2, "R\u00e9serv\u00e9e", false},
        {false, 2, 1, 4, 1, "Measuring position", true},
        // DS402 controlword: bits 4 to 6 by mode, reserved or manufacturer's where unused.
        {true, 0, 6, 4, 1, "Enable axis", true},
        {true, 0, 6, 9, 1, "Shift", true},
        {true, 0, 0, 9, 0, "Riservato", false},
        {true, 0, 2, 4, 1, "Reserved", false},
        {true, 0, 0, 11, 1, "Manufac. specific", false},
        {true, 0, 1, 5, 1, "Ramp function unlock", true},
        // DS402 statusword.
        {true, 1, 0, 8, 1, "Zero Speed", true},
        {true, 1, 3, 8, 1, "Manufac. specific", false},
        {true, 1, 1, 10, 1, "Reserved", false},
        {true, 1, 6, 10, 1, "Halt State", true},
        {true, 1, 2, 13, 1, "Manufac. specific", false},
        {true, 1, 5, 13, 1, "Reserved", false},
        {true, 1, 4, 13, 2, "Erreur homing", true},
        {true, 1, 9, 14, 1, "Pos-Input1 reached", true},  // index out of range: index 0
    };
    for (const Case& c : cases) {
        _Bit_Name names[16];
        if (c.can)
            KX1can_word_names(c.word, c.type, names);
        else
            KX1mdb_word_names(c.word, std::uint16_t(c.type), names);
        SCOPED_TRACE(testing::Message() << (c.can ? "DS402" : "Modbus") << " word " << c.word << " type " << c.type
                                        << " bit " << c.bit);
        EXPECT_STREQ(names[c.bit].name[c.lang], c.name);
        EXPECT_EQ(names[c.bit].used != 0, c.used);
    }
}

// ---- control-setting pages ----------------------------------------------------------------

TEST_F(Kx1Fieldbus, ModbusRegisterPairsShowAsOneValueAndPollHighWordFirst)
{
    auto page = make(&KX1mdb_ctrl_var_make);
    clock.advance(150);
    page->tick();
    const auto idx = list_read();
    ASSERT_GE(idx.size(), 4u);
    EXPECT_EQ(idx[0], 0x0402);
    EXPECT_EQ(idx[1], 0x0403);
    EXPECT_EQ(idx.size(), 15u);
    // The drive answers 0001h for 0402h and 86A0h for 0403h.
    put<std::uint16_t>(4, 470, 0x0001);
    put<std::uint16_t>(4, 468, 0x86A0);
    page->tick();
    EXPECT_EQ(get<std::uint32_t>(0, 468), 100000u);
    EXPECT_EQ(page->edit<std::uint32_t>(0)->memo->text(), "100000");
}

TEST_F(Kx1Fieldbus, SettingEditsRefuseValuesOutsideTheirRange)
{
    struct Case {
        Vpage* (*factory)(const _Page_Node*, int);
        std::uint16_t bus;
        int row;
        std::size_t offset;
        const char* refused;
        const char* accepted;
        std::uint32_t raw;
        std::uint16_t index;
    };
    const Case cases[] = {
        {&KX1mdb_ctrl_var_make, 1, 7, 500, "9", "10", 10, 0x0412},
        {&KX1ds402_ctrl_var_make, 2, 4, 2040, "60001", "0", 0, 0x6050},
        {&KX1ds402_ctrl_var_make, 2, 5, 2044, "60001", "60000", 60000, 0x6051},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        bus(c.bus);
        put<std::uint32_t>(0, c.offset, 500);
        auto page = make(c.factory);
        drain();
        auto* e = page->edit<std::uint32_t>(c.row);
        ASSERT_NE(e, nullptr);
        {
            ExpectMessages range([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
            type_enter(e, c.refused);
        }
        EXPECT_EQ(get<std::uint32_t>(0, c.offset), 500u);
        for (const auto& [index, value] : writes())
            EXPECT_EQ(value, 500u) << std::hex << index;
        type_enter(e, c.accepted);
        EXPECT_EQ(get<std::uint32_t>(0, c.offset), c.raw);
        const auto w = writes();
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w.front(), std::make_pair(c.index, c.raw));
    }
}

// A number typed one digit longer than the edit's range allows reaches the range check:
// the message, the stored value kept, the number cut to five digits never sent.
TEST_F(Kx1Fieldbus, SettingEditRefusesANumberTypedTooLong)
{
    bus(2);
    busx_install_edit_lookups();
    Qx.kx1.main.edit_state = 0x09;  // the PC controls the drive: the edit takes keys
    put<std::uint32_t>(0, 2044, 500);
    auto page = make(&KX1ds402_ctrl_var_make);
    drain();
    auto* e = page->edit<std::uint32_t>(5);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->memo->isEnabled());
    e->memo->clear();
    QTest::keyClicks(e->memo, "600000");
    {
        ExpectMessages range(
            [](const UiMessage& m) { return m.text.contains("must be between") && m.text.contains("60000]"); },
            UI_ID_OK, ExpectMessages::Required);
        QTest::keyClick(e->memo, Qt::Key_Return);
    }
    EXPECT_EQ(get<std::uint32_t>(0, 2044), 500u);
    for (const auto& [index, value] : writes())
        EXPECT_EQ(value, 500u) << std::hex << index;
}

TEST_F(Kx1Fieldbus, QuickStopOptionCodesMapToTheirItems)
{
    bus(2);
    put<std::uint16_t>(0, 2048, 3);  // no item's code
    auto page = make(&KX1ds402_ctrl_var_make);
    auto* box = find<QComboBox>(page.get(), "ComboBox_quick_stop_option_code");
    EXPECT_EQ(box->currentText(), "[0] Disable drive");
    drain();
    box->activated(3);
    EXPECT_EQ(get<std::uint16_t>(0, 2048), 5);
    EXPECT_EQ(writes(), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{0x605A, 5}}));
    // The drive's code 6 shows the last item.
    put<std::uint16_t>(4, 2048, 6);
    page->tick();
    EXPECT_EQ(box->currentText(), "[6] Quick stop ramp(Q.S.)");
}

// ---- input pages --------------------------------------------------------------------------

TEST_F(Kx1Fieldbus, InputSettingBitsSitWhereEachBusHasThem)
{
    Qx.kx1.main.edit_state = 0x09;  // the PC in control of a drive that is not enabled
    struct Case {
        Vpage* (*factory)(const _Page_Node*, int);
        std::uint16_t bus;
        std::size_t offset;
        const char* combo;
        std::uint32_t written;
        const char* panel;
    };
    const Case cases[] = {
        {&KX1mdb_input_make, 1, 504, "ComboBox_in5_pos_mis_volt", 0x0100, "0100h"},
        {&KX1ds402_input_make, 2, 2266, "ComboBox_in5_pos_mis_volt", 0x40, "40h"},
        {&KX1mdb_input_make, 1, 504, "ComboBox_in5_pos_mis_mode", 0x0200, "0200h"},
        {&KX1ds402_input_make, 2, 2266, "ComboBox_in5_pos_mis_mode", 0x80, "80h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        bus(c.bus);
        put<std::uint16_t>(0, c.offset, 0);
        auto page = make(c.factory);
        drain();
        find<QComboBox>(page.get(), c.combo)->activated(1);
        const auto w = writes();
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].second, c.written);
        for (const char* v : {"Panel_par_inset_fine_corsa_CW", "Panel_in5_pos_mis_mode_dat"})
            EXPECT_EQ(text(page.get(), v), c.panel);
    }
    // Ticking the CW limit switch on a setting of 0 writes 1.
    for (auto [factory, b, shown] : {std::tuple{&KX1mdb_input_make, 1, "0001h"}, {&KX1ds402_input_make, 2, "01h"}}) {
        bus(std::uint16_t(b));
        put<std::uint16_t>(0, 504, 0);
        put<std::uint8_t>(0, 2266, 0);
        auto page = make(factory);
        drain();
        find<QCheckBox>(page.get(), "CheckBox_fine_corsa_CW_enable")->click();
        const auto w = writes();
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].second, 1u);
        EXPECT_EQ(text(page.get(), "Panel_par_inset_fine_corsa_CCW"), shown);
    }
}

TEST_F(Kx1Fieldbus, ModbusInputLayoutFollowsBusAndControlType)
{
    struct Case {
        std::uint16_t bus, io_type, mdb_type;
        bool cw, reverse, home, in5, power;
        const char *name1, *name4;
        bool name1_used;
    };
    const Case cases[] = {
        {0, 0, 0, true, true, false, false, true, "Enable Reference", "", true},
        {0, 1, 0, false, false, false, false, true, "Enable Reference", "Not Used", true},
        {0, 2, 0, true, false, false, false, true, "Enable Reference", "Not Used", true},
        {1, 0, 0, true, false, false, true, false, "Not Used", "Not Used", false},
        {1, 0, 1, false, false, false, true, false, "Not Used", "Not Used", false},
        {1, 0, 3, true, false, true, true, false, "Position - Input 1", "[0414h] Limit Switch Home", true},
        // A control type without an input set (from a file) names no input.
        {1, 0, 9, true, false, false, true, false, "Not Used", "Not Used", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bus << "/" << c.io_type << "/" << c.mdb_type);
        bus(c.bus);
        put<std::uint16_t>(0, 118, c.io_type);
        put<std::uint16_t>(0, 466, c.mdb_type);
        auto page = make(&KX1mdb_input_make);
        page->show();
        auto visible = [&](const char* n) { return find<QWidget>(page.get(), n)->isVisible(); };
        EXPECT_EQ(visible("CheckBox_fine_corsa_CW_enable"), c.cw);
        EXPECT_EQ(visible("CheckBox_enable_input_reverse"), c.reverse);
        EXPECT_EQ(visible("ComboBox_fine_corsa_home_volt"), c.home);
        EXPECT_EQ(visible("CheckBox_in5_pos_mis_enable"), c.in5);
        EXPECT_EQ(visible("GroupBox_dati_misura_pos"), c.in5);
        EXPECT_EQ(visible("ComboBox_modo_input_power"), c.power);
        EXPECT_EQ(text(page.get(), "Panel_input_1"), c.name1);
        EXPECT_EQ(text(page.get(), "Panel_input_4"), c.name4);
        EXPECT_EQ(ui_colorref(find<QLabel>(page.get(), "Panel_input_1")->palette().color(QPalette::WindowText)),
                  c.name1_used ? CL_BLACK : CL_GRAY);
    }
}

TEST_F(Kx1Fieldbus, ModbusInputPageFollowsPolledBitsAndControlType)
{
    put<std::uint16_t>(0, 466, 3);
    auto page = make(&KX1mdb_input_make);
    page->show();
    auto* power = find<QComboBox>(page.get(), "ComboBox_modo_input_power");
    auto* level = find<QComboBox>(page.get(), "ComboBox_in5_pos_mis_volt");
    const int power_before = power->currentIndex();
    // Bits 5 and 8 polled: the word is taken whole; the power-mode combo keeps its item,
    // the level combo of input 5 follows.
    put<std::uint16_t>(4, 504, 0x0120);
    put<std::uint16_t>(4, 466, 3);
    page->tick();
    EXPECT_EQ(get<std::uint16_t>(0, 504), 0x0120);
    EXPECT_EQ(power->currentIndex(), power_before);
    EXPECT_EQ(level->currentIndex(), 1);
    // The drive changes its control type to 1: the limit switches go at once, the name of
    // I.1 stays until the texts are set again.
    put<std::uint16_t>(4, 466, 1);
    page->tick();
    EXPECT_FALSE(find<QWidget>(page.get(), "CheckBox_fine_corsa_CW_enable")->isVisible());
    EXPECT_EQ(text(page.get(), "Panel_input_1"), "Position - Input 1");
    page->set_texts();
    EXPECT_EQ(text(page.get(), "Panel_input_1"), "Not Used");
}

TEST_F(Kx1Fieldbus, InputMeasuresReadDashesOnTheDriveFile)
{
    for (auto [factory, b] : {std::pair{&KX1mdb_input_make, 1}, {&KX1ds402_input_make, 2}}) {
        bus(std::uint16_t(b));
        auto page = make(factory, 1);
        EXPECT_EQ(text(page.get(), "Panel_pos_cmp_mis1_dat"), "-----");
        EXPECT_EQ(text(page.get(), "Panel_pos_delta_mis_dat"), "-----");
        find<QCheckBox>(page.get(), "CheckBox_fine_corsa_CW_enable")->click();
        EXPECT_TRUE(writes().empty());
    }
}

// ---- torque pages -------------------------------------------------------------------------

TEST_F(Kx1Fieldbus, ModbusTorqueSourceWritesBitZeroInTheDrivesWord)
{
    put<std::uint16_t>(0, 792, 0x0040);
    put<std::uint16_t>(0, 794, 1000);
    auto page = make(&KX1mdb_torque_make);
    EXPECT_EQ(page->edit<std::uint16_t>(3)->memo->text(), "100.0");
    auto* tabs = find<QTabWidget>(page.get(), "PageControl_rif_coppia");
    EXPECT_EQ(tabs->currentIndex(), 0);
    drain();
    find<QComboBox>(page.get(), "ComboBox_rif_coppia")->activated(1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tabs->tabText(1), "Interna");
    EXPECT_EQ(writes(), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{0x0800, 0x0041}}));
    EXPECT_EQ(text(page.get(), "Panel_par_cm_trq_flg_dat_rif_torque"), "0041h");
    // The drive clears bit 0 and sets others: the word is taken whole, the tab stays; the
    // next pick writes the drive's other bits.
    put<std::uint16_t>(4, 792, 0x0F00);
    page->tick();
    EXPECT_EQ(get<std::uint16_t>(0, 792), 0x0F00);
    EXPECT_EQ(find<QComboBox>(page.get(), "ComboBox_rif_coppia")->currentIndex(), 0);
    EXPECT_EQ(tabs->currentIndex(), 1);
    drain();
    find<QComboBox>(page.get(), "ComboBox_rif_coppia")->activated(1);
    EXPECT_EQ(writes(), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{0x0800, 0x0F01}}));
}

TEST_F(Kx1Fieldbus, Ds402TorqueProfileTypeAndActualTorque)
{
    bus(2);
    put<std::int16_t>(0, 2136, 5);
    put<std::int16_t>(0, 2098, -123);
    auto page = make(&KX1ds402_torque_make);
    auto* box = find<QComboBox>(page.get(), "ComboBox_torque_profile_type");
    EXPECT_EQ(box->currentText(), "[-1] Immediate");
    drain();
    box->activated(0);
    EXPECT_EQ(get<std::int16_t>(0, 2136), -1);
    EXPECT_EQ(writes(), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{0x6088, 0xFFFF}}));
    // The drive-file page shows the connected drive's actual torque.
    auto file = make(&KX1ds402_torque_make, 1);
    EXPECT_EQ(text(file.get(), "Panel_prf_torque_actual_value_dat"), "-123");
}

// Every fieldbus page, placed in a page area as the main window does, leaves each group the
// room its rows need once its titles and captions are in: none overlap, none vanish.
TEST_F(Kx1Fieldbus, PagesGiveEveryGroupItsRoom)
{
    const std::pair<const _Page_Node*, std::uint16_t> pages[] = {
        {&KX1node_mdb_ctrl_var, 1},   {&KX1node_mdb_factor, 1},   {&KX1node_mdb_input, 1},
        {&KX1node_mdb_pos_par, 1},    {&KX1node_mdb_torque, 1},   {&KX1node_ds402_ctrl_var, 2},
        {&KX1node_ds402_factor, 2},   {&KX1node_ds402_homing, 2}, {&KX1node_ds402_input, 2},
        {&KX1node_ds402_position, 2},
    };
    Qx.kx1.cur_image = 0;
    QWidget area;
    area.resize(1000, 900);
    area.show();
    for (auto [node, b] : pages) {
        bus(b);
        Vpage* page = page_create(node, 0, &area);
        ASSERT_NE(page, nullptr);
        SCOPED_TRACE(page->objectName().toStdString());
        auto squeezed = [page] {
            QStringList out;
            for (QGroupBox* g : page->findChildren<QGroupBox*>())
                if (g->isVisible() && g->height() < g->minimumSizeHint().height())
                    out << g->objectName();
            return out;
        };
        // The page settles once its titles and captions are in.
        EXPECT_TRUE(QTest::qWaitFor([&] { return squeezed().isEmpty(); }, 3000))
            << squeezed().join(QLatin1Char(' ')).toStdString();
        page_destroy(node, 0);
    }
}

// Both factor pages, placed in a page area as the main window does, keep room for their
// polarity check boxes inside the factor group, and a click writes the word with its bit.
TEST_F(Kx1Fieldbus, FactorPagesShowTheirPolarityChecks)
{
    struct Case {
        const _Page_Node* node;
        std::uint16_t bus;
        const char* box;
        std::size_t offset;
        std::uint16_t index;
        std::uint32_t bit;
    };
    const Case cases[] = {
        {&KX1node_mdb_factor, 1, "CheckBox_vel_polarity", 464, 0x0400, 0x01},
        {&KX1node_mdb_factor, 1, "CheckBox_pos_polarity", 670, 0x0600, 0x01},
        {&KX1node_ds402_factor, 2, "CheckBox_polarity_vel", 2185, 0x607E, 0x40},
        {&KX1node_ds402_factor, 2, "CheckBox_polarity_pos", 2185, 0x607E, 0x80},
    };
    Qx.kx1.cur_image = 0;
    // The PC in control: objects the master maps stay editable whatever dictionary an
    // earlier drive left.
    Qx.kx1.main.edit_state = 0x09;
    QWidget area;
    area.resize(1000, 900);
    area.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        bus(c.bus);
        Vpage* page = page_create(c.node, 0, &area);
        ASSERT_NE(page, nullptr);
        auto* box = page->findChild<QCheckBox*>(QString::fromUtf8(c.box));
        auto* group = page->findChild<QWidget*>(QStringLiteral("GroupBox_polarity"));
        ASSERT_TRUE(box && group);
        // The page settles once its titles and captions are in.
        EXPECT_TRUE(QTest::qWaitFor([&] { return group->height() >= group->sizeHint().height(); }, 3000))
            << group->height() << " of " << group->sizeHint().height();
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->isEnabled());
        EXPECT_GE(box->height(), box->sizeHint().height());
        drain();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        EXPECT_TRUE(box->isChecked());
        // The factor edit that had the focus may send its value again as it loses it.
        const auto w = writes();
        // The DS402 polarity is a byte, the Modbus flag words are words.
        const std::uint32_t word = c.bus == 2 ? get<std::uint8_t>(0, c.offset) : get<std::uint16_t>(0, c.offset);
        EXPECT_TRUE(word & c.bit);
        EXPECT_NE(std::find(w.begin(), w.end(), std::pair{c.index, word}), w.end());
        page_destroy(c.node, 0);
    }
}

// ---- state and word pages -----------------------------------------------------------------

TEST_F(Kx1Fieldbus, WordPanelsDashOnceWhenTheLinkIsLost)
{
    for (auto [factory, b, panel] : {std::tuple{&KX1mdb_ctrl_make, 1, "Panel_status_word_dat"},
                                     {&KX1ds402_ctrl_make, 2, "Panel_status_word_dat"},
                                     {&KX1mdb_stm_make, 1, "Panel_mdb_status_word"},
                                     {&KX1ds402_stm_make, 2, "Panel_can_status_word"}}) {
        SCOPED_TRACE(panel);
        bus(std::uint16_t(b));
        auto page = make(factory);
        page->tick();
        EXPECT_NE(text(page.get(), panel).left(3), "---");
        // DS402 control page: its words are live while the image is valid.
        Qx.kx1.link.flags = 0;
        if (b == 2 && factory == &KX1ds402_ctrl_make)
            Qx.kx1.link.image_flags = 0;
        page->tick();
        EXPECT_TRUE(text(page.get(), panel).startsWith("----"));
        find<QLabel>(page.get(), panel)->setText("x");
        page->tick();
        EXPECT_EQ(text(page.get(), panel), "x");
        Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
        Qx.kx1.link.image_flags = KX1_IMG_READY;
    }
}

TEST_F(Kx1Fieldbus, DriveFilePagesShowStartStateAndZeroWords)
{
    auto stm = make(&KX1mdb_stm_make, 1);
    EXPECT_EQ(text(stm.get(), "Panel_state_machine_dat"), "-----");
    EXPECT_EQ(text(stm.get(), "Panel_mdb_control_word"), "-----");
    auto ctrl = make(&KX1mdb_ctrl_make, 1);
    EXPECT_EQ(text(ctrl.get(), "Panel_control_word_dat"), "----");
    EXPECT_FALSE(ctrl->tick_timer()->isActive());
}

TEST_F(Kx1Fieldbus, Ds402ModeComboWritesTheModeAndFollowsTheDrive)
{
    bus(2);
    put<std::int8_t>(0, 2052, 99);  // no listed mode: item 0
    auto page = make(&KX1ds402_ctrl_make);
    auto* box = find<QComboBox>(page.get(), "ComboBox_modes_of_operation");
    EXPECT_EQ(box->currentIndex(), 0);
    drain();
    box->activated(6);
    EXPECT_EQ(get<std::int8_t>(0, 2052), -1);
    EXPECT_EQ(writes(), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{0x6060, 0xFF}}));
}
