// The Profinet communication page, the identification and access-service pages and the
// Profidrive alarm and fault-buffer pages on the fake link: what each value looks like
// (communication block, identification formats, alarm list and grids), what the drive
// file window shows, that only a changed reply is shown again, and the polls.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Alarm.h"
#include "kx2/fieldbus/KX2Frm_PrfIdent.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_ComDat.h"
#include "kx2/fieldbus/Kx2prfinfo.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/service/Kx2grid.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "model/Kx2rt.h"

// Texts in failure messages as a user reads them.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// ---- formatting ---------------------------------------------------------------------------

TEST(PrfInfoFormat, CommunicationBlock)
{
    // An all-zero block stands for a drive that has reported nothing: the IDs still print as four
    // hex digits, the texts come out empty, and each address keeps its full width. The six fields
    // are checked one by one so that a missing text cannot hide behind a formatted zero.
    std::uint8_t b[kx2pn::SIZE] = {};
    Kx2pn_com_texts zero = KX2pn_com_format(b);
    EXPECT_EQ(zero.vendor_id, "0000h");
    EXPECT_EQ(zero.device_id, "0000h");
    for (const QString& t : {zero.station, zero.device_type, zero.serial, zero.order_id})
        EXPECT_TRUE(t.isEmpty());
    for (const QString& m : zero.mac)
        EXPECT_EQ(m, "00.00.00.00.00.00");
    for (const QString& ip : zero.ip)
        EXPECT_EQ(ip, "  0.  0.  0.  0");

    wr_le16(b + kx2pn::VENDOR_ID, 42);
    wr_le16(b + kx2pn::DEVICE_ID, 0xBEEF);
    // full-length texts: the last byte is never shown
    std::memset(b + kx2pn::STATION, 'S', kx2pn::STATION_LEN);
    std::memset(b + kx2pn::DEVICE_TYPE, 'T', kx2pn::DEVICE_TYPE_LEN);
    // Seven bytes are copied, including the embedded NUL and the "XYZ" after it. The expected
    // "SN1" shows that leftover bytes behind the terminator stay hidden.
    std::memcpy(b + kx2pn::SERIAL, "SN1\0XYZ", 7);  // up to the first NUL
    std::memset(b + kx2pn::ORDER_ID, 'O', kx2pn::ORDER_ID_LEN);
    const std::uint8_t mac[6] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    // The interface address goes in whole, but for the second port just its last byte is set. The
    // first port stays zero, so mac[0], mac[1] and mac[2] each have a different expected text, and
    // a mix-up of the three offsets would be noticed.
    std::memcpy(b + kx2pn::MAC_IF, mac, 6);
    b[kx2pn::MAC_P2 + 5] = 0xFF;
    // Lowest byte first in memory: 10 lies at the lowest address and is shown last, giving " 40.
    // 30. 20. 10". Each part is padded to three places with blanks, not zeros.
    const std::uint8_t ip[4] = {10, 20, 30, 40};
    std::memcpy(b + kx2pn::IP, ip, 4);
    // wr_le32 stores the low byte first, so 0xFFFFFF00 lies in memory as 00 FF FF FF and reads
    // back as 255.255.255.0. Writing the mask as a number and the address as bytes checks the same
    // byte order from both sides.
    wr_le32(b + kx2pn::SUBNET, 0xFFFFFF00);
    wr_le32(b + kx2pn::GATEWAY, 0xC0A80001);
    const Kx2pn_com_texts t = KX2pn_com_format(b);
    EXPECT_EQ(t.vendor_id, "002Ah");
    EXPECT_EQ(t.device_id, "BEEFh");
    EXPECT_EQ(t.station, QString(31, 'S'));
    EXPECT_EQ(t.device_type, QString(24, 'T'));
    EXPECT_EQ(t.serial, "SN1");
    EXPECT_EQ(t.order_id, QString(19, 'O'));
    EXPECT_EQ(t.mac[0], "0A.1B.2C.3D.4E.5F");
    EXPECT_EQ(t.mac[1], "00.00.00.00.00.00");
    EXPECT_EQ(t.mac[2], "00.00.00.00.00.FF");
    EXPECT_EQ(t.ip[0], " 40. 30. 20. 10");  // most significant byte first
    EXPECT_EQ(t.ip[1], "255.255.255.  0");
    EXPECT_EQ(t.ip[2], "192.168.  0.  1");
}

TEST(PrfInfoFormat, IdentificationValues)
{
    using F = Kx2prf_fmt;
    // The digits in a hex format are a minimum width, not a cut: Hex3 prints 2024 as "7E8h" but
    // 0x1234 as "1234h". Version splits at the hundreds and pads the rest, so 7 becomes "0.07".
    // DayMonth splits the same way but leaves the day unpadded, so 101 becomes "1-01".
    const struct {
        F fmt;
        std::uint16_t v;
        const char* text;
    } cases[] = {
        {F::Hex4, 42, "002Ah"},     {F::Hex4, 2024, "07E8h"},     {F::Hex3, 2024, "7E8h"},
        {F::Hex3, 0x1234, "1234h"}, {F::Hex2, 3, "03h"},          {F::Hex2, 10, "0Ah"},
        {F::Dec, 65535, "65535"},   {F::Version, 102, "1.02"},    {F::Version, 215, "2.15"},
        {F::Version, 100, "1.00"},  {F::Version, 7, "0.07"},      {F::DayMonth, 1503, "15-03"},
        {F::DayMonth, 101, "1-01"}, {F::DayMonth, 3112, "31-12"},
    };
    // The format and the value go into the failure message, because the loop gives every case the
    // same source line.
    for (const auto& c : cases)
        EXPECT_EQ(KX2prf_ident_text(c.fmt, c.v), c.text) << int(c.fmt) << " " << c.v;
}

TEST(PrfInfoFormat, AlarmListFromTheWord)
{
    // The cell texts depend on this global. In this test 0 gives Italian, 1 English and 2 French,
    // and it is put back to 1 before the placeholder checks.
    SetDat.language = 1;
    EXPECT_EQ(KX2alarm_list_build(0).count, 0);
    // Five bits are set, but three entries are expected. The shown code is the bit number plus
    // one, so bits 0, 4 and 14 read [01], [05] and [15], and the entries follow in rising bit
    // order.
    const _Alarm_List l = KX2alarm_list_build((1u << 0) | (1u << 4) | (1u << 14) | (1u << 28) | (1u << 31));
    ASSERT_EQ(l.count, 3);  // bits 28 and up are not listed
    EXPECT_EQ(KX2allarmi_code_text(l.entry[0]), "FA - [01]");
    EXPECT_EQ(KX2allarmi_code_text(l.entry[1]), "FA - [05]");
    EXPECT_EQ(KX2allarmi_code_text(l.entry[2]), "F  - [15]");
    // every bit 0..27 by its kind: the warnings are 14, 15, 16, 18, 19
    const _Alarm_List all = KX2alarm_list_build(0xFFFFFFFFu);
    ASSERT_EQ(all.count, 28);
    for (unsigned b = 0; b < 28; ++b) {
        const bool warning = b == 14 || b == 15 || b == 16 || b == 18 || b == 19;
        // An entry packs the bit number with a kind flag: 0x80 marks an alarm, its absence a
        // warning. Bit 4 is therefore 0x84 and bit 14 is 0x0E, which is what later selects "FA" or
        // "F", the type text and the marker colour.
        EXPECT_EQ(all.entry[b], std::uint8_t(b | (warning ? 0 : 0x80))) << b;
    }

    // the grid as a user reads it
    const Kx2prf_cell name = KX2prf_alarm_cell(l, true, 1, 2);
    // Arguments are list, live, column, row. Row 0 holds the headings, so row n shows entry n - 1:
    // row 2 is the second entry, bit 4.
    EXPECT_EQ(name.text, "Fault Voltage");
    EXPECT_EQ(name.colour, std::uint32_t(CL_NAVY));
    const Kx2prf_cell code = KX2prf_alarm_cell(l, true, 2, 3);
    EXPECT_EQ(code.text, "F  - [15]");
    EXPECT_EQ(code.colour, std::uint32_t(CL_RED));
    EXPECT_EQ(code.align, 2);
    EXPECT_EQ(KX2prf_alarm_cell(l, true, 3, 1).text, "Alarm");
    // The type column carries a coloured marker beside its text, red for an alarm and yellow for a
    // warning. The code column keeps red text even for the warning in row 3.
    EXPECT_EQ(KX2prf_alarm_cell(l, true, 3, 1).marker, std::uint32_t(CL_RED));
    EXPECT_EQ(KX2prf_alarm_cell(l, true, 3, 3).text, "Warning");
    EXPECT_EQ(KX2prf_alarm_cell(l, true, 3, 3).marker, std::uint32_t(CL_YELLOW));
    EXPECT_EQ(KX2prf_alarm_cell(l, true, 0, 3).text, "3");
    // The same list is read again in the other languages. Nothing is rebuilt, because the list
    // holds codes and the text is looked up when a cell is asked for.
    SetDat.language = 0;
    EXPECT_EQ(KX2prf_alarm_cell(l, true, 1, 0).text, "Allarme");
    EXPECT_EQ(KX2prf_alarm_cell(l, true, 3, 1).text, "Allarme");
    EXPECT_EQ(KX2prf_alarm_cell(l, true, 1, 3).text, "WR-I2t Drive");
    SetDat.language = 2;
    EXPECT_EQ(KX2prf_alarm_cell(l, true, 3, 0).text, "Type");
    EXPECT_EQ(KX2prf_alarm_cell(l, true, 1, 2).text, QString::fromUtf8("D\u00e9faut Tension"));
    SetDat.language = 1;
    // no bit set, or the drive file: one row of "---"
    for (bool live : {true, false}) {
        // The two cases reach the placeholder by different ways: live with an empty list, and the
        // drive file with a list that still has three entries. In the second case the live flag
        // alone must suppress the entries.
        const _Alarm_List& shown = live ? _Alarm_List{} : l;
        for (int col = 1; col <= 3; ++col) {
            const Kx2prf_cell c = KX2prf_alarm_cell(shown, live, col, 1);
            EXPECT_EQ(c.text, "---");
            EXPECT_EQ(c.colour, std::uint32_t(CL_BLACK));
            EXPECT_FALSE(c.bold);
            EXPECT_EQ(c.marker, 0u);
        }
    }
}

TEST(PrfInfoFormat, FaultBufferCells)
{
    SetDat.language = 1;
    std::uint8_t b[kx2flt::SIZE] = {};
    // The last slot, 63, is filled because it shows an index that is off by one. Codes and numbers
    // are 16-bit words, so its byte offset is 2 * 63 = 126 in either table.
    wr_le16(b + kx2flt::COUNTER, 2);
    wr_le16(b + kx2flt::CODES + 2 * 63, 0x2310);
    wr_le16(b + kx2flt::NUMBERS + 2 * 63, 1234);
    EXPECT_EQ(KX2flt_counter(b), 2);
    // Column 1 is the fault number and column 2 the fault code, the reverse of their parameter
    // order 947 and 945. The numbers print in decimal, the codes as four hex digits.
    EXPECT_EQ(KX2prf_fault_cell(b, true, 1, 0).text, "[947,0..63]Fault number");
    EXPECT_EQ(KX2prf_fault_cell(b, true, 2, 0).text, "[945,0..63]Fault code");
    EXPECT_EQ(KX2prf_fault_cell(b, true, 0, 1).text, "0");
    // Row 0 is the heading, so row r shows slot r - 1 and row 64 is the last one with data.
    EXPECT_EQ(KX2prf_fault_cell(b, true, 0, 64).text, "63");
    EXPECT_EQ(KX2prf_fault_cell(b, true, 1, 64).text, "1234");
    EXPECT_EQ(KX2prf_fault_cell(b, true, 2, 64).text, "2310h");
    EXPECT_EQ(KX2prf_fault_cell(b, true, 2, 1).text, "0000h");
    EXPECT_EQ(KX2prf_fault_cell(b, true, 2, 1).align, 1);
    for (int row : {1, 64})
        for (int col : {1, 2})
            EXPECT_EQ(KX2prf_fault_cell(b, false, col, row).text, "---");
    EXPECT_TRUE(KX2prf_fault_cell(b, true, 1, 65).text.isEmpty());  // beyond the buffer
    SetDat.language = 0;
    EXPECT_EQ(KX2prf_fault_cell(b, true, 2, 0).text, "[945,0..63]Codice fault");
    // The language is shared by the whole process, so it goes back to English for the tests that
    // follow.
    SetDat.language = 1;
}

// ---- pages --------------------------------------------------------------------------------

template <class P>
P* page(const _Page_Node* node, int image)
{
    // The cast gives null when the node has no page or its page is of another class, so callers
    // can assert on the result.
    return dynamic_cast<P*>(page_of(node, image));
}

// The value panels of an identification page.
QList<QLabel*> ident_values(const Vpage* page)
{
    // Value labels are recognised by the "_dat" ending of their object name. The captions lack it
    // and stay out, so a new value panel must follow the same naming to be covered.
    QList<QLabel*> values;
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->objectName().endsWith(QLatin1String("_dat")))
            values.push_back(l);
    return values;
}

// Decodes the two numbers of an object read from its raw frame, low byte first: bytes 4 and 5 give
// the index, bytes 7 and 8 the length. Index 527, or 0x020F, is thus 0x0F in byte 4 and 0x02 in
// byte 5.
std::pair<std::uint16_t, std::uint16_t> obj_read(const Kx2Request& r)
{
    return {std::uint16_t(r.frame[4] | (r.frame[5] << 8)), std::uint16_t(r.frame[7] | (r.frame[8] << 8))};
}

// Ends an outstanding object read without delivering data. While obj_pending is set the page's
// next read is refused, so a test calls this before it expects another request.
void end_obj_read()
{
    Qx.kx2.link.obj_pending = nullptr;
    Qx.kx2.link.obj_len = 0;
}

// Byte `at` of a runtime field.
void* rt_at(void* field, std::size_t at) { return static_cast<std::uint8_t*>(field) + at; }

// Plays the part of a reply arriving: the bytes are put in the landing area under the link's data
// lock. Nothing changes on the page until its next tick compares the landing area with the shown
// copy.
void land(void* landing, const void* bytes, std::size_t n)
{
    std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
    std::memcpy(landing, bytes, n);
}

// The pages opened under Profinet. The Profibus identification page is left out because its tests
// must first switch the bus type, and TearDown destroys it separately.
const _Page_Node* const net_nodes[] = {&KX2node_prfnet_com,    &KX2node_prfnet_du_ident, &KX2node_prfnet_do_ident,
                                       &KX2node_prfnet_access, &KX2node_prfdrv_alarm,    &KX2node_prfnet_fault_buffer};

// Runs the pages against a fake link with simulated time. Image 0 is the connected drive and image
// 1 the drive file. Tests advance the clock with link.tick(), call the page's tick themselves and
// then look at the texts and at the requests taken from the link.
class PrfInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        // This word holds the fieldbus type of the drive file image, which outlives the test. It
        // is kept here and written back in TearDown.
        saved_file_bus = kx2_image16(1, 90);
        link.set_bus_type(KX2_BUS_PROFINET);
        kx2_set_image16(1, 90, KX2_BUS_PROFINET);
        // Both the shown copy and the landing area are cleared. If they differed at the start, the
        // first tick would count as a change and upset the show and repaint counts.
        std::memset(KX2pn_com_block(), 0, kx2pn::SIZE);
        std::memset(KX2pn_com_landing(), 0, kx2pn::SIZE);
        std::memset(KX2flt_buffer(), 0, kx2flt::SIZE);
        std::memset(KX2flt_landing(), 0, kx2flt::SIZE);
        // Each runtime field is paired with its landing copy, the "_l" name, and both are cleared
        // for the same reason as the blocks above. A field added to one of these pages needs both
        // of its entries here.
        for (auto [field, size] : {std::pair<void*, std::size_t>{&KX2rt.prf_ident_964, sizeof KX2rt.prf_ident_964},
                                   {&KX2rt.prf_ident_964_l, sizeof KX2rt.prf_ident_964},
                                   {&KX2rt.prf_ident_975, sizeof KX2rt.prf_ident_975},
                                   {&KX2rt.prf_ident_975_l, sizeof KX2rt.prf_ident_975},
                                   {&KX2rt.prf_ident_974, sizeof KX2rt.prf_ident_974},
                                   {&KX2rt.prf_ident_974_l, sizeof KX2rt.prf_ident_974},
                                   {&KX2rt.prf_ident_965, sizeof KX2rt.prf_ident_965},
                                   {&KX2rt.prf_ident_965_l, sizeof KX2rt.prf_ident_965},
                                   {&KX2rt.prf_12, sizeof KX2rt.prf_12},
                                   {&KX2rt.prf_12_l, sizeof KX2rt.prf_12}})
            std::memset(field, 0, size);
        area.resize(800, 800);
        area.show();
    }
    void TearDown() override
    {
        // The loop covers both images of every node, including pages the test did not open or has
        // already destroyed. It runs before the fixture's members go, so the pages are gone before
        // their parent widget and the link.
        for (const _Page_Node* n : net_nodes)
            for (int image : {0, 1})
                page_destroy(n, image);
        page_destroy(&KX2node_prfbus_du_ident, 0);
        page_destroy(&KX2node_prfbus_du_ident, 1);
        kx2_set_image16(1, 90, saved_file_bus);
        // The pending read lives in the global Qx, so one left open here would block the first
        // read of the next test.
        end_obj_read();
    }
    // Declared before area, so it is destroyed after it: widgets still under area go while the
    // link exists.
    Kx2FakeLink link;
    QWidget area;
    std::uint16_t saved_file_bus = 0;
};

// The drive file window: placeholders only, no timer, nothing asked of any drive.
TEST_F(PrfInfo, DriveFileShowsPlaceholdersAndSendsNothing)
{
    for (const _Page_Node* n : net_nodes)
        ASSERT_TRUE(page_create(n, 1, &area)) << page_node_title(n, 1);
    // Far beyond the 50 ms poll period, so a page that wanted to poll would be due by now.
    link.tick(500);
    for (const _Page_Node* n : net_nodes) {
        Vpage* f = page_of(n, 1);
        ASSERT_TRUE(f);
        EXPECT_FALSE(fb_timer_active(f));
        // The file pages have no running timer, so the tick is forced by hand to show that even
        // then nothing is sent.
        fb_tick(f);
    }
    auto* c = page<TKX2Frame_PrfNet_ComDat>(&KX2node_prfnet_com, 1);
    EXPECT_EQ(c->Panel_StationName_dat->text(), "-----");
    EXPECT_EQ(c->Panel_VendorID_dat->text(), "-----");
    // The addresses have no "-----" form: in the drive file they show as zeros in their usual
    // layout.
    EXPECT_EQ(c->Panel_Port2Mac_dat->text(), "00.00.00.00.00.00");
    EXPECT_EQ(c->MaskEditGateway->text(), "  0.  0.  0.  0");
    for (const _Page_Node* n : {&KX2node_prfnet_du_ident, &KX2node_prfnet_do_ident, &KX2node_prfnet_access})
        for (QLabel* v : ident_values(page_of(n, 1)))
            EXPECT_EQ(v->text(), "-----") << v->objectName().toStdString();
    auto* a = page<TKX2Frame_PrfDrv_Alarm>(&KX2node_prfdrv_alarm, 1);
    EXPECT_EQ(a->Panel_alarm_dat->text(), "-----");
    // One heading row and one placeholder row. The fault buffer below keeps its full size instead,
    // a heading and 64 slots, with placeholders in the cells.
    EXPECT_EQ(a->StringGrid_Alarm->rowCount(), 2);
    auto* fb = page<TKX2Frame_PrfDrv_AlarmAse>(&KX2node_prfnet_fault_buffer, 1);
    EXPECT_EQ(fb->Panel_fault_counter_dat->text(), "-----");
    EXPECT_EQ(fb->StringGrid_AlarmAse->rowCount(), 65);
    EXPECT_TRUE(link.take().empty());

    // The Profibus page belongs to another bus type, so the word in the file image is changed
    // before the page is created.
    kx2_set_image16(1, 90, KX2_BUS_PROFIBUS);
    ASSERT_TRUE(page_create(&KX2node_prfbus_du_ident, 1, &area));
    for (QLabel* v : ident_values(page_of(&KX2node_prfbus_du_ident, 1)))
        EXPECT_EQ(v->text(), "-----");
    EXPECT_TRUE(link.take().empty());
}

// The communication block: read whole every 50 ms at most (a refused read asked again on
// the next tick), shown when a reply differs, an identical reply shows nothing again.
TEST_F(PrfInfo, CommunicationBlockShownOnlyWhenItChanges)
{
    ASSERT_TRUE(page_create(&KX2node_prfnet_com, 0, &area));
    auto* c = page<TKX2Frame_PrfNet_ComDat>(&KX2node_prfnet_com, 0);
    ASSERT_TRUE(c);
    EXPECT_TRUE(fb_timer_active(c));
    // A connected page shows the zero block as values, "0000h", where the file window shows
    // dashes.
    EXPECT_EQ(c->Panel_VendorID_dat->text(), "0000h");
    EXPECT_EQ(c->Panel_VendorID->caption(), "Vendor ID");
    EXPECT_EQ(c->Panel_DeviceID->caption(), "Device ID");
    // Empties the queue of whatever opening the page has sent, so that the next take holds just
    // what the tick asked for.
    link.take();
    // One millisecond past the 50 ms period, so exactly one read is due.
    link.tick(51);
    c->tick();
    auto sent = link.take(31);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(obj_read(sent[0]), std::make_pair(std::uint16_t(527), std::uint16_t(128)));
    link.tick(51);
    c->tick();  // the read still pending: nothing more, asked again on the next tick
    EXPECT_TRUE(link.take(31).empty());
    // The refused attempt did not restart the period. Once the pending read is ended, the tick at
    // the same simulated time sends at once, whereas 20 ms after that accepted read the next tick
    // stays silent.
    end_obj_read();
    c->tick();
    EXPECT_EQ(link.take(31).size(), 1u);
    link.tick(20);
    end_obj_read();
    c->tick();  // 20 ms after the last accepted read
    EXPECT_TRUE(link.take(31).empty());

    std::uint8_t b[kx2pn::SIZE] = {};
    wr_le16(b + kx2pn::VENDOR_ID, 42);
    std::memcpy(b + kx2pn::STATION, "axis-1", 6);
    const std::uint8_t ip[4] = {10, 0, 168, 192};
    std::memcpy(b + kx2pn::IP, ip, 4);
    // Opening the page and the earlier ticks may already have counted, so the checks compare with
    // this starting value.
    const int shows = c->shows;
    land(KX2pn_com_landing(), b, sizeof b);
    c->tick();
    EXPECT_EQ(c->shows, shows + 1);
    EXPECT_EQ(c->Panel_VendorID_dat->text(), "002Ah");
    EXPECT_EQ(c->Panel_StationName_dat->text(), "axis-1");
    EXPECT_EQ(c->MaskEditIp_Address->text(), "192.168.  0. 10");
    land(KX2pn_com_landing(), b, sizeof b);  // the same block again
    c->tick();
    c->tick();
    EXPECT_EQ(c->shows, shows + 1);

    // set_texts() translates the open page in place, without creating it again.
    SetDat.language = 0;
    c->set_texts();
    EXPECT_EQ(c->Panel_VendorID->caption(), "ID venditore");
    EXPECT_EQ(c->GroupBox_Mac->title(), "Indirizzi Mac");
    SetDat.language = 2;
    c->set_texts();
    EXPECT_EQ(c->Panel_DeviceID->caption(), QString::fromUtf8("P\u00e9riph\u00e9rique ID"));
    EXPECT_EQ(c->GroupBox_Ip->title(), "Adresses IP");
}

// Identification: filled in the fill format, a changed value in the refresh format, an
// unchanged one not rewritten; while the link is down the texts stay and nothing is sent.
TEST_F(PrfInfo, IdentificationFillAndRefresh)
{
    // The year is the fourth 16-bit word of the field, hence byte offset 6. It goes into the shown
    // copy and the landing copy alike, so the first tick finds no change and the fill format stays
    // visible.
    const std::uint16_t year = 2024;
    std::memcpy(rt_at(&KX2rt.prf_ident_964, 6), &year, 2);
    std::memcpy(rt_at(&KX2rt.prf_ident_964_l, 6), &year, 2);
    ASSERT_TRUE(page_create(&KX2node_prfnet_du_ident, 0, &area));
    auto* p = page<Descpage>(&KX2node_prfnet_du_ident, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(named<QLabel>(p, "Panel_Firmware_date_yyyy_dat")->text(), "7E8h");
    EXPECT_EQ(named<QLabel>(p, "Panel_Manufacturer_dat")->text(), "0000h");
    EXPECT_EQ(named<Upanel>(p, "Panel_Manufacturer")->caption(), "[964,0]Manufacturer");
    link.take();
    link.tick(51);
    p->tick();
    auto sent = link.take(30);
    ASSERT_EQ(sent.size(), 1u);
    // One list request carries all six subindexes of parameter 964, so the last entry is 5.
    ASSERT_EQ(sent[0].entries.size(), 6u);
    EXPECT_EQ(sent[0].entries[5], std::make_pair(std::uint16_t(964), std::uint8_t(5)));
    link.answer_list();
    // the same year again leaves its text; a new year is written with four digits
    const std::uint16_t maker = 42;
    // Two bytes land, so just the first word differs. The year keeps its fill text "7E8h", which
    // shows that values are compared and rewritten one at a time, not as a whole field.
    land(&KX2rt.prf_ident_964_l, &maker, 2);
    p->tick();
    EXPECT_EQ(named<QLabel>(p, "Panel_Manufacturer_dat")->text(), "002Ah");
    EXPECT_EQ(named<QLabel>(p, "Panel_Firmware_date_yyyy_dat")->text(), "7E8h");
    const std::uint16_t next = 2025;
    land(rt_at(&KX2rt.prf_ident_964_l, 6), &next, 2);
    p->tick();
    EXPECT_EQ(named<QLabel>(p, "Panel_Firmware_date_yyyy_dat")->text(), "07E9h");

    // A new value is waiting in the landing area and the poll is due, yet a page whose link is
    // down must neither take it over nor ask for more.
    link.set_connected(false);
    const std::uint16_t other = 7;
    land(&KX2rt.prf_ident_964_l, &other, 2);
    link.tick(100);
    p->tick();
    EXPECT_EQ(named<QLabel>(p, "Panel_Manufacturer_dat")->text(), "002Ah");
    EXPECT_TRUE(link.take().empty());
}

TEST_F(PrfInfo, AccessServiceAndProfibusFormats)
{
    const std::uint16_t block = 240;
    // Setting the shown copies alone is enough here: the texts are checked as filled on creation,
    // and no tick compares them with the zero landing copies.
    std::memcpy(&KX2rt.prf_ident_974, &block, 2);
    KX2rt.prf_ident_965[0] = 3;
    KX2rt.prf_ident_965[1] = 10;
    ASSERT_TRUE(page_create(&KX2node_prfnet_access, 0, &area));
    auto* a = page<Descpage>(&KX2node_prfnet_access, 0);
    EXPECT_EQ(named<QLabel>(a, "Panel_max_block_length_dat")->text(), "240");
    EXPECT_EQ(named<QLabel>(a, "Panel_ProfileIdentNumber_0_dat")->text(), "03h");
    EXPECT_EQ(named<QLabel>(a, "Panel_ProfileIdentNumber_1_dat")->text(), "0Ah");
    EXPECT_EQ(named<Upanel>(a, "Panel_ProfileIdentNumber_1")->caption(), "[965,1]Profile ident. num.[1]");
    EXPECT_EQ(a->title_group()->title(), "Par Access Service");
    ASSERT_TRUE(named<QGroupBox>(a, "GroupBox_ProfileIdentNumber"));
    EXPECT_EQ(named<QGroupBox>(a, "GroupBox_ProfileIdentNumber")->title(), "Profile Ident Number");
    page_destroy(&KX2node_prfnet_access, 0);

    link.set_bus_type(KX2_BUS_PROFIBUS);
    // Words of parameter 964 by position: word 0 is the manufacturer, word 2 the version, word 3
    // the year and word 4 the day and month. Here the year prints in decimal, "2024", unlike the
    // Profinet page. Both copies get the same words so that only the version landed below counts
    // as a change.
    const std::uint16_t values[5] = {42, 1, 100, 2024, 101};
    std::memcpy(&KX2rt.prf_ident_964, values, sizeof values);
    std::memcpy(&KX2rt.prf_ident_964_l, values, sizeof values);
    ASSERT_TRUE(page_create(&KX2node_prfbus_du_ident, 0, &area));
    auto* b = page<Descpage>(&KX2node_prfbus_du_ident, 0);
    EXPECT_EQ(named<QLabel>(b, "Panel_Manufacturer_dat")->text(), "002Ah");
    EXPECT_EQ(named<QLabel>(b, "Panel_Firmware_version_dat")->text(), "1.00");
    EXPECT_EQ(named<QLabel>(b, "Panel_Firmware_date_yyyy_dat")->text(), "2024");
    EXPECT_EQ(named<QLabel>(b, "Panel_Firmware_date_ddmm_dat")->text(), "1-01");
    const std::uint16_t version = 215;
    land(rt_at(&KX2rt.prf_ident_964_l, 4), &version, 2);
    b->tick();
    EXPECT_EQ(named<QLabel>(b, "Panel_Firmware_version_dat")->text(), "2.15");  // the same format on refresh
}

// The alarm word: shown and listed when it changes, an identical reply repaints nothing,
// the list read of PNU 12 every 50 ms at most.
TEST_F(PrfInfo, AlarmWordListedWhenItChanges)
{
    ASSERT_TRUE(page_create(&KX2node_prfdrv_alarm, 0, &area));
    auto* a = page<TKX2Frame_PrfDrv_Alarm>(&KX2node_prfdrv_alarm, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Panel_alarm_dat->text(), "00000000h");
    EXPECT_EQ(a->StringGrid_Alarm->rowCount(), 2);
    EXPECT_EQ(a->Panel_alarm_str->caption(), "[12,0]Alarms");
    link.take();
    link.tick(51);
    a->tick();
    auto sent = link.take(30);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].entries, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{12, 0}}));
    link.answer_list();

    // Bits 0, 4, 14, 27 and 30 add up to 48004011h. The panel shows the whole word, but bit 30 is
    // above the listed range, so the list has four entries and the grid five rows with its
    // heading.
    const std::uint32_t word = (1u << 0) | (1u << 4) | (1u << 14) | (1u << 27) | (1u << 30);
    const int repaints = a->repaints;
    land(&KX2rt.prf_12_l, &word, 4);
    a->tick();
    EXPECT_EQ(a->Panel_alarm_dat->text(), "48004011h");
    EXPECT_EQ(a->StringGrid_Alarm->rowCount(), 5);
    EXPECT_EQ(a->list.count, 4);
    EXPECT_EQ(a->repaints, repaints + 1);
    // The landing area still holds the same word. Neither an immediate tick nor one after the poll
    // period may repaint.
    a->tick();
    link.tick(51);
    a->tick();
    EXPECT_EQ(a->repaints, repaints + 1);
    // the image not read yet: nothing taken over
    link.set_image_read(false);
    // The cleared word lands while the image counts as unread, so the list must keep its four
    // entries. The value is not lost: once the image is read, the next tick takes it from the
    // landing area without another reply.
    const std::uint32_t none = 0;
    land(&KX2rt.prf_12_l, &none, 4);
    a->tick();
    EXPECT_EQ(a->list.count, 4);
    link.set_image_read(true);
    a->tick();
    EXPECT_EQ(a->Panel_alarm_dat->text(), "00000000h");
    EXPECT_EQ(a->StringGrid_Alarm->rowCount(), 2);
}

TEST_F(PrfInfo, FaultBufferRepaintedOnlyWhenItChanges)
{
    ASSERT_TRUE(page_create(&KX2node_prfnet_fault_buffer, 0, &area));
    auto* f = page<TKX2Frame_PrfDrv_AlarmAse>(&KX2node_prfnet_fault_buffer, 0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Panel_fault_counter_dat->text(), "0");
    EXPECT_EQ(f->Panel_fault_counter->caption(), "[944,0]Fault counter");
    link.take();
    link.tick(51);
    f->tick();
    auto sent = link.take(31);
    ASSERT_EQ(sent.size(), 1u);
    // The counter, codes and numbers are fetched in a single read from index 944: 2 + 2 * 64 + 2 *
    // 64 = 258 bytes.
    EXPECT_EQ(obj_read(sent[0]), std::make_pair(std::uint16_t(944), std::uint16_t(258)));
    end_obj_read();

    std::uint8_t b[kx2flt::SIZE] = {};
    // The counter is the first word of the block, and the first code belongs to slot 0, which the
    // grid shows in row 1.
    wr_le16(b, 3);
    wr_le16(b + kx2flt::CODES, 0x2310);
    const int repaints = f->repaints;
    land(KX2flt_landing(), b, sizeof b);
    f->tick();
    EXPECT_EQ(f->Panel_fault_counter_dat->text(), "3");
    EXPECT_EQ(f->repaints, repaints + 1);
    // Reads the shown buffer, not the landing area, so it proves that the tick has copied the
    // block across.
    EXPECT_EQ(KX2prf_fault_cell(KX2flt_buffer(), true, 2, 1).text, "2310h");
    land(KX2flt_landing(), b, sizeof b);
    f->tick();
    EXPECT_EQ(f->repaints, repaints + 1);
}

// A page whose fieldbus went away (the tree follows later) names, reads and polls nothing.
TEST_F(PrfInfo, PagesKeepStillUnderAnotherFieldbus)
{
    // The bus type changes before the pages are created, while the node list still names Profinet
    // pages. Creating them must succeed all the same, and a forced tick 100 ms later must leave
    // the link's queue empty.
    link.set_bus_type(KX2_BUS_CANOPEN);
    for (const _Page_Node* n : net_nodes) {
        ASSERT_TRUE(page_create(n, 0, &area));
        Vpage* f = page_of(n, 0);
        ASSERT_TRUE(f);
        link.tick(100);
        fb_tick(f);
    }
    EXPECT_TRUE(link.take().empty());
}

}  // namespace
