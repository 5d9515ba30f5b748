// The factor pages of the Profidrive bus and of the KX1 drive (Modbus, DS402) and their
// result dialogs: the update refused, cancelled, stored in the drive file, written to
// the drive in order, refused on overflow and reported as failed when the link goes;
// the application section; the polarity bits; factor files across the families.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTabWidget>
#include <cstring>
#include <functional>

#include "core/Globvar.h"
#include "factor/Factor_tool.h"
#include "kx1/factor/KX1Frm_factor.h"
#include "kx2/fieldbus/KX2Form_Can_Factor_Toolx.h"
#include "kx2/fieldbus/KX2Form_Mdb_Factor_Toolx.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_factor.h"
#include "kx2/pages/Kx2page.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Sercom.h"
#include "model/Kx2busx.h"
#include "testutil.h"

namespace {

// The tree nodes of the three pages, as the family windows hold them.
const char* const t_factors[3] = {"Fattori", "Factors", "Facteurs"};
// The last field is the factory that page_create calls. Pages are registered per node and image,
// and these nodes outlive each test, so the fixture has to destroy their pages.
_Page_Node KX2node_prfdrv_factor = {t_factors, nullptr, 58, 0, &KX2prfdrv_factor_make};
_Page_Node KX1node_mdb_factor = {t_factors, nullptr, 58, 0, &KX1mdb_factor_make};
_Page_Node KX1node_ds402_factor = {t_factors, nullptr, 58, 0, &KX1can_factor_make};

// Gives the parameter image as plain bytes, so that both families can be read and written by byte
// offset. Image 0 belongs to the drive, 1 to the drive file, and 4 holds the polled KX1 values.
std::uint8_t* bytes(Vpage::Family f, int image)
{
    return f == Vpage::KX2 ? Qx.kx2.par[image].raw : kx1par_bytes(Qx.kx1.par[image]);
}
std::uint32_t get32(Vpage::Family f, int image, std::size_t off)
{
    // Copied with memcpy because the image is a byte array: a cast pointer would bring alignment
    // and aliasing rules into play.
    std::uint32_t v;
    std::memcpy(&v, bytes(f, image) + off, 4);
    return v;
}
// The setters change the image only; they queue nothing for the drive and refresh no page.
void set32(Vpage::Family f, int image, std::size_t off, std::uint32_t v) { std::memcpy(bytes(f, image) + off, &v, 4); }
void set16(Vpage::Family f, int image, std::size_t off, std::uint16_t v) { std::memcpy(bytes(f, image) + off, &v, 2); }

// Indices of the KX1 parameter writes queued, in order; the queue is empty afterwards.
std::vector<std::uint16_t> kx1_writes()
{
    std::vector<std::uint16_t> out;
    while (KX1ser_queue_count() > 0) {
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        // Byte 1 equal to 4 marks a write, and the index follows with its high byte first: 0x06,
        // 0x09 gives 0x0609. Other requests are popped as well but left out of the result.
        if (n.bytes[1] == 4)
            out.push_back(std::uint16_t(n.bytes[2] << 8 | n.bytes[3]));
        KX1ser_queue_pop();
    }
    return out;
}

// Action run inside the wait hooks while a dialog is sending. It lives at file level because the
// hooks are lambdas without captures; a test uses it to change the link in the middle of an
// update.
std::function<void()> on_wait;

// One factor page with its dialog and the places its results must reach, so that a single test
// body covers all three.
struct Target {
    const char* name;
    Vpage::Family family;
    _Page_Node* node;
    // Image offsets in the order of the expected values: numerator and divisor of position, then
    // of velocity, then of acceleration.
    std::uint16_t offsets[6];
    // Only the parameter index is compared, so the DS402 target lists the same index twice, once
    // for each half of a factor.
    std::vector<std::uint16_t> indices;  // the writes, in order
    std::function<Fct_tool_dialog*(QWidget*)> make;
};

class FactorPages : public ::testing::Test {
protected:
    // Puts settings, images and link state of both families back to a connected, editable drive,
    // because they are globals that keep what the previous test left.
    void SetUp() override
    {
        // The message and unit texts compared in these tests are mostly the English ones; tests of
        // other languages set their own.
        SetDat.language = 1;
        SetDat.family = 0;  // KX1; the Profidrive cases switch to KX2
        factor_tool_init_settings(SetDat.fct[0]);
        factor_tool_init_settings(SetDat.fct[1]);
        link.set_bus_type(KX2_BUS_PROFINET);
        link.set_edit_state(0x09);
        // Offset 90 of the KX2 image holds the bus type. The file image needs it too, as
        // set_bus_type on the link serves the connected drive.
        set16(Vpage::KX2, 1, 90, KX2_BUS_PROFINET);
        Qx.kx2.cur_image = 0;
        for (int image : {0, 1, 4})
            Qx.kx1.par[image] = _Kx1_Par{};
        Qx.kx1.cur_image = 0;
        kx1_link(true);
        Qx.kx1.link.stat_flags = 0;
        Qx.kx1.link.main_state = 0;
        Qx.kx1.main.edit_state = 0x09;
        KX1ser_queue_clear();
        on_wait = nullptr;
        // Stands in for the real wait, so a test does not depend on a drive emptying the queue.
        KX2page_main.wait_send = [](std::uint16_t) {
            if (on_wait)
                on_wait();
        };
        // Unlike the KX2 hook this one reports success, and it reads the connected flag after
        // on_wait has run, so a link dropped there is returned as a failed wait in the same call.
        KX1fct_wait_send = [](std::uint16_t) {
            if (on_wait)
                on_wait();
            return (Qx.kx1.link.flags.load() & KX1_LINK_CONNECTED) != 0;
        };
        area.resize(1000, 900);
        area.show();
    }
    // Removes the hooks and the pages before the fixture's link and host widget are destroyed.
    // Destroying a page that was never made does nothing, so all node and image pairs can be
    // walked.
    void TearDown() override
    {
        KX2page_main.wait_send = nullptr;
        KX1fct_wait_send = nullptr;
        for (_Page_Node* n : {&KX2node_prfdrv_factor, &KX1node_mdb_factor, &KX1node_ds402_factor})
            for (int image : {0, 1})
                page_destroy(n, image);
        KX1ser_queue_clear();
    }
    // Moves the transmit state, the link flags and the image-ready flag together; a drive that is
    // connected without a loaded image would be a different case.
    static void kx1_link(bool on)
    {
        Qx.kx1.link.tx_state = on ? 2 : 0;
        Qx.kx1.link.flags = on ? KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE : 0;
        Qx.kx1.link.image_flags = on ? KX1_IMG_READY : 0;
        Qx.kx1.link.link_mode = 1;
    }
    void set_connected(Vpage::Family f, bool on)
    {
        if (f == Vpage::KX2) {
            // The link drops the image-loaded bit with the connection.
            link.set_connected(on);
            // Reconnecting therefore has to set the image-loaded bit again, or the update would
            // not be offered after a dropped link.
            link.set_image_read(on);
        } else {
            kx1_link(on);
        }
    }
    // Bit 0x20 of the status marks the drive as enabled. For KX2 the other status bits are kept;
    // for KX1 the whole word is replaced, which fits the zero that SetUp gave it.
    void set_enabled(Vpage::Family f, bool on)
    {
        if (f == Vpage::KX2)
            Qx.kx2.link.stat_flags = std::uint8_t(on ? Qx.kx2.link.stat_flags | 0x20 : Qx.kx2.link.stat_flags & ~0x20);
        else
            Qx.kx1.link.stat_flags = std::uint16_t(on ? 0x20 : 0);
    }
    // Parameter indices written since the last look, in sending order, in one form for both
    // families. For KX1 this empties the queue, so a second call returns only newer writes.
    std::vector<std::uint16_t> writes(Vpage::Family f)
    {
        if (f == Vpage::KX1)
            return kx1_writes();
        std::vector<std::uint16_t> out;
        for (const auto& r : link.take(4))
            out.push_back(r.index);
        return out;
    }
    // Showing a page can cause traffic of its own. It is thrown away here, so that what writes()
    // returns later comes from the action under test. The result is null if the node made
    // something other than a factor page.
    Fct_page* page(_Page_Node* node, int image)
    {
        page_create(node, image, &area);
        link.take();
        kx1_writes();
        return dynamic_cast<Fct_page*>(page_of(node, image));
    }
    // The position pair of the KX1 Modbus target lies apart from the other two factors, at 632 and
    // 636 against 476 to 488, and the DS402 pairs have gaps between them. The offsets are
    // therefore listed one by one and not computed from a base.
    std::vector<Target> targets()
    {
        return {
            {"Profidrive",
             Vpage::KX2,
             &KX2node_prfdrv_factor,
             {1304, 1308, 1312, 1316, 1320, 1324},
             {430, 431, 432, 433, 434, 435},
             [](QWidget* o) -> Fct_tool_dialog* { return new TKX2Form_PrfDrv_factor_tool(o); }},
            {"KX1 Modbus",
             Vpage::KX1,
             &KX1node_mdb_factor,
             {632, 636, 476, 480, 484, 488},
             {0x0609, 0x060B, 0x0406, 0x0408, 0x040A, 0x040C},
             [](QWidget* o) -> Fct_tool_dialog* { return new TKX1Form_fct_tool(o, KX1mdb_factor_dialog); }},
            {"KX1 DS402",
             Vpage::KX1,
             &KX1node_ds402_factor,
             {2144, 2148, 2156, 2160, 2168, 2172},
             {0x6093, 0x6093, 0x6094, 0x6094, 0x6097, 0x6097},
             [](QWidget* o) -> Fct_tool_dialog* { return new TKX1Form_fct_tool(o, KX1can_factor_dialog); }},
        };
    }
    static void use_family(Vpage::Family f) { SetDat.family = f == Vpage::KX2 ? 1 : 0; }
    // Fills the six factors of both images with 7, a value that appears in none of the expected
    // results, so a factor that was not stored can be told from one that was.
    void prepare(const Target& t)
    {
        use_family(t.family);
        for (int image : {0, 1})
            for (int k = 0; k < 6; ++k)
                set32(t.family, image, t.offsets[k], 7);
        // On KX1 the bus type decides which factor set applies: 2 for DS402 and 1 for Modbus. The
        // Profidrive target also gets 1 here, though its own bus type sits in the KX2 image.
        Qx.kx1.par[0].bus_type = Qx.kx1.par[1].bus_type = t.node == &KX1node_ds402_factor ? 2 : 1;
    }

    Kx2FakeLink link;
    QWidget area;
};

// The defaults give position 1/1 (counts), velocity and acceleration 16384/15 (rpm).
const std::uint32_t expected[6] = {1, 1, 16384, 15, 16384, 15};

// Runs each target through six outcomes. ENABLED and OVERFLOW are refused and leave the dialog
// open; CANCEL closes it without storing; FILE stores without asking or sending; DRIVE asks,
// stores and sends; LOST does the same but ends with the message that the link was interrupted.
// The velocity values follow from 65536 counts per turn: 65536 / 60 reduces to 16384 / 15.
TEST_F(FactorPages, ResultDialogsOverTheThreeTargets)
{
    enum Kind { ENABLED, CANCEL, FILE, DRIVE, OVERFLOW, LOST };
    for (const Target& t : targets()) {
        for (Kind kind : {ENABLED, CANCEL, FILE, DRIVE, OVERFLOW, LOST}) {
            SCOPED_TRACE(std::string(t.name) + " case " + std::to_string(kind));
            prepare(t);
            factor_tool_init_settings(SetDat.fct[0]);
            factor_tool_init_settings(SetDat.fct[1]);
            set_connected(t.family, true);
            set_enabled(t.family, kind == ENABLED);
            const int image = kind == FILE ? 1 : 0;
            // The dialog is built from an owner alone, so the image it works on comes from the
            // current image of its family.
            Qx.kx2.cur_image = Qx.kx1.cur_image = std::uint16_t(image);
            Fct_page* p = page(t.node, image);
            ASSERT_NE(p, nullptr);
            // Has to come before the dialog is made, which calculates its factors from these
            // settings.
            if (kind == OVERFLOW) {
                SetDat.fct[image].pos_kind_rot = 1;  // custom label: 65536 x 65535 counts per unit
                SetDat.fct[image].label_turns = 65535;
                SetDat.fct[image].label_units = 1;
            }
            // Drops the link at the first wait. The action refers to the loop's target, so it is
            // set anew on each pass.
            on_wait = kind == LOST ? std::function<void()>([&] { set_connected(t.family, false); }) : nullptr;
            std::unique_ptr<Fct_tool_dialog> d(t.make(&area));
            // Called directly instead of waiting for the timer; it brings the button into line
            // with the present link state.
            d->Timer_monitor_serialeTimer();
            if (kind == OVERFLOW) {
                EXPECT_EQ(d->values[0]->text(), "Overflow calculation position factors!");
                EXPECT_FALSE(d->BitBtn_aggiorna->isEnabled());
                // A disabled button ignores click(), so the handler is called by itself to show
                // that it refuses as well.
                d->BitBtn_aggiornaClick();
            } else {
                for (int k = 0; k < 6; ++k)
                    EXPECT_EQ(d->values[k]->text(), QString::number(expected[k]));
                ASSERT_TRUE(d->BitBtn_aggiorna->isEnabled());
                QStringList boxes;
                switch (kind) {
                case ENABLED: boxes = {"Disable the drive before sending the factors!"}; break;
                case CANCEL: boxes = {"Factors data will be overwritten !"}; break;
                case FILE: boxes = {"Factors updated !"}; break;
                case DRIVE: boxes = {"Factors data will be overwritten !", "Factors updated !"}; break;
                default: boxes = {"Factors data will be overwritten !", "Factors not sent: link interrupted !"};
                }
                // The boxes are listed in the order they appear. The answer matters for the
                // overwrite question, where Cancel must end the update with nothing stored.
                ExpectMessages m(boxes, kind == CANCEL ? UI_ID_CANCEL : UI_ID_OK, ExpectMessages::Required);
                d->BitBtn_aggiorna->click();
            }
            // Result 1 is QDialog::Accepted, which a cancelled question gives too; 0 means that
            // the dialog has not been closed.
            EXPECT_EQ(d->result(), kind == ENABLED || kind == OVERFLOW ? 0 : 1) << "refusals keep the dialog open";
            // After a lost link the image keeps the new factors, and the six writes are still
            // found as sent. Only the final message tells the two cases apart.
            const bool stored = kind == FILE || kind == DRIVE || kind == LOST;
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(get32(t.family, image, t.offsets[k]), stored ? expected[k] : 7u) << k;
            EXPECT_EQ(writes(t.family), kind == DRIVE || kind == LOST ? t.indices : std::vector<std::uint16_t>{});
            if (kind == FILE) {
                EXPECT_EQ(p->edit<std::uint32_t>(2)->memo->text(), "1") << "the file's page shows the update";
            }
            // The next pass needs a page filled from the values that prepare() writes, not one
            // still showing this result.
            page_destroy(t.node, image);
        }
    }
}

// While the fieldbus master controls the drive (the PC does not edit it) the update is
// still offered on a drive whose image was read: the six factors go out in their order
// on every fieldbus the dialogs serve.
TEST_F(FactorPages, UpdateUnderTheMasterSendsTheSixFactors)
{
    struct Case {
        const char* name;
        Vpage::Family family;
        std::uint16_t bus;      // KX2 fieldbus type, KX1 fieldbus type
        std::uint16_t vel_num;  // image offset of the velocity numerator
        std::vector<std::uint16_t> indices;
        std::function<Fct_tool_dialog*(QWidget*)> make;
    } cases[] = {
        {"Modbus",
         Vpage::KX2,
         KX2_BUS_MODBUS,
         1312,
         {0x0609, 0x060B, 0x0406, 0x0408, 0x040A, 0x040C},
         [](QWidget* o) -> Fct_tool_dialog* { return new TKX2Form_mdb_factor_tool(o); }},
        {"CANopen",
         Vpage::KX2,
         KX2_BUS_CANOPEN,
         1312,
         {0x6093, 0x6093, 0x6094, 0x6094, 0x6097, 0x6097},
         [](QWidget* o) -> Fct_tool_dialog* { return new TKX2Form_can_factor_tool(o); }},
        {"Profinet",
         Vpage::KX2,
         KX2_BUS_PROFINET,
         1312,
         {430, 431, 432, 433, 434, 435},
         [](QWidget* o) -> Fct_tool_dialog* { return new TKX2Form_PrfDrv_factor_tool(o); }},
        {"KX1 Modbus",
         Vpage::KX1,
         1,
         476,
         {0x0609, 0x060B, 0x0406, 0x0408, 0x040A, 0x040C},
         [](QWidget* o) -> Fct_tool_dialog* { return new TKX1Form_fct_tool(o, KX1mdb_factor_dialog); }},
        {"KX1 CANopen",
         Vpage::KX1,
         2,
         2156,
         {0x6093, 0x6093, 0x6094, 0x6094, 0x6097, 0x6097},
         [](QWidget* o) -> Fct_tool_dialog* { return new TKX1Form_fct_tool(o, KX1can_factor_dialog); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_family(c.family);
        // Only the family under test gets a bus type; the other one is set to 0, so a dialog
        // reading the wrong family would not find its bus.
        link.set_bus_type(c.family == Vpage::KX2 ? c.bus : 0);
        // SetUp uses 0x09; here bit 0x08 is missing, which is the state in which the PC may not
        // edit.
        link.set_edit_state(0x01);  // the master controls the drive
        Qx.kx1.par[0].bus_type = c.family == Vpage::KX1 ? c.bus : 0;
        Qx.kx1.main.edit_state = 0x01;
        Qx.kx1.link.main_state = 0;
        std::unique_ptr<Fct_tool_dialog> d(c.make(&area));
        d->Timer_monitor_serialeTimer();
        ASSERT_TRUE(d->BitBtn_aggiorna->isEnabled());
        {
            ExpectMessages m({"Factors data will be overwritten !", "Factors updated !"}, UI_ID_OK,
                             ExpectMessages::Required);
            d->BitBtn_aggiorna->click();
        }
        // No page is shown in this test, so the writes come from the dialog alone, and reading
        // them empties the record for the next case.
        EXPECT_EQ(writes(c.family), c.indices);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(get32(c.family, 0, c.vel_num), expected[2]);
        for (int k = 0; k < 6; ++k)
            EXPECT_TRUE(d->values[k]->alignment() & Qt::AlignRight) << "value panel " << k;
    }
}

// With the link down the button is disabled; a click that still arrives only closes the
// dialog: nothing is asked, stored or sent.
TEST_F(FactorPages, ClickWithTheLinkDownCloses)
{
    for (const Target& t : targets()) {
        SCOPED_TRACE(t.name);
        prepare(t);
        std::unique_ptr<Fct_tool_dialog> d(t.make(&area));
        // The link goes down after the dialog was built, so the button has to follow the change on
        // the next timer run.
        set_connected(t.family, false);
        d->Timer_monitor_serialeTimer();
        EXPECT_FALSE(d->BitBtn_aggiorna->isEnabled());
        d->BitBtn_aggiornaClick();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(get32(t.family, 0, t.offsets[0]), 7u);
        EXPECT_TRUE(writes(t.family).empty());
        // prepare() does not touch the link, and the two KX1 targets share one, so it must be up
        // again before the next pass.
        set_connected(t.family, true);
    }
}

// The KX1 DS402 dialog names its three factors, each over its two value panels.
TEST_F(FactorPages, Kx1Ds402DialogShowsThreeFactors)
{
    use_family(Vpage::KX1);
    Qx.kx1.par[0].bus_type = 2;
    SetDat.language = 0;
    TKX1Form_fct_tool d(&area, KX1can_factor_dialog);
    const char* const rows[3][2] = {{"Panel_position_factor", "Fattore pos"},
                                    {"Panel_vel_enc_factor", "Fattore vel enc"},
                                    {"Panel_accel_factor", "Fattore accel"}};
    for (const auto& r : rows) {
        auto* caption = d.findChild<Upanel*>(r[0]);
        ASSERT_TRUE(caption) << r[0];
        // Only the end of the caption is compared, which leaves room for text in front of the
        // name.
        EXPECT_TRUE(caption->caption().endsWith(r[1])) << caption->caption().toStdString();
    }
    EXPECT_EQ(d.findChild<Upanel*>("Panel_pos_factor_num_str"), nullptr);
    const char* const values[6] = {"Panel_position_factor_num", "Panel_position_factor_feed",
                                   "Panel_vel_enc_factor_num",  "Panel_vel_enc_factor_div",
                                   "Panel_accel_factor_num",    "Panel_accel_factor_div"};
    for (int k = 0; k < 6; ++k) {
        auto* v = d.findChild<QLabel*>(values[k]);
        ASSERT_TRUE(v) << values[k];
        // Ties the named panels to the order of the values array, on which the other tests rely
        // when they compare numbers by position.
        EXPECT_EQ(v, d.values[k]);
        EXPECT_EQ(v->text(), QString::number(expected[k]));
    }
}

// The Profidrive factors are read with row selector 3 on both buses.
TEST_F(FactorPages, ProfidriveFactorsReadWithRowSelector3)
{
    use_family(Vpage::KX2);
    for (std::uint16_t bus : {KX2_BUS_PROFINET, KX2_BUS_PROFIBUS}) {
        SCOPED_TRACE(bus);
        // The bus is changed both on the link and in the file image, so the two agree on each
        // pass.
        link.set_bus_type(bus);
        set16(Vpage::KX2, 1, 90, bus);
        Fct_page* p = page(&KX2node_prfdrv_factor, 0);
        ASSERT_NE(p, nullptr);
        link.tick(60);
        p->tick();
        const auto reads = link.take(30);
        // A single read list must cover the factors: 8 entries on Profinet and 6 on Profibus, both
        // with selector 3.
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].cls, 3);
        EXPECT_EQ(reads[0].entries.size(), bus == KX2_BUS_PROFINET ? 8u : 6u);
        // Answers the list, so that the request of this bus is not still open when the next one
        // starts.
        link.answer_list();
        page_destroy(&KX2node_prfdrv_factor, 0);
    }
}

// The application section by motor type, application kind and unit kinds: the sheet
// shown, the application-unit lists, the kind lists and the unit texts.
TEST_F(FactorPages, ApplicationSectionFollowsMotorAndApplication)
{
    Qx.kx1.par[0].bus_type = 1;
    struct Case {
        std::uint16_t motor;
        std::uint8_t app, length_unit, pos_kind, vel_kind, acc_kind;
        int sheet;
        bool app_units_shown, vel_acc_shown;
        int kinds[3];
        int app_unit_items;
        QString units[3];
    } cases[] = {
        // Rotary, disk angle: rotary application, its units for kind 0.
        {0, 0, 1, 0, 0, 0, 0, true, true, {11, 19, 19}, 8, {"Rad", "Rad/s", "Rad/s\u00b2"}},
        // Rotary, toothed-belt conveyor: a linear application, inches everywhere.
        {0, 3, 4, 0, 0, 0, 3, true, false, {11, 19, 19}, 6, {"inches", "inches/s", "inches/s\u00b2"}},
        // Rotary, fixed kinds: the unit texts of their rows (acceleration kind 13 is
        // rpm per 10^2 s in every language).
        {0, 4, 1, 7, 11, 13, 4, true, true, {11, 19, 19}, 8, {"Deg", "rpm", "rpm/(10\u00b2s)"}},
        // Linear motor: the pole-pitch sheet, no application, eight kinds each.
        {1, 4, 1, 2, 2, 2, 8, false, false, {8, 8, 8}, -1, {"mm", "mm/s", "mm/s\u00b2"}},
        // An application kind outside the list: no item and no sheet.
        {0, 9, 1, 2, 11, 11, -1, true, false, {11, 19, 19}, 6, {"Counts", "rpm", "rpm/s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("motor " + std::to_string(c.motor) + " app " + std::to_string(c.app));
        _Fct_Set& r = SetDat.fct[0];
        factor_tool_init_settings(r);
        r.app_kind = c.app;
        r.lin_unit = c.length_unit;
        // With position kind 0 the text comes from the application's unit. Rotary unit 0 gives
        // "Rad", while a linear application takes its length unit, so the belt conveyor shows
        // inches although the rotary units are 0 too.
        r.rot_pos_unit = 0;
        r.rot_vel_unit = 0;
        r.rot_acc_unit = 0;
        (c.motor == 1 ? r.pos_kind_lin : r.pos_kind_rot) = c.pos_kind;
        (c.motor == 1 ? r.vel_kind_lin : r.vel_kind_rot) = c.vel_kind;
        (c.motor == 1 ? r.acc_kind_lin : r.acc_kind_rot) = c.acc_kind;
        // Offset 132 holds the motor type (1 is linear) and 124 the pole pitch in thousandths, so
        // 12000 is shown as "12.000". Both must be in place before the page is made.
        set16(Vpage::KX1, 0, 132, c.motor);
        set32(Vpage::KX1, 0, 124, 12000);
        Fct_page* p = page(&KX1node_mdb_factor, 0);
        ASSERT_NE(p, nullptr);
        Fct_mechanics& m = *p->mech;
        // For an unknown application the list selection is checked in place of the sheet, which
        // has no matching index.
        if (c.sheet >= 0)
            EXPECT_EQ(m.PageControl_factor_tool->currentIndex(), c.sheet);
        else
            EXPECT_EQ(m.ComboBox_appl_mot_rotativo->currentIndex(), -1);
        // isHidden() tells whether the widget itself was hidden; isVisible() would also depend on
        // its parents being on screen.
        EXPECT_EQ(!m.GroupBox_unita_mis_applicazione->isHidden(), c.app_units_shown);
        EXPECT_EQ(!m.ComboBox_appl_mot_rotativo->isHidden(), c.motor != 1);
        if (c.app_units_shown) {
            EXPECT_EQ(!m.Panel_type_appl_mot_rotativo_vel_acc->isHidden(), c.vel_acc_shown);
            // Six items belong to the linear applications and to the unknown one, eight to the
            // rotary applications.
            EXPECT_EQ(m.ComboBox_app_unit_mis_list->count(), c.app_unit_items);
        } else {
            EXPECT_EQ(m.Panel_passo_polare_dat->text(), "12.000");
            EXPECT_EQ(p->Panel_label_unit_mis_rev->text(), "Pole pitches");
        }
        QComboBox* kinds[3] = {p->ComboBox_pos_unit_mis, p->ComboBox_vel_unit_mis, p->ComboBox_acc_unit_mis};
        QLabel* texts[3] = {p->Panel_unita_pos_mis_mot, p->Panel_unita_vel_mis_mot, p->Panel_unita_acc_mis_mot};
        for (int q = 0; q < 3; ++q) {
            EXPECT_EQ(kinds[q]->count(), c.kinds[q]) << q;
            EXPECT_EQ(texts[q]->text(), c.units[q]) << q;
        }
        page_destroy(&KX1node_mdb_factor, 0);
    }
}

// The English and French kind lists name the unit of their kind (acceleration kinds
// 13, 14, 17 and 18 are per 10^2 s and 10^3 s as in Italian).
TEST_F(FactorPages, AccelerationKindsNameTheirUnitInEveryLanguage)
{
    Qx.kx1.par[0].bus_type = 1;
    for (int lang : {0, 1, 2}) {
        SetDat.language = std::uint8_t(lang);
        Fct_page* p = page(&KX1node_mdb_factor, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->ComboBox_acc_unit_mis->itemText(13).contains("/(10\u00b2s)")) << lang;
        EXPECT_TRUE(p->ComboBox_acc_unit_mis->itemText(18).contains("/(10\u00b3s)")) << lang;
        page_destroy(&KX1node_mdb_factor, 0);
    }
}

// The custom label takes letters only, at most five, shown as typed text.
TEST_F(FactorPages, CustomLabelTakesFiveLettersAsPlainText)
{
    Qx.kx1.par[0].bus_type = 1;
    // Kind 1 selects the custom label, so the unit text is built from it: "mbmmm" with "/s" added
    // for velocity.
    SetDat.fct[0].vel_kind_rot = 1;
    Fct_page* p = page(&KX1node_mdb_factor, 0);
    ASSERT_NE(p, nullptr);
    QLineEdit* e = p->Edit_label_unit_mis_str;
    e->clear();
    e->setFocus();
    // Sent as key events because the letter filter acts on keys; setting the text would go round
    // it. From the typed text the digit, the space and the angle brackets are dropped, and the
    // sixth and seventh letters exceed the limit, which leaves m, b, m, m, m.
    for (QChar ch : QString("m1 <b>mmmmm")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
    }
    EXPECT_EQ(e->text(), "mbmmm");
    EXPECT_STREQ(SetDat.fct[0].label, "mbmmm");
    EXPECT_EQ(p->Panel_unita_vel_mis_mot->text(), "mbmmm/s");
    // Plain text keeps a label from being taken for markup.
    EXPECT_EQ(p->Panel_unita_vel_mis_mot->textFormat(), Qt::PlainText);
    EXPECT_TRUE(kx1_writes().empty()) << "the description is never sent";
}

// A click flips one bit and sends the word (Modbus: bit 0 of 0600h; DS402: bits 7 and 6
// of 607Eh); polled words are taken whole (shared with other pages and the fieldbus
// master), and nothing is written back.
TEST_F(FactorPages, PolarityFlipsOneBitAndTakesPolledWordsWhole)
{
    Qx.kx1.par[0].bus_type = 1;
    // Bits 1 and 3 are set beforehand and must survive the click: 0x000A becomes 0x000B.
    set16(Vpage::KX1, 0, 670, 0x000A);
    Fct_page* p = page(&KX1node_mdb_factor, 0);
    ASSERT_NE(p, nullptr);
    p->findChild<QCheckBox*>("CheckBox_pos_polarity")->click();
    EXPECT_EQ(*reinterpret_cast<std::uint16_t*>(bytes(Vpage::KX1, 0) + 670), 0x000B);
    EXPECT_EQ(p->findChild<QLabel*>("Panel_par_pos_flg_dat_pos_polarity")->text(), "000Bh");
    EXPECT_EQ(kx1_writes(), std::vector<std::uint16_t>{0x0600});
    // The drive changes bit 3 and bit 0 of the word: the word is taken as the drive has it.
    set16(Vpage::KX1, 4, 670, 0x0002);
    // The tick copies the polled word from image 4 into image 0. Going from 0x000B to 0x0002
    // clears bits 3 and 0, so the check box must follow although nobody clicked it.
    p->tick();
    EXPECT_EQ(*reinterpret_cast<std::uint16_t*>(bytes(Vpage::KX1, 0) + 670), 0x0002);
    EXPECT_EQ(p->findChild<QLabel*>("Panel_par_pos_flg_dat_pos_polarity")->text(), "0002h");
    EXPECT_FALSE(p->findChild<QCheckBox*>("CheckBox_pos_polarity")->isChecked());
    // Other writes are not ruled out; the polarity word must not be among them, or the page would
    // overwrite what the drive or the master has just set.
    for (std::uint16_t w : kx1_writes())
        EXPECT_NE(w, 0x0600) << "a polled bit was sent back";
    page_destroy(&KX1node_mdb_factor, 0);

    Qx.kx1.par[0].bus_type = 2;
    // In DS402 the polarity is a single byte at 2185: position is bit 7 and velocity bit 6, so the
    // two clicks give 0x80 and then 0xC0.
    bytes(Vpage::KX1, 0)[2185] = 0;
    p = page(&KX1node_ds402_factor, 0);
    ASSERT_NE(p, nullptr);
    p->findChild<QCheckBox*>("CheckBox_polarity_pos")->click();
    EXPECT_EQ(bytes(Vpage::KX1, 0)[2185], 0x80);
    p->findChild<QCheckBox*>("CheckBox_polarity_vel")->click();
    EXPECT_EQ(bytes(Vpage::KX1, 0)[2185], 0xC0);
    EXPECT_EQ(kx1_writes(), (std::vector<std::uint16_t>{0x607E, 0x607E}));
    // The polled byte keeps velocity and drops position, so a page that merged the bits would end
    // with 0xC0.
    bytes(Vpage::KX1, 4)[2185] = 0x40;
    p->tick();
    EXPECT_EQ(bytes(Vpage::KX1, 0)[2185], 0x40);
    EXPECT_FALSE(p->findChild<QCheckBox*>("CheckBox_polarity_pos")->isChecked());
}

// A factor file saved on a KX1 page opens on the Profidrive page, and the reverse; the
// factors of the image are not touched by either.
TEST_F(FactorPages, FactorFilesCrossTheFamilies)
{
    ScratchDir dir;
    Qx.cm.drive_folder = dir.file("Inverter");
    Qx.kx1.par[0].bus_type = 1;
    QString answer = QString::fromStdString(dir.file("Inverter/axis"));
    // Takes the place of the file dialog. It refers to the variable and not to its first value, so
    // later changes to the name apply to the next save or open.
    ui_set_file_hook([&](const UiFileRequest&) { return answer; });
    struct Step {
        _Page_Node *from, *to;
        Vpage::Family to_family;
    } steps[] = {{&KX1node_mdb_factor, &KX2node_prfdrv_factor, Vpage::KX2},
                 {&KX2node_prfdrv_factor, &KX1node_ds402_factor, Vpage::KX1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.from == &KX1node_mdb_factor ? "KX1 to Profidrive" : "Profidrive to KX1");
        factor_tool_init_settings(SetDat.fct[0]);
        SetDat.fct[0].app_kind = 5;
        SetDat.fct[0].n1 = 17;
        std::strcpy(SetDat.fct[0].label, "abc");
        // Copied after the edits, for a byte by byte comparison once the file has been read back.
        const _Fct_Set saved = SetDat.fct[0];
        use_family(s.from == &KX2node_prfdrv_factor ? Vpage::KX2 : Vpage::KX1);
        Fct_page* from = page(s.from, 0);
        {
            ExpectMessages ok({"Data Saved !"}, UI_ID_OK, ExpectMessages::Required);
            from->BitBtn_save->click();
        }
        // Saving added the extension to the name it was given, so opening must ask for the full
        // one.
        answer += ".ftl";
        ASSERT_EQ(QFile(answer).size(), 108);
        page_destroy(s.from, 0);

        // Puts the defaults back, so that the values found later can only come from the file.
        factor_tool_init_settings(SetDat.fct[0]);
        // A marker in the position numerator, at 1304 for KX2 and 2144 for DS402. Opening a file
        // restores the settings and must leave the parameter image alone.
        set32(s.to_family, 0, s.to_family == Vpage::KX2 ? 1304 : 2144, 99);
        use_family(s.to_family);
        Qx.kx1.par[0].bus_type = s.to == &KX1node_ds402_factor ? 2 : 1;
        Fct_page* to = page(s.to, 0);
        to->BitBtn_open->click();
        EXPECT_EQ(std::memcmp(&SetDat.fct[0], &saved, sizeof saved), 0);
        // The sheet follows the application kind 5 stored in the file, which shows that the page
        // was refilled and not just the settings.
        EXPECT_EQ(to->mech->PageControl_factor_tool->currentIndex(), 5);
        EXPECT_EQ(to->Edit_label_unit_mis_str->text(), "abc");
        EXPECT_EQ(get32(s.to_family, 0, s.to_family == Vpage::KX2 ? 1304 : 2144), 99u);
        page_destroy(s.to, 0);
        // A new name without extension, so the second step cannot read the file of the first.
        answer = QString::fromStdString(dir.file("Inverter/axis2"));
    }
    // The hook refers to a local of this test and must be gone before that local is.
    ui_set_file_hook(nullptr);
}

}  // namespace
