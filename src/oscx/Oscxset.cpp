/*
 * Builds the variable tables of three drive lines and one older product while the program's static
 * data is set up, then offers lookup, regrouping, presets and motor scaling on them. Rows pass
 * through a builder that numbers them in order of entry; that number is the variable's code and
 * stays with the record when regrouping moves it, so code and list position are different things.
 * The presets fill a configuration from the list selected in Qx.osc, or from list 0 when none is
 * selected. Motor scaling rewrites records in place under the stream's var_lock and then refreshes
 * the copies kept in the configuration.
 */
#include "oscx/Oscxset.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"

// Names are kept in English in all three languages until their translations exist.
const char* const oscxset_group_names[6][3] = {
    {"Common", "Common", "Common"}, {"In Out", "In Out", "In Out"}, {"CanOpen", "CanOpen", "CanOpen"},
    {"ModBus", "ModBus", "ModBus"}, {"-----", "-----", "-----"},    {"Debug", "Debug", "Debug"},
};

namespace {
constexpr std::int32_t I32_MAX = 2147483647;
// Written as a subtraction because 2147483648 does not fit a 32-bit int, so the minimum cannot be
// spelled as one negated literal.
constexpr std::int32_t I32_MIN = -2147483647 - 1;

std::deque<std::string>& name_pool()
{
    // A deque does not move its elements when it grows at the end, so the c_str() pointers stored
    // in the records stay valid; a vector would break them. Being local, the pool is constructed
    // on first use, in time for the builders that run during static initialisation.
    static std::deque<std::string> pool;
    return pool;
}

// Filled by position in braces, so the field order is part of every add() call. The pointers need
// to live only until add() returns, which copies the texts.
struct Row {
    const char* name;
    std::uint16_t group;
    const char* unit;
    const char* unit_lin;
    std::uint32_t num, den;
    float factor;
    std::int32_t rmax, rmin, dmax, dmin;
    std::uint8_t dec;
};

// Appends to the caller's array without knowing its size, so the array must have room for all rows
// added.
class Builder {
public:
    explicit Builder(_Smp_Var* out) : out_(out) {}
    void add(const Row& r)
    {
        _Smp_Var& v = out_[n_];
        v = {};
        // The code is the row's position at build time. Inserting a row shifts the codes of all
        // that follow, and oscxset_scale_var_list refers to codes by number.
        v.code = n_;
        v.group = r.group;
        // A group outside the table of six takes the name of group 4, the dashes.
        v.group_name = oscxset_group_names[r.group < 6 ? r.group : 4];
        name_pool().emplace_back(r.name);
        const char* name = name_pool().back().c_str();
        v.name[0] = v.name[1] = v.name[2] = name;
        std::snprintf(v.unit, sizeof v.unit, "%s", r.unit);
        std::snprintf(v.unit_lin, sizeof v.unit_lin, "%s", r.unit_lin);
        v.num = r.num;
        v.den = r.den;
        v.factor = r.factor;
        v.range_max = r.rmax;
        v.range_min = r.rmin;
        v.def_max = r.dmax;
        v.def_min = r.dmin;
        v.decimals = r.dec;
        ++n_;
    }
    // On/off signals have one decimal, so the default scale of 12 to -2 reads 1.2 to -0.2 and
    // leaves a margin around the levels 0 and 1.
    void bit(const std::string& name, std::uint16_t group, std::int32_t rmax = 100, std::int32_t rmin = -100)
    {
        add({name.c_str(), group, "---", "---", 1, 1, 0, rmax, rmin, 12, -2, 1});
    }
    // The default scale comes before the permitted range here, while in Row the range comes first;
    // the call below swaps them back.
    void plain(const char* name, std::uint16_t group, std::int32_t dmax, std::int32_t dmin, std::int32_t rmax = I32_MAX,
               std::int32_t rmin = I32_MIN)
    {
        add({name, group, "---", "---", 1, 1, 0, rmax, rmin, dmax, dmin, 0});
    }
    std::uint16_t count() const { return n_; }

private:
    _Smp_Var* out_;
    std::uint16_t n_ = 0;
};

// The order of the calls fixes the codes. Lists 0 and 1 have the same number of rows in each
// block, so a code means the same row in both; list 2 departs from them at the inputs.
void build_list(_Smp_Var* out, std::uint16_t& count, int line)
{
    Builder b(out);
    const bool later = line != 0;  // lists 1 and 2
    const std::int32_t spd_r = later ? 35000 : I32_MAX;
    const std::int32_t spd_rn = later ? -35000 : I32_MIN;
    const float cur_f = later ? 1.0f : 0.0f;
    b.add({"Signal Null", 4, "---", "---", 1, 1, 0, I32_MAX, I32_MIN, 1000000, -1000000, 0});
    b.add({"Speed Ref.", 0, "rpm", "mm/s", 1, 1, 0, spd_r, spd_rn, 4000, -4000, 0});
    b.add({"Meas. Speed.", 0, "rpm", "mm/s", 600000, 65536, 0, spd_r, spd_rn, 4000, -4000, 0});
    b.add({"Current Iq Ref.", 0, "A", "A", 1, 1, cur_f, 10000, -10000, 1000, -1000, 2});
    b.add({"Meas. Current Iq", 0, "A", "A", 1, 1, cur_f, 10000, -10000, 1000, -1000, 2});
    b.add({"Meas. Voltage", 0, "V", "V", 1, 1, 0, I32_MAX, I32_MIN, later ? 400 : 100, 0, 0});
    b.add({"Position Rif.", 0, "Counts", "mm", 1, 1, 0, I32_MAX, I32_MIN, 1000000, -1000000, 0});
    b.add({"Meas. Position", 0, "Counts", "mm", 1, 1, 0, I32_MAX, I32_MIN, 1000000, -1000000, 0});
    // Group 4 is dropped by oscxset_sort_var_list, so in lists 1 and 2 this row disappears on
    // regrouping but still uses up code 8, keeping the later codes in step.
    b.add(
        {"Cam Module", std::uint16_t(later ? 4 : 0), "Counts", "mm", 1, 1, 0, I32_MAX, I32_MIN, 1000000, -1000000, 0});
    b.add({"Position Error", 0, "Counts", "mm", 1, 1, 0, I32_MAX, I32_MIN, 1000000, -1000000, 0});
    b.add({"Torque limit", 0, "%", "%", 1, 10, 0, 10000, -10000, 3500, -3500, 1});
    b.add({"Radiator temp.", 0, "\u00b0", "\u00b0", 1, 10, 0, 2000, -2000, 1500, -200, 1});
    b.add({"I2t Motor", 0, "\u00b0", "\u00b0", 1, 1, 0, 200, 0, 150, 0, 0});
    b.add({"I2t Drive", 0, "\u00b0", "\u00b0", 1, 1, 0, 200, 0, 150, 0, 0});

    const int inputs = line == 2 ? 11 : 6, outputs = line == 2 ? 7 : 3;
    for (int i = 0; i < inputs; ++i)
        b.bit("Input: " + std::to_string(i), 1);
    // The third output of list 0 goes to group 4 in the same way: regrouping removes it, yet its
    // code 22 stays taken.
    for (int i = 0; i < outputs; ++i)
        b.bit("Output: " + std::to_string(i), std::uint16_t(line == 0 && i == 2 ? 4 : 1), 20, -10);

    for (int i = 0; i < 16; ++i)
        b.bit("6040h-Ctrl.Word-B" + std::to_string(i), 2);
    for (int i = 0; i < 16; ++i)
        b.bit("6041h-St.Word-B" + std::to_string(i), 2);
    b.plain("6042h-Target Vel", 2, 1000000, -1000000);
    b.plain("6060h-Modes operat.", 2, 10, -5, 32767, -32768);
    b.plain("6071h-Target torque", 2, 2000, -2000, 32767, -32768);
    b.plain("607Ah-Target Pos", 2, 1000000, -1000000);
    b.plain("6081h-Prof.Vel", 2, 10000, -10000);
    b.plain("60C1h,1-Interp. Pos.", 2, 1000000, -1000000);
    b.plain("60FFh-Target Vel", 2, 10000, -10000);
    b.plain("2200h-Ratio Num", 2, 32767, -32768);
    b.plain("2201h-Ratio Den", 2, 32767, -32768);
    b.plain("220Eh-Enc. master", 2, 1000000, -1000000);

    for (int i = 0; i < 16; ++i)
        b.bit("0300h-Ctrl.Word-B" + std::to_string(i), 3);
    for (int i = 0; i < 16; ++i)
        b.bit("0301h-St.Word-B" + std::to_string(i), 3);
    const int analog = line == 2 ? 3 : 2;
    for (int i = 0; i < analog; ++i) {
        const bool wide = line == 1 || (line == 2 && i == 0);
        // The name may be a temporary, since add() copies it into the pool.
        const std::string name = "Input-Analog " + std::to_string(i + 1);
        b.plain(name.c_str(), 3, wide ? 35000 : 2500, wide ? -35000 : -2500);
    }
    b.plain("Input-Encod-vel", 3, 35000, -35000);
    b.plain("0506h-Vel.in main", 3, 35000, -35000);
    b.plain("050Ah-Vel.in aux", 3, 35000, -35000);
    b.plain("0601h-Position Rif", 3, 1000000, -1000000);
    b.plain("060Fh-Pos-Velocity", 3, 10000, -10000);
    b.plain("0701h-Ratio Num", 3, 32767, -32768);
    b.plain("0702h-Ratio Den", 3, 32767, -32768);
    b.plain("0716h-Enc. master", 3, 1000000, -1000000);
    b.add({"0803h-Torque inside", 3, "%", "%", 1, 10, 0, 10000, -10000, 3500, -3500, 1});
    count = b.count();
}

// The sizes match the rows exactly: 14 + 9 + 32 + 10 + 32 + 2 + 9 = 108 for lists 0 and 1, and 14
// + 18 + 32 + 10 + 32 + 3 + 9 = 118 for list 2. A new row in build_list needs a larger array.
_Smp_Var list0[108], list1[108], list2[118];
_Smp_Var legacy[26];

// The oldest product's variables: their names and units only.
std::uint16_t build_legacy()
{
    // Adds 9 + 9 + 6 + 2 = 26 rows, the full size of the array. Default scales are 0 to 0, so
    // these records serve for names and units, not for presets.
    Builder b(legacy);
    const char* const names[9] = {"Signal Null",     "Speed Ref.",       "Meas. Speed.",
                                  "Current Iq Ref.", "Meas. Current Iq", "Meas. Voltage",
                                  "Position Rif.",   "Meas. Position",   "Cam Module"};
    const char* const units[9] = {"---", "rpm", "rpm", "A", "A", "V", "---", "---", "---"};
    for (int i = 0; i < 9; ++i)
        b.add({names[i], 0, units[i], units[i], 1, 1, 0, I32_MAX, I32_MIN, 0, 0, 0});
    for (int i = 0; i < 9; ++i)
        b.add({("Input: " + std::to_string(i)).c_str(), 1, "---", "---", 1, 1, 0, I32_MAX, I32_MIN, 0, 0, 0});
    for (int i = 0; i < 6; ++i)
        b.add({("Output: " + std::to_string(i)).c_str(), 1, "---", "---", 1, 1, 0, I32_MAX, I32_MIN, 0, 0, 0});
    b.add({"I2t Motor", 0, "\u00b0", "---", 1, 1, 0, I32_MAX, I32_MIN, 0, 0, 0});
    b.add({"I2t Drive", 0, "\u00b0", "---", 1, 1, 0, I32_MAX, I32_MIN, 0, 0, 0});
    return b.count();
}

struct ListsInit {
    ListsInit()
    {
        build_list(list0, oscxset_var_lists[0].count, 0);
        build_list(list1, oscxset_var_lists[1].count, 1);
        build_list(list2, oscxset_var_lists[2].count, 2);
    }
};
}  // namespace

// The counts are 0 until lists_init below runs. Initialisation within one source file follows the
// order of definition, so lists_init must stay after the arrays and this table.
_Smp_List oscxset_var_lists[3] = {{list0, 0}, {list1, 0}, {list2, 0}};
const _Smp_List oscxset_legacy_var_list = {legacy, build_legacy()};
static ListsInit lists_init;

// For example 0 becomes 10, 50,000 becomes 40,000, and 1,000 is unchanged.
std::uint32_t oscxset_clamp_length(std::uint32_t length)
{
    return length < OSC_LENGTH_MIN ? OSC_LENGTH_MIN : length > OSC_LENGTH_MAX ? OSC_LENGTH_MAX : length;
}

// One pass per group keeps the list order inside a group, so a second call changes nothing. The
// count shrinks with the dropped rows: list 0 goes from 108 to 106, losing codes 0 and 22.
// Positions held elsewhere, such as var_index, are no longer valid afterwards, while codes are.
void oscxset_sort_var_list(_Smp_Var* list, std::uint16_t& count)
{
    std::vector<_Smp_Var> scratch;
    scratch.reserve(count);
    for (std::uint16_t g = 0; g < 4; ++g)
        for (std::uint16_t i = 0; i < count; ++i)
            if (list[i].group == g)
                scratch.push_back(list[i]);
    std::copy(scratch.begin(), scratch.end(), list);
    count = std::uint16_t(scratch.size());
}

std::uint16_t oscxset_find_var_code(const _Smp_Var* list, std::uint16_t count, std::uint16_t code)
{
    for (std::uint16_t i = 0; i < count; ++i)
        if (list[i].code == code)
            return i;
    // 0 is also the position of a match in the first record, so a caller that must tell the two
    // apart has to compare the code again.
    return 0;
}

namespace {
// Bit c of shown_mask shows channel c, and fixed sets bit 1 in the flags of all four channels.
struct Preset {
    std::uint8_t shown_mask;
    bool fixed;
    std::uint8_t trig_channel;
    std::uint8_t trig_type;
    bool set_length;
    std::uint8_t left, right;
    std::uint16_t period;
};

// Channel c takes the variable at list position c, or position 0 when the list is shorter. Record
// 0 is read even when the count is 0, so the list must point to at least one record.
void apply_preset(_Osc_Cfg& cfg, const Preset& p)
{
    const _Smp_Var* list = Qx.osc.var_list ? Qx.osc.var_list : oscxset_var_lists[0].list;
    const std::uint16_t count = Qx.osc.var_list ? Qx.osc.var_count : oscxset_var_lists[0].count;
    static constexpr std::uint32_t colours[4] = {0x008000, 0xFF0000, 0x000080, 0x0000FF};
    for (int c = 0; c < 4; ++c) {
        _Osc_Chn& ch = cfg.chn[c];
        const std::uint16_t index = std::uint16_t(c < count ? c : 0);
        const _Smp_Var& v = list[index];
        ch.var_index = index;
        ch.var_code = v.code;
        ch.colour = colours[c];
        // With mask 0x0C and fixed set, channels 2 and 3 get flags 3 and channels 0 and 1 get 2.
        ch.flags = std::uint8_t(((p.shown_mask >> c) & 1) | (p.fixed ? 2 : 0));
        ch.scale_max = v.def_max;
        ch.scale_min = v.def_min;
        ch.decimals = v.decimals;
    }
    cfg.trig_pos = 0.5f;
    cfg.trig_level = 0.5f;
    // Only the low three bits are replaced, by 101. Bits 3 and 4 must survive, as a saved trace
    // keeps the unit variant there.
    cfg.flags = std::uint8_t((cfg.flags & ~0x07) | 0x01 | 0x04);
    cfg.trig_channel = p.trig_channel;
    // Reads the var_index assigned in the loop above, so it has to come after it.
    const _Smp_Var& t = list[cfg.chn[p.trig_channel].var_index];
    cfg.trig_max = t.def_max;
    cfg.trig_min = t.def_min;
    cfg.trig_decimals = t.decimals;
    cfg.trig_type = p.trig_type;
    // Settings written before the length was checked may hold any value (the
    // waveform copies of the defaults hold 0): keep it within what a capture can take.
    cfg.length = oscxset_clamp_length(p.set_length ? OSC_LENGTH_MAX : cfg.length);
    cfg.axis_left = p.left;
    cfg.axis_right = p.right;
    cfg.period_index = p.period;
}
}  // namespace

void oscxset_set_default_config(_Osc_Cfg& cfg) { apply_preset(cfg, {0x0F, false, 0, 0, true, 0, 1, 1}); }
// The masks rely on a regrouped list, whose first four positions are the speed reference, measured
// speed, current reference and measured current. Before regrouping, position 0 holds "Signal Null"
// and the pairs are off by one.
void oscxset_set_speed_wave_config(_Osc_Cfg& cfg) { apply_preset(cfg, {0x03, true, 0, 1, false, 0, 1, 0}); }
void oscxset_set_current_wave_config(_Osc_Cfg& cfg) { apply_preset(cfg, {0x0C, true, 2, 1, false, 2, 3, 0}); }

// Sets values rather than multiplying them, so it can be repeated and a change back from a linear
// motor restores the rotary scale.
void oscxset_scale_var_list(_Smp_Var* list, std::uint16_t count)
{
    // The connected drive's motor of the family in use.
    bool linear;
    std::uint32_t p;
    if (SetDat.family == 0) {
        linear = Qx.kx1.par[0].type_motor == 1;
        p = Qx.kx1.par[0].pole_pitch;
    } else {
        linear = Qx.kx2.par[0].f.type_motor == 1;
        p = Qx.kx2.par[0].f.pole_pitch;
    }
    struct Scale {
        std::uint16_t code;
        std::uint32_t lin_num, lin_den;
        std::uint8_t lin_dec;
        std::uint32_t num, den;
    };
    // Columns are the code, then numerator, denominator and decimals for a linear motor, then the
    // rotary fraction. With p = 32000, codes 6, 7 and 9 get 32000/65536000 and two decimals, or
    // 1/1 and none when not linear. The rotary fraction of code 2 repeats the one in build_list
    // and must agree with it.
    const Scale scales[] = {
        {1, 1, 10, 1, 1, 1},       {2, std::uint32_t(std::uint64_t(p) * 100), 655360, 1, 600000, 65536},
        {6, p, 65536000, 2, 1, 1}, {7, p, 65536000, 2, 1, 1},
        {9, p, 65536000, 2, 1, 1},
    };
    // Held over the whole loop, so whoever reads under the same lock does not meet a new numerator
    // with an old denominator.
    std::lock_guard lk(Qx.osc.stream.var_lock);
    for (const Scale& s : scales) {
        const std::uint16_t i = oscxset_find_var_code(list, count, s.code);
        // The first test covers an empty list, before record 0 is read; the second covers an
        // absent code, for which the search also returns 0.
        if (i >= count || list[i].code != s.code)
            continue;
        list[i].num = linear ? s.lin_num : s.num;
        list[i].den = linear ? s.lin_den : s.den;
        list[i].decimals = linear ? s.lin_dec : 0;
    }
}

void oscxset_apply_motor_scaling(_Osc_Cfg& cfg)
{
    for (_Smp_List& l : oscxset_var_lists)
        oscxset_scale_var_list(l.list, l.count);
    // Taken only after the loop, because oscxset_scale_var_list locks the same mutex itself.
    std::lock_guard lk(Qx.osc.stream.var_lock);
    const _Smp_Var* list = Qx.osc.var_list ? Qx.osc.var_list : oscxset_var_lists[0].list;
    const std::uint16_t count = Qx.osc.var_list ? Qx.osc.var_count : oscxset_var_lists[0].count;
    // With no records, count - 1 would turn into 65535 and the limits below would hold nothing
    // back.
    if (count == 0)
        return;
    const _Smp_Var& t = list[std::min<std::uint16_t>(cfg.chn[cfg.trig_channel & 3].var_index, count - 1)];
    cfg.trig_max = t.def_max;
    cfg.trig_min = t.def_min;
    cfg.trig_decimals = t.decimals;
    // Only the decimals follow the variable; the channels' own scale limits stay as they were set.
    for (_Osc_Chn& ch : cfg.chn)
        ch.decimals = list[std::min<std::uint16_t>(ch.var_index, count - 1)].decimals;
}
