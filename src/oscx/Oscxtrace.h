#pragma once
// Oscilloscope trace files (.osq): writing a recording of the scope's plot and reading
// the three generations of trace files (the current one with an 856-byte header and a
// CRC-16/MODBUS, the older first-family one with a 144-byte header and the oldest
// product's one with a 128-byte header, both with a 16-bit ones'-complement check
// word). Every length in a file is checked against the file before it is used; a file
// that fails any check is refused whole, so that a read either delivers a complete
// trace or nothing.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Kx2par.h"
#include "core/Oscxvar.h"
#include "core/Setdat.h"

class Diagramx;
class QWidget;

#pragma pack(push, 1)

// Channel names and units of a trace, 681 bytes (trace file bytes 148..828): the
// language count, then per channel three names (Italian, English, French) and the two
// unit texts (rotary, linear). Single-byte (Latin-1) texts, NUL-padded.
struct _Trc_Names {
    std::uint8_t lang_count;
    char name[4][3][50];
    struct {
        char unit[10];
        char unit_lin[10];
    } units[4];
};
static_assert(sizeof(_Trc_Names) == 681);

// Sampling period of a trace, 24 bytes (trace file bytes 832..855).
struct _Trc_Period {
    double seconds;
    char name[10];
    char unit[5];
    std::uint8_t zero;
};
static_assert(sizeof(_Trc_Period) == 24);

// Current format: 856-byte header, then the samples (four f64 per sample).
struct _Trc_Hdr {
    std::uint16_t crc;  // CRC-16/MODBUS of bytes 2 .. end of file
    std::uint8_t version;
    std::uint8_t zero3;
    std::uint8_t line_code;  // drive line of the recording drive
    std::uint8_t res5[27];
    std::uint32_t count;  // samples that follow
    _Osc_Cfg cfg;
    _Trc_Names names;
    std::uint8_t res829[3];
    _Trc_Period period;
};
static_assert(sizeof(_Trc_Hdr) == 856);
static_assert(offsetof(_Trc_Hdr, version) == 2 && offsetof(_Trc_Hdr, line_code) == 4);
static_assert(offsetof(_Trc_Hdr, count) == 32 && offsetof(_Trc_Hdr, cfg) == 36);
static_assert(offsetof(_Trc_Hdr, names) == 148 && offsetof(_Trc_Hdr, period) == 832);
static_assert(offsetof(_Trc_Hdr, cfg) + offsetof(_Osc_Cfg, flags) == 140);
static_assert(offsetof(_Trc_Hdr, cfg) + offsetof(_Osc_Cfg, period_index) == 146);

// Older first-family format: 144-byte header.
struct _Trc_Hdr144 {
    std::uint16_t check;  // makes the ones'-complement sum of the file 0xFFFF
    _Drv_Id id;           // recording drive: line code at file byte 2, data version at 18
    std::uint8_t res27;
    std::uint32_t count;
    _Osc_Cfg cfg;
};
static_assert(sizeof(_Trc_Hdr144) == 144);
static_assert(offsetof(_Trc_Hdr144, count) == 28 && offsetof(_Trc_Hdr144, cfg) == 32);
static_assert(offsetof(_Trc_Hdr144, id) + offsetof(_Drv_Id, ver_major) == 18);

// One channel of the oldest product's header.
struct _Trc_Chn128 {
    std::int32_t scale_max;
    std::int32_t scale_min;
    std::uint32_t colour;
    std::uint16_t flags;
    std::uint8_t decimals;
    std::uint8_t var_index;  // into oscxset_legacy_var_list
};
static_assert(sizeof(_Trc_Chn128) == 16);

// Oldest product's format: 128-byte header.
struct _Trc_Hdr128 {
    std::uint16_t check;
    std::uint8_t id[26];  // line code at file byte 2
    std::uint32_t count;
    _Trc_Chn128 chn[4];
    float trig_pos;
    float trig_level;
    std::int32_t trig_max;
    std::int32_t trig_min;
    std::uint8_t trig_decimals;
    std::uint8_t res113[3];
    std::uint32_t length;
    std::uint16_t flags;
    std::uint8_t trig_channel;
    std::uint8_t trig_type;
    std::uint8_t axis_left;
    std::uint8_t axis_right;
    std::uint8_t period_index;
    std::uint8_t res127;
};
static_assert(sizeof(_Trc_Hdr128) == 128);
static_assert(offsetof(_Trc_Hdr128, chn) == 32 && offsetof(_Trc_Hdr128, trig_pos) == 96);
static_assert(offsetof(_Trc_Hdr128, length) == 116 && offsetof(_Trc_Hdr128, flags) == 120);
static_assert(offsetof(_Trc_Hdr128, period_index) == 126);

#pragma pack(pop)

// The trace viewer's trace: kept across openings of the window, read by the scope print.
struct _Trc_View {
    _Osc_Cfg cfg{};
    _Trc_Names names{};
    _Trc_Period period{};
    std::uint8_t line_code = 0;  // drive line of the trace last read, 0 before any
    std::string file_name;       // path of the trace shown; empty until a read
};
extern _Trc_View oscx_trace_view;
// Back to the state at program start (no trace read).
void oscx_trace_view_reset();

constexpr std::uint8_t TRC_VERSION = 1;
constexpr std::size_t TRC_SAMPLE_BYTES = 32;
// Samples a read keeps at most: the viewer's chart holds 40,002 slots and keeps one free.
constexpr std::uint32_t TRC_MAX_SAMPLES = 40001;

// ---- writing ---------------------------------------------------------------------------------

// The whole file of the plot's recording, oldest sample first, from the live
// configuration, the selected variable list, the connected family's drive line and
// sampling period, and the plot's sample period. The CRC covers header bytes 2..855
// and the samples in file order.
std::vector<std::uint8_t> oscx_trace_image(const Diagramx& plot);

// Save command of the scope window: "No Data to save!" for an empty plot; otherwise the
// save dialog, the file written atomically (a failure is shown by the writer) and
// "Data saved!". True when a file was written.
bool oscx_trace_save(QWidget* parent, const Diagramx& plot);

// ---- reading ---------------------------------------------------------------------------------

enum TrcGeneration : std::uint8_t { TRC_GEN_CURRENT = 0, TRC_GEN_144 = 1, TRC_GEN_128 = 2 };

enum TrcResult : std::uint8_t {
    TRC_OK = 0,
    // "Wrong Data File!": too short, CRC, version, sample count beyond the file, decimals
    // above 4, a sampling period that is not a positive finite time or, in the older
    // files, a period index beyond the KX1 period table
    TRC_WRONG_FILE,
    TRC_INCOMPATIBLE,   // "Incompatible data file!": check word of an older file
    TRC_NEWER_VERSION,  // "Incompatible data file!": 144-byte file of a newer data version
    TRC_NO_FILE         // cannot be opened: nothing, no message
};

// A trace as read, not yet shown anywhere.
struct _Trc_Loaded {
    TrcGeneration generation = TRC_GEN_CURRENT;
    _Osc_Cfg cfg{};
    _Trc_Names names{};
    _Trc_Period period{};
    std::uint8_t line_code = 0;
    // The variable list the viewer uses from now on (older files), or null to keep it.
    const _Smp_Var* list = nullptr;
    std::uint16_t list_count = 0;
    std::uint32_t count = 0;      // samples kept (at most TRC_MAX_SAMPLES)
    std::vector<double> samples;  // 4 per sample
};

// Which generation a header is, by its bytes 2..17 against the KX1 drive records.
TrcGeneration oscx_trace_generation(const std::uint8_t* head, std::size_t len);

// Reads and checks a whole file; the trace in `out` only with TRC_OK.
TrcResult oscx_trace_read(const QString& path, _Trc_Loaded& out);

// The message of a result in the current language (empty for none).
QString oscx_trace_message(TrcResult r);

// Names block of a variable list's four variables (indexes of the channels): language
// count 3, names cut to 49 characters, both unit texts; Latin-1 like the file.
void oscx_trace_names_from_list(_Trc_Names& names, const _Osc_Cfg& cfg, const _Smp_Var* list, std::uint16_t count);
// As above from the variable indexes given.
void oscx_trace_names_of(_Trc_Names& names, const std::uint16_t index[4], const _Smp_Var* list, std::uint16_t count);
// Name text of the names block for channel c in language l; a unit text by the variant.
QString oscx_trace_name(const _Trc_Names& names, int c, unsigned l);
QString oscx_trace_unit(const _Trc_Names& names, int c, bool linear);
// Title text of a drive line ("PYR", "KESTA", ...); empty for a line without one.
QString oscx_trace_line_name(std::uint8_t line_code);

// Texts of the trace messages.
extern const char* const oscx_msg_no_data_save[3];
extern const char* const oscx_msg_data_saved[3];
extern const char* const oscx_msg_wrong_file[3];
extern const char* const oscx_msg_incompatible[3];
