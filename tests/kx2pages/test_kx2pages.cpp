// KX2 parameter pages driven through their node callbacks and real widgets, on the
// fake link: colours and locks by the edit state, the poll throttle, the refresh guard,
// bit ownership of the flag words, scaling and ranges, the I2t test command, and pages
// bound to the drive file (image 1).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <array>
#include <functional>
#include <string>

#include "Kx2fakelink.h"
#include "controls/Descpage.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/pages/KX2Frm_FPB_iq.h"
#include "kx2/pages/KX2Frm_ObserverPos.h"
#include "kx2/pages/KX2Frm_fan_ctrl.h"
#include "kx2/pages/KX2Frm_filtro_notch.h"
#include "kx2/pages/KX2Frm_limiti.h"
#include "kx2/pages/KX2Frm_pid_cor.h"
#include "kx2/pages/KX2Frm_pid_flux.h"
#include "kx2/pages/KX2Frm_pid_vel.h"
#include "kx2/pages/KX2Frm_resistenza_fren.h"
#include "kx2/pages/KX2Frm_test_I2t.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Objrec.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {

// Text of a raw value with the locale's decimal separator.
QString shown(const char* text) { return QString::fromLatin1(text).replace('.', memoupdwx::decimal_separator()); }

// Types a text into an edit and presses Enter, as a user does.

// The generic page of a node and image.
Descpage* desc_page(const _Page_Node* node, int image) { return dynamic_cast<Descpage*>(page_of(node, image)); }
KX2pid_vel_page* vel_page(int image) { return dynamic_cast<KX2pid_vel_page*>(page_of(&KX2node_pid_vel, image)); }
KX2fpb_iq_page* iq_page(int image) { return dynamic_cast<KX2fpb_iq_page*>(page_of(&KX2node_fpb_iq, image)); }
KX2test_i2t_page* i2t_page(int image) { return dynamic_cast<KX2test_i2t_page*>(page_of(&KX2node_test_i2t, image)); }
// The enable box of the observer page.
QCheckBox* observer_box(int image)
{
    return static_cast<Parcheck*>(desc_page(&KX2node_observerpos, image)->control(KX2OBSERVER_ENABLE))->box;
}

// The poll timer of a page, or null when it polls nothing.
QTimer* page_timer(Vpage* page)
{
    auto* frame = qobject_cast<TKX2Frame_page*>(page);
    if (!frame)
        frame = page->findChild<TKX2Frame_page*>();
    if (frame)
        return frame->Timer_com;
    auto* d = dynamic_cast<Descpage*>(page);
    return d ? d->tick_timer() : nullptr;
}

class Kx2Pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        area.resize(500, 400);
        area.show();
    }
    void TearDown() override
    {
        for (const _Page_Node* n : all_nodes())
            for (int image : {0, 1})
                page_destroy(n, image);
    }
    static std::vector<const _Page_Node*> all_nodes()
    {
        return {&KX2node_pid_vel, &KX2node_pid_cor,  &KX2node_pid_flux,        &KX2node_fpb_iq,   &KX2node_filtro_notch,
                &KX2node_limiti,  &KX2node_test_i2t, &KX2node_resistenza_fren, &KX2node_fan_ctrl, &KX2node_observerpos};
    }

    Kx2FakeLink link;
    QWidget area;
};

// ---- colour and enable rule -------------------------------------------------------------

// Every edit-state byte (bits 0-3), access kind (0-3), dictionary (general row or a
// fieldbus row) and fieldbus (present or not).
TEST(Kx2PageRule, ColourAndEnableTable)
{
    constexpr std::uint32_t black = 0x000000u, navy = 0x800000u, window_text = 0xFF000008u, inactive = 0xFF000003u;
    // Kinds that stay editable, by edit-state bits 1 (enabled) and 2 (operational):
    // indexed [bit1][bit2], one character per kind 0..3.
    const char* editable[2][2] = {{"1111", "1111"}, {"1100", "1000"}};
    for (unsigned e = 0; e < 16; ++e)
        for (unsigned kind = 0; kind < 4; ++kind)
            for (std::uint8_t cls : {0, 2})
                for (bool bus : {false, true}) {
                    const _Obj_Access a = obj_access_state(std::uint8_t(e), bus, cls, kind);
                    SCOPED_TRACE("edit state " + std::to_string(e) + ", kind " + std::to_string(kind) + ", class " +
                                 std::to_string(cls) + (bus ? ", fieldbus" : ", no fieldbus"));
                    if (!(e & 1)) {  // the drive does not answer
                        EXPECT_EQ(a.caption, inactive);
                        EXPECT_EQ(a.value, inactive);
                        EXPECT_FALSE(a.enabled);
                    } else if (!(e & 8) && bus && cls != 0) {  // the fieldbus owns the parameter
                        EXPECT_EQ(a.caption, navy);
                        EXPECT_EQ(a.value, inactive);
                        EXPECT_FALSE(a.enabled);
                    } else {
                        const bool en = editable[(e >> 1) & 1][(e >> 2) & 1][kind] == '1';
                        EXPECT_EQ(a.caption, black);
                        EXPECT_EQ(a.enabled, en);
                        EXPECT_EQ(a.value, en ? window_text : inactive);
                    }
                }
}

// The pages apply the rule to their own controls: a fieldbus row (speed gain) greys out
// under a fieldbus master while a general row (the I2t test current) stays editable;
// a drive that does not answer greys both.
TEST_F(Kx2Pages, EditStateReachesTheControls)
{
    Qx.cm.access = ACCESS_RESERVED;
    link.set_bus_type(KX2_BUS_CANOPEN);
    page_create(&KX2node_pid_vel, 0, &area);
    Kx2Edit* kp = vel_page(0)->kp();
    QCheckBox* compat = vel_page(0)->compat()->box;
    struct Case {
        std::uint8_t e;
        bool bus_row_enabled;
        std::uint32_t bus_caption;
    } cases[] = {{0x00, false, 0xFF000003u}, {0x01, false, 0x800000u}, {0x09, true, 0x000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.e));
        link.set_edit_state(c.e);
        page_set_edit_state(&KX2node_pid_vel, c.e);
        EXPECT_EQ(kp->memo->isEnabled(), c.bus_row_enabled);
        EXPECT_EQ(kp->updown->isEnabled(), c.bus_row_enabled);
        EXPECT_EQ(static_cast<Upanel*>(kp->parent)->captionColor(), c.bus_caption);
        EXPECT_EQ(compat->isEnabled(), c.bus_row_enabled);
    }
    page_destroy(&KX2node_pid_vel, 0);
    page_create(&KX2node_test_i2t, 0, &area);
    Kx2Edit* high = i2t_page(0)->current_edit(0);
    link.set_edit_state(0x01);
    page_set_edit_state(&KX2node_test_i2t, 0x01);
    EXPECT_TRUE(high->memo->isEnabled()) << "a general row is not the fieldbus's";
    link.set_edit_state(0x00);
    page_set_edit_state(&KX2node_test_i2t, 0x00);
    EXPECT_FALSE(high->memo->isEnabled());
}

// ---- polling ----------------------------------------------------------------------------

// Ticks every 10 ms give at most one list read per 50 ms; a list read still pending
// refuses the next request, which the following tick asks again.
TEST_F(Kx2Pages, PollThrottle)
{
    link.set_bus_type(KX2_BUS_CANOPEN);
    page_create(&KX2node_pid_vel, 0, &area);
    KX2pid_vel_page* f = vel_page(0);
    ASSERT_TRUE(f->tick_timer()->isActive());
    EXPECT_EQ(f->tick_timer()->interval(), 10);
    link.take();
    const std::int64_t t0 = link.now();
    std::vector<std::int64_t> sent;
    for (int i = 0; i <= 30; ++i) {
        f->tick();
        for (const Kx2Request& r : link.take(30)) {
            sent.push_back(link.now() - t0);
            EXPECT_EQ(r.entries.size(), 4u);
            EXPECT_EQ(r.cls, KX2get_bus_dict(KX2_BUS_CANOPEN));
        }
        link.answer_list();
        link.tick(10);
    }
    EXPECT_EQ(sent, (std::vector<std::int64_t>{0, 60, 120, 180, 240, 300}));

    // Pending: refused at +60, asked again at the first tick after the reply.
    link.tick(50);  // 60 ms after the last request
    const std::int64_t t1 = link.now() - 60;
    f->tick();
    ASSERT_EQ(link.take(30).size(), 1u);
    link.tick(60);
    f->tick();  // the list read is still pending
    EXPECT_TRUE(link.take(30).empty());
    EXPECT_TRUE(link.list_pending());
    link.answer_list();
    link.tick(10);
    f->tick();
    EXPECT_EQ(link.take(30).size(), 1u) << "at " << link.now() - t1;

    // Offline a request counts as accepted: nothing sent and the next one waits 50 ms.
    link.answer_list();
    link.tick(60);
    link.set_connected(false);
    f->tick();
    link.set_connected(true);
    link.tick(10);
    f->tick();
    EXPECT_TRUE(link.take(30).empty());
    link.tick(50);
    f->tick();
    EXPECT_EQ(link.take(30).size(), 1u);
}

// Polled values are copied into image 0 only once the image is read, while the PC does
// not edit the drive (a fieldbus master may change it) and when it has a fieldbus; the
// list read goes out all the same.
TEST_F(Kx2Pages, RefreshGuard)
{
    struct Case {
        const char* name;
        std::uint8_t edit_state;
        bool image_read;
        std::uint16_t bus;
        bool copied;
        bool list_read;
    } cases[] = {
        {"the PC edits the drive", 0x09, true, KX2_BUS_CANOPEN, false, true},
        {"image not read", 0x01, false, KX2_BUS_CANOPEN, false, false},
        {"no fieldbus", 0x01, true, KX2_BUS_NONE, false, true},
        {"a fieldbus master drives it", 0x01, true, KX2_BUS_CANOPEN, true, true},
    };
    page_create(&KX2node_pid_vel, 0, &area);
    KX2pid_vel_page* f = vel_page(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx2_set_image16(0, 1364, 100);
        f->kp()->show_value();
        link.set_edit_state(c.edit_state);
        link.set_image_read(c.image_read);
        link.set_bus_type(c.bus);
        link.set_polled16(1364, 4321);
        link.take();
        link.answer_list();
        link.tick(100);
        f->tick();
        EXPECT_EQ(kx2_image16(0, 1364), c.copied ? 4321 : 100);
        EXPECT_EQ(f->kp()->memo->text(), c.copied ? "4321" : "100");
        EXPECT_EQ(link.take(30).size(), c.list_read ? 1u : 0u);
    }
}

// What the drive reports shows on every polling page within a tick and is never
// written back (the program setting a control fires no handler). A flag word is taken
// whole: its other bits are the drive's, which a later write of the word must carry.
TEST_F(Kx2Pages, PolledValuesShowWithoutWriteEcho)
{
    link.set_bus_type(KX2_BUS_MODBUS);
    link.set_edit_state(0x01);
    struct Case {
        const _Page_Node* node;
        std::function<QWidget*()> frame;
        std::function<void()> tick;
        std::vector<std::array<std::uint32_t, 3>> polled;  // offset, value polled, value taken
        std::function<void(QWidget*)> check;
    } cases[] = {
        {&KX2node_pid_vel,
         [] { return page_of(&KX2node_pid_vel, 0); },
         [] { vel_page(0)->tick(); },
         {{1364, 11, 11}, {1366, 12, 12}, {1368, 13, 13}, {1466, 0x0F08, 0x0F08}},
         [](QWidget* p) {
             auto* f = static_cast<KX2pid_vel_page*>(p);
             EXPECT_EQ(f->kd()->memo->text(), "13");
             EXPECT_TRUE(f->compat()->box->isChecked());
             EXPECT_EQ(f->compat()->hex->text(), "0F08h");
         }},
        {&KX2node_pid_cor,
         [] { return page_of(&KX2node_pid_cor, 0); },
         [] { desc_page(&KX2node_pid_cor, 0)->tick(); },
         {{236, 21, 21}, {238, 22, 22}, {240, 23, 23}},
         [](QWidget* p) { EXPECT_EQ(static_cast<Descpage*>(p)->edit<std::uint16_t>(2)->memo->text(), "23"); }},
        {&KX2node_pid_flux,
         [] { return page_of(&KX2node_pid_flux, 0); },
         [] { desc_page(&KX2node_pid_flux, 0)->tick(); },
         {{606, 31, 31}, {608, 32, 32}, {610, 33, 33}, {612, 34, 34}},
         [](QWidget* p) { EXPECT_EQ(static_cast<Descpage*>(p)->edit<std::uint16_t>(6)->memo->text(), "34"); }},
        {&KX2node_fpb_iq,
         [] { return page_of(&KX2node_fpb_iq, 0); },
         [] { iq_page(0)->tick(); },
         {{1382, 150, 150}, {1360, 0xF002, 0xF002}},
         [](QWidget* p) {
             auto* f = static_cast<KX2fpb_iq_page*>(p);
             EXPECT_EQ(f->time()->memo->text(), shown("1.50"));
             EXPECT_TRUE(f->enable()->box->isChecked());
         }},
        {&KX2node_filtro_notch,
         [] { return KX2notch_frame(0); },
         [] { KX2notch_frame(0)->Timer_comTimer(); },
         {{1378, 120, 120}, {1380, 9000, 9000}, {1360, 0x00F1, 0x00F1}},  // 0200h taken whole
         [](QWidget* p) {
             auto* f = static_cast<TKX2Frame_filtro_notch*>(p);
             EXPECT_EQ(f->ScrollBar_r_notch->value(), 9000);
             EXPECT_EQ(f->Panel_r_notch->text(), shown("0.9000"));
             EXPECT_TRUE(f->enable.box->isChecked());
         }},
        {&KX2node_limiti,
         [] { return page_of(&KX2node_limiti, 0); },
         [] { desc_page(&KX2node_limiti, 0)->tick(); },
         {{1374, 3000, 3000}, {1376, 1234, 1234}},
         [](QWidget* p) { EXPECT_EQ(static_cast<KX2limiti_page*>(p)->current()->memo->text(), shown("123.4")); }},
        {&KX2node_resistenza_fren,
         [] { return page_of(&KX2node_resistenza_fren, 0); },
         [] { desc_page(&KX2node_resistenza_fren, 0)->tick(); },
         {{1292, 47, 47}, {1294, 500, 500}, {1296, 9, 9}},
         [](QWidget* p) { EXPECT_EQ(static_cast<Descpage*>(p)->edit<std::uint16_t>(2)->memo->text(), "47"); }},
        {&KX2node_observerpos,
         [] { return page_of(&KX2node_observerpos, 0); },
         [] { desc_page(&KX2node_observerpos, 0)->tick(); },
         {{1506, 5, 5}, {1508, 60000, 60000}, {1504, 0x0F01, 0x0F01}},
         [](QWidget* p) {
             auto* f = static_cast<Descpage*>(p);
             EXPECT_EQ(f->edit<std::uint16_t>(KX2OBSERVER_BANDWIDTH)->memo->text(), shown("6000.0"));
             EXPECT_TRUE(observer_box(0)->isChecked());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(page_node_title(c.node, 1));
        Qx.kx2.par[0] = _Kx2_Par{};
        Qx.kx2.par[4] = _Kx2_Par{};
        page_create(c.node, 0, &area);
        QWidget* f = c.frame();
        ASSERT_TRUE(f);
        EXPECT_TRUE(link.take(4).empty()) << "showing the page wrote";
        for (auto [off, v, taken] : c.polled)
            link.set_polled16(off, std::uint16_t(v));
        link.tick(100);
        c.tick();
        for (auto [off, v, taken] : c.polled)
            EXPECT_EQ(kx2_image16(0, off), taken) << "offset " << off;
        c.check(f);
        EXPECT_TRUE(link.take(4).empty()) << "a polled value was written back";
        page_destroy(c.node, 0);
    }
}

// ---- flag words -------------------------------------------------------------------------

// Each box changes only its own bit of its word: one write of the word for the drive,
// nothing sent for the drive file, whose image alone changes.
TEST_F(Kx2Pages, BoxesOwnOneBit)
{
    Qx.cm.access = ACCESS_RESERVED;
    struct Case {
        const _Page_Node* node;
        std::function<QCheckBox*(int)> box;
        std::size_t word;
        unsigned bit;
    } cases[] = {
        {&KX2node_pid_vel, [](int i) { return vel_page(i)->compat()->box; }, 1466, 3},
        {&KX2node_filtro_notch, [](int i) { return KX2notch_frame(i)->enable.box; }, 1360, 0},
        {&KX2node_fpb_iq, [](int i) { return iq_page(i)->enable()->box; }, 1360, 1},
        {&KX2node_observerpos, observer_box, 1504, 0},
    };
    for (const Case& c : cases)
        for (int image : {0, 1})
            for (std::uint16_t before : {std::uint16_t(0x0000), std::uint16_t(0xFFFF), std::uint16_t(0x5AA5)}) {
                SCOPED_TRACE(std::string(page_node_title(c.node, 1)) + ", image " + std::to_string(image) + ", word " +
                             std::to_string(before));
                kx2_set_image16(0, c.word, 0x1234);
                kx2_set_image16(image, c.word, before);
                page_create(c.node, image, &area);
                link.take();
                QCheckBox* box = c.box(image);
                ASSERT_TRUE(box->isEnabled());
                box->click();
                const std::uint16_t after = std::uint16_t(before ^ (1u << c.bit));
                EXPECT_EQ(kx2_image16(image, c.word), after);
                const auto writes = link.take(4);
                if (image == 0) {
                    ASSERT_EQ(writes.size(), 1u);
                    EXPECT_EQ(writes[0].value, after);
                    EXPECT_EQ(writes[0].size, 2);
                } else {
                    EXPECT_TRUE(writes.empty());
                    EXPECT_EQ(kx2_image16(0, c.word), 0x1234) << "the drive's image changed";
                }
                page_destroy(c.node, image);
            }
}

// The option boxes of the filter and observer pages are captioned with their word's
// object index in every language, and coloured by the value colour of the access rule:
// grey while a fieldbus master owns the word, window text while the PC edits it.
TEST_F(Kx2Pages, OptionBoxesShowTheirIndexAndValueColour)
{
    link.set_bus_type(KX2_BUS_CANOPEN);
    struct Case {
        const _Page_Node* node;
        std::function<QCheckBox*()> box;
        std::size_t word;
        const char* text[3];
    } cases[] = {
        {&KX2node_fpb_iq,
         [] { return iq_page(0)->enable()->box; },
         1360,
         {"Abilita Filtro Iq", "Enable Filter Iq", "Activer Filtre Iq"}},
        {&KX2node_observerpos, [] { return observer_box(0); }, 1504, {"Abilita", "Enable", "Activer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(page_node_title(c.node, 1));
        page_create(c.node, 0, &area);
        char index[30];
        busx_get_bus_ob_index_str(Qx.kx2.par[0].raw + c.word, 0, index, sizeof index);
        ASSERT_TRUE(QString::fromUtf8(index).startsWith('['));
        for (std::uint8_t lang : {0, 2, 1}) {
            SetDat.language = lang;
            page_set_texts(c.node, 0);
            EXPECT_EQ(c.box()->text(), QString::fromUtf8(index) + QString::fromUtf8(c.text[lang]));
        }
        for (auto [e, colour] : {std::pair<std::uint8_t, std::uint32_t>{0x01, 0xFF000003u}, {0x09, 0xFF000008u}}) {
            link.set_edit_state(e);
            page_set_edit_state(c.node, e);
            EXPECT_EQ(ui_font_color(c.box()), ui_colorref(ui_color(colour))) << int(e);
            EXPECT_EQ(c.box()->isEnabled(), e == 0x09);
        }
        page_destroy(c.node, 0);
    }
}

TEST_F(Kx2Pages, CompatibilityOptionFollowsTheProductLine)
{
    kx2_set_image16(0, 1466, 0x0000);
    for (unsigned line : {0u, 1u, 2u}) {
        SCOPED_TRACE(line);
        SetDat.kx2_flags = std::uint8_t(line << 3);
        page_create(&KX2node_pid_vel, 0, &area);
        KX2pid_vel_page* f = vel_page(0);
        EXPECT_EQ(f->compat()->host()->isVisible(), line < 2);
        if (line < 2) {
            EXPECT_TRUE(
                f->compat()->box->text().endsWith(line == 0 ? "Compability PID Kestan" : "Compability PID Branol"))
                << f->compat()->box->text().toStdString();
        }
        page_destroy(&KX2node_pid_vel, 0);
    }
    SetDat.kx2_flags = 0;
    page_create(&KX2node_pid_vel, 0, &area);
    vel_page(0)->compat()->box->click();
    EXPECT_EQ(vel_page(0)->compat()->hex->text(), "0008h");
}

// ---- scaling and ranges -----------------------------------------------------------------

TEST_F(Kx2Pages, ScalingAndRanges)
{
    Qx.cm.access = ACCESS_RESERVED;
    kx2_set_image16(0, 1376, 1234);
    kx2_set_image16(0, 1382, 150);
    kx2_set_image16(0, 28, 2550);
    kx2_set_image16(0, 1508, 60000);
    page_create(&KX2node_limiti, 0, &area);
    EXPECT_EQ(static_cast<KX2limiti_page*>(page_of(&KX2node_limiti, 0))->current()->memo->text(), shown("123.4"));
    page_create(&KX2node_fpb_iq, 0, &area);
    EXPECT_EQ(iq_page(0)->time()->memo->text(), shown("1.50"));
    page_create(&KX2node_test_i2t, 0, &area);
    EXPECT_EQ(i2t_page(0)->current_edit(0)->memo->text(), shown("25.50"));
    page_create(&KX2node_observerpos, 0, &area);
    Kx2Edit* bw = desc_page(&KX2node_observerpos, 0)->edit<std::uint16_t>(KX2OBSERVER_BANDWIDTH);
    EXPECT_EQ(bw->memo->text(), shown("6000.0"));

    // The notch width shows where the scroll bar stands; the image keeps its value.
    for (auto [raw, text] :
         {std::pair<std::uint16_t, const char*>{8500, "0.8500"}, {7000, "0.8000"}, {12000, "0.9900"}}) {
        SCOPED_TRACE(raw);
        kx2_set_image16(0, 1380, raw);
        page_create(&KX2node_filtro_notch, 0, &area);
        EXPECT_EQ(KX2notch_frame(0)->Panel_r_notch->text(), shown(text));
        EXPECT_EQ(kx2_image16(0, 1380), raw);
        page_destroy(&KX2node_filtro_notch, 0);
    }
    for (const Kx2Request& r : link.take(4))
        ADD_FAILURE() << "write of " << r.index << " value " << r.value;

    // Bandwidth 0 is refused with the range and the old value kept; 0.1 is taken.
    link.take();
    {
        ExpectMessages refused([](const UiMessage& m) { return m.text.contains("must be between"); }, UI_ID_OK,
                               ExpectMessages::Required);
        type_enter(bw, "0");
    }
    EXPECT_EQ(kx2_image16(0, 1508), 60000);
    for (const Kx2Request& r : link.take(4))
        EXPECT_EQ(r.value, 60000u) << "only the value kept may be sent";
    type_enter(bw, shown("0.1"));
    EXPECT_EQ(kx2_image16(0, 1508), 1);
    const auto writes = link.take(4);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 1u);
}

// The notch scroll bar moved by the user writes its word; on the drive file it changes
// image 1 only.
TEST_F(Kx2Pages, NotchScrollBar)
{
    for (int image : {0, 1}) {
        SCOPED_TRACE(image);
        kx2_set_image16(0, 1380, 8500);
        kx2_set_image16(1, 1380, 8500);
        page_create(&KX2node_filtro_notch, image, &area);
        link.take();
        QScrollBar* bar = KX2notch_frame(image)->ScrollBar_r_notch;
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(kx2_image16(image, 1380), 8501);
        EXPECT_EQ(KX2notch_frame(image)->Panel_r_notch->text(), shown("0.8501"));
        const auto writes = link.take(4);
        EXPECT_EQ(writes.size(), image == 0 ? 1u : 0u);
        if (image == 1) {
            EXPECT_EQ(kx2_image16(0, 1380), 8500);
        }
        page_destroy(&KX2node_filtro_notch, image);
    }
}

// ---- I2t test ---------------------------------------------------------------------------

TEST_F(Kx2Pages, I2tTestBox)
{
    Qx.cm.access = ACCESS_RESERVED;
    page_create(&KX2node_test_i2t, 0, &area);
    KX2test_i2t_page* f = i2t_page(0);
    link.take();
    ASSERT_TRUE(f->test_box->isEnabled());
    f->test_box->click();
    auto sent = link.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 8);
    EXPECT_EQ(sent[0].code, 2);
    EXPECT_EQ(sent[0].value, 1u);
    EXPECT_EQ(Qx.kx2.link.i2t_test.load(), 1);
    EXPECT_EQ(f->test_on_off->text(), "On");
    f->test_box->click();
    sent = link.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 0u);
    EXPECT_EQ(Qx.kx2.link.i2t_test.load(), 0);

    // Disabled while the drive is enabled.
    link.set_edit_state(0x03);
    page_set_edit_state(&KX2node_test_i2t, 0x03);
    EXPECT_FALSE(f->test_box->isEnabled());
    link.set_edit_state(0x01);
    page_set_edit_state(&KX2node_test_i2t, 0x01);
    EXPECT_TRUE(f->test_box->isEnabled());

    // Without the service access the page's own handlers refuse, whatever the tree shows.
    Qx.cm.access = 0;
    f->test_box->setEnabled(true);
    f->test_box->click();
    EXPECT_FALSE(f->test_box->isChecked());
    EXPECT_TRUE(link.take().empty());
    type_enter(f->current_edit(1), "5");
    EXPECT_TRUE(link.take(4).empty());
    page_set_edit_state(&KX2node_test_i2t, 0x01);
    EXPECT_FALSE(f->test_box->isEnabled());
    EXPECT_FALSE(f->current_edit(0)->memo->isEnabled());

    // The drive-file page has no test box.
    page_create(&KX2node_test_i2t, 1, &area);
    EXPECT_FALSE(i2t_page(1)->test_row->isVisibleTo(i2t_page(1)));

    // A newly identified drive has its I2t test off.
    Qx.kx2.link.i2t_test = 1;
    Qx.kx2.link.flags = LNK_CONNECTED | LNK_IDENTIFIED | LNK_NEW_IDENT | LNK_COMPATIBLE;
    KX2link_supervise();
    EXPECT_EQ(Qx.kx2.link.i2t_test.load(), 0);
}

TEST_F(Kx2Pages, FanPageNeedsTheServiceAccess)
{
    Qx.cm.access = 0;
    page_create(&KX2node_fan_ctrl, 0, &area);
    Descpage* f = desc_page(&KX2node_fan_ctrl, 0);
    Kx2Edit* temp = f->edit<std::uint16_t>(0);
    EXPECT_FALSE(temp->memo->isEnabled());
    link.take();
    type_enter(temp, shown("50.0"));
    EXPECT_TRUE(link.take(4).empty());
    Qx.cm.access = ACCESS_RESERVED;
    page_set_edit_state(&KX2node_fan_ctrl, 0x01);
    EXPECT_TRUE(temp->memo->isEnabled());
    type_enter(temp, shown("60.0"));
    const auto writes = link.take(4);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 600u);
    EXPECT_EQ(f->tick_timer(), nullptr) << "the fan page polls nothing";
}

// ---- the drive file and the page life cycle ---------------------------------------------

// Every page for image 1: bound to image 1, no timer, an edit changes image 1 only and
// sends nothing; a second create keeps the frame; destroy leaves no frame.
TEST_F(Kx2Pages, DriveFilePages)
{
    Qx.cm.access = ACCESS_RESERVED;
    for (const _Page_Node* node : all_nodes()) {
        SCOPED_TRACE(page_node_title(node, 1));
        Qx.kx2.par[0] = _Kx2_Par{};
        Qx.kx2.par[1] = _Kx2_Par{};
        page_create(node, 1, &area);
        Vpage* f = page_of(node, 1);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->image(), 1);
        if (QTimer* timer = page_timer(f)) {
            EXPECT_FALSE(timer->isActive());
        }
        page_create(node, 1, &area);
        EXPECT_EQ(area.findChildren<Vpage*>().size(), 1u) << "a second create made another frame";
        Kx2Edit* e = nullptr;
        for (Kx2Edit* edit : KX2page_edits(f))
            if (edit->parent->isVisibleTo(f))
                e = edit;
        ASSERT_TRUE(e);
        link.take();
        const std::size_t off = std::size_t(reinterpret_cast<std::uint8_t*>(e->bound) - Qx.kx2.par[1].raw);
        ASSERT_LT(off, sizeof(_Kx2_Par)) << "the edit is not bound to image 1";
        type_enter(
            e, QString::number(e->raw_max / e->scale, 'f', e->decimals).replace('.', memoupdwx::decimal_separator()));
        EXPECT_EQ(kx2_image16(1, off), std::uint16_t(e->raw_max));
        EXPECT_EQ(kx2_image16(0, off), 0);
        EXPECT_TRUE(link.take().empty());
        _Page_Size size{};
        page_get_size(node, 1, &size);
        EXPECT_EQ(size.style, 3);
        EXPECT_GT(size.width, 300);
        page_destroy(node, 1);
        page_destroy(node, 1);
        EXPECT_TRUE(area.findChildren<Vpage*>().empty());
    }
}

// The limits page follows the fieldbus of its own image: a Profibus drive file shows the
// 0..250 % limit at 7890, the CANopen drive the 0.0..1000.0 % limit at 1376.
TEST_F(Kx2Pages, LimitsFollowTheImagesFieldbus)
{
    link.set_bus_type(KX2_BUS_CANOPEN);
    kx2_set_image16(1, 90, KX2_BUS_PROFIBUS);
    kx2_set_image16(1, 7890, 200);
    kx2_set_image16(0, 1376, 1234);
    page_create(&KX2node_limiti, 0, &area);
    page_create(&KX2node_limiti, 1, &area);
    auto* drive = static_cast<KX2limiti_page*>(page_of(&KX2node_limiti, 0));
    auto* file = static_cast<KX2limiti_page*>(page_of(&KX2node_limiti, 1));
    EXPECT_TRUE(drive->current()->parent->isVisibleTo(drive));
    EXPECT_FALSE(drive->current_pbus()->parent->isVisibleTo(drive));
    EXPECT_FALSE(file->current()->parent->isVisibleTo(file));
    EXPECT_TRUE(file->current_pbus()->parent->isVisibleTo(file));
    EXPECT_EQ(file->current_pbus()->memo->text(), "200");
    EXPECT_EQ(drive->current()->memo->text(), shown("123.4"));
    link.take();
    link.tick(100);
    drive->tick();
    const auto reads = link.take(30);
    ASSERT_EQ(reads.size(), 1u);
    ASSERT_EQ(reads[0].entries.size(), 2u);
    EXPECT_EQ(reads[0].entries[1].first, 0x2006) << "the CANopen index of the current limit";
}

// The captions change with the language of the page shown.
TEST_F(Kx2Pages, TextsFollowTheLanguage)
{
    const char* titles[3] = {"Regolatore Flusso", "Flux Regulator", "R\xC3\xA9gulateur de Flux"};
    const char* inner[3] = {"PID in flussaggio", "PID in flux", "PID \xC3\xA0 flushing"};
    page_create(&KX2node_pid_flux, 0, &area);
    Descpage* f = desc_page(&KX2node_pid_flux, 0);
    for (std::uint8_t lang : {0, 2, 1}) {
        SetDat.language = lang;
        page_set_texts(&KX2node_pid_flux, 0);
        EXPECT_EQ(f->title_group()->title(), QString::fromUtf8(titles[lang]));
        EXPECT_EQ(static_cast<QGroupBox*>(f->host("GroupBox_pid_in_flux"))->title(), QString::fromUtf8(inner[lang]));
        EXPECT_TRUE(static_cast<Upanel*>(f->edit<std::uint16_t>(1)->parent)->caption().contains("Flux Kp"));
    }
}

}  // namespace
