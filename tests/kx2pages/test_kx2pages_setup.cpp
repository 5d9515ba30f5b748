// The drive size, fieldbus settings, advanced setup, voltage thresholds, alarm modes
// and alarm memory pages on the fake link: what each user action stores in the image
// and queues for the drive, the service-access checks of the reserved handlers, and
// the texts the pages derive from the image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <cstring>

#include "Kx2fakelink.h"
#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/pages/KX2Frm_field_bus.h"
#include "kx2/pages/KX2Frm_mem_alarm.h"
#include "kx2/pages/KX2Frm_modo_allarmi.h"
#include "kx2/pages/KX2Frm_setup_avanzato.h"
#include "kx2/pages/KX2Frm_soglie_tensione.h"
#include "kx2/pages/KX2Frm_taglia_drive.h"
#include "link/Comx.h"
#include "model/Kx2size.h"
#include "platform/Uix.h"

namespace {

class Kx2SetupPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Language 0 is the Italian one, and the expected captions and messages below are written
        // in it.
        SetDat.language = 0;
        KX2size_sort_lists();
        set_line(0);
        area.resize(600, 700);
        // The parent must be on screen, because isVisible() is true for a child only when its
        // ancestors are shown too; the fieldbus row test depends on it.
        area.show();
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the pages go while area and link
        // still exist. A test creates only some of these pages, so page_destroy is also called
        // here for pages that were not created.
        for (int image : {0, 1}) {
            page_destroy(&KX2node_taglia_drive, image);
            page_destroy(&KX2node_field_bus, image);
            page_destroy(&KX2node_setup_avanzato, image);
            page_destroy(&KX2node_soglie_tensione, image);
            page_destroy(&KX2node_modo_allarmi, image);
            page_destroy(&KX2node_mem_alarm, image);
        }
    }
    static void set_line(unsigned line)
    {
        SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18) | (line << 3));
        KX2size_active = KX2size_list_of_line(line);
    }
    static void set_class(int image, unsigned cls)
    {
        // The voltage class sits in bits 1 and 2 of byte 56, so class 1 is stored as 0x02 and
        // class 3 as 0x06. The remaining bits of the byte are kept.
        std::uint8_t& b = Qx.kx2.par[image].raw[56];
        b = std::uint8_t((b & ~0x06) | (cls << 1));
    }

    // Members are destroyed in reverse order, so the link outlives area and any widget still
    // parented to it.
    Kx2FakeLink link;
    QWidget area;
};

// sendEvent delivers the key at once, so whatever the widget does on Enter has already happened
// when this returns. No key release is sent.
void press_enter(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w, &press);
}

// ---- drive size ----------------------------------------------------------------------------

TEST_F(Kx2SetupPages, LoadSizeWritesSizeThenOverTemperature)
{
    set_line(2);
    set_class(0, 1);
    // The access bit is set before the page is created and before Enter is pressed; the next test
    // does the same without it and expects no write.
    Qx.cm.access |= ACCESS_RESERVED;
    page_create(&KX2node_taglia_drive, 0, &area);
    TKX2Frame_taglia_drive* f = KX2taglia_drive_frame(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->StringGrid_taglia_corrente->rowCount(), 10) << "header and nine sizes";
    // Drops the frames that creating the page has queued, so the counts below cover only the
    // user's action. The other tests use take() the same way.
    link.take();
    f->StringGrid_taglia_corrente->setCurrentCell(3, 1);
    press_enter(f->StringGrid_taglia_corrente);
    // Grid row 0 is the header, so row 3 is size index 2. The number panel counts from one and
    // shows the same size as 3.
    EXPECT_EQ(Qx.kx2.par[0].raw[1], 2);
    EXPECT_EQ(kx2_image16(0, 48), 750);
    // The over-temperature is held in tenths: 750 in the image reads as 75.0, with the separator
    // taken from the program's setting.
    EXPECT_EQ(f->overtemp->memo->text(), QString("75") + memoupdwx::decimal_separator() + "0");
    EXPECT_EQ(f->current.name->text(), " 5.0-10");
    EXPECT_EQ(f->current.number->text(), QString::fromUtf8(" [ 3° ] "));
    // take(4) returns just the frames of command 4, the parameter write. Their order is checked as
    // well: first the size, then the over-temperature that belongs to it.
    const auto writes = link.take(4);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].index, 0x0001);
    EXPECT_EQ(writes[0].value & 0xFF, 2u);
    EXPECT_EQ(writes[1].index, 0x002A);
    EXPECT_EQ(writes[1].value, 750u);
    // The row of the image's size is the highlighted one.
    EXPECT_EQ(f->StringGrid_taglia_corrente->item(3, 2)->foreground().color(), ui_color(CL_WHITE));
    EXPECT_EQ(f->StringGrid_taglia_corrente->item(2, 2)->foreground().color(), ui_color(CL_BLACK));
}

TEST_F(Kx2SetupPages, LoadSizeNeedsTheServiceAccess)
{
    set_line(2);
    // Starts from a size other than the one in row 3, which is index 2, so a store that slipped
    // through would show as 5 turning into 2. The test relies on ACCESS_RESERVED being clear when
    // it starts.
    Qx.kx2.par[0].raw[1] = 5;
    page_create(&KX2node_taglia_drive, 0, &area);
    TKX2Frame_taglia_drive* f = KX2taglia_drive_frame(0);
    link.take();
    f->StringGrid_taglia_corrente->setCurrentCell(3, 1);
    press_enter(f->StringGrid_taglia_corrente);
    EXPECT_EQ(Qx.kx2.par[0].raw[1], 5);
    EXPECT_TRUE(link.take().empty());
}

TEST_F(Kx2SetupPages, KnownAndUnknownSizes)
{
    set_line(1);
    Qx.kx2.par[0].raw[1] = 4;
    page_create(&KX2node_taglia_drive, 0, &area);
    TKX2Frame_taglia_drive* f = KX2taglia_drive_frame(0);
    EXPECT_EQ(f->current.name->text(), " 6,0-12,0");
    EXPECT_EQ(f->current.number->text(), QString::fromUtf8(" [ 5° ] "));
    EXPECT_EQ(f->StringGrid_taglia_corrente->rowCount(), 6);
    EXPECT_EQ(f->StringGrid_taglia_corrente->currentRow(), 5);
    EXPECT_FALSE(f->Timer_ctrl->isActive());
    EXPECT_FALSE(f->fault.row->isVisibleTo(f)) << "the mains-loss option is a line-2 option";

    Qx.kx2.par[0].raw[1] = 9;
    page_show_values(&KX2node_taglia_drive, 0);
    EXPECT_EQ(f->current.name->text(), "-----");
    EXPECT_EQ(f->current.number->text(), "--");
    EXPECT_EQ(f->StringGrid_taglia_corrente->currentRow(), 1);
    for (int r = 1; r < 6; ++r)
        EXPECT_NE(f->StringGrid_taglia_corrente->item(r, 2)->foreground().color(), ui_color(CL_WHITE)) << r;
    ASSERT_TRUE(f->Timer_ctrl->isActive());
    {
        ExpectMessages unknown({"Taglia drive sconosciuta. Aggiornare il software!"}, UI_ID_OK,
                               ExpectMessages::Required);
        // The message box comes from the timer slot and not from show_values itself; the slot also
        // stops the timer, so the box does not come back on each tick.
        f->Timer_ctrlTimer();
        EXPECT_EQ(unknown.seen().size(), 1u);
    }
    EXPECT_FALSE(f->Timer_ctrl->isActive()) << "one box per show_values";
}

TEST_F(Kx2SetupPages, GroupHeightFollowsTheLineAndMainsLossOption)
{
    set_line(2);
    page_create(&KX2node_taglia_drive, 0, &area);
    TKX2Frame_taglia_drive* f = KX2taglia_drive_frame(0);
    EXPECT_LE(f->group->height(), 320);
    EXPECT_EQ(f->StringGrid_taglia_corrente->maximumHeight(), 220) << "(20 + 1) x (9 + 1) + 10";
    EXPECT_TRUE(f->fault.row->isVisibleTo(f));
    _Page_Size size{};
    page_get_size(&KX2node_taglia_drive, 0, &size);
    // Takes the bottom edge of the mains-loss row in Panel_frm coordinates. The page must report
    // at least that height, or its last row would be cut off.
    EXPECT_GE(size.height, f->fault.row->mapTo(f->Panel_frm, QPoint(0, f->fault.row->height())).y());
}

// ---- fieldbus settings ---------------------------------------------------------------------

class Kx2FieldBusPage : public Kx2SetupPages {
protected:
    void SetUp() override
    {
        // The base part runs first, so the line, the size list and the parent widget are ready
        // before the hooks are replaced.
        Kx2SetupPages::SetUp();
        // KX2page_main is a global shared with the other tests. Its hooks are saved here and put
        // back in TearDown, otherwise the recorder below would stay installed after this fixture
        // is gone.
        saved = KX2page_main;
        KX2page_main.wait_send = nullptr;
        // Replaces the main page's bus refresh by a recorder of the image numbers. The lambda
        // captures nothing, which works because bus_updates is static.
        KX2page_main.update_bus = [](int image) { bus_updates.push_back(image); };
        bus_updates.clear();
    }
    void TearDown() override
    {
        KX2page_main = saved;
        Kx2SetupPages::TearDown();
    }
    KX2page_main_hooks saved;
    // Being static, the list keeps its entries from one test to the next, hence the clear() in
    // SetUp.
    static inline std::vector<int> bus_updates;
};

TEST_F(Kx2FieldBusPage, ControlTypeOnTheModbusCanopenBoard)
{
    Qx.kx2.link.option_board = 1;
    // In word 88, 0x08 stands for a bus being selected and 0x10 turns Modbus into CANopen on this
    // board. 0x18 therefore preselects entry 2, and choosing entry 1 below leaves 0x08.
    kx2_set_image16(0, 88, 0x18);
    link.set_bus_type(2);
    page_create(&KX2node_field_bus, 0, &area);
    TKX2Frame_field_bus* f = KX2field_bus_frame(0);
    ASSERT_EQ(f->ComboBox_bus_control_type->count(), 3);
    EXPECT_EQ(f->ComboBox_bus_control_type->currentText(), "Controllo Remoto CanOpen");
    link.take();

    // The type in effect: nothing is written.
    f->ComboBox_bus_control_type->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, the signal QComboBox keeps for a user's pick, so
    // the test calls the handler itself.
    f->ComboBox_bus_control_typeChange();
    EXPECT_TRUE(link.take().empty());

    f->ComboBox_bus_control_type->setCurrentIndex(1);
    f->ComboBox_bus_control_typeChange();
    EXPECT_EQ(kx2_image16(0, 88), 0x08);
    EXPECT_EQ(f->PageControl_filed_bus->currentWidget(), f->TabSheet_ModBus);
    const auto sent = link.take();
    // The order matters: if the image were requested before the word was written, the reload could
    // bring the old control type back.
    ASSERT_EQ(sent.size(), 2u) << "one write, then the whole image again";
    EXPECT_EQ(sent[0].cmd, 4);
    EXPECT_EQ(sent[0].value & 0xFFFF, 0x08u);
    EXPECT_EQ(sent[1].cmd, 3);
    EXPECT_EQ(sent[1].offset, 0);
    // The reload starts over: the read position is back at 0 and 8184 are still to come.
    EXPECT_EQ(Qx.kx2.link.read_pos.load(), 0);
    EXPECT_EQ(Qx.kx2.link.read_remaining.load(), 8184);
    // The hook has run twice over the two handler calls, both times for image 0.
    EXPECT_EQ(bus_updates, std::vector<int>({0, 0}));
}

TEST_F(Kx2FieldBusPage, ProfibusBoardOffLine2IsNoBoard)
{
    set_line(1);
    Qx.kx2.link.option_board = 2;
    kx2_set_image16(0, 88, 0x08);
    page_create(&KX2node_field_bus, 0, &area);
    TKX2Frame_field_bus* f = KX2field_bus_frame(0);
    EXPECT_EQ(f->ComboBox_bus_control_type->count(), 1);
    EXPECT_EQ(f->ComboBox_bus_control_type->currentIndex(), 0);
    EXPECT_EQ(Qx.kx2.link.option_board.load(), 0);
}

TEST_F(Kx2FieldBusPage, DriveFileControlType)
{
    set_line(2);
    page_create(&KX2node_field_bus, 1, &area);
    TKX2Frame_field_bus* f = KX2field_bus_frame(1);
    ASSERT_EQ(f->ComboBox_bus_control_type->count(), 6);
    link.take();
    f->ComboBox_bus_control_type->setCurrentIndex(2);
    f->ComboBox_bus_control_typeChange();
    // For the file, the type chosen is kept in three places that must agree: the number 2 in word
    // 90, the two bits 0x18 in word 88, and bus_type[1] for the running program.
    EXPECT_EQ(kx2_image16(1, 90), 2);
    EXPECT_EQ(kx2_image16(1, 88) & 0x18, 0x18);
    EXPECT_EQ(Qx.kx2.app.bus_type[1], 2);
    f->ComboBox_bus_control_type->setCurrentIndex(0);
    f->ComboBox_bus_control_typeChange();
    // Entry 0 turns the bus off by clearing 0x08. The test does not pin down what becomes of 0x10.
    EXPECT_EQ(kx2_image16(1, 88) & 0x08, 0);
    EXPECT_FALSE(f->PageControl_filed_bus->isVisibleTo(f));
    EXPECT_TRUE(link.take().empty()) << "the drive file sends nothing";
    EXPECT_EQ(bus_updates, std::vector<int>({1, 1}));
}

TEST_F(Kx2FieldBusPage, SelectorsAndTheirQuery)
{
    page_create(&KX2node_field_bus, 0, &area);
    TKX2Frame_field_bus* f = KX2field_bus_frame(0);
    link.take();
    {
        // The lock covers just the write and is released at the end of the block. std::mutex is
        // not recursive, so holding it across the timer slot would hang if the slot locked it too.
        std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
        wr_le16(Qx.kx2.link.query.two, 0x0185);
    }
    link.tick(30);
    f->Timer_comTimer();
    // One query word feeds all three panels. The address, 5, is the same on each, while the bit
    // rate is looked up per bus: 57600 for Modbus and 1000 for CANopen.
    EXPECT_EQ(f->modbus.address_selector_dat->text(), "5");
    EXPECT_EQ(f->modbus.bit_rate_selector_dat->text(), "57600");
    EXPECT_EQ(f->canopen.address_selector_dat->text(), "5");
    EXPECT_EQ(f->canopen.bit_rate_selector_dat->text(), "1000");
    EXPECT_EQ(f->Panel_ecat_addr_selector_dat->text(), "5");
    auto q = link.take(7);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].frame[2], 7);
    // The next request is the device name; none before 25 ms have passed.
    link.tick(10);
    f->Timer_comTimer();
    EXPECT_TRUE(link.take().empty());
    // 10 + 20 = 30 ms have now gone by since the last request, past the 25 ms spacing, so the name
    // request of command 31 goes out.
    link.tick(20);
    f->Timer_comTimer();
    EXPECT_EQ(link.take(31).size(), 1u);
    // Nobody answers the name request here, so the pending object is dropped by hand. In the next
    // step only the full queue can then hold the query back.
    Qx.kx2.link.obj_pending = nullptr;
    Qx.kx2.link.obj_len = 0;
    // A full queue holds the selector query back.
    for (int k = 0; k < 10; ++k)
        KX2com_send_cmd(3);
    link.tick(30);
    f->Timer_comTimer();
    // The frames of KX2com_send_cmd are counted under command 7 just like the selector query, so
    // an eleventh frame would mean that the tick had added its own.
    EXPECT_EQ(link.take(7).size(), 10u) << "only the ten queued before";

    page_create(&KX2node_field_bus, 1, &area);
    // The file has no hardware selectors to read, so its panels show dashes even though the
    // drive's query word is still filled in.
    EXPECT_EQ(KX2field_bus_frame(1)->modbus.address_selector_dat->text(), "---");
}

TEST_F(Kx2FieldBusPage, IpAddressStoredOrRefused)
{
    link.set_bus_type(4);
    page_create(&KX2node_field_bus, 0, &area);
    TKX2Frame_field_bus* f = KX2field_bus_frame(0);
    link.take();
    f->ip.edit->setText("192.168.  1. 10");
    // The bytes are stored last octet first: 10 at raw[112] up to 192 at raw[115]. Read as a
    // little-endian 32-bit value they give 0xC0A8010A, which is the value written below. The
    // spaces that pad each octet are ignored.
    EXPECT_EQ(std::vector<std::uint8_t>(Qx.kx2.par[0].raw + 112, Qx.kx2.par[0].raw + 116),
              std::vector<std::uint8_t>({10, 1, 168, 192}));
    EXPECT_TRUE(link.take().empty()) << "typing sends nothing";
    f->BitBtn_prf_ip_addressClick();
    auto w = link.take(4);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].value, 0xC0A8010Au);
    EXPECT_EQ(ui_font_color(f->ip.edit), std::uint32_t(CL_RED));

    // 300 does not fit in one octet. The edit turns another red, 0x0606FF, which is distinct from
    // the CL_RED used after a write, and the image keeps the last valid address.
    f->ip.edit->setText("300.  1.  1.  1");
    EXPECT_EQ(ui_font_color(f->ip.edit), 0x0606FFu);
    {
        ExpectMessages error({"IP address Error: 300.  1.  1.  1"}, UI_ID_OK, ExpectMessages::Required);
        // The button checks the text again: with an invalid address it shows the message and
        // queues nothing, and the stored value is not sent in its place.
        f->BitBtn_prf_ip_addressClick();
        EXPECT_EQ(error.seen().size(), 1u);
    }
    EXPECT_EQ(rd_le32(Qx.kx2.par[0].raw + 112), 0xC0A8010Au) << "nothing changed";
    EXPECT_TRUE(link.take().empty());
}

TEST_F(Kx2FieldBusPage, NamesStayWithinTheirBytes)
{
    page_create(&KX2node_field_bus, 0, &area);
    TKX2Frame_field_bus* f = KX2field_bus_frame(0);
    // The device name owns raw[1280] to raw[1291] and the Profinet name raw[7740] to raw[7771].
    // The marker byte right behind each field reveals a store that runs one byte too far.
    Qx.kx2.par[0].raw[1292] = 0x5A;  // the field after the device name
    Qx.kx2.par[0].raw[7772] = 0x5A;  // after the Profinet name
    // The literal is split because a hex escape swallows each hex digit that follows it, so \x80
    // directly before abc would be read as one oversized escape. The text has 20 characters; the
    // first four and a to h fill the 12 bytes, the rest is cut.
    f->name.edit->setText(QString::fromUtf8("\xC3\x80\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80"
                                            "abcdefghijklmnop"));
    // One '?' per character without an 8-bit code, the emoji beyond 16 bits included.
    const char want[12] = {'\xC0', '\xE9', '?', '?', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    // A full field holds no terminating NUL, so the bytes are compared with memcmp and a fixed
    // length, never as a C string.
    EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw + 1280, want, 12), 0);
    EXPECT_EQ(Qx.kx2.par[0].raw[1292], 0x5A);
    // A shorter name after a longer one: the ten bytes behind ab must become NUL, or the tail of
    // the old name would still be read.
    f->name.edit->setText(QString::fromUtf8("ab"));
    EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw + 1280, "ab\0\0\0\0\0\0\0\0\0\0", 12), 0) << "NUL-padded";

    // 40 characters without an 8-bit code go into a field of 32 bytes: 32 question marks are
    // stored and the other eight characters are dropped.
    f->prf_name.edit->setText(QString(40, QChar(0x6F22)));
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(Qx.kx2.par[0].raw[7740 + k], '?') << k;
    EXPECT_EQ(Qx.kx2.par[0].raw[7772], 0x5A);

    // The expected strings with NULs are built with an explicit length, since the plain
    // constructor would stop at the first one. U+28600 is the UTF-16 pair D861 DE00, whose second
    // half has a zero low byte; the pair must still come out as a single question mark and not as
    // two bytes.
    const struct {
        const char* utf8;
        std::size_t size;
        std::string want;
    } cases[] = {
        {"\xC3\xA8", 3, std::string("\xE8\0\0", 3)},
        {"\xF0\xA8\x98\x80"
         "abcdefghijk",
         12, "?abcdefghijk"},  // U+28600: one character, one byte
        {"a\xF0\xA8\x98\x80\xF0\xA8\x98\x80"
         "b",
         5, std::string("a??b\0", 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KX2field_bus_name_bytes(QString::fromUtf8(c.utf8), c.size), c.want) << c.utf8;
}

TEST_F(Kx2FieldBusPage, PolledNameWithoutTerminator)
{
    link.set_bus_type(1);
    page_create(&KX2node_field_bus, 0, &area);
    TKX2Frame_field_bus* f = KX2field_bus_frame(0);
    // par[4] holds what is polled from the drive. The 15 letters run past the 12-byte field with
    // no NUL between, so the page has to stop by length: L is the last letter taken, and X, at
    // offset 1292, is not part of the name.
    std::memcpy(Qx.kx2.par[4].raw + 1280, "ABCDEFGHIJKLXYZ", 15);
    f->Timer_comTimer();
    EXPECT_EQ(f->name.edit->text(), "ABCDEFGHIJKL");
    EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw + 1280, "ABCDEFGHIJKL", 12), 0);
    EXPECT_NE(Qx.kx2.par[0].raw[1292], 'X');
}

TEST_F(Kx2FieldBusPage, SaveTurnsRedThenBlack)
{
    page_create(&KX2node_field_bus, 0, &area);
    TKX2Frame_field_bus* f = KX2field_bus_frame(0);
    link.take();
    f->BitBtn_SalvaClick();
    const auto blocks = link.take(6);
    ASSERT_EQ(blocks.size(), 1u);
    // The name goes out as one block of command 6 that covers the entire 12-byte field, padding
    // included.
    EXPECT_EQ(blocks[0].offset, 1280);
    EXPECT_EQ(blocks[0].count, 12);
    EXPECT_EQ(ui_font_color(f->name.edit), std::uint32_t(CL_RED));
    int ticks = 0;
    // Each turn advances 30 ms, more than the 25 ms between requests, and clears the queue and the
    // pending object so that nothing holds the slot up. The limit of 20 ends the loop if the
    // colour never changes.
    while (ui_font_color(f->name.edit) == CL_RED && ticks < 20) {
        link.tick(30);
        f->Timer_comTimer();
        link.take();
        Qx.kx2.link.obj_pending = nullptr;
        Qx.kx2.link.obj_len = 0;
        ++ticks;
    }
    EXPECT_EQ(ticks, 9) << "eight ticks count down, the ninth turns it black";
}

// Every sheet's groups get the room their rows need once the page is on screen: no row
// of a group is squeezed under its own height onto the next (the page grows instead).
TEST_F(Kx2FieldBusPage, RowsOfEachSheetKeepTheirHeight)
{
    Qx.kx2.link.option_board = 1;
    // The three words select the sheets: 0x08 and 0x09 lack bit 0x10 and give type 1, 0x18 gives
    // type 2. The type is set both on the link and in the image so that the two agree.
    for (const std::uint16_t flags : {0x08, 0x18, 0x09}) {
        SCOPED_TRACE(flags);
        kx2_set_image16(0, 88, flags);
        const std::uint16_t type = flags & 0x10 ? 2 : 1;
        link.set_bus_type(type);
        Qx.kx2.par[0].f.fieldbus_type = type;
        page_create(&KX2node_field_bus, 0, &area);
        TKX2Frame_field_bus* f = KX2field_bus_frame(0);
        // A size that changes asks its parent's layout again, one level per round.
        for (int round = 0; round < 10; ++round)
            QApplication::processEvents();
        QWidget* sheet = f->PageControl_filed_bus->currentWidget();
        ASSERT_TRUE(sheet->isVisible());
        // findChildren also goes into nested groups, while the inner loop takes direct children
        // only, so each row is measured against the group that holds it.
        for (QGroupBox* box : sheet->findChildren<QGroupBox*>()) {
            EXPECT_GE(box->height(), box->minimumSizeHint().height()) << box->objectName().toStdString();
            for (QWidget* row : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                // A hidden row gets no room from the layout, so its height says nothing.
                if (!row->isVisible())
                    continue;
                EXPECT_GE(row->height(), row->minimumSizeHint().height())
                    << row->objectName().toStdString() << " in " << box->objectName().toStdString();
            }
        }
        // The page is built anew for each word, so no geometry is left over from the previous
        // sheet.
        page_destroy(&KX2node_field_bus, 0);
    }
    // The image is global, so the type set in the loop is taken back for whatever runs next.
    Qx.kx2.par[0].f.fieldbus_type = 0;
}

// ---- advanced setup ------------------------------------------------------------------------

TEST_F(Kx2SetupPages, AdvancedSetupShowsDriveAndSelectsEncoderOutput)
{
    set_line(2);
    Qx.kx2.par[0].raw[1] = 4;
    set_class(0, 1);
    // The firmware version comes from two identification bytes, and the second is padded to two
    // digits: 4 and 5 read as 4.05.
    Qx.kx2.link.ident[16] = 4;
    Qx.kx2.link.ident[17] = 5;
    kx2_set_image16(0, 1466, 0x0108);
    page_create(&KX2node_setup_avanzato, 0, &area);
    TKX2Frame_setup_avanzato* f = KX2setup_avanzato_frame(0);
    EXPECT_EQ(f->Panel_nome_taglia_corrente->text(), " 10-20");
    EXPECT_EQ(f->Panel_nome_taglia_tensione->text(), "460 V ");
    EXPECT_EQ(f->Panel_VerSF->text(), "Versione 4.05");
    EXPECT_EQ(f->Panel_flgx_select_encoder_out->text(), "0108h");
    ASSERT_TRUE(f->Panel_select_encoder_out_row->isVisibleTo(f));
    link.take();
    f->ComboBox_select_encoder_out->setCurrentIndex(2);
    f->ComboBox_select_encoder_outChange();
    // Entry 2 adds 0x20 to the word, 0x0108 to 0x0128. The bits 0x0100 and 0x0008 were already set
    // and must survive, because the word is written back whole.
    EXPECT_EQ(kx2_image16(0, 1466), 0x0128);
    EXPECT_EQ(f->Panel_flgx_select_encoder_out->text(), "0128h");
    const auto w = link.take(4);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].value & 0xFFFF, 0x0128u);

    // A size outside the active list is not looked up.
    Qx.kx2.par[0].raw[1] = 200;
    page_show_values(&KX2node_setup_avanzato, 0);
    EXPECT_EQ(f->Panel_nome_taglia_corrente->text(), "-----");
}

TEST_F(Kx2SetupPages, AdvancedSetupFillsInOnceTheImageIsRead)
{
    // The link is put offline before the page is created, so the first fill finds no data and has
    // to leave dashes.
    link.set_connected(false);
    link.set_answering(false);
    link.set_image_read(false);
    page_create(&KX2node_setup_avanzato, 0, &area);
    TKX2Frame_setup_avanzato* f = KX2setup_avanzato_frame(0);
    EXPECT_EQ(f->Panel_nome_taglia_corrente->text(), "-----");
    EXPECT_EQ(f->Panel_VerSF->text(), "-----");
    EXPECT_FALSE(f->Panel_select_encoder_out_row->isVisibleTo(f)) << "line 0";
    link.set_connected(true);
    link.set_answering(true);
    link.set_image_read(true);
    f->Timer_monitor_serialeTimer();
    EXPECT_EQ(f->Panel_nome_taglia_corrente->text(), " 2,5-5,0");
    EXPECT_EQ(f->Panel_nome_taglia_tensione->text(), "60 V ");
}

TEST_F(Kx2SetupPages, EncoderOutputCaptionIsWhole)
{
    // Profinet puts its object label "[442,0]" before the text: the widest caption.
    set_line(2);
    link.set_bus_type(KX2_BUS_PROFINET);
    const char* const texts[3] = {"Selezione encoder out", "Encoder output selection", "S\u00e9lec. de sortie encoder"};
    for (std::uint8_t language : {0, 1, 2}) {
        SCOPED_TRACE(int(language));
        SetDat.language = language;
        page_create(&KX2node_setup_avanzato, 0, &area);
        TKX2Frame_setup_avanzato* f = KX2setup_avanzato_frame(0);
        // As in the fieldbus test, layout changes pass up one level per round of events, so the
        // geometry is read only after ten rounds.
        for (int round = 0; round < 10; ++round)
            QApplication::processEvents();
        QLabel* caption = f->Panel_select_encoder_out;
        EXPECT_EQ(caption->text(), "[442,0]" + QString::fromUtf8(texts[language]));
        // QLabel clips text that is wider than its contents, so the width is compared with the
        // advance of the whole string, label included.
        EXPECT_GE(caption->contentsRect().width(), caption->fontMetrics().horizontalAdvance(caption->text()));
        // The caption, the combo and the word lie inside the row, the row inside the page.
        QWidget* row = f->Panel_select_encoder_out_row;
        for (QWidget* w : {static_cast<QWidget*>(caption), static_cast<QWidget*>(f->ComboBox_select_encoder_out),
                           static_cast<QWidget*>(f->Panel_flgx_select_encoder_out)})
            EXPECT_TRUE(row->contentsRect().contains(w->geometry())) << w->objectName().toStdString();
        // Maps the row's bottom right corner into page coordinates; both parts must fall inside
        // the page for the row to be seen in full.
        EXPECT_LE(row->mapTo(f, QPoint(row->width(), row->height())).x(), f->width());
        EXPECT_LE(row->mapTo(f, QPoint(row->width(), row->height())).y(), f->height());
        page_destroy(&KX2node_setup_avanzato, 0);
    }
    SetDat.language = 0;
}

// ---- voltage thresholds --------------------------------------------------------------------

TEST_F(Kx2SetupPages, ThresholdRangesByLineAndClass)
{
    struct Case {
        unsigned line, cls;
        double over_min, over_max, hyst_max, under_max, braking_max;
        const char* voltage;
        bool braking_group;
    } cases[] = {
        {0, 0, 30, 100, 10, 80, 960, "60 V ", false},   {0, 3, 30, 100, 10, 80, 960, "?????", false},
        {1, 0, 15, 440, 125, 280, 440, "230 V ", true}, {1, 1, 15, 960, 125, 560, 960, "460 V ", true},
        {2, 0, 15, 440, 125, 280, 440, "230 V ", true}, {2, 2, 15, 960, 125, 560, 960, "?????", true},
    };
    Qx.cm.access |= ACCESS_RESERVED;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " class " << c.cls);
        set_line(c.line);
        set_class(0, c.cls);
        // The old page goes first, so that page_create builds the new one for the line and class
        // just set. In the first round there is no page to destroy.
        page_destroy(&KX2node_soglie_tensione, 0);
        page_create(&KX2node_soglie_tensione, 0, &area);
        TKX2Frame_soglie_tensione* f = KX2soglie_tensione_frame(0);
        EXPECT_EQ(f->over_voltage->raw_min, c.over_min);
        EXPECT_EQ(f->over_voltage->raw_max, c.over_max);
        EXPECT_EQ(f->over_hyst->raw_max, c.hyst_max);
        EXPECT_EQ(f->under_hyst->raw_max, c.hyst_max);
        EXPECT_EQ(f->under_voltage->raw_min, 5);
        EXPECT_EQ(f->under_voltage->raw_max, c.under_max);
        EXPECT_EQ(f->braking->raw_max, c.braking_max);
        EXPECT_EQ(f->braking_hyst->raw_max, 125);
        EXPECT_EQ(f->dc_half->raw_max, 1000);
        EXPECT_EQ(f->Panel_tensione_drive->text(), c.voltage);
        EXPECT_EQ(f->GroupBox_soglie_tensioni_res_fren->isVisibleTo(f), c.braking_group);
        EXPECT_EQ(f->GroupBox_Delta_DC_mezzi->isVisibleTo(f), c.line == 2 && c.cls == 1);
    }
}

TEST_F(Kx2SetupPages, ThresholdEditsNeedTheServiceAccess)
{
    set_line(1);
    page_create(&KX2node_soglie_tensione, 0, &area);
    TKX2Frame_soglie_tensione* f = KX2soglie_tensione_frame(0);
    link.take();
    f->over_voltage->memo->setText("300");
    press_enter(f->over_voltage->memo);
    EXPECT_TRUE(link.take(4).empty());
    Qx.cm.access |= ACCESS_RESERVED;
    // A different number from the refused 300, so the single write found below can only come from
    // this second edit.
    f->over_voltage->memo->setText("301");
    press_enter(f->over_voltage->memo);
    const auto w = link.take(4);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].value, 301u);
}

TEST_F(Kx2SetupPages, DcHalfDeltaPolledOnlyForLine2Class1)
{
    set_line(2);
    set_class(0, 1);
    page_create(&KX2node_soglie_tensione, 0, &area);
    TKX2Frame_soglie_tensione* f = KX2soglie_tensione_frame(0);
    EXPECT_TRUE(f->Timer_com->isActive());
    EXPECT_EQ(f->Timer_com->interval(), 10);
    link.take();
    // The timer ticks every 10 ms but a request needs 50 ms since the last one. After 60 ms the
    // first goes out, 10 ms later none does, and at 10 + 45 = 55 ms the next one follows.
    link.tick(60);
    f->Timer_comTimer();
    EXPECT_EQ(link.take(30).size(), 1u);
    // The first request is answered, so an unanswered request cannot be what keeps the next tick
    // quiet; the spacing is.
    link.answer_list();
    link.tick(10);
    f->Timer_comTimer();
    EXPECT_TRUE(link.take(30).empty()) << "at most every 50 ms";
    link.tick(45);
    f->Timer_comTimer();
    EXPECT_EQ(link.take(30).size(), 1u);

    set_class(0, 0);
    // The class is looked at again on each show_values: leaving class 1 stops the polling, hides
    // the group and replaces the last reading by dashes.
    page_show_values(&KX2node_soglie_tensione, 0);
    EXPECT_FALSE(f->Timer_com->isActive());
    EXPECT_FALSE(f->GroupBox_Delta_DC_mezzi->isVisibleTo(f));
    EXPECT_EQ(f->Panel_Delta_DC_mezzi_dat->text(), "-----");
}

// ---- alarm modes ---------------------------------------------------------------------------

TEST_F(Kx2SetupPages, AlarmModesLayoutByLine)
{
    page_create(&KX2node_modo_allarmi, 0, &area);
    TKX2Frame_modo_allarmi* f = KX2modo_allarmi_frame(0);
    EXPECT_TRUE(f->groups[KX2MODO_VOLTAGE]->isVisibleTo(f));
    EXPECT_TRUE(f->groups[KX2MODO_I2T]->isVisibleTo(f));
    EXPECT_FALSE(f->groups[KX2MODO_SECURE]->isVisibleTo(f));
    EXPECT_FALSE(f->groups[KX2MODO_MAINS]->isVisibleTo(f));
    EXPECT_FALSE(f->groups[KX2MODO_24V]->isVisibleTo(f));
    auto* rows = f->group->layout();
    EXPECT_EQ(rows->indexOf(f->groups[KX2MODO_I2T]), rows->indexOf(f->groups[KX2MODO_VOLTAGE]) + 1);

    set_line(2);
    page_show_values(&KX2node_modo_allarmi, 0);
    EXPECT_TRUE(f->groups[KX2MODO_MAINS]->isVisibleTo(f));
    EXPECT_TRUE(f->groups[KX2MODO_24V]->isVisibleTo(f));
    EXPECT_FALSE(f->combos[KX2MODO_MAINS_MODE].combo->isVisibleTo(f)) << "the mains-loss option is off";
    // With the option off, a fixed text panel stands in for the combo, so the row still tells the
    // user that the mode is disabled.
    EXPECT_TRUE(f->Panel_modo_mancanza_tensione_disable->isVisibleTo(f));
    EXPECT_EQ(f->Panel_modo_mancanza_tensione_disable->text(), " Disabilitato");
    EXPECT_EQ(rows->indexOf(f->groups[KX2MODO_MAINS]), rows->indexOf(f->groups[KX2MODO_VOLTAGE]) + 1);
}

TEST_F(Kx2SetupPages, AlarmModeChoiceSetsItsBitAndWritesTheWord)
{
    // Bits 4 and 15 are set beforehand to show that the choice leaves them alone: entry 1 of the
    // under-voltage row sets bit 1, which turns 0x8010 into 0x8012.
    kx2_set_image16(0, 1362, 0x8010);
    page_create(&KX2node_modo_allarmi, 0, &area);
    TKX2Frame_modo_allarmi* f = KX2modo_allarmi_frame(0);
    link.take();
    f->combos[KX2MODO_UNDERVOLT].combo->setCurrentIndex(1);
    f->ComboChange(KX2MODO_UNDERVOLT);
    EXPECT_EQ(kx2_image16(0, 1362), 0x8012);
    // The rows share one flag word, so a change made in one of them has to refresh the hex text of
    // the others too.
    for (const KX2modo_combo_row& r : f->combos)
        EXPECT_EQ(r.hex->text(), "8012h");
    EXPECT_EQ(f->checks[KX2MODO_24V_CHECK].hex->text(), "8012h");
    const auto w = link.take(4);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].value & 0xFFFF, 0x8012u);
}

// Each row of the page stands for its own bit of the flag word: a click or a pick sets
// that bit alone and writes the word; the row's caption names the word's object.
TEST_F(Kx2SetupPages, AlarmModeRowsSetTheirOwnBits)
{
    set_line(2);
    page_create(&KX2node_modo_allarmi, 0, &area);
    TKX2Frame_modo_allarmi* f = KX2modo_allarmi_frame(0);
    const struct {
        KX2modo_check check;
        unsigned bit;
    } checks[] = {
        {KX2MODO_PHASE_FAULT, 8}, {KX2MODO_VOLTAGE_FAULT, 9}, {KX2MODO_I2T_ENABLE, 5}, {KX2MODO_24V_CHECK, 6}};
    for (const auto& c : checks) {
        // The word is cleared and shown again before each click. click() toggles the box, so a box
        // left checked would clear its bit where the test expects it to be set.
        kx2_set_image16(0, 1362, 0);
        page_show_values(&KX2node_modo_allarmi, 0);
        link.take();
        // Unlike the combos, the check box is driven through click(), so the connection to its
        // handler is tested along with the handler.
        f->checks[c.check].box->click();
        EXPECT_EQ(kx2_image16(0, 1362), 1u << c.bit) << c.bit;
        EXPECT_EQ(link.take(4).size(), 1u) << c.bit;
    }
    const struct {
        KX2modo_combo combo;
        unsigned bit;
        const char* caption;
    } combos[] = {{KX2MODO_OVERVOLT, 0, "Sovra-tensione"},
                  {KX2MODO_UNDERVOLT, 1, "Sotto-Tensione"},
                  {KX2MODO_MAINS_MODE, 7, "Modo mancanza tensione"},
                  {KX2MODO_I2T_DRIVE, 2, "I2t Drive"},
                  {KX2MODO_SECURE_MODE, 3, "Secure Disable"}};
    for (const auto& c : combos) {
        kx2_set_image16(0, 1362, 0);
        page_show_values(&KX2node_modo_allarmi, 0);
        f->combos[c.combo].combo->setCurrentIndex(1);
        f->ComboChange(c.combo);
        EXPECT_EQ(kx2_image16(0, 1362), 1u << c.bit) << c.caption;
        // Only the end of the caption is compared, because an object label may stand in front of
        // the text, as it does for the encoder output caption.
        EXPECT_TRUE(f->combos[c.combo].caption->text().endsWith(c.caption))
            << f->combos[c.combo].caption->text().toStdString();
    }
    EXPECT_EQ(f->combos[KX2MODO_I2T_DRIVE].combo->itemText(1), "[1]Auto Reset Cicli");
    EXPECT_EQ(f->combos[KX2MODO_SECURE_MODE].combo->itemText(1), "[1] auto reset");
}

TEST_F(Kx2SetupPages, AlarmModesTakeDriveBitsOnlyWithAFieldbus)
{
    page_create(&KX2node_modo_allarmi, 0, &area);
    TKX2Frame_modo_allarmi* f = KX2modo_allarmi_frame(0);
    // The polled word differs from the image throughout the test; what changes is whether the page
    // may take it over. That needs a fieldbus type other than 0 and bit 0x08 of the edit state
    // clear, which is why 0x09 blocks it and 0x01 lets it through.
    link.set_polled16(1362, 0x0201);
    f->Timer_comTimer();
    EXPECT_EQ(kx2_image16(0, 1362), 0) << "no fieldbus";
    link.set_bus_type(1);
    link.set_edit_state(0x09);
    f->Timer_comTimer();
    EXPECT_EQ(kx2_image16(0, 1362), 0) << "the PC edits the drive";
    link.set_edit_state(0x01);
    f->Timer_comTimer();
    EXPECT_EQ(kx2_image16(0, 1362), 0x0201);
    // 0x0201 has bits 0 and 9 set: the over-voltage row moves to entry 1 and the voltage fault box
    // is checked, so the controls follow the word that was taken over.
    EXPECT_EQ(f->combos[KX2MODO_OVERVOLT].combo->currentIndex(), 1);
    EXPECT_TRUE(f->checks[KX2MODO_VOLTAGE_FAULT].box->isChecked());
}

// ---- alarm memory --------------------------------------------------------------------------

TEST(Kx2AlarmMemory, RowsNewestFirstAndDecoded)
{
    SetDat.language = 0;
    // The area is a ring: byte 0 is the index of the newest entry, and bytes 1 to 16 hold entries
    // 0 to 15.
    std::uint8_t area[17] = {};
    area[0] = 2;
    for (int k = 0; k < 16; ++k)
        area[1 + k] = std::uint8_t(k + 1);  // entry k holds code k + 1
    // Rows count backwards from the newest entry and wrap around. With the index at 2, row 1 is
    // entry 2, row 3 is entry 0, row 4 wraps to entry 15 and row 16 ends at entry 3.
    const struct {
        int row, entry;
    } rows[] = {{1, 2}, {3, 0}, {4, 15}, {16, 3}};
    for (auto r : rows)
        EXPECT_EQ(KX2mem_alarm_decode(area, r.row, true).text[2],
                  QString("F  - [%1]").arg(r.entry + 1, 2, 10, QChar('0')))
            << "row " << r.row;

    // Bit 7 of an entry tells an alarm from a warning and the low seven bits are the code: 0x8B is
    // alarm 11, 0x05 is warning 5. Code 0 means an empty entry whatever bit 7 says, so 0x80 shows
    // dashes like 0x00.
    struct Case {
        std::uint8_t entry;
        const char* name;
        const char* code;
        const char* type;
        std::uint32_t box;
    } cases[] = {
        {0x8B, "Mancanza 24V", "FA - [11]", "Allarme", CL_RED},
        {0x05, "Fault Tensione", "F  - [05]", "Warning", CL_YELLOW},
        {0x00, "-----", "-----", "-----", CL_WHITE},
        {0x80, "-----", "-----", "-----", CL_WHITE},
        {0xA8, "-----", "FA - [40]", "Allarme", CL_RED},  // a code without a name
        {0x9E, "-----", "FA - [30]", "Allarme", CL_RED},
    };
    for (const Case& c : cases) {
        std::uint8_t one[17] = {};
        one[1] = c.entry;
        const KX2mem_alarm_row row = KX2mem_alarm_decode(one, 1, true);
        EXPECT_TRUE(row.live);
        EXPECT_EQ(row.text[1], QString::fromUtf8(c.name)) << int(c.entry);
        EXPECT_EQ(row.text[2], c.code) << int(c.entry);
        EXPECT_EQ(row.text[3], c.type) << int(c.entry);
        EXPECT_EQ(row.box, c.box) << int(c.entry);
    }
    // An index beyond the ring, or a drive not read: grey rows.
    for (bool live : {true, false}) {
        // Valid indexes are 0 to 15. With 16, row 1 would be read from byte 17, one past the
        // array, so the decoder has to reject the index first. The other round has a valid index
        // but a drive that was not read, and must ignore the 0x8B entry.
        std::uint8_t bad[17] = {};
        bad[0] = live ? 16 : 0;
        bad[1] = 0x8B;
        const KX2mem_alarm_row row = KX2mem_alarm_decode(bad, 1, live);
        EXPECT_FALSE(row.live);
        EXPECT_EQ(row.text[0], "1");
        EXPECT_EQ(row.text[1], "-----");
        EXPECT_EQ(row.text[3], "-----");
    }
}

TEST_F(Kx2SetupPages, AlarmMemoryPageReadsAndClears)
{
    // The ring starts at raw[4] in the image. With index 0 the newest entry is raw[5], which
    // becomes the first row of the grid.
    Qx.kx2.par[0].raw[4] = 0;
    Qx.kx2.par[0].raw[5] = 0x8B;
    page_create(&KX2node_mem_alarm, 0, &area);
    TKX2Frame_mem_alarm* f = KX2mem_alarm_frame(0);
    EXPECT_EQ(f->StringGrid_alarm->item(1, 1)->text(), "Mancanza 24V");
    EXPECT_EQ(f->StringGrid_alarm->item(1, 2)->foreground().color(), ui_color(CL_RED));
    EXPECT_EQ(link.take(5).size(), 1u) << "the head read of show_values";
    EXPECT_FALSE(f->ControlBar_mem_alarm->isVisibleTo(f)) << "no service access";
    // The handler is called although its bar is hidden: it has to check the access itself and not
    // rely on the button being out of reach.
    f->BitBtn_canc_mem_alarmClick();
    EXPECT_TRUE(link.take().empty());

    Qx.cm.access |= ACCESS_RESERVED;
    page_show_values(&KX2node_mem_alarm, 0);
    EXPECT_TRUE(f->ControlBar_mem_alarm->isVisibleTo(f));
    link.take();
    f->BitBtn_canc_mem_alarmClick();
    const auto c = link.take(8);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].code, 1);
    EXPECT_EQ(c[0].value, 1u);

    // The head reply changes the area: the grid follows on the next tick.
    f->Timer_monitor_serialeTimer();
    EXPECT_EQ(link.take(5).size(), 1u);
    // Plays the drive's reply by hand: the 17 bytes are cleared first, then IMG_HEAD announces
    // them. The next tick redraws the grid and takes the flag back, so one reply causes one
    // refresh.
    std::memset(Qx.kx2.par[0].raw + 4, 0, 17);
    Qx.kx2.link.image_flags |= IMG_HEAD;
    f->Timer_monitor_serialeTimer();
    EXPECT_EQ(f->StringGrid_alarm->item(1, 1)->text(), "-----");
    EXPECT_FALSE(Qx.kx2.link.image_flags.load() & IMG_HEAD);

    // No request while ten frames wait.
    link.take();
    for (int k = 0; k < 10; ++k)
        KX2com_send_cmd(3);
    f->Timer_monitor_serialeTimer();
    EXPECT_TRUE(link.take(5).empty());

    // Offline: grey rows, no request.
    link.set_answering(false);
    f->Timer_monitor_serialeTimer();
    EXPECT_TRUE(link.take(5).empty());
    // Going offline keeps the grid but greys its rows, to show that the contents are no longer
    // current.
    EXPECT_EQ(f->StringGrid_alarm->item(1, 0)->foreground().color(), ui_color(CL_GRAY));
}

}  // namespace
