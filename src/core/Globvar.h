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

class QPainter;
class Stbarx;
struct _Page_Node;

// Print context: carries one print from its set-up dialog to the last page. The
// floats are pixels at the resolution of the rendering that last set them up.
struct _Prw_Dat {
    std::int32_t printer_index = 0;  // chosen printer in the system's printer list
    std::int32_t printer_count = 0;  // installed printers; 0 or less: none
    std::int16_t print_set = 0;      // which list is printed
    std::uint8_t preview_flag = 0;   // 1 started as a preview, 0 as a print
    std::int32_t cur_page = 0;       // page the preview shows, from 1
    std::int32_t page_count = 0;     // pages of the current list (pagination)
    std::int32_t first_page = 0;     // pages to print
    std::int32_t last_page = 0;
    QPainter* canvas = nullptr;    // target of the next rendering
    std::uint16_t target_ppi = 0;  // resolution of a target that is not the printer
    std::uint16_t side_margin_mm = 0;
    std::uint16_t top_margin_mm = 0;
    float origin_x = 0, origin_y = 0;  // sheet corner in the preview image
    float print_w = 0, print_h = 0;    // printable area
    float page_w = 0, page_h = 0;      // sheet
    float margin_x = 0, margin_y = 0;
    float unprint_top = 0, unprint_bottom = 0, unprint_left = 0, unprint_right = 0;
    float line_gap = 0;     // below every line
    float section_gap = 0;  // before group and section titles
    float row_h = 0;        // a parameter row
    float fit_header = 0;   // room a column or table header needs
    float fit_group = 0;    // room a group title needs
    float fit_section = 0;  // room a section title needs
    float header_h = 0, footer_h = 0;
    float col_code = 0, col_desc = 0, col_value = 0, col_unit = 0, col_gap = 0;
    float rule_gap = 0;    // header or footer text to its rule
    float text_inset = 0;  // inset of texts in their boxes
    std::string time_text;
    std::string date_text;
    std::string file_text;  // printed file without its folder; empty for the drive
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
    std::uint8_t service_unlocked = 0;  // the service code was given for the service switch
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

class CMxGraph;

// Cam editor state: outlives the editor window, so the current cam survives between
// openings.
struct _AppCam {
    CMxGraph* graph = nullptr;  // the editor's graph; null while the editor is closed
    std::uint8_t curves_enabled = 0;
    std::int32_t start_index = 0, mid_index = 0, end_index = 0;  // curve cursors (point indices)
    std::uint16_t start_value = 0, mid_value = 0, end_value = 0;
    _Prw_Dat prw;
    CMxGraph* print_graph = nullptr;
    std::uint16_t cam_start = 0;    // pool index of the current cam's first point in the working block
    std::uint16_t count = 0;        // points of the current cam in the working copy
    std::uint16_t shown_count = 0;  // count for which the free points were last shown
    std::uint16_t free_points = 0;
    std::uint16_t drive_counts[8] = {};  // counts last taken over from the drive by the watch
    std::uint16_t points[1024] = {};     // working copy of the current cam
    _Cam_Blk block = {};                 // working copy of the whole block
    std::uint16_t selected = 0;
    std::uint16_t current = 0;  // cam being edited, 0..7
};

// What the positioning test took over from the drive, put back when the test closes.
struct _Pos_Test_Save {
    std::uint8_t saved = 0;    // the record holds the drive's own settings
    std::uint8_t pending = 0;  // their restore could not be sent: the next test keeps them
    std::uint8_t remote_down = 0;
    std::uint16_t fieldbus_flags = 0, control_mode = 0, pos_time = 0;
    std::int16_t homing_method = 0;
    std::uint32_t jerk = 0;
    std::uint8_t input_func[16] = {};
    std::uint32_t factors[6] = {};
    std::uint32_t max_pos_error = 0;
    std::uint16_t time_error = 0;
    std::uint8_t block[1380] = {};  // image 1728 .. 3107
    std::uint16_t bus_type = 0;     // fieldbus type of image 0
    std::uint8_t row = 0;           // quote row the drive executes (0..7)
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
    std::uint8_t calib_flags = 0;        // bit 7: the position-sensor calibration measures the poles only
    _Pos_Test_Save pos_test;
    _AppCam cam;
};

// KX2 family state. The member groups follow the order the program keeps them in.
struct _KX2 {
    Stbarx* stb[10] = {};  // status bars: main, terminal, file, motor, pos test, send, calib, flash, cam
    std::string drive_file_name;
    std::string motor_file_name;
    // Motor data editor: the motor section being edited (image bytes 196..1279) and the
    // same as last loaded, defaulted or saved.
    std::uint8_t motor_block[1084] = {};
    std::uint8_t motor_saved[1084] = {};
    _Page_Node* cur_node[2] = {};
    _Kx2_Par par[6] = {};  // 0 drive, 1 file, 2 last read/stored, 3 scratch, 4 copy, 5 receive
    std::uint16_t cur_image = 0;
    _App app;
    _Kx2_Link link;
};

// State of the KX1 main window: its status display, edit state, tree and close handshake.
// The main flags are link.main_state (bit 0 PC power request, 1 PC operative request,
// 3 PC control active, 4 fieldbus present, 5 data changed).
struct _Kx1_Main {
    Stbarx* stb = nullptr;                              // the main window's status bar
    _Page_Node* cur_node[2] = {};                       // page shown per image index
    _Page_Node* block_page = nullptr;                   // page of the block-data dialog
    std::uint16_t tree_bus_type[2] = {0xFFFF, 0xFFFF};  // fieldbus type each tree was built for
    std::uint8_t edit_state = 0;                        // bit 0 compatible, 1 power on, 2 operative, 3 PC control
    std::uint8_t edit_seen[4] = {};  // drive state bits, control mode, PC control of the last computation
    std::uint16_t edit_seen_bus = 0;
    bool edit_seen_valid = false;
    std::uint8_t mode_type = 0;    // operating-state type of the status bar (0, 2, 3, 4)
    std::uint8_t boot_shadow = 0;  // boot-loader bit last shown
    std::uint32_t port_baud = 0;   // baud rate the port was last opened with
    std::uint32_t port_baud_shown = 0xFFFFFFFF;
    std::uint32_t drive_type = 787544;            // drive-type code of the identified drive
    std::uint8_t output_count[4] = {2, 3, 0, 0};  // by drive-line bits
    std::uint8_t default_size = 0;                // drive size and voltage class for default data
    std::uint8_t default_class = 0;
    std::int64_t t_error_blink = 0;  // last toggles of the link-error and alarm blinks
    std::int64_t t_alarm_blink = 0;
    // Close handshake of a window that sends its restore writes before the program closes.
    bool close_requested = false;
    bool handshake = false;
    std::uint8_t handshake_stage = 0;  // 0 started, 1 the closing window's work is queued
    std::int64_t handshake_start = 0;
    // Shadows of the displays, each the value last shown.
    std::int32_t sh_speed = 0;
    std::int16_t sh_current = 0;
    std::uint16_t sh_dcbus = 0;
    std::int16_t sh_turns = 0;
    std::uint16_t sh_offset = 0;
    std::int16_t sh_temp = 0;
    std::uint8_t sh_size = 0;
    std::uint8_t sh_class = 0;
    std::uint16_t sh_bus = 0;
    std::uint16_t sh_set = 0;
    std::uint8_t sh_out = 0;
    std::uint8_t sh_in = 0;
    std::uint8_t sh_mark = 0;
};

// KX1 family state.
struct _KX1 {
    std::string drive_file_name;
    std::string motor_file_name;
    _Kx1_Par par[7] = {};         // 0 drive, 1 file, 2 last read/stored, 3-4 scratch, 5 receive, 6 send copy
    std::uint16_t cur_image = 0;  // image index of the visible page: 0 drive, 1 file
    _Kx1_Main main;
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
inline _Kx1_Main& M() { return Qx.kx1.main; }
}  // namespace kx1

// Returns a family record to its initial state (all zero, texts empty).
template <class T>
void globvar_reset(T& record)
{
    std::destroy_at(&record);
    std::construct_at(&record);
}
