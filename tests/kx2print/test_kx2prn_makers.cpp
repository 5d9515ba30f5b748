// The KX2 print-line makers: code, description, value with unit and decimals, colour,
// in the three languages, for a small fixture image.
#include <gtest/gtest.h>

#include "Kx2prn_testutil.h"
#include "controls/MemoUpDwx.h"
#include "kx2/print/KX2prn.h"
#include "model/Kx2busx.h"
#include "testutil.h"

namespace {
// The case tables write decimals with a point, while the makers use the separator of memoupdwx.
// Swapping it here keeps the comparisons right for either setting: with a comma, "-0.5" is
// expected as "-0,5". Texts without a point pass unchanged.
std::string dec(const char* s)
{
    std::string r = s;
    for (char& ch : r)
        if (ch == '.')
            ch = memoupdwx::decimal_separator().toLatin1();
    return r;
}
}  // namespace

TEST(Kx2PrnMakers, RowsOfDictionaryFields)
{
    // Image 0 holds other values than image 1: each row shows the image it was given.
    set32(1, 1728, std::uint32_t(-5));
    set32(0, 1728, 777);
    set16(1, 6412, std::uint16_t(-5));
    // 65531 is 65536 - 5, so this word holds the same 16 bits as the -5 above. With one decimal
    // the signed row reads -0.5 and the unsigned one 6553.1.
    set16(1, 222, 65531);
    // 385 is 181h, which the hexadecimal rows pad with zeros to the 8 digits asked for.
    set32(1, 204, 385);
    set16(1, 1390, 1500);
    // The offset is in bytes from the start of the image, and the dictionary row is found from it.
    // The decimals are not used by the hexadecimal rows.
    struct Case {
        unsigned lang;
        std::uint16_t bus;
        unsigned off;
        unsigned decimals;
        bool hex;
        const char* code;
        const char* desc;
        const char* value;
        const char* unit;
    };
    const Case cases[] = {
        // A Modbus register pair is read as 4 bytes and shows both registers, the lower first.
        {1, 1, 1728, 1, false, "[0601h,0602h]", "Position", "-0.5", ""},
        {1, 0, 1728, 0, false, "----", "Position", "-5", ""},
        {0, 2, 1728, 0, false, "[607Ah,0]", "Rif. Posizione", "-5", ""},
        {1, 2, 1728, 2, false, "[607Ah,0]", "Target Position", "-0.05", ""},
        {2, 2, 1728, 0, false, "[607Ah,0]", "Position Cible", "-5", ""},
        // Signed and unsigned 16-bit rows with the same bits.
        {1, 1, 6412, 1, false, "[0419h]", "Halt option code", "-0.5", ""},
        {1, 1, 222, 1, false, "[0153h]", "Nominal current", "6553.1", ""},
        {1, 1, 204, 0, true, "[015Bh,015Ch]", "Encoder Impulses", "00000181h", ""},
        {1, 2, 204, 0, true, "[2032h,0]", "Encoder Impulses", "00000181h", ""},
        {1, 1, 1390, 0, false, "[020Fh]", "Speed brake enable", "1500", "rpm"},
    };
    // The list is cleared for each case, so it holds exactly the one row under test and its head
    // is that row.
    for (const Case& k : cases) {
        SetDat.language = std::uint8_t(k.lang);
        print_list_clear_lines();
        if (k.hex)
            KX2prn_add_par_hex(img(1) + k.off, k.bus, &Qx.kx2.par[1], 8);
        else
            KX2prn_add_par(img(1) + k.off, k.bus, &Qx.kx2.par[1], k.decimals);
        const auto l = lines();
        // A fatal check, because the lines below index the first record and would read past an
        // empty vector.
        ASSERT_EQ(l.size(), 1u) << k.off;
        EXPECT_EQ(l[0].kind, PRN_ROW);
        EXPECT_EQ(l[0].code, k.code) << k.off;
        EXPECT_EQ(l[0].desc, k.desc) << k.off;
        EXPECT_EQ(l[0].value, dec(k.value)) << k.off;
        EXPECT_EQ(l[0].unit, k.unit) << k.off;
        EXPECT_EQ(l[0].colour, KX2PRN_BLACK);
        // The alignment is read from the list node itself, not from the plain record.
        EXPECT_EQ(print_list_head->align, 1);
    }
}

TEST(Kx2PrnMakers, LinearMotorTakesTheSecondUnit)
{
    SetDat.language = 1;
    // Word 218 selects the motor. The value 1 switches a row that has two units to the second, so
    // 1390 reads mm/s here and rpm again with 4.
    set16(1, 218, 1);
    KX2prn_add_par(img(1) + 1390, 1, &Qx.kx2.par[1], 0);
    KX2prn_add_par(img(1) + 222, 1, &Qx.kx2.par[1], 2);  // no second unit: its own
    // The first row must keep mm/s after this change: the unit is settled when the row is added,
    // not when the list is read.
    set16(1, 218, 4);
    KX2prn_add_par(img(1) + 1390, 1, &Qx.kx2.par[1], 0);
    const auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].unit, "mm/s");
    EXPECT_EQ(l[1].unit, "");
    EXPECT_EQ(l[2].unit, "rpm");
}

TEST(Kx2PrnMakers, TextRowsOnOffAndCallerTexts)
{
    SetDat.language = 0;
    // The flag alone decides text and colour. Both calls pass the same address, yet one row shows
    // On in red and the other Off in grey.
    KX2prn_add_on_off(img(1) + 88, 0, "Abilita", true);
    KX2prn_add_on_off(img(1) + 88, 0, "Abilita", false);
    // The address supplies code and description through the dictionary, while value and colour
    // come from the caller.
    KX2prn_add_value_text(img(1) + 222, 1, KX2PRN_GREEN, "testo");
    // The unit stands before the colour and the value comes last, so "V" must end up in the unit
    // field and "x" in the value.
    KX2prn_add_desc_value_unit(img(1) + 222, 2, "desc", "V", KX2PRN_GREY, "x");
    // The value is still read from the image. The expected 0 needs word 222 to be zero on entry,
    // although an earlier test stores 65531 there, so the images have to start clean for each
    // test.
    KX2prn_add_par_named(img(1) + 222, 2, &Qx.kx2.par[1], 0, nullptr, nullptr);
    const auto l = lines();
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0].value, "On");
    EXPECT_EQ(l[0].colour, KX2PRN_RED);
    EXPECT_EQ(l[1].value, "Off");
    EXPECT_EQ(l[1].colour, KX2PRN_GREY);
    EXPECT_EQ(l[2].desc, "Nominal current");
    EXPECT_EQ(l[2].value, "testo");
    EXPECT_EQ(l[2].colour, KX2PRN_GREEN);
    EXPECT_EQ(l[2].unit, "");
    EXPECT_EQ(l[3].code, "[2001h,0]");
    EXPECT_EQ(l[3].unit, "V");
    EXPECT_EQ(l[4].desc, "");  // absent caller texts leave the fields empty
    EXPECT_EQ(l[4].value, "0");
}

TEST(Kx2PrnMakers, CodeTextsOfEveryBusType)
{
    // A hand-made record takes the place of a dictionary row, so that the code format is tested
    // without any image.
    _Obj_Rec r{};
    r.index = 0x0166;
    r.subindex = 3;
    struct Case {
        std::uint16_t bus;
        std::uint8_t flags;
        const char* code;
    };
    // Index 0166h is 358 in decimal. Flag 0x04 marks a register pair, shown as the index less one
    // and then the index; 0x02 gives a single register. Types 2 and 3 print the index in
    // hexadecimal, 4 and 5 in decimal, and 0 and 6 have no code.
    const Case cases[] = {{0, 0x04, "----"},   {1, 0x04, "[0165h,0166h]"}, {1, 0x02, "[0166h]"}, {2, 0, "[0166h,3]"},
                          {3, 0, "[0166h,3]"}, {4, 0, "[358,3]"},          {5, 0, "[358,3]"},    {6, 0, "----"}};
    for (const Case& k : cases) {
        r.flags = k.flags;
        char buf[30];
        KX2prn_format_code(r, k.bus, buf, sizeof buf);
        EXPECT_STREQ(buf, k.code) << k.bus;
    }
    // A negative signed value in hexadecimal takes 16 digits; a text too long stays empty.
    r.attribute = 2 << 5;
    r.flags = OBJ_FLG_SIGNED;
    // Sign extension to 64 bits turns the 16 one bits of -1 into 64, which gives the 16 digits F.
    const std::int16_t v = -1;
    char buf[70];
    KX2prn_format_hex(r, &v, 2, 4, buf, sizeof buf);
    EXPECT_STREQ(buf, "FFFFFFFFFFFFFFFFh");
    // The text needs 16 digits, the h and the terminator, 18 bytes in all, so 17 is one too few. A
    // cut number would read as a different value, which is why the buffer must come back empty.
    KX2prn_format_hex(r, &v, 2, 4, buf, 17);
    EXPECT_STREQ(buf, "");
}

TEST(Kx2PrnMakers, MissingRowAddsNothingAndReports)
{
    ExpectMessages missing({"2 INDEX NOT EXIST!"}, UI_ID_OK, ExpectMessages::Required);
    // A local variable lies outside the image, so no dictionary row matches its address.
    const std::uint32_t elsewhere = 1;
    KX2prn_add_par(&elsewhere, 2, &Qx.kx2.par[1], 0);
    EXPECT_EQ(print_list_head, nullptr);
}

TEST(Kx2PrnMakers, TableCellsAndCamTable)
{
    SetDat.language = 1;
    // 65535 shows that the points are read as unsigned; a signed read would print -1.
    const std::uint16_t points[3] = {10, 65535, 7};
    KX2prn_add_cam_table(points, 3);
    // The eight lines are 2 + 3 for the first cam (title, table header, three points), 2 for this
    // empty one and 1 for the single cell after it.
    KX2prn_add_cam_table(points, 0);
    KX2prn_add_table_cell(-125, 2, 0, 1, 1);
    const auto l = lines();
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0].kind, PRN_SECTION);
    EXPECT_EQ(l[0].desc, "Cam table");
    EXPECT_EQ(print_list_head->align, 2);
    EXPECT_EQ(l[1].kind, PRN_TAB_HEADER);
    EXPECT_EQ(print_list_head->next->tab_cols, 4);
    EXPECT_EQ(l[3].value, "65535");
    EXPECT_EQ(l[3].kind, PRN_CELL);
    // Four steps from the head reach the third point: title, header and two cells are skipped. Its
    // index counts from 0, so it is 2 of 3.
    const _Prn_Line* cell = print_list_skip_lines(print_list_head, 4);
    EXPECT_EQ(cell->tab_index, 2);
    EXPECT_EQ(cell->tab_count, 3);
    EXPECT_EQ(l[5].kind, PRN_SECTION);  // a cam of 0 points: title and header only
    EXPECT_EQ(l[6].kind, PRN_TAB_HEADER);
    EXPECT_EQ(l[7].value, dec("-1.25"));
}
