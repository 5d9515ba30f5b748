// The KX2 print sets: which groups and sections each set holds per image, fieldbus and
// product line, the rows that depend on the image's values, and the pagination of
// whole sets.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <set>

#include "Kx2prn_testutil.h"
#include "kx2/print/KX2prn.h"
#include "model/Kx2rt.h"
#include "model/Kx2size.h"
#include "print/Fz_print.h"
#include "print/Print_testutil.h"
#include "testutil.h"

namespace {
void set_line(unsigned line) { SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18) | (line << 3)); }

// The image is passed both as a pointer and as a number, and taking both from one index keeps them
// in step. A build replaces the previous list, so callers need not clear it first.
void build(int image, std::int16_t set) { KX2prn_build_list(&Qx.kx2.par[image], std::uint16_t(image), set); }

class Kx2PrnSets : public ::testing::Test {
protected:
    // The tests find rows and sections by their English descriptions, so a test that changes the
    // language must choose its lookups with care.
    void SetUp() override { SetDat.language = 1; }
};
}  // namespace

TEST_F(Kx2PrnSets, GroupsOfEverySet)
{
    using V = std::vector<std::string>;
    struct Case {
        std::int16_t set;
        V groups;
    };
    // Set 7 does not exist and must leave just the field bus group, which comes before the groups
    // that depend on the set.
    const Case cases[] = {
        {0, {"Field Bus", "Remote Input/OutPut", "Position", "Cam", "Reserved Setup"}},
        {1, {"Field Bus", "ModBus Remote Control", "Position", "Cam", "Reserved Setup"}},
        {2, {"Field Bus", "CanOpen DS301", "CanOpen DS402", "Reserved Setup"}},
        {3, {"Field Bus", "EtherCat", "CanOpen DS301", "CanOpen DS402", "Reserved Setup"}},
        {7, {"Field Bus"}},
    };
    for (int image : {0, 1})
        for (const Case& k : cases) {
            build(image, k.set);
            EXPECT_EQ(titles(PRN_GROUP), k.groups) << "set " << k.set << " image " << image;
            // Every section opens with a column header.
            const auto l = lines();
            // The cam table is left out because its title is followed by a table header instead of
            // a column header. The index is tested first, so a title at the very end fails without
            // a read past the list.
            for (std::size_t i = 0; i < l.size(); ++i) {
                if (l[i].kind == PRN_SECTION && l[i].desc != "Cam table") {
                    ASSERT_TRUE(i + 1 < l.size() && l[i + 1].kind == PRN_COL_HEADER) << l[i].desc;
                }
            }
        }
    // The EtherCAT set: its group, then the drive sections, DS301, DS402.
    build(0, 3);
    const auto s = titles(PRN_SECTION);
    // Gives the position of the first title with this text. A title that is not found gives the
    // size of the list, which can never be less than another position, so it fails on the left
    // side of the comparisons.
    const auto at = [&](const std::string& t) { return std::find(s.begin(), s.end(), t) - s.begin(); };
    EXPECT_LT(at("Synchronization - Input"), at("Motor Data"));
    EXPECT_LT(at("Motor Data"), at("Drive information"));
    EXPECT_LT(at("Drive information"), at("GearBox Mode"));
}

TEST_F(Kx2PrnSets, CodeHeadersAndCodesFollowTheBus)
{
    struct Case {
        std::int16_t set;
        const char* header;
        const char* code;  // of the motor's nominal current
    };
    // Set 0 has no bus and therefore an empty header and dashes for the code; the others show a
    // register address or an index with subindex.
    const Case cases[] = {{0, "", "----"}, {1, "Address", "[0153h]"}, {2, "Index/Sub.", "[2001h,0]"}};
    for (unsigned lang : {0u, 1u, 2u})
        for (const Case& k : cases) {
            SetDat.language = std::uint8_t(lang);
            build(1, k.set);
            const auto l = lines();
            // The section title is translated, so any of its three forms is accepted.
            auto it = std::find_if(l.begin(), l.end(), [](const Line& x) {
                return x.desc == "Motor Data" || x.desc == "Dati Motore" || x.desc == "Donn\u00e9es Moteur";
            });
            ASSERT_NE(it, l.end());
            // Only the address header of set 1 is translated; the other two headers are the same
            // in all three languages.
            const std::string header = lang == 0 && k.set == 1   ? "Indirizzo"
                                       : lang == 2 && k.set == 1 ? "Adresse"
                                                                 : k.header;
            // The column header stands directly after the section title.
            EXPECT_EQ((it + 1)->code, header);
            // This description is the same in the three languages, so one lookup serves them all.
            EXPECT_EQ(row("Nominal current").code, k.code);
        }
}

TEST_F(Kx2PrnSets, FieldBusGroupByImageAndBoard)
{
    // Drive file: the control source decides the bus.
    struct FileCase {
        std::uint16_t source;
        // Counts the parameter rows of the whole group, with those of the bus section included.
        std::size_t rows;
        const char* section;
    };
    const FileCase files[] = {
        {0, 2, nullptr}, {1, 7, "ModBus"}, {2, 6, "CanOpen"}, {3, 3, "EtherCat"}, {5, 2, nullptr}};
    // The two words differ so that the ModBus and CANopen sections show different rates, 57600 and
    // 800.
    set16(1, 96, 4);
    set16(1, 102, 7);
    img(1)[88] = 0x01;
    for (const FileCase& k : files) {
        // Word 90 holds the control source. Sources 0 and 5 have no bus section, so just the two
        // general rows remain.
        set16(1, 90, k.source);
        print_list_clear_lines();
        KX2prn_add_field_bus(&Qx.kx2.par[1]);
        std::size_t rows = 0;
        // Adds 1 for a parameter row and 0 for titles and headers.
        for (const Line& l : lines())
            rows += l.kind == PRN_ROW;
        EXPECT_EQ(rows, k.rows) << k.source;
        EXPECT_EQ(row("Mode address/bit-rate").value, "From memory");
        if (k.section) {
            EXPECT_TRUE(has_title(k.section));
        }
    }
    print_list_clear_lines();
    set16(1, 90, 1);
    KX2prn_add_field_bus(&Qx.kx2.par[1]);
    EXPECT_EQ(row("Bit-rate").value, "57600");
    EXPECT_EQ(row("Bit-rate").unit, "Bits/s");
    // A lookup that finds nothing gives an empty record, so an empty description means that the
    // row is absent.
    EXPECT_EQ(row("Remote Input/OutPut").desc, "");  // the source row has the dictionary name
    set16(1, 90, 2);
    print_list_clear_lines();
    KX2prn_add_field_bus(&Qx.kx2.par[1]);
    EXPECT_EQ(row("Bit-rate").value, "800");
    EXPECT_EQ(row("Bit-rate").unit, "Kbits/s");
    // Group title, section title and column header come first, which makes the fourth line the row
    // of the control source.
    EXPECT_EQ(lines()[3].value, "CanOpen Remote Control");
    EXPECT_EQ(lines()[3].colour, KX2PRN_GREEN);

    // Connected drive: bit 3 of byte 88 and the option board decide.
    struct DriveCase {
        std::uint8_t flags;
        std::uint8_t board;
        const char* section;
    };
    // With bit 3 clear there is no bus section. With it set, board 3 gives EtherCAT, and board 1
    // gives ModBus or, when bit 4 is set as well, CANopen. Boards 2 and 4 add nothing.
    const DriveCase drives[] = {{0x10, 1, nullptr},    {0x08, 1, "ModBus"}, {0x18, 1, "CanOpen"},
                                {0x08, 3, "EtherCat"}, {0x08, 2, nullptr},  {0x08, 4, nullptr}};
    // In a drive file source 2 would select CANopen. Here it must have no influence, as the cases
    // that expect another section or none show.
    set16(0, 90, 2);
    for (const DriveCase& k : drives) {
        img(0)[88] = k.flags;
        Qx.kx2.link.option_board = k.board;
        print_list_clear_lines();
        KX2prn_add_field_bus(&Qx.kx2.par[0]);
        // The general section is there in every case; the bus section, if any, is the second.
        EXPECT_EQ(titles(PRN_SECTION).size(), k.section ? 2u : 1u) << int(k.flags) << " " << int(k.board);
        if (k.section) {
            EXPECT_EQ(titles(PRN_SECTION)[1], k.section);
        }
    }
}

TEST_F(Kx2PrnSets, ReservedSetupByProductLineAndLink)
{
    // The active size list is global, so it is saved here and put back once the size checks are
    // done.
    const _Size_List saved = KX2size_active;
    img(1)[1] = 0;
    img(1)[56] = 0x02;  // voltage class 1
    struct Case {
        unsigned line;
        const char* voltage;
        bool braking;
    };
    const Case cases[] = {{0, "60 V", false}, {1, "460 V", true}, {2, "460 V", false}};
    for (const Case& k : cases) {
        set_line(k.line);
        // The active list has to be switched together with the line, because setting the flags
        // does not do it.
        KX2size_active = KX2size_list_of_line(k.line);
        print_list_clear_lines();
        KX2prn_add_reserved_setup(&Qx.kx2.par[1], 2);
        EXPECT_EQ(row("Voltage size").value, k.voltage);
        EXPECT_EQ(has_title("Braking resistor"), k.braking);
        EXPECT_EQ(has_title("Radiator fan"), k.braking);
        const std::string size = row("Drive Size").value;
        // Only the ending is compared, since the current itself depends on the active size list.
        EXPECT_EQ(size.substr(size.size() - 2), " A");
        EXPECT_EQ(row("Software Drive").value, "----");
    }
    // Out of the tables: a grey notice, never a text from past the table.
    img(1)[56] = 0x06;
    // Byte 1 selects the drive size and 250 is past the list. Byte 56 holds the voltage class from
    // bit 1 up, so 0x06 is class 3, which has no text either.
    img(1)[1] = 250;
    print_list_clear_lines();
    KX2prn_add_reserved_setup(&Qx.kx2.par[1], 0);
    EXPECT_EQ(row("Voltage size").value, "Out of range!");
    EXPECT_EQ(row("Voltage size").colour, KX2PRN_GREY);
    EXPECT_EQ(row("Drive Size").value, "Out of range!");
    KX2size_active = saved;

    // The connected drive shows its firmware version while the link is up.
    Qx.kx2.link.ident[16] = 3;
    // The second number is padded to two digits, so 3 and 7 read as 3.07.
    Qx.kx2.link.ident[17] = 7;
    Qx.kx2.link.flags = LNK_CONNECTED;
    print_list_clear_lines();
    KX2prn_add_reserved_setup(&Qx.kx2.par[0], 0);
    EXPECT_EQ(row("Software Drive").value, "Version 3.07");
    EXPECT_EQ(row("Software Drive").colour, KX2PRN_GREEN);
    print_list_clear_lines();
    // The link is still up here, yet a drive file must show dashes: the version belongs to the
    // connected drive, not to the image on file.
    KX2prn_add_reserved_setup(&Qx.kx2.par[1], 0);
    EXPECT_EQ(row("Software Drive").value, "----");
}

TEST_F(Kx2PrnSets, DriveSectionsFollowTheImage)
{
    // Alarm memory of the connected drive, newest first.
    img(0)[4] = 3;
    // Byte 4 gives the position of the newest entry in the memory that starts at byte 5, and older
    // entries lie before it. With 3, MEM 1 comes from byte 8 and MEM 2 from byte 7.
    img(0)[5 + 3] = 0x80 | 7;  // alarm 7
    img(0)[5 + 2] = 15;        // warning 15
    // The codes of the alarm rows follow this word. Both calls below pass the same second
    // argument, and with source 0 the codes turn into dashes.
    set16(0, 90, 1);
    print_list_clear_lines();
    KX2prn_add_drive_setup(&Qx.kx2.par[0], 1);
    const auto mem = section_rows("Alarm Memory");
    ASSERT_EQ(mem.size(), 16u);
    // Bit 7 of an entry tells an alarm from a warning and the remaining bits are its number: 0x87
    // is alarm 7 and 15 is a warning. An entry of 0 is an empty place and shows dashes.
    EXPECT_EQ(mem[0].desc, "MEM 1: AL - Hall Probes Error");
    EXPECT_EQ(mem[0].value, "FA - [07]");
    EXPECT_EQ(mem[1].desc, "MEM 2: WR - WR-I2t Drive");
    EXPECT_EQ(mem[1].value, "F  - [15]");
    EXPECT_EQ(mem[2].desc, "MEM 3: -----");
    EXPECT_EQ(mem[2].value, "-----");
    EXPECT_EQ(mem[0].colour, KX2PRN_RED);
    EXPECT_EQ(mem[3].code.substr(0, 1), "[");
    // Only both ends of the code are compared. The last number counts the entries from 1, so the
    // fourth row ends in 4.
    EXPECT_EQ(mem[3].code.substr(mem[3].code.size() - 4), " ,4]");
    set16(0, 90, 0);
    print_list_clear_lines();
    KX2prn_add_drive_setup(&Qx.kx2.par[0], 1);
    EXPECT_EQ(section_rows("Alarm Memory")[0].code, "----");
    print_list_clear_lines();
    KX2prn_add_drive_setup(&Qx.kx2.par[1], 1);
    EXPECT_FALSE(has_title("Alarm Memory"));

    // Motor poles, feedback rows, outputs and the encoder divisor.
    struct Case {
        std::uint16_t motor, feedback, out0, divisor;
        const char* poles;
        bool pitch;
        std::size_t feedback_rows;
        const char* out;
        const char* div;
    };
    // Word 212 holds 4 pole pairs, shown as 8 poles; the linear motor, type 1, always shows 2 and
    // adds the pole pitch. The divisor is 2 to the power of the stored value plus one: 0 gives 2,
    // 1 gives 4 and 3 gives 16. Output function 8 has a text, while 9 is past the table.
    const Case cases[] = {
        {0, 0, 0, 0, "8", false, 6, "Torque lim.", "2"},   {1, 1, 8, 3, "2", true, 6, "Homing attained", "16"},
        {2, 2, 9, 1, "8", false, 2, "Out of range!", "4"}, {3, 3, 1, 0, "8", false, 6, "I2t Alarm", "2"},
        {4, 4, 0, 0, "8", false, 15, "Torque lim.", "2"},  {0, 5, 0, 0, "8", false, 2, "Torque lim.", "2"},
    };
    set_line(0);
    for (const Case& k : cases) {
        set16(1, 218, k.motor);
        set16(1, 212, 4);
        set16(1, 242, k.feedback);
        set16(1, 1392, k.out0);
        set16(1, 1418, k.divisor);
        set32(1, 204, 1024);
        print_list_clear_lines();
        KX2prn_add_drive_setup(&Qx.kx2.par[1], 0);
        EXPECT_EQ(row("Motor Poles").value, k.poles) << k.motor;
        // The kind of the found record tells whether the row exists, because a missing row does
        // not come back as a parameter row.
        EXPECT_EQ(row("Pole pitch").kind == PRN_ROW, k.pitch);
        EXPECT_EQ(row("Nominal Speed").unit, k.motor == 1 ? "mm/s" : "rpm");
        EXPECT_EQ(section_rows("Feedback").size(), k.feedback_rows) << k.feedback;
        EXPECT_EQ(row("Setting out 0").value, k.out);
        EXPECT_EQ(row("Divisor count encoder").value, k.div);
    }
    // With a linear motor on feedback 0 the encoder rows are named by magnet pitch. The resolution
    // is four times the pulses: 4 x 1024 = 4096.
    set16(1, 218, 1);
    set16(1, 242, 0);
    print_list_clear_lines();
    KX2prn_add_drive_setup(&Qx.kx2.par[1], 0);
    EXPECT_EQ(row("Resolution/magnet pitch").value, "4096");
    EXPECT_EQ(row("Pulses/magnet pitch").value, "1024");
    EXPECT_EQ(section_rows("Generic data").size(), 16u);
    // Generic data are shown as hexadecimal words with four digits, zeros included.
    EXPECT_EQ(section_rows("Generic data")[0].value, "0000h");
}

TEST_F(Kx2PrnSets, ControlGroupOfInputOutputAndModbus)
{
    for (unsigned line : {0u, 2u}) {
        set_line(line);
        const std::size_t inputs = line == 2 ? 11 : 8;
        build(1, 0);
        EXPECT_EQ(section_rows("Input: Setting").size(), inputs);
        EXPECT_EQ(section_rows("Input: Polarity").size(), inputs);
        EXPECT_EQ(section_rows("Filter digital inputs").size(), inputs);
        EXPECT_FALSE(has_title("Control Setting"));
        EXPECT_TRUE(has_title("Input: [0]Speed"));
        // The ModBus set keeps the input settings but replaces the polarity section with the
        // control setting.
        build(1, 1);
        EXPECT_EQ(section_rows("Input: Setting").size(), inputs);
        EXPECT_FALSE(has_title("Input: Polarity"));
        EXPECT_TRUE(has_title("Control Setting"));
    }
    // Position management: single position has no table, the tables 64 entries.
    struct Case {
        std::uint16_t m;
        std::uint8_t mode_bits;
        bool table;
        const char* time_of_3;  // description of entry 3's time row, if printed
    };
    // Mode 2 prints the table with times and connection positions. Mode 3 prints the times only
    // when bit 0 of byte 1782 is set, and never the connection positions. Modes 0 and 4 have no
    // table.
    const Case cases[] = {{0, 0, false, nullptr},
                          {2, 0, true, "TabPos[3] Time"},
                          {3, 0, true, nullptr},
                          {3, 1, true, "TabPos[3] Time"},
                          {4, 0, false, nullptr}};
    for (const Case& k : cases) {
        set16(1, 1788, k.m);
        img(1)[1782] = k.mode_bits;
        build(1, 0);
        EXPECT_EQ(has_title("(Position) Table"), k.table) << k.m;
        if (k.table) {
            const auto t = section_rows("(Position) Table");
            // The entries count from 0, so the last of the 64 is number 63.
            EXPECT_EQ(t.back().desc.substr(0, 10), "TabPos[63]");
            EXPECT_EQ(row("TabPos[3] Time").kind == PRN_ROW, k.time_of_3 != nullptr);
            EXPECT_EQ(row("TabPos[0] connection position").kind == PRN_ROW, k.m == 2);
        }
        if (k.m == 4) {
            EXPECT_EQ(section_rows("Position data").size(), 1u);
        }
    }
    // Cam points follow one another in the pool; a cam of 0 points has an empty points section.
    set16(1, 3260, 2);
    // Each cam has its point count in a word from 3260 on, and its first point is the sum of the
    // counts before it. With 2, 0 and 3 points, cam 2 starts at point 2, which holds 102.
    set16(1, 3262, 0);
    set16(1, 3264, 3);
    // Rising values make the place of a point in the pool visible in its row.
    for (unsigned p = 0; p < 5; ++p)
        set16(1, 3276 + 2 * p, std::uint16_t(100 + p));
    build(1, 1);
    EXPECT_EQ(section_rows("(Cam) Cam table 1 - Points").size(), 0u);
    const auto cam2 = section_rows("(Cam) Cam table 2 - Points");
    ASSERT_EQ(cam2.size(), 3u);
    EXPECT_EQ(cam2[0].desc, "TabCam[2] Cam point[0]");
    EXPECT_EQ(cam2[0].value, "102");
    // Point counts past the pool print no rows beyond it.
    set16(1, 3266, 2000);
    build(1, 0);
    // The pool holds 1024 points and the first three cams use 5, so 1019 are left for this one,
    // however large its stored count is.
    EXPECT_EQ(section_rows("(Cam) Cam table 3 - Points").size(), 1024u - 5u);
}

TEST_F(Kx2PrnSets, CanopenAndEthercatRows)
{
    // Eight bytes are the seven characters and the terminator, which the name needs to end
    // correctly.
    std::memcpy(KX2rt.can_device_name, "Servo X", 8);
    KX2rt.can_device_type = 0x00020192;
    // A product code of 0 counts as absent and is shown as dashes.
    KX2rt.can_product_code = 0;
    set32(0, 6476, 0);
    set32(0, 6480, 0x1234);  // no alarm of this code
    img(0)[6528 + 4] = 1;
    img(0)[6704 + 8] = 252;
    img(0)[7128] = 0xFF;  // -1
    set16(0, 7124, 5);
    set16(0, 7138, 7);
    build(0, 2);
    EXPECT_EQ(row("Device name").value, "Servo X");
    EXPECT_EQ(row("Device name").colour, KX2PRN_GREEN);
    EXPECT_EQ(row("Device Type").value, "00020192h");
    EXPECT_EQ(row("Product code").value, "-----");
    const auto alarms = section_rows("DS301 Alarms");
    // Two rows come before the alarm entries, so MEM 1 is at index 2. A code without a text keeps
    // its number in the value and has dashes in the description.
    ASSERT_EQ(alarms.size(), 10u);
    EXPECT_EQ(alarms[2].desc, "MEM 1: -----");
    EXPECT_EQ(alarms[2].value, "00000000h");
    EXPECT_EQ(alarms[3].desc, "MEM 2: -----");
    EXPECT_EQ(alarms[3].value, "00001234h");
    EXPECT_EQ(alarms[3].colour, KX2PRN_BLACK);
    const auto rpdo1 = section_rows("DS301 RPDO1");
    // The identifier and the transmission type come first, and the eight mapping entries close the
    // section, so MAP 8 is the last of 11 rows.
    ASSERT_EQ(rpdo1.size(), 11u);
    EXPECT_EQ(rpdo1[1].value, "1 - (Cyclic-Sync)");
    EXPECT_EQ(rpdo1[10].desc, "RPDO MAP 8");
    EXPECT_EQ(section_rows("DS301 TPDO1")[1].value, "252 - (Sync-RTR)");
    const auto control = section_rows("Control");
    EXPECT_EQ(control[0].value, "[-1]GearBox Mode");
    EXPECT_EQ(section_rows("Control Setting")[1].value, "[5] Slow stop ramp(Q.S.)");
    EXPECT_EQ(section_rows("Position")[0].value, "[-1] Linear ramp(limit)");

    // A drive file: no live texts.
    build(1, 2);
    EXPECT_EQ(row("Device name").value, "-----");
    EXPECT_EQ(row("Device name").colour, KX2PRN_BLACK);
    // The device type is still shown for a drive file; the live name is what is withheld.
    EXPECT_EQ(row("Device Type").value, "00020192h");

    // EtherCAT: the transmit assignation shows the transmit count.
    img(1)[6908] = 2;
    // The receive and transmit counts differ, so an exchange of the two would show.
    img(1)[6918] = 3;
    build(1, 3);
    EXPECT_EQ(section_rows("RPDO assignation")[0].value, "2");
    EXPECT_EQ(section_rows("TPDO assignation")[0].value, "3");
    EXPECT_EQ(section_rows("Sync Manager PDO")[0].value, "4");
    // The first row gives the count, 4, and the four entries follow it.
    EXPECT_EQ(section_rows("Sync Manager PDO").size(), 5u);
    EXPECT_EQ(section_rows("Synchronization - Output")[0].value, "[0] Free Run");
}

// Every set of both images in every product line and language builds without a
// missing dictionary row, and paginates without losing a line or leaving a title,
// a column header or a table header alone at the foot of a page.
TEST_F(Kx2PrnSets, WholeSetsPaginateCompletely)
{
    for (unsigned line : {0u, 1u, 2u})
        for (unsigned lang : {0u, 1u, 2u})
            for (int image : {0, 1})
                for (std::int16_t set : {0, 1, 2, 3}) {
                    // Line and language must be set before the build, as both decide what goes
                    // into the list.
                    set_line(line);
                    SetDat.language = std::uint8_t(lang);
                    build(image, set);
                    // All 72 combinations are built, which is enough to meet a missing dictionary
                    // row. The slower pagination runs for one line and language, the line that
                    // also has the braking resistor and fan sections.
                    if (lang != 1 || line != 1)
                        continue;
                    _Prw_Dat c = list_context();
                    fz_print_paginate(c);
                    ASSERT_GT(c.page_count, 5);
                    const std::vector<int> pages = pages_of_lines();
                    const auto l = lines();
                    ASSERT_EQ(pages.size(), l.size());
                    for (std::size_t i = 0; i < l.size(); ++i) {
                        ASSERT_GE(pages[i], 1);
                        // This relies on the order of the line kinds: titles and headers, which
                        // need the next line on the same page, are numbered from the column header
                        // up. A new kind has to be placed with that in mind.
                        if (i + 1 < l.size() && l[i].kind >= PRN_COL_HEADER) {
                            EXPECT_EQ(pages[i], pages[i + 1]) << "line " << i << " " << l[i].desc;
                        }
                    }
                    // Every parameter row's value is drawn on its page.
                    if (image == 1 && set == 1) {
                        std::multiset<QString> drawn;
                        for (int p = 1; p <= c.page_count; ++p) {
                            // A fresh device records each page. It is declared before the painter
                            // so that the painter is destroyed first, while its device still
                            // exists.
                            RecordDevice dev;
                            QPainter painter(&dev);
                            c.canvas = &painter;
                            fz_print_render(c, p, FZ_RENDER_PAGE);
                            // The painter ends with this pass of the loop, so the pointer to it
                            // must not stay in the context.
                            c.canvas = nullptr;
                            for (const RecordEngine::Text& t : dev.engine.texts)
                                drawn.insert(t.text);
                        }
                        for (const Line& x : l) {
                            if (x.kind == PRN_ROW && !x.desc.empty()) {
                                // The descriptions are looked up as whole strings among the texts
                                // drawn on all the pages. Rows without a description are skipped.
                                EXPECT_TRUE(drawn.count(QString::fromUtf8(x.desc.c_str()))) << x.desc;
                            }
                        }
                    }
                }
}
