#pragma once
// A KX1 drive for tests and for vantrel-drivesim: the 2,412-byte image in drive byte
// order, the identification record, the status in both layouts, and the serial protocol
// with CRC-16/MODBUS. It answers one request frame with one reply frame, in process
// (Kx1Sim::handle) or on a pty (kx1sim_serve_pty).
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sim/Motormodel.h"
#include "sim/Simclock.h"
#include "sim/Simscope.h"

class Kx1Sim {
public:
    Kx1Sim();

    // Answers one whole request frame; returns the reply bytes (empty: no reply). When a
    // fault asks for an echo, `pre` gets the bytes sent before the reply.
    std::vector<std::uint8_t> handle(const std::uint8_t* frame, std::size_t len,
                                     std::vector<std::uint8_t>* pre = nullptr);

    // Drive state; lock `m` when changing it while a server runs.
    std::mutex m;
    std::uint8_t image[2412];  // drive byte order (high byte first)
    // What the drive keeps over a restart: the image as made, then each block write
    // (command 6) once its last piece came, and each parameter write with the store flag.
    std::uint8_t stored[2412];
    // The block write under way: bytes since its first piece, and whether its last came.
    // The write-progress query counts two per byte and two for the end.
    unsigned block_bytes = 0;
    bool block_pieces = false, block_done = false;
    // After a block write or a motor set (command 9) the status holds its store bit
    // (flags bit 3) for this many seconds of the drive's clock.
    double store_hold_s = 0;
    double store_until = 0;
    int motor_sets = 0;  // motor sets received
    std::uint8_t ver_major = 3, ver_minor = 22;
    std::uint32_t product = 787544;
    std::uint32_t code = 0x4B583120, code2 = 7;
    std::uint16_t ident_flags = 0;  // bit 0 boot loader
    std::string type_name = "KX1 SIM";
    int boot_polls = 0;            // polls answered in the boot loader before leaving it
    std::uint16_t stat_flags = 0;  // bits 0 and 2 while in the boot loader
    std::uint32_t alarm = 0;
    std::uint16_t word8 = 0x1234, word10 = 0x5678;
    std::int32_t speed = -1000;
    std::int16_t current = 250, turns = -3, heatsink = 415;
    std::uint16_t bar_value = 77, turn_pos = 4095;
    // state[0] the output byte; state[1] the control type or mode a drive on a fieldbus
    // runs. A drive without fieldbus (image bus type 0) runs the I/O control type of its
    // image (0 speed, 1 torque, 2 electric axis) and reports that instead (running_mode).
    std::uint8_t state[2] = {0x11, 0x22}, io[2] = {0x33, 0x44};
    std::uint8_t running_mode() const;
    std::uint16_t ring_size = 1000, scale_base = 2000;
    SimScope scope;  // streams packed samples after a set-up
    // The drive's time and its motor (lock m): every request first brings the motor up
    // to the drive's time; it runs while status flags bits 5 and 6 (powered and
    // operational) are set without alarm, and `speed` and `current` are its own.
    // Channels without a test waveform stream its variables.
    SimClock clock;
    MotorModel motor;
    // A drive on show: its own inputs I.0 (power) and I.1 (operation) are on and, while
    // the PC forces no input and no procedure runs, power the drive; the speed reference
    // steps between 1500 and 500 rpm, each held for half this many seconds, and the
    // position follows the motor (0: none of this).
    double demo_period_s = 0;
    void start_demo(double period_s);
    // Raw steps of the current variables as the scope start reply's scale sets them.
    double amps_per_raw() const;
    std::deque<std::vector<std::uint8_t>> texts;  // drive messages answered to polls
    std::string keys;                             // terminal keys taken (command 1)
    std::uint8_t temps[2] = {0x01, 0x9F};         // drive and motor temperature bytes (query 3)
    std::vector<std::uint8_t> last_cmd_val;       // code, value of the last command 8
    // Hand-over (command 8 code 3: value 0 to the PC, 1 back to the fieldbus master):
    // word8 bit 9 (status byte 9 bit 1) is set while the master has control. A drive
    // that refuses keeps it where it is. Each code-3 request is counted.
    bool refuse_pc = false;
    int handover_requests = 0;
    // The PC's virtual inputs (code 4), shown in the input byte beside the drive's own.
    std::uint8_t pc_inputs = 0;
    bool local_control() const { return word8 & 0x0200; }
    // A drive on a fieldbus (1 Modbus, 2 CANopen) in its positioning mode (3 and 1),
    // whose master has control: the image's fieldbus type, stored, and the status.
    void set_fieldbus(std::uint16_t bus);
    // The control type and words of a drive on fieldbus `bus` (its image unchanged).
    void bus_words(std::uint16_t bus);

    // The drive's procedures of command 8: code 7 incremental zeroing, 9 absolute
    // zeroing, 8 cogging acquisition; value 1 starts one, value 0 (or code 0) stops it.
    // While one runs the status reports the power stage on (flags bit 5, unless an alarm
    // cut it) and its monitor group (8, 10, 9) answers with data that advance with each
    // query of that group: `proc_polls` counts them since the start.
    std::uint8_t proc = 0;  // running procedure code, 0 none
    unsigned proc_polls = 0;
    // Zeroing: the phase rises by one every `phase_polls` queries up to 4 (incremental)
    // or 2 (absolute); procedure state 5 or 7; offset and angle move by these steps per
    // query once the rotor is positioned (the user turns the sensor).
    unsigned phase_polls = 3;
    std::uint16_t zero_offset = 0x0100, zero_angle = 0xFFFE;
    std::uint16_t offset_step = 97, angle_step = 331;
    // Cogging: `cog_search_polls` queries of zero search (step 1, the counter rising by
    // `cog_search_step` each), then the table in chunks of `cog_chunk` bytes from
    // `cog_start` (wrapping at 256), then step 4. The drive keeps the table in its image.
    unsigned cog_search_polls = 3;
    std::int32_t cog_search_step = 40000;
    unsigned cog_chunk = 64;
    std::uint16_t cog_start = 0;
    std::int8_t cog_source[256] = {};  // the table the drive measures (made in the constructor)
    // Faults of a cogging run: the zero search never ends (its counter passes 196608),
    // the reported procedure number is this instead of 6 (0: none), and this many replies
    // declare more table bytes than they carry.
    bool cog_search_fails = false;
    std::uint8_t cog_proc_number = 0;
    std::atomic<int> cog_malformed{0};
    // Hall inputs (C bit 2, B bit 1, A bit 0) and the autophasing bit, shown in the
    // status flags bits 12..14 and 7.
    std::uint8_t hall = 0;
    bool autophased = false;
    // Live position values of the list reads: electrical angle (65536 counts per
    // electrical turn) and encoder position.
    std::uint16_t elec_angle = 0x2AAA;
    std::int32_t encoder_position = 123456;
    // Remote control: writes of the control word (Modbus 0300h, CANopen 6040h) step the
    // drive's state machine, whose status word is word8. Each write is kept with the
    // number of polls seen before it.
    struct CtrlWrite {
        std::uint16_t value;
        int polls;
    };
    std::vector<CtrlWrite> ctrl_writes;
    // CANopen objects the drive keeps outside its image, answered by list reads: device
    // type (1000h), COB-ID SYNC (1005h), identity (1018h: vendor, product code, revision);
    // the control word (6040h) is the last one written, the status word (6041h) word8.
    // Other objects outside the image answer 0.
    std::uint32_t can_device_type = 0x00020192, can_cob_sync = 0x80;
    std::uint32_t can_identity[3] = {0x000000A5, 0x00010203, 0x00000007};
    std::uint32_t live_value(std::uint16_t index, std::uint8_t subindex) const;
    // Texts of the device-name and software-version queries (command 7, 4 and 5); an
    // empty name answers the type name. Texts longer than the program takes are sent whole.
    std::string device_name, sw_version = "SIM TEXT";
    // Store parameters (1010h, 1 all, 2 DS301, 3 DS402), reported by query 6: a write of
    // an entry keeps its value and starts a store of `store_steps` steps, one step more
    // done at each query 6 until all are.
    struct StoreEntry {
        std::uint32_t value = 1;  // the drive stores on command
        std::uint16_t done = 0, total = 0;
    };
    StoreEntry store[3];
    std::uint16_t store_steps = 4;
    // The CANopen error history (1003h, sub 1..8, and the number of errors at sub 0): set
    // by a test, cleared by a write of 1003h sub 0.
    void set_emcy(const std::vector<std::uint32_t>& codes);
    // Run-time values of the fieldbus pages, answered by list reads: the aux status word
    // (Modbus 0302h), the positions of the last measurement on input 5 (Modbus 041Dh to
    // 0422h, two registers each with the high word first; CANopen 2052h to 2054h) and
    // the digital inputs (60FDh). The modes of operation display (6061h) and the Modbus
    // control word (0300h) follow what was written; the status byte of the running
    // control type or mode follows a write of the Modbus control type (0401h) or of the
    // modes of operation (6060h).
    std::uint16_t status_word_aux = 0;
    std::int32_t meas_initial = 0, meas_final = 0, meas_delta = 0;
    std::uint32_t digital_inputs = 0;
    // Run-time values of the motion pages: the master encoder count (Modbus 0716h-0717h,
    // CANopen 220Eh), the measured position (Modbus 0305h-0306h) and the measured speed
    // (Modbus 051Dh-051Eh); a 32-bit Modbus value is two registers, the high word first.
    std::int32_t master_count = 0, position_actual = 0, speed_measured = 0;
    // Alarm bits: the status word shows the fault until the master's fault reset. A
    // stored whole image (block write from offset 0 to the end) clears bit 0, the
    // stored-data checksum error.
    void raise_alarm(std::uint32_t bits, bool canopen);

    // Positioning test (command 8 code 6 value 1 runs it, value 0 stops it): every
    // `pos_row_polls` status polls the drive moves to the next row in use of the table of
    // its image (pos_mode bits 0-2, kept between 2 and 5), its position (turns and
    // turn_pos) takes that row's target and status flags bits 9-11 show the row. The
    // Modbus control word (0300h) jogs (bit 6 up, bit 5 down, `jog_step` counts per poll)
    // and, with homing method 35 (image 712), its set-home bit (7) rising makes the
    // present position the home (0).
    bool pos_test = false;
    unsigned pos_row = 0, pos_polls = 0, pos_row_polls = 3;
    std::int32_t jog_step = 1000;
    int homings = 0;  // homes set
    std::int64_t position() const { return std::int64_t(turns) * 65536 + turn_pos; }
    // Position-sensor calibration (command 8 code 0 value 1 poles and offset, code 5
    // value 1 poles only; code 0 value 0 stops it): query 2 answers step, pole pairs,
    // offset and result status, the step rising by one every `calib_step_polls` queries up
    // to 6; the pole pairs show from step 2, the offset turns during steps 0 to 3 and
    // ends at `calib_offset`. A finished run keeps its result in the image (150 pole pairs,
    // 128 the offset in hundredths of a degree when measured). `calib_status` is the result
    // status reported (3 while the measurement runs correctly).
    bool calibrating = false, calib_offset_mode = false;
    unsigned calib_polls = 0, calib_step_polls = 2;
    std::uint8_t calib_poles = 4, calib_status = 3;
    std::uint16_t calib_offset = 0x4000;
    std::uint8_t calib_rec[5] = {0x00, 0x01, 0x86, 0xA0, 3};  // the last query-2 record
    // The drive loader (command 2): an end message (sub-code 2, never answered) makes a
    // drive that runs its firmware restart into its loader (ident flags and status bit 0),
    // and makes the loader finish and start the firmware. The loader answers begin
    // (sub-code 0) and pages (0x11 for the first, 0x01 after) with the sub-code and a
    // status, 1 accepted; it keeps every page by its address. Identification flags
    // bit 1 marks .cdx support.
    struct Loader {
        bool never_enter = false;  // the firmware ignores the restart request
        int refuse_begins = 0;     // this many begins are answered with status 0
        int refuse_pages = 0;      // this many page frames are answered with status 0
        int begins = 0, restarts = 0, finishes = 0;
        std::vector<std::uint8_t> page_subs;  // sub-code of each page frame, in order
        std::map<std::uint32_t, std::vector<std::uint8_t>> pages;
    } loader;
    bool in_loader() const { return ident_flags & 1; }

    // The microcontroller's serial boot mode. RTS, DTR and the baud rate reach the
    // simulator through the port's line report (a pty carries only the bytes). A rising
    // edge of RTS restarts the drive; it reads DTR when the first byte comes after it: on,
    // its built-in boot program waits for the alignment at 9600 baud (0x00 answered 0x00,
    // 0x55 answered 0xAA), takes the kernel's size and the kernel, echoing each byte, and
    // after a pause of `frame_gap_ms` reports the kernel running (0xAA). Off, the firmware
    // runs. A falling edge of RTS restarts the firmware. The kernel answers its commands
    // at 9600 baud until the bit-rate change, then at 57600; bytes at another rate are
    // lost. It keeps what it was sent: kernel, routines, erased blocks, pages by address.
    struct Boot {
        enum State { firmware, restarting, align, aligned, size_in, kernel_in, running };
        State state = firmware;
        bool rts = false, dtr = false;
        std::uint32_t baud = 0;
        int restarts = 0;                // RTS rising edges
        int boot_entries = 0;            // restarts into the boot program
        std::vector<std::string> lines;  // "rts 1", "dtr 0", "baud 9600" as they changed
        std::vector<std::uint8_t> kernel;
        std::vector<std::size_t> kernel_bursts;  // kernel bytes per read, as they came
        std::size_t kernel_size = 0;
        std::vector<std::uint8_t> routines[3];                     // A, B, C as the routine frames carried them
        std::vector<std::uint8_t> erased;                          // erase-frame blocks in order
        std::map<std::uint32_t, std::vector<std::uint8_t>> flash;  // 128-byte pages by address
        // Every whole kernel frame taken (commands, routine frames, pages, reads), as sent.
        std::vector<std::vector<std::uint8_t>> frames;
        std::uint32_t kernel_baud = 9600;
        int routine_due = -1;  // routine frame expected after a selection (0 A, 1 B, 2 C)
        bool loaded[3] = {};
        std::vector<std::uint8_t> pending;  // bytes of an unfinished kernel frame
        // Faults: the bit-rate change refused (0xBF and one byte); this many frames of
        // command `fault_cmd` (-1 any frame, -2 routine frames) get no reply, or
        // their acknowledgement followed by one more byte in the same burst; a read-back
        // with the byte at `mismatch_at` changed; each kernel reply this late.
        bool refuse_rate = false;
        int fault_cmd = -1;
        int silent = 0;
        int split_ack = 0;
        std::uint32_t mismatch_at = 0xFFFFFFFFu;
        int reply_delay_ms = 0;
        int frame_gap_ms = 30;
    } boot;
    // The port's lines changed (line report; takes m).
    void boot_lines(bool rts, bool dtr, std::uint32_t baud);
    // Bytes that reached the drive while it is not running its firmware (lock m).
    // False when the firmware runs and the bytes are link frames. Otherwise `out` gets
    // the replies, each with the pause before it; `gap` tells that a pause came before
    // these bytes.
    struct BootReply {
        int pause_ms;
        std::vector<std::uint8_t> bytes;
    };
    bool boot_feed(const std::uint8_t* p, std::size_t n, bool gap, std::vector<BootReply>& out);

    // Faults for the next replies; each counter is used up one reply at a time, by
    // requests of command `fault_cmd` only when it is 0 or more.
    std::atomic<int> fault_cmd{-1};
    std::atomic<int> bad_crc{0};
    std::atomic<int> silent{0};
    std::atomic<int> echo_ident{0};
    std::atomic<int> short_block{0};
    std::atomic<int> delay_ms{0};  // each reply comes this late
    // On a pty, each reply ends no earlier than the request and the reply would take on
    // a serial line at the rate set on the port (a pty moves bytes at once): the link
    // then runs at the pace it has with a drive.
    std::atomic<bool> line_paced{false};
    // On a pty, the next reply is preceded by three stray bytes and a pause of this many ms.
    std::atomic<int> junk_gap_ms{0};
    // On a pty, the next reply (to a request of `fault_cmd` when it is 0 or more) comes in
    // two parts with a pause of this many ms between them.
    std::atomic<int> split_gap_ms{0};

    // Requests seen per command.
    std::atomic<int> seen[40] = {};
    int version() const { return ver_major * 256 + ver_minor; }

    // The 28-byte status image in the layout of the drive's version.
    void status_image(std::uint8_t out[28]) const;
    // A drive message: format, then arguments (integers 4 bytes, doubles 8 bytes, high
    // byte first; strings with their zero).
    static void msg_int(std::vector<std::uint8_t>& m, std::int32_t v);
    static void msg_double(std::vector<std::uint8_t>& m, double v);
    static void msg_str(std::vector<std::uint8_t>& m, const char* s);

private:
    // Byte 0 of the image and of the stored copy: the XOR of their bytes 1..2411, kept
    // after every change as the drive keeps it.
    void seal();
    void run_motor();
    void proc_command(std::uint8_t code, std::uint8_t value);
    void zeroing_reply(std::uint8_t sel, std::vector<std::uint8_t>& out);
    void cogging_reply(std::vector<std::uint8_t>& out);
    void step_positioner();
    void positioner_ctrl(std::uint16_t word);
    void calib_reply(std::vector<std::uint8_t>& out);
    std::uint16_t last_mdb_ctrl_ = 0;
};

// Frame bytes with their CRC appended: length, command, payload, CRC low, CRC high.
std::vector<std::uint8_t> kx1sim_frame(std::uint8_t cmd, const std::vector<std::uint8_t>& payload);

// Serves `sim` on a new pty and returns its port name ("pts/N"); the port is added to
// the serial-port list of this process. With a name, the port is also announced to
// other processes as <simulator folder>/<announce_as>.kx1 (removed when it stops).
// Empty on failure.
std::string kx1sim_serve_pty(Kx1Sim& sim, const std::string& announce_as = "");
// Stops the server of that port.
void kx1sim_stop_pty(const std::string& name);
