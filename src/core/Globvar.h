#pragma once
// The program's global state: one record _Qx made of the oscilloscope state, the
// common application state and one record per drive family. Windows, pages and link
// threads share it. Fields that a link thread writes while windows read them are
// atomics or are copied under the lock of their group.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/Kx1link.h"
#include "core/Kx1par.h"
#include "core/Kx2link.h"
#include "core/Kx2par.h"
#include "core/Fz_cmp.h"
#include "core/Oscxvar.h"
#include "core/Setdat.h"

class Stbarx;
struct _Page_Node;

// Print context (printer, print set, preview, header texts).
struct _Prw_Dat {
    std::int32_t printer_index = 0;
    std::int32_t printer_count = 0;
    std::uint8_t print_set = 0;
    std::uint8_t preview = 0;
    double preview_scale = 0;
    std::int32_t margin_side_mm = 0;
    std::int32_t margin_top_mm = 0;
    std::string date;
    std::string time;
    std::string file;
};

// Path of the drive's debug text file and the stream open on it.
// What a link noticed about the drive's replies without failing the transaction. The
// link thread writes it, anyone reads. Object-list replies whose length disagrees with
// the rows of the pending list (a dictionary row whose width differs from what the
// drive answers) are dropped; the record counts them since the last connect and keeps
// the first one's list count, the length the rows ask for and the length received.
struct _Deb_Link {
    std::atomic<std::uint32_t> list_mismatches{0};
    std::atomic<std::uint16_t> list_first_count{0};     // entries of the pending list
    std::atomic<std::uint16_t> list_first_expected{0};  // reply length the rows ask for
    std::atomic<std::uint16_t> list_first_received{0};  // reply length that arrived

    void reset()
    {
        list_first_count = 0;
        list_first_expected = 0;
        list_first_received = 0;
        list_mismatches = 0;
    }
    // Link thread only.
    void note_list_mismatch(std::uint16_t count, std::uint32_t expected, std::uint32_t received)
    {
        if (list_mismatches.load() == 0) {
            list_first_count = count;
            list_first_expected = std::uint16_t(expected > 0xFFFF ? 0xFFFF : expected);
            list_first_received = std::uint16_t(received > 0xFFFF ? 0xFFFF : received);
        }
        list_mismatches.fetch_add(1);
    }
};

struct _DebQx {
    std::string path;
    std::FILE* stream = nullptr;
    _Deb_Link kx2;  // KX2 link
    _Deb_Link kx1;  // KX1 link
};

// Common application state.
struct _QxCm {
    std::string working_folder;
    std::string starting_folder;
    std::string drive_folder;
    std::string motor_folder;
    std::string settings_path;
    std::uint8_t factor_file[108] = {};
    std::uint8_t launch = 0;  // 1 = run (again) a family main window
    std::uint8_t requested_family = 0;
    std::uint8_t boot_debug = 0;  // second service switch
    std::uint16_t access = 0;     // bit 0 reserved pages, bit 1 flash, bit 2 remote control
    _Prw_Dat prw;
    std::string command_line;
    _DebQx deb;
};

// Access bits of _QxCm::access.
enum : std::uint16_t { ACCESS_RESERVED = 1, ACCESS_FLASH = 2, ACCESS_REMOTE = 4 };

// Software trigger of the scope window (GUI thread only).
struct _Osc_Trig {
    std::uint8_t trig_state = 0;   // 0 waiting, 1 collecting, 2 done
    std::uint8_t first_block = 0;  // set by a start: the first scan may compare slot 0 with itself
    std::uint8_t forced = 0;       // Force Trigger: plot while collecting
    std::uint32_t pre_count = 0;   // P, samples of the record before the trigger sample
    std::uint32_t trig_count = 0;  // C, counter of the state machine
    float trig_level = 0;          // L, display units
    double last_finite[4] = {};    // last finite display value per channel
};

// Oscilloscope state: the selected variable lists, the live configuration, the sample
// ring with the stream state that both links share, and the trigger.
struct _OscxVar {
    _Smp_Var* var_list = nullptr;  // selected variable list
    std::uint16_t var_count = 0;
    const _Smp_Var* view_list = nullptr;  // trace viewer's list
    std::uint16_t view_count = 0;
    _Osc_Cfg cfg{};  // live configuration
    std::string text1;
    std::string text2;
    _Prw_Dat prw;
    _Osc_Stream stream;
    _Osc_Ring ring;
    _Osc_Reader reader;  // the scope window's position in the ring
    _Osc_Trig trig;
};

// Cam editor state.
struct _AppCam {
    _Prw_Dat prw;
};

// KX2 application record.
struct _App {
    std::atomic<std::uint8_t> main_flags{0};  // remote_flags: bits 0-3 remote requests, 4 PC control possible,
                                              // 5 a fieldbus is configured, 6 unsaved changes in image 0
    std::uint8_t edit_state = 0;              // bit 0 compatible drive, 1 powered, 2 operational, 3 PC control
    std::uint8_t drive_state = 0;             // 0 not ready, 2 stop, 3 power on, 4 operational, 5 programming
    std::uint8_t stat_copy[40] = {};          // drive status last shown
    std::uint16_t bus_type_copy = 0;
    std::int8_t ctrl_type_copy = 0;
    std::int64_t t_com_blink = 0;  // milliseconds of the last toggles
    std::int64_t t_alarm_blink = 0;
    std::int64_t t_prog_second = 0;
    std::int64_t t_list_read = 0;  // last live-value list request
    std::uint8_t flash_marker_seen = 0;
    std::uint32_t prog_done_shown = 0xFFFFFFFF;
    std::uint32_t prog_seconds = 0;
    std::uint8_t size_code = 0;  // drive size and voltage class of the last image read
    std::uint8_t voltage_class = 0;
    std::uint16_t bus_type[2] = {};  // fieldbus type per image
    std::uint16_t tree_bus_type[2] = {0xFFFF, 0xFFFF};
    std::uint32_t followed_product = 0;  // product ID of the identification the window last followed
    _AppCam cam;
};

// KX2 family state. The member groups follow the order the program keeps them in.
struct _KX2 {
    Stbarx* stb[10] = {};  // status bars: main, terminal, file, motor, pos test, send, calib, flash, cam
    std::string drive_file_name;
    std::string motor_file_name;
    _Page_Node* cur_node[2] = {};
    _Kx2_Par par[6] = {};  // 0 drive, 1 file, 2 last read/stored, 3 scratch, 4 copy, 5 receive
    std::uint16_t cur_image = 0;
    _App app;
    _Kx2_Link link;
};

// KX1 family state.
struct _KX1 {
    std::string drive_file_name;
    std::string motor_file_name;
    _Kx1_Par par[7] = {};         // 0 drive, 1 file, 2 last read/stored, 3-4 scratch, 5 receive, 6 send copy
    std::uint16_t cur_image = 0;  // image index of the visible page: 0 drive, 1 file
    _Kx1_Link link;
};

struct _Qx {
    _OscxVar osc;
    _QxCm cm;
    _KX1 kx1;
    _KX2 kx2;
};

extern _Qx Qx;

// Short accessors of the family records, used by the link and window units of each family.
namespace kx2 {
inline _Kx2_Link& L() { return Qx.kx2.link; }
inline _Tx_Queue& Q() { return Qx.kx2.link.queue; }
inline _App& A() { return Qx.kx2.app; }
}  // namespace kx2
namespace kx1 {
inline _Kx1_Link& L() { return Qx.kx1.link; }
}  // namespace kx1

// Returns a family record to its initial state (all zero, texts empty).
template <class T>
void globvar_reset(T& record)
{
    std::destroy_at(&record);
    std::construct_at(&record);
}
