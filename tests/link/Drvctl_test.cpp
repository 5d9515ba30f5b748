// Drive-enable state machines of both families as sequence tables: status word and
// requests in, control-word writes (or virtual-input words) out; the fault-reset pulse
// and the halt bit.
#include <gtest/gtest.h>

#include <vector>

#include "Kx2_testutil.h"
#include "core/Bytes.h"
#include "core/Globvar.h"
#include "link/Kx1drvctl.h"
#include "link/Kx1queue_priv.h"
#include "link/Kx2drvctl.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx2rt.h"
#include "testutil.h"

namespace {
using Words = std::vector<std::uint16_t>;

// What a machine step sent: control-word values, or virtual-input words (code 4).
struct Sent {
    Words ctrl;
    Words inputs;
    Words handovers;
    int polls = 0;
};

// Request bits: power, operation, quick stop (Profibus: the halt button holds STW1
// bit 2 clear), ON withdrawn (Profibus: the ramp-off button holds STW1 bit 0 clear).
enum : std::uint8_t { PWR = 1, OP = 2, QS = 4, RAMP_OFF = 8 };

// KX2: a connected drive with a fieldbus, no link thread.
struct Kx2Bus {
    explicit Kx2Bus(std::uint16_t bus)
    {
        kx2_test_link_up();
        Qx.kx2.link.flags = LNK_CONNECTED | LNK_COMPATIBLE;
        Qx.kx2.cur_image = 0;
        Qx.kx2.app.bus_type[0] = bus;
        KX2bus_set_current_type(bus);
    }
    ~Kx2Bus() { KX2com_queue_clear(); }
    // DS402 and Modbus read the drive's status word at record bytes 10-11, Profidrive
    // its ZSW1 at bytes 8-9: the test puts the word in both.
    void status(std::uint16_t s)
    {
        Qx.kx2.link.stat.bus_status = s;
        Qx.kx2.link.stat.fault = std::uint8_t(s);
        Qx.kx2.link.stat.master = std::uint8_t(s >> 8);
    }
    std::uint8_t requests() const { return Qx.kx2.app.main_flags.load() & 0x0F; }
    void request(std::uint8_t r) { Qx.kx2.app.main_flags = r; }
    static Sent take()
    {
        Sent s;
        while (KX2com_queue_count() > 0) {
            const std::vector<std::uint8_t> f = kx2_test_take();
            const std::uint8_t cmd = std::uint8_t(f[1] >> 2);
            if (cmd == 4)
                s.ctrl.push_back(rd_le16(f.data() + 6));
            else if (cmd == 8 && f[2] == 4)
                s.inputs.push_back(rd_le16(f.data() + 3));
            else if (cmd == 8 && f[2] == 3)
                s.handovers.push_back(rd_le16(f.data() + 3));
        }
        return s;
    }
};

// KX1: a connected, compatible drive on a fieldbus, no threads.
struct Kx1Bus {
    explicit Kx1Bus(std::uint16_t bus)
    {
        KX1ser_queue_clear();
        globvar_reset(Qx.kx1);
        kx1_queue_make_standing(3, 22);
        Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE;
        Qx.kx1.link.link_mode = 1;
        Qx.kx1.par[0].bus_type = bus;
    }
    ~Kx1Bus() { KX1ser_queue_clear(); }
    void status(std::uint16_t s)
    {
        std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
        Qx.kx1.link.stat.word8 = s;
    }
    std::uint8_t requests() const { return Qx.kx1.link.remote_flags.load() & 0x0F; }
    void request(std::uint8_t r) { Qx.kx1.link.remote_flags = r; }
    // The queued frames in order until the standing poll comes back.
    static Sent take(std::vector<int>* order = nullptr)
    {
        Sent s;
        for (int guard = 0; guard < 50; ++guard) {
            _Kx1_Tx_Node n;
            KX1ser_queue_next(n);
            if (n.id == KX1_NODE_POLL)
                break;
            KX1ser_queue_pop();
            if (n.bytes[1] == 4) {
                s.ctrl.push_back(std::uint16_t(rd_be32(n.bytes + 6)));
                if (order)
                    order->push_back(1);
            } else if (n.bytes[1] == 0) {
                ++s.polls;
                if (order)
                    order->push_back(0);
            }
        }
        return s;
    }
};

// One step of a sequence: requests and status word in, control words out.
struct Step {
    std::uint8_t requests;
    std::uint16_t status;
    Words sent;
    bool requests_cleared = false;
};

template <class Bus>
void run_steps(Bus& bus, void (*machine)(), std::uint16_t& word, std::uint16_t start, const std::vector<Step>& steps,
               const char* what)
{
    word = start;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& st = steps[i];
        SCOPED_TRACE(testing::Message() << what << " step " << i);
        bus.request(st.requests);
        bus.status(st.status);
        machine();
        EXPECT_EQ(Bus::take().ctrl, st.sent);
        if (st.requests_cleared)
            EXPECT_EQ(bus.requests() & 0x07, 0);
        else
            EXPECT_EQ(bus.requests(), st.requests);
    }
}

// DS402 from switch on disabled to operation enabled and back, as both families step it.
const std::vector<Step> ds402_steps = {
    {PWR, 0x40, {0x0006}},       // shutdown
    {PWR, 0x21, {0x0007}},       // switch on
    {PWR | OP, 0x21, {0x0007}},  // still ready to switch on: switch on again
    {PWR | OP, 0x23, {0x000F}},  // enable operation
    {PWR | OP, 0x27, {}},        // there
    {PWR | OP, 0x07, {0x000F}},  // quick stop active, re-enabled
    {PWR | OP | QS, 0x07, {}},   // ... unless the quick stop is held
    {PWR, 0x27, {0x0007}},       // operation released: disable operation
    {0, 0x23, {0x0000}, true},   // power released: disable voltage
    {0, 0x40, {}, true},         // already disabled: nothing
    {PWR | OP, 0x08, {}, true},  // fault: falls back, nothing to disable
    {PWR | OP, 0x0F, {}},        // fault reaction active: the families differ (below)
};
}  // namespace

TEST(DriveControl, Ds402SequencesOfBothFamilies)
{
    // The last row differs: KX1 falls back in fault reaction active, KX2 waits.
    std::vector<Step> kx2 = ds402_steps, kx1 = ds402_steps;
    kx1.back() = {PWR | OP, 0x0F, {0x0000}, true};
    for (std::uint16_t type : {KX2_BUS_CANOPEN, KX2_BUS_ETHERCAT}) {
        Kx2Bus bus(type);
        run_steps(bus, KX2can_drive_control, KX2rt.can_6040, 0x0000, kx2, "KX2 DS402");
    }
    Kx1Bus bus(2);
    run_steps(bus, KX1can_drive_control, KX1rt.control_word, 0x0000, kx1, "KX1 DS402");
}

TEST(DriveControl, Ds402KeepsTheModeBitsOfTheControlword)
{
    Kx2Bus bus(KX2_BUS_CANOPEN);
    run_steps(bus, KX2can_drive_control, KX2rt.can_6040, 0x0150,
              {{PWR, 0x40, {0x0156}}, {PWR, 0x21, {0x0157}}, {0, 0x23, {0x0150}, true}}, "mode bits");
}

TEST(DriveControl, ModbusSequencesOfBothFamilies)
{
    const std::vector<Step> steps = {
        {PWR, 0x0000, {0x0001}},       // enable
        {PWR | OP, 0x0001, {0x0003}},  // run
        {PWR | OP, 0x0003, {}},        // running
        {PWR, 0x0003, {0x0001}},       // run released
        {0, 0x0001, {0x0000}, true},   // power released
        {PWR, 0x0010, {}, true},       // alarm: no enable, requests dropped
    };
    {
        Kx2Bus bus(KX2_BUS_MODBUS);
        run_steps(bus, KX2mdb_drive_control, KX2rt.mdb_0300, 0x0000, steps, "KX2 Modbus");
    }
    Kx1Bus bus(1);
    run_steps(bus, KX1mdb_drive_control, KX1rt.control_word, 0x0000, steps, "KX1 Modbus");
}

TEST(DriveControl, ModbusHaltBlocksTheEnableUnlessTheHaltOptionIs2)
{
    Kx2Bus bus(KX2_BUS_MODBUS);
    bus.request(PWR);
    bus.status(0);
    KX2rt.mdb_0300 = 0x0008;
    KX2mdb_drive_control();
    EXPECT_TRUE(Kx2Bus::take().ctrl.empty());
    Qx.kx2.par[0].f.mdb_halt_option = 2;
    KX2mdb_drive_control();
    EXPECT_EQ(Kx2Bus::take().ctrl, Words{0x0009});
}

TEST(DriveControl, ModbusEnableThroughAVirtualInput)
{
    Kx2Bus bus(KX2_BUS_MODBUS);
    auto& k = Qx.kx2.link;
    struct Case {
        std::uint8_t mode, input;
        std::uint16_t status;
        Words inputs;
    };
    const Case cases[] = {
        {1, 4, 0x0000, {0x0010}},  // enable input I.4
        {1, 15, 0x0000, {}},       // no input: nothing
        {1, 4, 0x0010, {}},        // alarm refuses the enable ...
        {3, 4, 0x0010, {0x0010}},  // ... except in mode 3
        {2, 9, 0x0000, {0x0200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " input " << int(c.input));
        k.virtual_inputs = 0;
        k.mdb_cmd_mode[KX2_MDB_ENABLE] = c.mode;
        k.mdb_cmd_input[KX2_MDB_ENABLE] = c.input;
        bus.request(PWR);
        bus.status(c.status);
        KX2mdb_drive_control();
        const Sent s = Kx2Bus::take();
        EXPECT_TRUE(s.ctrl.empty());
        EXPECT_EQ(s.inputs, c.inputs);
    }
    // Power released: the input goes off again.
    k.mdb_cmd_mode[KX2_MDB_ENABLE] = 1;
    k.mdb_cmd_input[KX2_MDB_ENABLE] = 4;
    k.virtual_inputs = 0x0010;
    bus.request(0);
    bus.status(0x0000);
    KX2mdb_drive_control();
    EXPECT_EQ(Kx2Bus::take().inputs, Words{0x0000});
}

TEST(DriveControl, ModbusRunThroughAVirtualInput)
{
    Kx2Bus bus(KX2_BUS_MODBUS);
    auto& k = Qx.kx2.link;
    k.mdb_cmd_mode[KX2_MDB_RUN] = 1;
    k.mdb_cmd_input[KX2_MDB_RUN] = 2;
    KX2rt.mdb_0300 = 0x0001;
    bus.request(PWR | OP);
    bus.status(0x0001);
    KX2mdb_drive_control();
    Sent s = Kx2Bus::take();
    EXPECT_TRUE(s.ctrl.empty());
    EXPECT_EQ(s.inputs, Words{0x0004});
    bus.request(PWR);
    bus.status(0x0003);
    KX2mdb_drive_control();
    s = Kx2Bus::take();
    EXPECT_EQ(s.inputs, Words{0x0000});
}

TEST(DriveControl, ProfinetSequenceSetsBit10InEveryValue)
{
    const std::vector<Step> steps = {
        {PWR, 0x40, {0x0406}},                              // leaves switching on inhibited: OFF1
        {PWR, 0x01, {0x0407}},                              // ON
        {PWR | OP, 0x03, {0x040F}},                         // enable operation
        {PWR | OP, 0x07, {}},       {PWR, 0x07, {0x0407}},  // operation released
        {0, 0x03, {0x0406}, true},                          // power released: OFF1
        {0, 0x40, {}, true},        {PWR | OP, 0x08, {}},   // a fault: Profinet waits
    };
    Kx2Bus bus(KX2_BUS_PROFINET);
    run_steps(bus, KX2prfdrv_drive_control, KX2rt.prf_967, 0x0006, steps, "Profinet");
}

TEST(DriveControl, ProfibusSequence)
{
    struct Case {
        const char* what;
        std::uint16_t start;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"power up and down",
         0x0000,
         {
             {PWR, 0x40, {0x0407}},       // not ready: ON, no coast stop, no quick stop
             {PWR, 0x33, {}},             // switched on
             {PWR | OP, 0x33, {0x040F}},  // enable operation
             {PWR | OP, 0x37, {}},        // there
             {PWR, 0x37, {0x0407}},       // operation released
             {0, 0x33, {0x0400}, true},   // power released: bits 0 to 3 off
             {0, 0x40, {}, true},         // inhibited with bits 0 to 2 off: nothing
         }},
        {"inhibited but STW1 still on", 0x0407, {{0, 0x40, {0x0400}, true}}},
        {"fault", 0x040F, {{PWR | OP, 0x08, {0x0400}, true}}},
        {"fault with the drive inhibited", 0x0400, {{PWR | OP, 0x48, {}, true}}},
        {"halt and ramp off block the enabling",
         0x0402,
         {{PWR | OP | QS, 0x40, {}}, {PWR | OP | RAMP_OFF, 0x33, {}}, {PWR | QS, 0x37, {}}}},
    };
    for (const Case& c : cases) {
        Kx2Bus bus(KX2_BUS_PROFIBUS);
        run_steps(bus, KX2prfbus_drive_control, KX2rt.prf_967, c.start, c.steps, c.what);
    }
}

// The reset pulse: clear, set, and the machine of the bus clears the bit only after
// more than 800 ms.
TEST(DriveControl, FaultResetPulseEndsAfterMoreThan800Ms)
{
    struct Case {
        std::uint16_t bus;
        void (*machine)();
        std::uint16_t* word;
        std::uint16_t bit;
        std::uint16_t extra;  // always set in the values sent
    };
    const Case cases[] = {
        {KX2_BUS_MODBUS, KX2mdb_drive_control, &KX2rt.mdb_0300, 0x0004, 0},
        {KX2_BUS_CANOPEN, KX2can_drive_control, &KX2rt.can_6040, 0x0080, 0},
        {KX2_BUS_ETHERCAT, KX2can_drive_control, &KX2rt.can_6040, 0x0080, 0},
        {KX2_BUS_PROFINET, KX2prfdrv_drive_control, &KX2rt.prf_967, 0x0080, 0x0400},
        {KX2_BUS_PROFIBUS, KX2prfbus_drive_control, &KX2rt.prf_967, 0x0080, 0x0400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus);
        TestClock clock;
        Kx2Bus bus(c.bus);
        // The drive is in a state where the machine sends nothing else.
        bus.request(0);
        bus.status(c.bus == KX2_BUS_MODBUS ? 0x0000 : 0x0040);
        *c.word = 0x0000;
        KX2bus_ctrl_cmd();
        EXPECT_EQ(Kx2Bus::take().ctrl, (Words{c.extra, std::uint16_t(c.extra | c.bit)}));
        clock.advance(800);
        c.machine();
        EXPECT_TRUE(Kx2Bus::take().ctrl.empty());
        clock.advance(1);
        c.machine();
        EXPECT_EQ(Kx2Bus::take().ctrl, Words{c.extra});
        clock.advance(1000);
        c.machine();
        EXPECT_TRUE(Kx2Bus::take().ctrl.empty());
    }
}

TEST(DriveControl, ModbusResetThroughAnInputPulsesTheInput)
{
    TestClock clock;
    Kx2Bus bus(KX2_BUS_MODBUS);
    auto& k = Qx.kx2.link;
    k.mdb_cmd_mode[KX2_MDB_RESET] = 1;
    k.mdb_cmd_input[KX2_MDB_RESET] = 5;
    bus.request(0);
    bus.status(0);
    KX2bus_ctrl_cmd();
    Sent s = Kx2Bus::take();
    EXPECT_TRUE(s.ctrl.empty());
    EXPECT_EQ(s.inputs, (Words{0x0000, 0x0020}));
    clock.advance(801);
    KX2mdb_drive_control();
    EXPECT_EQ(Kx2Bus::take().inputs, Words{0x0000});
}

TEST(DriveControl, HaltBitByBus)
{
    {
        Kx2Bus bus(KX2_BUS_CANOPEN);
        KX2rt.can_6040 = 0x000F;
        KX2bus_set_ctrl_bit(true);
        KX2bus_set_ctrl_bit(false);
        EXPECT_EQ(Kx2Bus::take().ctrl, (Words{0x010F, 0x000F}));
    }
    {
        Kx2Bus bus(KX2_BUS_MODBUS);
        KX2rt.mdb_0300 = 0x0003;
        KX2bus_set_ctrl_bit(true);
        EXPECT_EQ(Kx2Bus::take().ctrl, Words{0x000B});
        Qx.kx2.link.mdb_cmd_mode[KX2_MDB_HALT] = 1;
        Qx.kx2.link.mdb_cmd_input[KX2_MDB_HALT] = 6;
        KX2bus_set_ctrl_bit(true);
        const Sent s = Kx2Bus::take();
        EXPECT_TRUE(s.ctrl.empty());
        EXPECT_EQ(s.inputs, Words{0x0040});
    }
    {
        Kx2Bus bus(KX2_BUS_PROFINET);
        KX2bus_set_ctrl_bit(true);
        KX2bus_ctrl_cmd();  // Profidrive resets still work
        EXPECT_EQ(Kx2Bus::take().ctrl.size(), 2u);
    }
    Kx2Bus none(KX2_BUS_NONE);
    KX2bus_set_ctrl_bit(true);
    KX2bus_ctrl_cmd();
    KX2bus_write_ctrl_word(7);
    const Sent s = Kx2Bus::take();
    EXPECT_TRUE(s.ctrl.empty());
    EXPECT_TRUE(s.inputs.empty());
}

TEST(DriveControl, Kx1FaultResetLeavesNinePollsBetweenSetAndClear)
{
    for (std::uint16_t type : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "KX1 bus " << type);
        Kx1Bus bus(type);
        const std::uint16_t bit = type == 1 ? 0x0004 : 0x0080;
        KX1rt.control_word = 0x0001;
        KX1bus_pulse_ctrl_bit();
        std::vector<int> order;
        const Sent s = Kx1Bus::take(&order);
        EXPECT_EQ(s.ctrl, (Words{0x0001, std::uint16_t(0x0001 | bit), 0x0001}));
        EXPECT_EQ(order, (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
        KX1bus_set_ctrl_bit(true);
        EXPECT_EQ(Kx1Bus::take().ctrl, Words{std::uint16_t(0x0001 | (type == 1 ? 0x0008 : 0x0100))});
    }
    Kx1Bus none(0);
    KX1bus_pulse_ctrl_bit();
    KX1bus_set_ctrl_bit(true);
    EXPECT_TRUE(Kx1Bus::take().ctrl.empty());
}
