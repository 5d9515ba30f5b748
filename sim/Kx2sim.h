#pragma once
// A simulated KX2 drive for the tests and for vantrel-drivesim: parameter image,
// vendor and identification records, drive status, and the answers to the
// requests of the command layer, with faults that the tests switch on.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/Motormodel.h"
#include "sim/Simclock.h"
#include "sim/Simscope.h"

using Kx2Frame = std::vector<std::uint8_t>;

// A device that Kx2SimServer serves: the answers to bulk transfers and control reads.
class UsbSimDevice {
public:
    virtual ~UsbSimDevice() = default;
    // The answers to one bulk OUT transfer; none when the device keeps silent.
    virtual std::vector<Kx2Frame> handle(const std::uint8_t* req, int len, int* delay_ms) = 0;
    // Reply to a vendor control transfer; empty for a stall.
    virtual Kx2Frame control_in(const std::uint8_t setup[8]) = 0;
    // Time a reply takes, like a bus frame: half a millisecond, so that a link in the tests'
    // own process does not run flat out beside the window it serves.
    std::atomic<int> reply_delay_us{500};
};

class Kx2Sim : public UsbSimDevice {
public:
    // Product line 0, 1 or 2 (product codes 787556, 787587, 787600; line 2 sends a
    // 40-byte status, the others 32 bytes). The image holds the program's defaults
    // of that line (bus-voltage limits, station name ...).
    explicit Kx2Sim(int line = 0);

    // The answers of the drive. handle() returns no frame when the drive keeps silent.
    std::vector<Kx2Frame> handle(const std::uint8_t* req, int len, int* delay_ms) override;
    // Reply to the vendor control transfer: the 76-byte record, fewer bytes when
    // short_vendor is set, empty for a stall.
    Kx2Frame control_in(const std::uint8_t setup[8]) override;

    // Building frames (header with 10-bit length and 6-bit command).
    static Kx2Frame frame(std::uint8_t cmd, const std::vector<std::uint8_t>& payload);
    // A drive message: format with its zero, then the packed arguments.
    static std::vector<std::uint8_t> message(const std::string& format, const std::vector<std::uint8_t>& args = {});

    // Drive state (guarded by m).
    std::mutex m;
    std::uint8_t image[8184] = {};
    // What the drive keeps over a restart: the image as made (or as its line set it),
    // then whatever a parameter write with the store flag or a block write whose last
    // chunk carries the store bit put into the image.
    std::uint8_t stored[8184] = {};
    std::uint8_t ident[56] = {};
    std::uint8_t vendor[76] = {};
    std::uint8_t status[40] = {};
    std::uint8_t option_board = 0;
    int line = 0;
    std::uint16_t pc_flags = 0;
    std::map<std::uint32_t, std::vector<std::uint8_t>> objects;  // (index << 8 | subindex) -> value bytes
    // Dictionary class of the rows that list and single reads answer from the image;
    // -1: the class the request's row selector names, with the general rows behind it.
    int list_class = -1;
    std::vector<std::uint8_t> flash;  // flash from 0x100000
    std::uint16_t flash_chunk = 1000;
    std::uint16_t scope_ring = 1000;
    std::uint32_t scope_channels[4][2] = {};               // scale, format per channel
    std::deque<std::vector<std::uint32_t>> scope_samples;  // four raw values each
    SimScope scope;                                        // streams into scope_samples after a set-up
    // The drive's time and its motor (guarded by m). Every request first brings the
    // motor up to the drive's time: it runs when the drive is powered and operational
    // without alarm, and its speed, current and position are the status's, unless a
    // procedure of the drive (zeroing, calibration, cogging, positioning test, jog)
    // moves the motor itself. Channels without a test waveform stream its variables; a
    // channel record left at zero gets the drive's own scale for the variable.
    SimClock clock;
    MotorModel motor;
    // A drive on show: the speed reference steps between 1500 and 500 rpm, each held for
    // half this many seconds (0: the reference stays where it is set).
    double demo_period_s = 0;
    // Sets the inputs Power on and Enable Ref. (the drive runs while the PC forces no
    // input) and steps the reference.
    void start_demo(double period_s);
    std::uint32_t written = 0;  // block-write bytes received
    // Block writes as a send dialog sees them (guarded by m): the write-progress report
    // counts from the first chunk of each block; with progress_per_block its total is
    // the bytes from the block's offset to the end of the image, and after the last chunk the drive holds writes
    // back (status bit 3) for store_queries progress queries. drop_after_chunks >= 0:
    // after that many chunks of a block the drive keeps silent (mute = -1), as a cable
    // pulled in the middle of a send.
    bool progress_per_block = false;
    int store_queries = 0;
    int drop_after_chunks = -1;
    int block_chunks = 0;                      // chunks of the current block
    std::vector<std::uint8_t> query_data[16];  // data of query sub-codes 1..15
    std::vector<Kx2Frame> requests;            // every request received (keep_requests)
    bool keep_requests = true;
    std::atomic<std::uint64_t> served{0};          // requests received
    std::atomic<std::uint64_t> ident_requests{0};  // identification requests (command 10)
    std::atomic<std::uint64_t> list_reads{0};      // object list reads (command 30), as pages poll
    std::vector<std::uint8_t> last_write;          // descriptor of the last parameter write

    // Replies the drive sends on its own, in place of the answer to the next polls.
    std::deque<Kx2Frame> unsolicited;
    // Terminal text (reply 1) and debug text (reply 28, sub-code 0 text, 1 close) for the next polls.
    void send_text(const std::string& format, const std::vector<std::uint8_t>& args = {});
    void send_debug(std::uint8_t sub, const std::string& format = {}, const std::vector<std::uint8_t>& args = {});

    // Encoder zeroing (guarded by m). Command 8 code 7 value 1 starts the incremental
    // procedure (query 8, procedure code 5, in position from step 4), code 9 value 1
    // the absolute one (query 10, code 7, in position from step 2); code 0 value 0 and
    // code 7 value 0 stop the first, code 9 value 0 the second. While one runs the drive
    // is powered and feeds current; every query of its group moves the rotor (the
    // electrical angle, and the hall inputs with it) and every `zero_queries_per_step`
    // queries advance the step counter; once in position the offset moves as the
    // operator turns the sensor. An alarm (alarm_at) cuts the power and holds the
    // procedure, still reported as running, until the PC stops it.
    struct Zeroing {
        int query = 0;             // 8 or 10 while a procedure runs, 0 idle
        int queries = 0;           // monitor queries since the start
        int queries_per_step = 3;  // queries per step of the step counter
        int alarm_at = -1;         // query count at which an alarm ends the run (-1 never)
        std::uint32_t alarm_bits = 0x00000004;
        int drop_at = -1;  // query count from which the drive keeps silent (-1 never)
        std::uint16_t angle_step = 2731;
        std::uint16_t offset_step = 91;
    } zero;
    void zero_start(int query);
    void zero_stop(int query);

    // Position-sensor calibration (guarded by m). Command 8 code 0 value 1 measures the
    // poles and the offset, code 5 value 1 the poles only; code 0 value 0 stops. While
    // it runs the drive is powered, query 2 reports procedure code 3 and every
    // `queries_per_phase` queries advance the phase; phases 0-3 turn the rotor, the
    // pole pairs appear from phase 2, and phase 6 ends the run (code 0) with the angle
    // at `offset`. An alarm (alarm_at, query count) cuts the power and ends the run.
    struct Calibration {
        bool running = false;
        bool poles_only = false;
        int queries = 0;
        int queries_per_phase = 3;
        int alarm_at = -1;
        std::uint8_t poles = 4;
        std::uint16_t offset = 0xC000;
        std::uint16_t angle_step = 5000;
    } calib;
    // Cogging acquisition (guarded by m). Command 8 code 8 value 1 starts it, value 0
    // stops it. Query 9 reports procedure code 6 and the phases: zero search (0, then
    // 1 with the zero-search counter growing by `counter_step` per query) for
    // `zero_queries` queries, acquisition (2) sending `chunk` bytes of `table` per query
    // from `first_index` on, wrapping at 256, and 5 once the 256 entries are sent.
    struct Cogging {
        bool running = false;
        int queries = 0;
        int zero_queries = 4;
        std::uint32_t counter = 0;
        std::uint32_t counter_step = 1000;
        std::uint16_t first_index = 240;
        std::uint16_t chunk = 32;
        std::uint16_t sent = 0;
        std::int8_t table[256] = {};  // what the drive measures; all zero: a default curve
    } cog;
    // Positioning test (guarded by m). Command 8 code 6 value 1 runs it, 0 stops it.
    // While it runs on a powered drive, every status poll moves the
    // actual position `step` counts toward the target of the current quote row (image
    // rows at 1800, count in word 168 bits 0-2); at the target the next row starts.
    // Forced I.2 / I.3 (jog) move it up or down without the test.
    struct PosTest {
        bool running = false;
        std::uint8_t row = 0;
        std::int32_t position = 0;
        std::int32_t step = 8192;
        int moves = 0;  // steps taken
    } pt;

    // Faults (guarded by m). Counts apply to the next replies; -1 = always.
    int mute = 0;           // keep silent
    int late = 0;           // answer after late_ms
    int late_ms = 700;      // past the link's wait for a simulated drive's reply, within its drain
    int wrong_cmd = 0;      // answer with a command the request does not accept
    int wrong_cmd_to = -1;  // the command wrong_cmd answers with (-1: one that does not fit)
    int wrong_len = 0;      // header length 2 more than the bytes sent
    int text_instead = 0;   // drive text instead of the acknowledgement of writes and commands
    int fault_cmd = -1;     // faults apply only to requests of this command (-1 all)
    int bad_chunk_at = -1;  // block read of this offset: answered once with a wrong offset
    bool short_vendor = false;
    bool stall_vendor = false;

    // Remote control from the PC (guarded by m). The drive runs the state machine of
    // its fieldbus on the control word the master writes (Modbus 0300h, DS402 6040h,
    // Profidrive STW1) and reports it in the status word; forced inputs (command code
    // 4) appear in the status and, under Modbus, act as the functions of their inputs.
    std::uint16_t ctrl_word = 0;           // last control word written
    std::vector<std::uint16_t> handovers;  // values of command code 3 (0 to the PC, 1 to the fieldbus)
    std::vector<std::uint16_t> forced;     // virtual-input words received (command code 4)
    // Fieldbus type 0..5 of the drive (option board and image flags) and its initial state.
    void set_fieldbus(int bus);
    // DS301 objects of a CANopen or EtherCAT drive (set_fieldbus 2 or 3 sets them up): the
    // identity through queries 4 and 5 (a device name longer than 32 characters) and the
    // list reads of 1000h, 1005h and 1018h,1..3; an error history in the image (1001h,
    // 603Fh, 1003h,0..8) that a write of 0 to 1003h,0 clears; and the parameter store: a
    // write of the "save" signature to 1010h,1 starts it, and each query 6 reports one
    // more of store_steps steps done.
    struct Ds301 {
        int store_steps = 4;
        int stores = 0;  // store commands received
        bool storing = false;
    } ds301;
    void ds301_setup();
    // Profinet and Profidrive information (set_fieldbus 4 or 5 sets it up), answered through
    // `objects`: the identification arrays 964, 975, 974 and 965 and the alarm word PNU 12
    // by list reads; on Profinet the 128-byte communication block (general object 527:
    // station name, MAC addresses, IP address ...) and the 258-byte fault buffer (PNU 944)
    // by single reads.
    void prf_info_setup();
    // The alarm word PNU 12 that the list reads answer (call with m held).
    void set_prf_alarms(std::uint32_t word);
    // A single read is answered one byte short of the object (a wrong length).
    bool single_wrong_length = false;
    int fieldbus() const;
    // EtherCAT slave controller (guarded by m): the ESC registers the program mirrors
    // (general-dictionary parameters 0100h..0127h) and the sync type 2057h, answered
    // through `objects`; set_fieldbus(3) fills them with an operational drive's values.
    void ecat_registers();
    // AL status and AL status code; the AL control follows the state requested.
    void set_al(std::uint8_t status, std::uint16_t code);
    // One step of the AL script: Init, Pre-Operational, Safe-Operational, Operational,
    // once Safe-Operational with the error flag and code 001Bh (sync manager watchdog),
    // then the four states round again without error.
    void ecat_script_step();
    int ecat_steps = 0;
    // Live values of the DS402 gear box, velocity, torque and position pages (master
    // encoder, position demand values 6062h, 6063h and 60FCh, measured position,
    // position error, velocity offset 60B1h, velocities, control effort, actual torque),
    // answered through `objects` on a CANopen or EtherCAT drive: each list read moves
    // them one step (a turning axis). While the fieldbus master controls the drive (and
    // master_rewrites is on), every `ds402_master_period` list reads it also chooses
    // another mode of operation (6060h, status byte 3), flips bit 0 of 201Ah and of the
    // gear position type 2205h, and rewrites the gear numerator 2200h, the engagement
    // type 2202h, the homing method 6098h and the switch search speed 6099h,1. Call
    // with m held.
    void ds402_modes_live();
    std::uint32_t ds402_live_steps = 0;
    std::uint32_t ds402_master_period = 16;
    // Live values of the DS402 input and touch probe pages (digital inputs, ADCs,
    // measured positions, probe status and captures), moving with each list read that
    // asks for them. False for other objects.
    bool ds402_io_live(std::uint32_t key, std::vector<std::uint8_t>& out);
    std::uint32_t ds402_io_reads = 0;
    // Live values of the Profidrive input, touch probe, speed, torque and moving-average
    // pages on a Profinet or Profibus drive (input word PNU 200, ADCs 210-212, measured
    // positions 222-224, touch-probe status and latches 244-248, speed 61, position 88,
    // torque 162, filtered monitor values 230-234): each list read that starts with PNU
    // 200, 436, 60, 140, 160 or 39 moves them. False for other objects.
    bool prf_io_live(std::uint32_t key, std::vector<std::uint8_t>& out);
    std::uint32_t prf_io_reads = 0;
    // The PLC changes a parameter of the image (as a Profidrive master would).
    void prf_plc_write(std::uint32_t offset, std::uint32_t value, unsigned size);
    // The Profinet positioner (call with m held) executes traversing block `block`
    // (0..63), or its MDI set-point: AKTSATZ (PNU 803: bits 0-9 the block, bit 15 MDI)
    // and the Pos number (PNU 237, the block as a grid row number) report it. The
    // table itself (PNU 105..110, the two 640-byte halves of single reads from PNU 105
    // subindex 0 and 32) is the image's, which prf_plc_write changes; Mdi Mod (PNU 804)
    // holds what the master wrote last.
    void prfnet_pos_run(std::uint16_t block, bool mdi);
    // Modbus position setting, parameters and input-x pages (a list read starting with
    // 040Fh, 0611h or 0600h, on a Modbus drive or one without fieldbus): each moves the
    // actual position (0306h whole value, 0305h high word) by 250; while the fieldbus
    // master is in control, every 8th such read the master rewrites the maximum
    // position error, the input-x position, the profile type and bits 1, 3 and 4 of
    // 0600h (the other bits stay). Call with m held.
    void mdb_pos_step(std::uint16_t first_index);
    std::uint32_t mdb_pos_reads = 0;
    // Live values of the Modbus digital input page (digital-input word 030Bh, ADCs
    // 0318h..031Ah, measured positions 041Dh..0422h), moving with each list read that
    // asks for 030Bh; while the fieldbus master controls a Modbus drive, every 32nd such
    // read it flips the active level of I.0 (bit 0 of 0433h). False for other registers.
    bool mdb_io_live(std::uint32_t key, std::vector<std::uint8_t>& out);
    std::uint32_t mdb_io_reads = 0;
    // Who controls the drive: the fieldbus master (true) or the PC.
    void set_bus_master(bool fieldbus);
    // Modbus motion pages (speed and positioner): live registers (measured speed, actual
    // position, selected row 0314h, position number 0315h) move with each list read;
    // while the master controls the drive (and master_rewrites is on) it also
    // rewrites a table entry per read and, every `mdb_motion_period` reads, the
    // reference kinds 0501h/0502h, 0621h and 0622h.
    void mdb_motion_live();
    std::uint16_t mdb_selected_row = 0;  // 0314h as the drive reports it (64 and more possible)
    std::uint16_t mdb_position_number = 1;
    std::uint32_t mdb_motion_steps = 0;
    std::uint32_t mdb_motion_period = 200;
    // The fieldbus master rewrites the motion tables (Modbus) and the DS402 set-up while
    // it controls the drive; the standalone simulator turns it on.
    bool master_rewrites = false;
    // A single read of one half of the 64-record table (640 bytes from record 0 or 32).
    static bool mdb_table_half(std::uint32_t offset, std::uint16_t want);
    // Modbus cam pages (a list read starting with a cam register 1000h..104Eh, on a
    // Modbus drive or one without fieldbus): each moves the actual position (0306h,
    // 0305h), the measured phase (104Ch, 104Bh) and slave module (104Eh, 104Dh), and
    // every 8th the cam the drive selects (0316h, 0..7). While the master controls a
    // Modbus drive and master_rewrites is on, every `mdb_cam_period` such reads it
    // rewrites a point of the cam block, moves points between the counts of cams 6 and 7
    // (the pool stays whole), a master and a slave module, and the modes (cam mode bits
    // 101Dh, engaging and disengaging types). Call with m held.
    void mdb_cam_step(std::uint16_t first_index);
    std::uint32_t mdb_cam_reads = 0;
    // Profinet telegram maps (set_fieldbus(4) sets them up): the telegram in force (PNU
    // 241, 100 bytes, answered through `objects`) is the image's map as the drive came
    // up, and becomes the image's map again once a write reaches the actual-value count
    // (the last write of a map sent). The image's map area (general object 515) is read
    // whole through the general rows. Call with m held.
    void prfnet_map_setup();
    void prfnet_map_written(std::uint32_t offset, std::uint32_t size);
    std::uint32_t mdb_cam_period = 8;
    // A single read of the cam block as the cam editor's watch splits it (1,000 bytes
    // from 1100h, 1,000 from 12F4h, the last 64 from 14E8h).
    static bool mdb_cam_span(std::uint32_t offset, std::uint16_t want);
    // DS402 device control (guarded by m): the mode of operation in force (6060h in the
    // image, status byte 3, 6061h) follows a write of 6060h or set_bus_mode (the master
    // choosing a mode); 6079h (DC bus, mV) ripples a little with every status poll.
    struct {
        unsigned dc_steps = 0;
    } ds402;
    void ds402_setup();
    void ds402_on_write(std::uint8_t cls, std::uint16_t index, std::uint8_t sub, std::uint32_t value);
    void set_bus_mode(std::int8_t mode);
    // Profidrive (fieldbus 4 and 5, guarded by m): ZSW1 is the status record's word at
    // bytes 8-9 (bit 3 fault, bit 9 the fieldbus master in control, see set_bus_master),
    // the STW1 the drive applies the word at bytes 10-11. The drive steps its state
    // machine on each write of STW1 (PNU 967) that has bit 10 set: coast stop, quick
    // stop, switching on inhibited, ready for switching on, switched on, operation, the
    // ramp of an OFF1; a fault (raise_alarm) clears on a rising edge of bit 7. A write of
    // PNU 930 becomes the mode of status byte 3; PNU 801 (status word 2) is answered.
    void prf_setup();
    std::uint16_t prf_zsw1() const;
    void prf_set_zsw1(std::uint8_t low);
    void prf_on_write(std::uint8_t cls, std::uint16_t index, std::uint8_t sub, std::uint32_t value);
    void prf_on_stw1(std::uint16_t c, std::uint16_t before);
    void ds402_step();
    // Raises alarm bits: the fieldbus state machine goes to its fault state until the
    // master's fault reset clears them.
    void raise_alarm(std::uint32_t bits);
    std::uint16_t status_word() const;
    // Alarm memory (image bytes 4 to 20: index of the newest entry, then a ring of 16
    // entries, bit 7 alarm, bits 0-5 the code). raise_alarm records each bit n it raises
    // as alarm code n + 1; command 8 code 1 value 1 clears the memory.
    void record_alarm(std::uint8_t entry);
    void clear_alarm_memory();
    // The rotary selectors that query 7 reports: bits 0-6 the address switch, bits 7-8
    // the bit-rate switch code.
    void set_selector(std::uint16_t word);
    // The alarm word of the status (bit 0 EEPROM checksum error, bit 1 current offset,
    // bit 20 EEPROM of the offset data).
    void set_alarms(std::uint32_t alarms);
    std::uint32_t alarms() const;
    // A whole-image write that the drive is told to store (a block from offset 0 to the
    // end with the store bit) repairs a checksum error: alarm bit 0 clears.
    bool repair_on_store = true;
    // The drive's console: a line of text now and then for the terminal (see tick_text).
    // Each call queues "<prefix> <n>\r\n" with a running count.
    void tick_text(const std::string& prefix);
    std::uint32_t text_lines = 0;

    // The drive loader (command 2): an end message restarts a running firmware into the
    // loader, and the loader back into the firmware. Erase and write results go into
    // bits 4-5 of the status state byte (2 done, 3 failed) and reach the PC with the next
    // status poll; the messages themselves are acknowledged with an empty command-2 frame.
    struct Loader {
        bool enter_on_end = true;          // a running firmware restarts into the loader on an end message
        std::vector<std::uint8_t> erased;  // blocks in the order erased
        std::map<std::uint32_t, std::vector<std::uint8_t>> pages;  // address -> 256 data bytes
        std::vector<std::uint8_t> write_flags;                     // byte 2 of each write message
        int ends = 0;                                              // end messages received
        int fail_erase_block = -1;                                 // this block's erase reports failure once
        int fail_write_count = -1;    // the write with this count (0-based) reports failure once
        int lose_write_count = -1;    // the reply of this write is lost once (the page is kept)
        int hold_write_count = -1;    // from this write on the loader stays busy (result 1) until released
        int writes = 0;               // write messages received
        int lose_ends = 0;            // this many end messages to the loader are lost on the way
        std::uint8_t new_minor = 12;  // firmware version minor after the end message
        int banner_lines = 0;         // console lines the firmware sends first when the loader starts it

        std::int64_t fail_page_always = -1;  // every write of the page at this address reports failure
        int fail_page_times = -1;            // ... only this many times (-1: always)
        // Pages written since the loader's last erase, and how many it held at each end
        // message it took (an end message starts whatever the flash holds).
        std::set<std::uint32_t> held;
        std::vector<std::size_t> end_held;
    } loader;
    bool loader_message(const std::uint8_t* req, int len, Kx2Frame& reply);
    // Ends the busy hold: the held write reports done and the next ones go on.
    void loader_release();

    void set_boot(bool on);
    void set_major(std::uint8_t major);
    // Becomes a drive of another line: identification and the line's default image
    // (the drive name is kept).
    void set_line(int l);
    std::uint32_t product_code() const;
    int status_size() const { return line == 2 ? 40 : 32; }
    // The image offset of the drive name (12 characters).
    void set_name(const std::string& name);

private:
    void ds301_on_write(std::uint8_t cls, std::uint16_t index, std::uint8_t sub, std::uint32_t value);
    void ds301_store_query();
    int store_left = 0;  // progress queries until the store ends
    void set_status_word(std::uint16_t w);
    void on_ctrl_word(std::uint16_t value);
    void on_forced_inputs(std::uint16_t value);
    void clear_fault();
    void show_power(bool powered, bool operational);
    std::uint16_t forced_functions(std::uint16_t value, std::initializer_list<std::uint16_t> codes) const;
    Kx2Frame status_reply(std::uint8_t cmd, const std::vector<std::uint8_t>& prefix,
                          const std::vector<std::uint8_t>& suffix);
    std::vector<std::uint8_t> packed_status() const;
    Kx2Frame answer(const std::uint8_t* req, int len);
    void zero_query(int sub);
    void calib_query();
    void cog_query();
    void pt_step();
    void run_motor();
};

// Serves a simulated drive to the USB stand-in: in this process (the device appears
// in the enumeration under "sim.<name>") or on a Unix-domain socket "<name>.sock".
class Kx2SimServer {
public:
    Kx2SimServer(UsbSimDevice& sim, const std::string& name);
    ~Kx2SimServer();
    Kx2SimServer(const Kx2SimServer&) = delete;
    Kx2SimServer& operator=(const Kx2SimServer&) = delete;

    // In-process device with the given vendor and product.
    void attach(std::uint16_t vid, std::uint16_t pid);
    // Socket in the folder; false when it cannot be created.
    bool listen(const std::string& dir);
    // Disappear (closes every connection) and reappear.
    void set_present(bool present);
    bool present() const { return present_; }
    int connections() const { return active_.load(); }

private:
    int connect_in_process();
    void start_serving(int fd);
    void serve(int fd);
    bool older_drained(int fd);
    void accept_loop();
    void stop_all();

    // One connection: `busy` while a message read from it is being handled.
    struct Conn {
        int fd;
        bool busy;
    };

    UsbSimDevice& sim_;
    std::string name_;
    std::string dir_;
    std::uint16_t vid_ = 0, pid_ = 0;
    bool in_process_ = false;
    std::atomic<bool> present_{false};
    int listen_fd_ = -1;
    int wake_fd_ = -1;
    int wake_write_ = -1;
    std::thread accept_thread_;
    std::mutex lock_;
    std::condition_variable changed_;  // a connection handled a message or ended
    std::vector<Conn> conns_;          // in the order they were opened
    std::atomic<int> active_{0};
    std::atomic<bool> stopping_{false};
};
