// The KX1 print sets: the groups of each set, the sections and rows that the motor,
// feedback, drive line and control type change, the connected drive against the drive
// file, the alarm memory, the CANopen rows, and values past their lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "Kx1prn_testutil.h"
#include "kx2/print/KX2prn.h"

namespace {
// Resets both images to the first drive line's defaults before each test. The tests then write raw
// bytes at image offsets, build one print set and read the resulting lines back by section or
// description. The image, the link state and the settings are globals, so a value written in one
// pass of a loop is still there in the next unless the loop overwrites it or calls kx1_fixture
// again.
class Kx1PrnSets : public ::testing::Test {
protected:
    void SetUp() override { kx1_fixture(); }
};

// Reduces a section to its descriptions, so that one comparison checks which rows are printed, how
// many there are and in what order.
std::vector<std::string> descs(const std::vector<Line>& rows)
{
    std::vector<std::string> r;
    for (const Line& l : rows)
        r.push_back(l.desc);
    return r;
}

// For sections where one row's presence matters and the rest of the list does not.
bool contains(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}
}  // namespace

// Builds both images for each set and expects the same groups and codes from either, since the
// codes depend on the set and not on the image printed.
TEST_F(Kx1PrnSets, GroupsCodeHeadersAndCodesOfEverySet)
{
    using V = std::vector<std::string>;
    struct Case {
        std::int16_t set;
        V groups;
        // A null header marks a set number that prints no more than the fieldbus group; the loop
        // stops there for such a case, before the other pointers are used.
        const char* header;  // of the motor section
        const char* code;    // of the nominal current
        const char* size_code;
        const char* voltage_code;
    };
    // Sets 3 and -1 lie on either side of the known 0 to 2 and must still give the fieldbus group,
    // without any drive sections.
    const Case cases[] = {
        {0, {"Field Bus", "Remote Input/OutPut", "Reserved Setup"}, "", "----", "----", "----"},
        {1,
         {"Field Bus", "MODBUS Remote Control", "Position", "Reserved Setup"},
         "Address",
         "[0153h]",
         "[0002h]",
         "[0032h]"},
        {2,
         {"Field Bus", "CanOpen DS301", "CanOpen DS402", "Reserved Setup"},
         "Index/Sub.",
         "[2001h,0]",
         "[0002h,0]",
         "[0032h,0]"},
        {3, {"Field Bus"}, nullptr, nullptr, nullptr, nullptr},
        {-1, {"Field Bus"}, nullptr, nullptr, nullptr, nullptr},
    };
    for (int image : {0, 1})
        for (const Case& k : cases) {
            build(image, k.set);
            EXPECT_EQ(titles(PRN_GROUP), k.groups) << "set " << k.set << " image " << image;
            const auto l = lines();
            for (std::size_t i = 0; i < l.size(); ++i)
                if (l[i].kind == PRN_SECTION) {
                    // Each section title needs its column header on the very next line. The size
                    // test comes first so that a title at the end of the list fails here instead
                    // of being read past.
                    ASSERT_TRUE(i + 1 < l.size() && l[i + 1].kind == PRN_COL_HEADER) << l[i].desc;
                }
            // The fieldbus group has no codes; the reserved setup has them on its two size rows only.
            for (const Line& r : section_rows("ModBus"))
                EXPECT_EQ(r.code, "----");
            if (!k.header)
                continue;
            const auto motor = std::find_if(l.begin(), l.end(), [](const Line& x) { return x.desc == "Motor Data"; });
            ASSERT_NE(motor, l.end());
            // The loop above has shown that a line follows each section title, so motor + 1 can be
            // read.
            EXPECT_EQ((motor + 1)->code, k.header);
            EXPECT_EQ(row("Nominal current").code, k.code);
            const auto sizes = section_rows("Currents sizes data");
            // Rows 0, 1 and 3 are read by index below, so a shorter section has to end the test
            // here.
            ASSERT_GE(sizes.size(), 4u);
            EXPECT_EQ(sizes[0].code, k.size_code);
            EXPECT_EQ(sizes[1].code, k.voltage_code);
            EXPECT_EQ(sizes[3].code, "----");
        }
    // The CANopen set: the drive sections come right after the fieldbus group.
    build(0, 2);
    const auto s = titles(PRN_SECTION);
    // Three section titles of the fieldbus group come first, which puts the motor section at index
    // 3.
    EXPECT_EQ(s[3], "Motor Data");
    // Iterator order stands for print order. A missing "Motor Brake" would give end(), which is
    // not less than any position, and so fails too.
    EXPECT_LT(std::find(s.begin(), s.end(), "Motor Brake"), std::find(s.begin(), s.end(), "Drive information"));
}

TEST_F(Kx1PrnSets, MotorAndFeedbackSections)
{
    using V = std::vector<std::string>;
    // One motor type (offset 132) paired with one feedback type (offset 162). Motor type 1 is the
    // linear one: its rows speak of magnet pitch where the others speak of revolutions.
    struct Case {
        std::uint16_t motor, feedback;
        V feedback_rows;
        V extra_sections;  // sensorless sections
    };
    // Feedback type 5 is past its list, and the section then keeps just its first two rows,
    // because the rows after them depend on a known type.
    const Case cases[] = {
        {0,
         0,
         {"Reverse feedback", "Feedback type", "Pulses/revolution", "Resolution/revolution", "Encoder input",
          "Cogging compensation", "Mode encoder phasing"},
         {}},
        {1,
         0,
         {"Reverse feedback", "Feedback type", "Pulses/magnet pitch", "Resolution/magnet pitch", "Encoder input",
          "Cogging compensation", "Mode encoder phasing"},
         {}},
        {2,
         1,
         {"Reverse feedback", "Feedback type", "Pulses/revolution", "Resolution/revolution", "Offset", "Encoder input",
          "Cogging compensation"},
         {}},
        {0, 2, {"Reverse feedback", "Feedback type"}, {}},
        {1,
         3,
         {"Reverse feedback", "Feedback type", "Bit single magnet pitch", "Bit multi magnet pitch", "Offset",
          "Cogging compensation"},
         {}},
        {0,
         4,
         {"Reverse feedback", "Feedback type"},
         {"[Feedback] Covariance-noise", "[Feedback] Parameters start", "[Feedback] Setting"}},
        {0, 5, {"Reverse feedback", "Feedback type"}, {}},
    };
    // No fixture reset is needed between cases: motor type, feedback type and pulses are written
    // anew in each pass.
    for (const Case& k : cases) {
        set16(0, 132, k.motor);
        set16(0, 162, k.feedback);
        set32(0, 152, 2500);
        build(0, 0);
        EXPECT_EQ(descs(section_rows("Feedback")), k.feedback_rows) << k.motor << "/" << k.feedback;
        for (const std::string& t : k.extra_sections)
            EXPECT_TRUE(has_title(t)) << t;
        // Also checks that the sensorless sections are absent for the other feedback types, which
        // the loop over extra_sections cannot show.
        EXPECT_EQ(has_title("[Feedback] Setting"), k.feedback == 4);
        const bool linear = k.motor == 1;
        EXPECT_EQ(row("Nominal Speed").unit, linear ? "mm/s" : "rpm");
        // A rotary motor prints twice the stored motor_poles; for a linear motor the expected text
        // is 2 whatever that field holds.
        EXPECT_EQ(row("Motor Poles").value, linear ? "2" : std::to_string(2 * Qx.kx1.par[0].motor_poles));
        // An empty description counts as "no such row", so this checks both that a linear motor
        // has the pole pitch and that the others lack it.
        EXPECT_EQ(!row("Pole pitch").desc.empty(), linear);
        // Rows 2 and 3 are pulses and resolution for feedback types 0 and 1 only; other types have
        // different rows there or end after row 1. The resolution is four times the pulses: 2500
        // gives 10000.
        if (k.feedback <= 1) {
            EXPECT_EQ(section_rows("Feedback")[2].value, "2500");
            EXPECT_EQ(section_rows("Feedback")[3].value, "10000");
        }
    }
}

TEST_F(Kx1PrnSets, DriveLineSections)
{
    for (unsigned line : {0u, 1u}) {
        kx1_fixture(line);
        img(0)[64] = 1;  // voltage class 1
        set16(0, 218, 6);
        build(0, 0);
        EXPECT_EQ(has_title("Braking resistor"), line == 1);
        EXPECT_EQ(has_title("Radiator fan"), line == 1);
        const auto out = descs(section_rows("Output"));
        EXPECT_EQ(contains(out, "Setting out 2"), line == 1);
        EXPECT_EQ(contains(descs(section_rows("Alarm Mode")), "Secure Disable"), line == 1);
        EXPECT_EQ(row("Voltage size").value, line == 0 ? "60 V" : "460 V");
        if (line == 1) {
            EXPECT_EQ(rows_named("Output", "Setting out 2")[0].value, "Secure Disable");
        }
    }
}

TEST_F(Kx1PrnSets, InputsByControlType)
{
    using V = std::vector<std::string>;
    // rows and values run in parallel: values[i] is the text expected in the value column of
    // rows[i].
    struct Case {
        std::int16_t set;
        std::uint16_t type;
        const char* section;
        V rows;
        V values;
    };
    const Case cases[] = {
        {0,
         0,
         "Setting Inputs",
         {"IN0: Power On/Off", "IN1: Enable Reference", "IN2: Limit Switch CW", "IN2: Type Contact",
          "IN3: Limit Switch CCW", "IN3: Type Contact", "IN4: Reverse Ref.", "IN5: Reset Alarm"},
         {"Level input", "-----", "On", "0 V", "Off", "24 V", "On", "-----"}},
        {0,
         1,
         "Setting Inputs",
         {"IN0: Power On/Off", "IN1: Enable Reference", "IN2: Not Used", "IN3: Not Used", "IN4: Not Used",
          "IN5: Reset Alarm"},
         {"Level input", "-----", "-----", "-----", "-----", "-----"}},
        {0,
         2,
         "Setting Inputs",
         {"IN0: Power On/Off", "IN1: Enable Reference", "IN2: Limit Switch CW", "IN2: Type Contact",
          "IN3: Limit Switch CCW", "IN3: Type Contact", "IN4: Not Used", "IN5: Reset Alarm"},
         {"Level input", "-----", "On", "0 V", "Off", "24 V", "-----", "-----"}},
        {1,
         3,
         "Bit-Setting Inputs",
         {"Bit 0 - IN2: Limit Switch CW", "Bit 1 - IN2: Type Contact", "Bit 2 - IN3: Limit Switch CCW",
          "Bit 3 - IN3: Type Contact", "Bit 4 - IN4: Type Contact", "Bit 7 - IN5: Measuring position",
          "Bit 8 - IN5: Type Contact", "Bit 9 - IN5: Measuring position mode"},
         {"On", "0 V", "Off", "24 V", "0 V", "Off", "24 V", "One Shot"}},
        {1,
         1,
         "Bit-Setting Inputs",
         {"Bit 7 - IN5: Measuring position", "Bit 8 - IN5: Type Contact", "Bit 9 - IN5: Measuring position mode"},
         {"Off", "24 V", "One Shot"}},
    };
    for (const Case& k : cases) {
        // Set 0 takes the control type from offset 118 and set 1 from offset 466. Writing both
        // lets one table serve either set.
        set16(0, 118, k.type);
        set16(0, 466, k.type);
        // Traced through the set 1 rows of type 3: bit 0 set is "On", bit 1 clear "0 V", bit 2
        // clear "Off", bit 3 set "24 V", bit 4 clear "0 V", bit 7 clear "Off", bit 8 set "24 V",
        // bit 9 set "One Shot".
        set16(0, 504, 0x0369);  // bits 0, 3, 5, 6, 8, 9
        build(0, k.set);
        const auto r = section_rows(k.section);
        EXPECT_EQ(descs(r), k.rows) << k.set << "/" << k.type;
        std::vector<std::string> v;
        for (const Line& l : r)
            v.push_back(l.value);
        EXPECT_EQ(v, k.values) << k.set << "/" << k.type;
    }
    // A control type past its list: the section title and the control row say so.
    set16(0, 118, 5);
    build(0, 0);
    EXPECT_TRUE(has_title("Input: Out of range!"));
    EXPECT_EQ(row("Control Set").value, "Out of range!");
    EXPECT_EQ(row("Control Set").colour, KX2PRN_GREY);
}

// The connected drive against the drive file: no alarm memory for the file, and
// "-----" for the identity texts that only the connected drive has.
TEST_F(Kx1PrnSets, ConnectedDriveAndDriveFile)
{
    std::strcpy(KX1rt.can_device_name, "KX1 SIM");
    // An empty version text and a zero revision stand for identity data the drive did not give;
    // both must print as dashes even for the connected drive.
    KX1rt.can_sw_version[0] = 0;
    KX1rt.identity[1] = 0x1234;
    KX1rt.identity[2] = 0;
    Qx.kx1.link.flags = KX1_LINK_CONNECTED;
    // High byte is the major number, low byte the minor one printed with two digits: 3 and 5 give
    // "3.05".
    Qx.kx1.link.drive_version = 3 * 256 + 5;
    struct Case {
        int image;
        bool alarm_memory;
        const char *name, *version, *product, *revision, *software;
        std::uint32_t name_colour;
    };
    const Case cases[] = {
        {0, true, "KX1 SIM", "-----", "00001234h", "-----", "Version 3.05", KX2PRN_GREEN},
        {1, false, "-----", "-----", "-----", "-----", "----", KX2PRN_BLACK},
    };
    for (const Case& k : cases) {
        build(k.image, 2);
        EXPECT_EQ(has_title("Alarm Memory"), k.alarm_memory);
        EXPECT_EQ(row("Device name").value, k.name);
        // Green goes with a name that was really read; the dashes that replace a missing text stay
        // black.
        EXPECT_EQ(row("Device name").colour, k.name_colour);
        EXPECT_EQ(row("Software version").value, k.version);
        EXPECT_EQ(row("Software version").colour, KX2PRN_BLACK);
        EXPECT_EQ(row("Product code").value, k.product);
        EXPECT_EQ(row("Revision number").value, k.revision);
        EXPECT_EQ(row("Software Drive").value, k.software);
        // Held by the link state, whichever image is printed.
        EXPECT_EQ(row("Device Type").value, "00020192h");
        EXPECT_EQ(row("Cob ID-Sync").value, "00000080h");
    }
    // A drive that does not answer has no software version.
    Qx.kx1.link.flags = 0;
    build(0, 0);
    EXPECT_EQ(row("Software Drive").value, "----");
}

TEST_F(Kx1PrnSets, AlarmMemoryFromTheRingPosition)
{
    struct Entry {
        unsigned n;
        const char* desc;
        const char* value;
        std::uint32_t colour;
    };
    // Ring position 2: MEM 1 from byte 6, MEM 3 from byte 4, MEM 4 from byte 19.
    img(0)[3] = 2;
    // Bit 7 marks a fault and the low seven bits are the code: 0x83 is fault 3, while 0x0C in the
    // next line is warning 12.
    img(0)[6] = 0x83;
    img(0)[5] = 0x0C;
    img(0)[4] = 0x9E;   // fault, code 30: no name
    img(0)[19] = 0x2D;  // warning, code 45: past the names
    set16(0, 110, 1);   // a fieldbus: codes of the alarm-memory row
    build(0, 1);
    const auto r = section_rows("Alarm Memory");
    ASSERT_EQ(r.size(), 16u);
    // Code 30 lacks a name but is still inside the list, so its number is printed in red; code 45
    // is beyond the list and turns into the grey text. MEM 5 is a slot the test leaves alone.
    const Entry expected[] = {
        {1, "MEM 1: AL - Overcurrent", "FA - [03]", KX2PRN_RED},
        {2, "MEM 2: WR - Undervoltage", "F  - [12]", KX2PRN_RED},
        {3, "MEM 3: AL - -----", "FA - [30]", KX2PRN_RED},
        {4, "MEM 4: WR - -----", "Out of range!", KX2PRN_GREY},
        {5, "MEM 5: -----", "-----", KX2PRN_RED},
    };
    for (const Entry& e : expected) {
        EXPECT_EQ(r[e.n - 1].desc, e.desc);
        EXPECT_EQ(r[e.n - 1].value, e.value);
        EXPECT_EQ(r[e.n - 1].colour, e.colour);
    }
    // The second number is the MEM number, not the position in the ring, so it stays 1 to 16
    // wherever the newest entry lies.
    EXPECT_EQ(r[0].code, "[0004h ,1]");
    EXPECT_EQ(r[15].code, "[0004h ,16]");
    // Without a fieldbus the codes are "----"; a ring position past the ring names no entry.
    set16(0, 110, 0);
    // Valid positions are 0 to 15, so 16 is the first one outside. No entry can be located from
    // it, and all rows turn grey rather than reading bytes beyond the ring.
    img(0)[3] = 16;
    build(0, 1);
    for (const Line& l : section_rows("Alarm Memory")) {
        EXPECT_EQ(l.code, "----");
        EXPECT_EQ(l.value, "Out of range!");
        EXPECT_EQ(l.colour, KX2PRN_GREY);
    }
}

TEST_F(Kx1PrnSets, CanopenRows)
{
    // Transmit PDO 2: type 254 and its inhibit time; receive PDO 1: type 255.
    img(0)[1788 + 4] = 254;
    set16(0, 1788 + 6, 25);
    img(0)[1596 + 4] = 255;
    // The byte is read as signed, so 0xFF selects mode -1 and not 255.
    img(0)[2052] = 0xFF;  // modes of operation -1
    set16(0, 2048, 6);
    // Has to run before the history table below is filled, because its first entry copies a code
    // out of that table.
    KX1can_emcy_to_alarm(0);  // builds the code table
    // The error history: a known emergency code names its alarm in red; anything else
    // (a code no alarm has, a value whose low word is 0 like the table's empty slots,
    // a known code with a high word) prints "-----" in black.
    struct Entry {
        std::uint32_t value;
        const char* desc;
        const char* hex;
        std::uint32_t colour;
    };
    const Entry history[] = {
        {KX1can_emcy_codes[3], "MEM 1: Overcurrent", "00002340h", KX2PRN_RED},  // alarm number 2, code 3
        {0x0000ABCD, "MEM 2: -----", "0000ABCDh", KX2PRN_BLACK},
        {0x00002310, "MEM 3: -----", "00002310h", KX2PRN_BLACK},
        {0x10230000, "MEM 4: -----", "10230000h", KX2PRN_BLACK},
        {0x00012340, "MEM 5: -----", "00012340h", KX2PRN_BLACK},
        {0, "MEM 6: -----", "00000000h", KX2PRN_BLACK},
    };
    for (unsigned k = 0; k < std::size(history); ++k)
        set32(0, 1540 + 4 * k, history[k].value);
    build(0, 2);
    const auto tpdo = section_rows("DS301 TPDO2");
    ASSERT_GE(tpdo.size(), 3u);
    EXPECT_EQ(tpdo[1].value, "254 - (Async-Munfact)");
    EXPECT_EQ(tpdo[2].desc, "Inhibit time");
    EXPECT_EQ(tpdo[2].value, dec("2.5"));
    // A receive PDO has no inhibit time, so its third row is already the PDO number.
    EXPECT_EQ(descs(section_rows("DS301 RPDO1"))[2], "PDO number");
    EXPECT_EQ(section_rows("DS301 RPDO1")[1].value, "255 - (Async-Device)");
    EXPECT_EQ(row("Modes of operation").value, "[-1]GearBox Mode");
    EXPECT_EQ(row("Quick stop option code").value, "[6] Quick stop ramp(Q.S.)");
    const auto alarms = section_rows("DS301 Alarms");
    ASSERT_EQ(alarms.size(), 10u);
    for (unsigned k = 0; k < std::size(history); ++k) {
        SCOPED_TRACE(history[k].hex);
        // Two other rows come before the history, so MEM 1 is at index 2.
        EXPECT_EQ(alarms[2 + k].desc, history[k].desc);
        EXPECT_EQ(alarms[2 + k].value, history[k].hex);
        EXPECT_EQ(alarms[2 + k].colour, history[k].colour);
    }

    // Unlisted values do not print "Out of range!" in these two rows: mode 5 shows the text of
    // mode 1, and option 3 the text of option 0. The number in brackets belongs to the text, not
    // to the stored value.
    img(0)[2052] = 5;
    set16(0, 2048, 3);
    build(0, 2);
    EXPECT_EQ(row("Modes of operation").value, "[1]Position Mode");
    EXPECT_EQ(row("Quick stop option code").value, "[0] Disable drive");
}

// Every value that indexes a list or table lies inside it, or the row prints the grey
// "Out of range!".
TEST_F(Kx1PrnSets, ValuesPastTheirLists)
{
    struct Case {
        unsigned off;
        // Bytes to write. A 16-bit write to a one-byte field would also change its neighbour: at
        // offset 2 it would overwrite byte 3, the alarm ring position.
        unsigned width;
        std::uint32_t value;
        std::int16_t set;
        const char* section;
        const char* desc;
    };
    const Case cases[] = {
        {98, 2, 6, 0, "ModBus", "Bit-rate"},
        {104, 2, 9, 0, "CanOpen", "Bit-rate"},
        {96, 2, 3, 0, "ModBus", "Parity Bit"},
        {110, 2, 3, 0, "Field Bus", "Type"},
        {132, 2, 3, 0, "Motor Data", "Type Motor"},
        {162, 2, 5, 0, "Feedback", "Feedback type"},
        {130, 2, 0x30, 0, "Feedback", "Mode encoder phasing"},
        {2, 1, 6, 0, "Advanced Setup", "Drive Size"},
        {64, 1, 2, 0, "Advanced Setup", "Voltage size"},
        {262, 2, 2, 0, "Output", "Setting out 0"},
        {216, 2, 6, 0, "Output", "Setting out 1"},
        {264, 2, 70, 0, "Output", "Divisor count encoder"},
        {596, 2, 3, 0, "Main Speed", "Type"},
        {594, 2, 3, 0, "Main Speed", "Freq. Mode"},
        {738, 2, 3, 0, "GearBox Mode", "Encoder type"},
        {734, 2, 3, 0, "(GearBox Mode) Engaging", "Engagement type"},
        {466, 2, 4, 1, "ModBus Control", "Control Set"},
        {514, 2, 3, 1, "Control Setting", "Halt option code"},
        {668, 2, 2, 1, "Position data", "Type"},
        {712, 2, 36, 1, "Home Position", "Homing method"},
        {2000, 2, 4, 2, "Control Setting", "Abort con. option code"},
        {2184, 1, 0xFF, 2, "Home Position", "Homing method"},
        {2275, 1, 2, 2, "(GearBox Mode) Position disengagement data", "Position type"},
    };
    for (const Case& k : cases) {
        // Starts again from the defaults, so that the bad value of one case cannot affect the rows
        // of the next.
        kx1_fixture();
        if (k.width == 1)
            img(0)[k.off] = std::uint8_t(k.value);
        else
            set16(0, k.off, std::uint16_t(k.value));
        build(0, k.set);
        const auto r = rows_named(k.section, k.desc);
        ASSERT_FALSE(r.empty()) << k.section << " / " << k.desc;
        EXPECT_EQ(r[0].value, "Out of range!") << k.section << " / " << k.desc;
        EXPECT_EQ(r[0].colour, KX2PRN_GREY) << k.section << " / " << k.desc;
    }
    // The last entry of a list is still inside it: bit-rate codes 4 and 8.
    kx1_fixture();
    set16(0, 98, 4);
    set16(0, 104, 8);
    build(0, 0);
    EXPECT_EQ(rows_named("ModBus", "Bit-rate")[0].value, "57600");
    EXPECT_EQ(rows_named("ModBus", "Bit-rate")[0].unit, "Bits/s");
    // The two bit-rate lists use different units: the CANopen entry is 1000 Kbits/s, the Modbus
    // one 57600 Bits/s.
    EXPECT_EQ(rows_named("CanOpen", "Bit-rate")[0].value, "1000");
    EXPECT_EQ(rows_named("CanOpen", "Bit-rate")[0].unit, "Kbits/s");
}

TEST_F(Kx1PrnSets, ModbusPositionRows)
{
    // Bit 3 of this field selects the rounding mode; the reverse-position row carries the same
    // code, so the two are compared with each other below.
    set16(0, 670, 0x0008);  // mode rounding: time
    set16(0, 712, 19);
    set16(0, 264, 3);
    build(0, 1);
    const auto rounding = rows_named("Position Parameters", "Mode rounding");
    ASSERT_EQ(rounding.size(), 1u);
    EXPECT_EQ(rounding[0].value, "Time");
    EXPECT_EQ(rounding[0].code, rows_named("Position Parameters", "Reverse position")[0].code);
    EXPECT_EQ(rows_named("Home Position", "Homing method")[0].value, "19-Home Switch");
    // The stored 3 is an index into the divisor list, not the divisor itself, and prints as 16.
    EXPECT_EQ(row("Divisor count encoder").value, "16");
}
