#pragma once
// The settings record kept in set_dat.dat, and the scope and factor-tool records
// that are stored inside it. Every offset is a file format.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One oscilloscope channel, 20 bytes.
struct _Osc_Chn {
    std::int32_t scale_max;  // display units x 10^decimals
    std::int32_t scale_min;
    std::uint32_t colour;  // 0x00BBGGRR
    std::uint8_t flags;    // bit 0 shown, bit 1 fixed scale
    std::uint8_t res13;
    std::uint16_t var_index;  // index in the selected variable list
    std::uint16_t var_code;   // code sent to the drive
    std::uint8_t decimals;
    std::uint8_t res19;
};
static_assert(sizeof(_Osc_Chn) == 20);

// Oscilloscope configuration, 112 bytes (settings, live copy, trace files).
struct _Osc_Cfg {
    _Osc_Chn chn[4];
    float trig_pos;    // fraction of the capture before the trigger
    float trig_level;  // fraction of the trigger range
    std::int32_t trig_max;
    std::int32_t trig_min;
    std::uint8_t trig_decimals;
    std::uint8_t res97[3];
    std::uint32_t length;  // capture length in samples
    std::uint8_t flags;    // bit 0 trigger marks, bit 1 dynamic, bit 2 rising, bits 3-4 unit variant
    std::uint8_t res105;
    std::uint8_t trig_channel;
    std::uint8_t trig_type;  // 0 rolling, 1 automatic, 2 one shot
    std::uint8_t axis_left;
    std::uint8_t axis_right;
    std::uint16_t period_index;
};
static_assert(sizeof(_Osc_Cfg) == 112);
static_assert(offsetof(_Osc_Cfg, trig_pos) == 80 && offsetof(_Osc_Cfg, trig_decimals) == 96);
static_assert(offsetof(_Osc_Cfg, length) == 100 && offsetof(_Osc_Cfg, flags) == 104);
static_assert(offsetof(_Osc_Cfg, trig_channel) == 106 && offsetof(_Osc_Cfg, period_index) == 110);

// Factor-tool settings of one image index, 80 bytes (settings and factor files).
struct _Fct_Set {
    std::uint32_t disc_diameter;       // application kind 1
    std::uint32_t roller_diameter;     // kind 2
    std::uint32_t belt_pitch;          // kind 3
    std::uint32_t d1;                  // kind 4
    std::uint32_t d2;                  // kind 4
    std::uint32_t screw_pitch;         // kind 6
    std::uint32_t hollow_screw_pitch;  // kind 7
    std::uint16_t gear_motor;
    std::uint16_t gear_load;
    std::uint16_t belt_teeth;  // kind 3
    std::uint16_t n1;          // kind 5
    std::uint16_t n2;          // kind 5
    std::uint16_t label_units;
    std::uint16_t label_turns;
    std::uint8_t pos_kind_rot;
    std::uint8_t vel_kind_rot;
    std::uint8_t acc_kind_rot;
    std::uint8_t pos_kind_lin;
    std::uint8_t vel_kind_lin;
    std::uint8_t acc_kind_lin;
    std::uint8_t app_kind;
    std::uint8_t lin_unit;
    std::uint8_t rot_pos_unit;
    std::uint8_t rot_vel_unit;
    std::uint8_t rot_acc_unit;
    char label[6];
    std::uint8_t reserved[21];
};
static_assert(sizeof(_Fct_Set) == 80);
static_assert(offsetof(_Fct_Set, gear_motor) == 28 && offsetof(_Fct_Set, pos_kind_rot) == 42);
static_assert(offsetof(_Fct_Set, app_kind) == 48 && offsetof(_Fct_Set, label) == 53 &&
              offsetof(_Fct_Set, reserved) == 59);

// Cam graph curve of the settings, 16 bytes.
struct _Cam_Curve_Set {
    std::int32_t scale_max;
    std::int32_t scale_min;
    std::uint32_t colour;
    std::uint8_t flags;  // bit 0 shown, bit 1 fixed scale
    std::uint8_t res[3];
};
static_assert(sizeof(_Cam_Curve_Set) == 16);

// One KX2 positioning-test target row, 20 bytes.
struct _Pos_Test_Row {
    std::uint32_t position;
    std::uint32_t speed;
    std::uint32_t acceleration;
    std::uint32_t deceleration;
    std::uint32_t reserved;
};
static_assert(sizeof(_Pos_Test_Row) == 20);

// The settings record, 1,520 bytes; in the file it follows one check byte.
struct _Set_Dat {
    char kx1_fw_path[260];
    char kx2_fw_path[260];
    std::uint8_t kx1_flags;  // bit 0 verify, bit 1 store permanently, bits 3-4 drive line
    std::uint8_t res521;
    std::uint8_t kx2_flags;  // bit 1 automatic store, bit 2 overwrite generic data, bits 3-4 product line
    std::uint8_t res523;
    std::uint8_t family;  // 0 KX1, 1 or 2 KX2
    char com_port[11];
    std::uint32_t usb_id_word;
    std::uint32_t usb_type_code;
    char usb_name[12];
    std::uint8_t res556[12];
    std::uint32_t baud_rate;
    std::uint8_t language;  // 0 Italian, 1 English, 2 French
    std::uint8_t res573;
    std::uint16_t main_height;
    std::uint16_t main_width;
    std::uint16_t file_height;
    std::uint16_t file_width;
    std::uint8_t generic_display[2];
    _Osc_Cfg osc_kx1;
    _Osc_Cfg osc_kx2;
    _Osc_Cfg osc_wave_current;  // current square-wave test
    _Osc_Cfg osc_wave_speed;    // speed square-wave test
    std::uint8_t res1032[112];
    std::uint16_t gen_speed_amp;
    std::uint16_t gen_current_amp;
    std::uint16_t gen_period;
    std::uint8_t gen_type;
    std::uint8_t res1151;
    _Cam_Curve_Set cam_curve[2];
    std::uint8_t res1184[32];
    std::uint32_t cam_sel_colour;
    std::uint32_t cam_interval_colour;
    std::uint8_t cam_flags;
    std::uint8_t res1225[3];
    _Fct_Set fct[2];
    std::uint16_t kx1_pt_unused;
    std::uint16_t kx1_pt_jog_speed;
    std::uint32_t kx1_pt_jog_acc;
    std::uint32_t kx1_pt_jog_dec;
    std::uint32_t kx1_pt_max_err;
    std::uint16_t kx1_pt_err_time;
    std::uint16_t kx2_pt_smoothing;
    std::uint32_t kx2_pt_jerk;
    _Pos_Test_Row kx2_pt_rows[5];
    std::uint8_t kx1_boot[3];
    std::uint8_t kx2_boot[3];
    std::uint8_t res1518[2];
};
#pragma pack(pop)

static_assert(sizeof(_Set_Dat) == 1520);
static_assert(offsetof(_Set_Dat, kx2_fw_path) == 260 && offsetof(_Set_Dat, kx1_flags) == 520);
static_assert(offsetof(_Set_Dat, kx2_flags) == 522 && offsetof(_Set_Dat, family) == 524);
static_assert(offsetof(_Set_Dat, com_port) == 525 && offsetof(_Set_Dat, usb_id_word) == 536);
static_assert(offsetof(_Set_Dat, usb_type_code) == 540 && offsetof(_Set_Dat, usb_name) == 544);
static_assert(offsetof(_Set_Dat, baud_rate) == 568 && offsetof(_Set_Dat, language) == 572);
static_assert(offsetof(_Set_Dat, main_height) == 574 && offsetof(_Set_Dat, main_width) == 576);
static_assert(offsetof(_Set_Dat, file_height) == 578 && offsetof(_Set_Dat, file_width) == 580);
static_assert(offsetof(_Set_Dat, generic_display) == 582 && offsetof(_Set_Dat, osc_kx1) == 584);
static_assert(offsetof(_Set_Dat, osc_kx2) == 696 && offsetof(_Set_Dat, osc_wave_current) == 808);
static_assert(offsetof(_Set_Dat, osc_wave_speed) == 920 && offsetof(_Set_Dat, gen_speed_amp) == 1144);
static_assert(offsetof(_Set_Dat, gen_current_amp) == 1146 && offsetof(_Set_Dat, gen_period) == 1148);
static_assert(offsetof(_Set_Dat, gen_type) == 1150 && offsetof(_Set_Dat, cam_curve) == 1152);
static_assert(offsetof(_Set_Dat, cam_sel_colour) == 1216 && offsetof(_Set_Dat, cam_interval_colour) == 1220);
static_assert(offsetof(_Set_Dat, cam_flags) == 1224 && offsetof(_Set_Dat, fct) == 1228);
static_assert(offsetof(_Set_Dat, kx1_pt_unused) == 1388 && offsetof(_Set_Dat, kx1_pt_jog_speed) == 1390);
static_assert(offsetof(_Set_Dat, kx1_pt_jog_acc) == 1392 && offsetof(_Set_Dat, kx1_pt_jog_dec) == 1396);
static_assert(offsetof(_Set_Dat, kx1_pt_max_err) == 1400 && offsetof(_Set_Dat, kx1_pt_err_time) == 1404);
static_assert(offsetof(_Set_Dat, kx2_pt_smoothing) == 1406 && offsetof(_Set_Dat, kx2_pt_jerk) == 1408);
static_assert(offsetof(_Set_Dat, kx2_pt_rows) == 1412 && offsetof(_Set_Dat, kx1_boot) == 1512);
static_assert(offsetof(_Set_Dat, kx2_boot) == 1515);

constexpr std::size_t SET_DAT_FILE_SIZE = 1 + sizeof(_Set_Dat);

// The one settings record of the program.
extern _Set_Dat SetDat;

// Language byte as used for catalogue lookups: a value outside 0..2 reads as English.
inline unsigned set_language() { return SetDat.language <= 2 ? SetDat.language : 1u; }
